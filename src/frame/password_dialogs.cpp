/*
 * Builds both password prompts on one shared layout. layOut gives each dialog a caption strip in
 * place of the title bar, then the explanation, its form of masked fields and an OK/Отмена row.
 * PasswordDialog returns what was typed and can show an earlier try again. NewPasswordDialog
 * refuses to close on OK until its two fields match.
 */
#include "frame/password_dialogs.h"

#include "controls/button.h"
#include "frame/prompter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vx::frame {

namespace {
QLabel* captionStrip(const QString& text, QWidget* parent)
{
    auto* strip = new QLabel(text, parent);
    // Same colour as the dialog's border in layOut, so the strip and the frame read as one.
    strip->setStyleSheet(QStringLiteral("background: #00406A; color: white; font-weight: bold; padding: 4px;"));
    return strip;
}

QLineEdit* maskedField(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEchoMode(QLineEdit::Password);
    // Typing stops at 64 characters, so no longer password can be entered here.
    edit->setMaxLength(64);
    return edit;
}

// OK and Отмена; Enter and Esc come with QDialog's default and reject handling.
QHBoxLayout* okCancel(QDialog* dlg)
{
    auto* ok = new controls::Button(QStringLiteral("OK"), dlg);
    ok->setObjectName(QStringLiteral("ok"));
    auto* cancel = new controls::Button(QStringLiteral("Отмена"), dlg);
    cancel->setObjectName(QStringLiteral("cancel"));
    ok->setDefault(true);
    // accept is virtual, so in NewPasswordDialog OK reaches its override and the comparison of the
    // two fields.
    QObject::connect(ok, &QPushButton::clicked, dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// Both prompts: no title bar, a caption strip, the explanation, the fields, OK and Отмена.
void layOut(QDialog* dlg, const QString& caption, const QString& explanation, QFormLayout* fields)
{
    dlg->setWindowTitle(caption);
    // Replacing the flags removes the title bar, so the caption strip repeats the title inside the
    // window.
    dlg->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dlg->setStyleSheet(QStringLiteral("QDialog { border: 1px solid #00406A; background: #F4F1E6; }"));
    auto* text = new QLabel(explanation, dlg);
    text->setWordWrap(true);
    auto* box = new QVBoxLayout(dlg);
    // No top or side margin, so the strip spans the whole width; the body below gets its own
    // 12-pixel sides.
    box->setContentsMargins(0, 0, 0, 8);
    box->addWidget(captionStrip(caption, dlg));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 0);
    body->addWidget(text);
    body->addLayout(fields);
    body->addLayout(okCancel(dlg));
    box->addLayout(body);
    dlg->setMinimumWidth(330);
}
} // namespace

PasswordDialog::PasswordDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("enterpassword"));
    m_text1 = maskedField("Text1", this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Пароль:"), m_text1);
    layOut(this, QStringLiteral("Введите пароль"), QStringLiteral("Для доступа к базе данных, Вам необходимо ввести пароль"),
           form);
}

QString PasswordDialog::password() const { return m_text1->text(); }

void PasswordDialog::setPassword(const QString& text)
{
    m_text1->setText(text);
    // Everything is selected, so after a wrong try the first key pressed replaces the old text.
    m_text1->selectAll();
}

NewPasswordDialog::NewPasswordDialog(Prompter& prompter, QWidget* parent) : QDialog(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("enterpass"));
    m_text1 = maskedField("Text1", this);
    m_text2 = maskedField("Text2", this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Новый пароль:"), m_text1);
    form->addRow(QStringLiteral("Повторите ввод:"), m_text2);
    layOut(this, QStringLiteral("Введите новый пароль"),
           QStringLiteral("Для установки пароля, Вам необходимо ввести пароль и нажать кнопку \"OK\""), form);
}

// Read only after exec returned Accepted, which happens only when both fields are equal.
QString NewPasswordDialog::password() const { return m_text1->text(); }

void NewPasswordDialog::accept()
{
    // On a mismatch the message is shown and the dialog stays open with both fields as typed; two
    // empty fields are equal and are accepted.
    if (m_text1->text() != m_text2->text()) {
        m_prompter.message(QStringLiteral("Vexalor"),
                           QStringLiteral("Вы ввели два разных значения пароля. Попробуйте ввести еще раз."));
        return;
    }
    QDialog::accept();
}

} // namespace vx::frame
