#include "frame/prompter.h"

#include "frame/focus_return.h"
#include "frame/password_dialogs.h"
#include "frame/program_files.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>

namespace vx::frame {

QString defaultSuffixOf(const QString& filter)
{
    const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const auto match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

QWidget* WidgetPrompter::owner() const
{
    // Centred over the dialog that asks (a book, an editor), and focus goes back there afterwards.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return m_parent;
}

void WidgetPrompter::message(const QString& title, const QString& text, Icon icon)
{
    const FocusReturn focusBack;
    const QMessageBox::Icon i = icon == Icon::Critical ? QMessageBox::Critical
        : icon == Icon::Warning                        ? QMessageBox::Warning
        : icon == Icon::None                           ? QMessageBox::NoIcon
                                                       : QMessageBox::Information;
    QMessageBox box(i, title, text, QMessageBox::Ok, owner());
    box.setTextFormat(Qt::PlainText); // messages quote names and paths
    box.exec();
}

bool WidgetPrompter::question(const QString& title, const QString& text)
{
    const FocusReturn focusBack;
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, owner());
    box.setTextFormat(Qt::PlainText);
    box.setButtonText(QMessageBox::Yes, QStringLiteral("Да"));
    box.setButtonText(QMessageBox::No, QStringLiteral("Нет"));
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> WidgetPrompter::askPassword(const QString& typedBefore)
{
    const FocusReturn focusBack;
    PasswordDialog dlg(owner());
    dlg.setPassword(typedBefore);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.password();
}

std::optional<QString> WidgetPrompter::askNewPassword()
{
    const FocusReturn focusBack;
    NewPasswordDialog dlg(*this, owner());
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.password();
}

QString WidgetPrompter::openFileName(const QString& title, const QString& filter)
{
    const FocusReturn focusBack;
    // The program's files first: the demonstration household lies there.
    return QFileDialog::getOpenFileName(owner(), title, programFilesDir(), filter);
}

QString WidgetPrompter::saveFileName(const QString& title, const QString& filter, const QString& preset)
{
    const FocusReturn focusBack;
    QFileDialog dlg(owner(), title, preset, filter);
    dlg.setObjectName(QStringLiteral("saveFileDialog"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // The suffix is added inside the dialog, before it checks for an existing file, so the
    // overwrite question concerns the file that will really be replaced ("budget" over
    // "budget.vxl"). Qt's own dialog does this; a desktop's native one may ask about the bare name.
    dlg.setDefaultSuffix(defaultSuffixOf(filter));
    // With several filters ("*.htm", "*.bmp"), the one chosen gives the suffix.
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg,
                     [&dlg](const QString& chosen) { dlg.setDefaultSuffix(defaultSuffixOf(chosen)); });
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    // A path typed into the name field is the answer. While it is typed, the dialog selects each
    // folder the text passes through, and a selection left behind (the name field need not have
    // the focus for this) would stand for the answer instead: "Сохранить" disabled, or Enter
    // opening the folder. The dialog's own handler has run by then; with no selection it takes
    // the typed text, the filter's suffix added.
    auto* nameField = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* files = dlg.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (nameField && files && files->selectionModel())
        QObject::connect(nameField, &QLineEdit::textChanged, &dlg, [files](const QString& typed) {
            if (typed.contains(QLatin1Char('/')))
                files->selectionModel()->clearSelection();
        });
    if (dlg.exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = dlg.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

QString WidgetPrompter::folderName(const QString& title, const QString& start)
{
    const FocusReturn focusBack;
    return QFileDialog::getExistingDirectory(owner(), title, start, QFileDialog::ShowDirsOnly);
}

} // namespace vx::frame
