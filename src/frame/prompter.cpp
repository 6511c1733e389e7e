#include "frame/prompter.h"

#include "frame/password_dialogs.h"
#include "frame/program_files.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

namespace vx::frame {

void WidgetPrompter::message(const QString& title, const QString& text, Icon icon)
{
    const QMessageBox::Icon i = icon == Icon::Critical ? QMessageBox::Critical
        : icon == Icon::Warning                        ? QMessageBox::Warning
        : icon == Icon::None                           ? QMessageBox::NoIcon
                                                       : QMessageBox::Information;
    QMessageBox box(i, title, text, QMessageBox::Ok, m_parent);
    box.exec();
}

bool WidgetPrompter::question(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setButtonText(QMessageBox::Yes, QStringLiteral("Да"));
    box.setButtonText(QMessageBox::No, QStringLiteral("Нет"));
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> WidgetPrompter::askPassword(const QString& typedBefore)
{
    PasswordDialog dlg(m_parent);
    dlg.setPassword(typedBefore);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.password();
}

std::optional<QString> WidgetPrompter::askNewPassword()
{
    NewPasswordDialog dlg(*this, m_parent);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.password();
}

QString WidgetPrompter::openFileName(const QString& title, const QString& filter)
{
    // The program's files first: the demonstration household lies there.
    return QFileDialog::getOpenFileName(m_parent, title, programFilesDir(), filter);
}

QString WidgetPrompter::saveFileName(const QString& title, const QString& filter, const QString& preset)
{
    QString chosenFilter;
    QString path = QFileDialog::getSaveFileName(m_parent, title, preset, filter, &chosenFilter);
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) {
        // A name typed without an extension takes the one of the chosen filter ("*.bmp").
        static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
        const auto match = pattern.match(chosenFilter.isEmpty() ? filter : chosenFilter);
        path += QLatin1Char('.') + (match.hasMatch() ? match.captured(1) : QStringLiteral("vxl"));
    }
    return path;
}

} // namespace vx::frame
