/*
 * Lists the backup copies it is given, one line each with household, date and time, and size in
 * kilobytes. It keeps the vector so that chosen can map the current row back to its Backup.
 * Restore and a double-click accept the dialog; close rejects it.
 */
#include "frame/backups_dialog.h"

#include "store/amounts.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx::frame {

BackupsDialog::BackupsDialog(std::vector<store::Backup> backups, QWidget* parent)
    : QDialog(parent), m_backups(std::move(backups))
{
    setObjectName(QStringLiteral("backups"));
    setWindowTitle(QStringLiteral("Резервные копии"));
    auto* column = new QVBoxLayout(this);
    // The intro text is chosen by whether any copy exists.
    auto* intro = new QLabel(m_backups.empty()
                                 ? QStringLiteral("Резервных копий пока нет. Копия делается при открытии базы данных, "
                                                  "не чаще раза в день.")
                                 : QStringLiteral("Копии делаются при открытии базы данных, не чаще раза в день. "
                                                  "Хранятся десять последних и первая копия каждого из двенадцати месяцев."),
                             this);
    intro->setWordWrap(true);
    intro->setTextFormat(Qt::PlainText);
    column->addWidget(intro);
    m_list = new QListWidget(this);
    for (const store::Backup& b : m_backups) {
        const QString when = store::shortDate(b.taken.date()) + b.taken.toString(QStringLiteral(" HH:mm:ss"));
        // Rounds up to whole kilobytes, for example 1500 bytes gives (1500 + 1023) / 1024 = 2. A
        // missing file gives 0.
        const qint64 kb = (QFileInfo(b.path).size() + 1023) / 1024;
        // The two-string arg fills %1 and %2 in one pass, then kb fills %3.
        m_list->addItem(QStringLiteral("%1    %2    %3 КБ").arg(b.household, when).arg(kb));
    }
    // The first copy is preselected, so restoring works without a click.
    if (!m_backups.empty())
        m_list->setCurrentRow(0);
    column->addWidget(m_list, 1);
    auto* buttons = new QDialogButtonBox(this);
    m_restore = buttons->addButton(QStringLiteral("Восстановить..."), QDialogButtonBox::AcceptRole);
    // With no copies, restore is disabled and the list has no rows to double-click.
    m_restore->setEnabled(!m_backups.empty());
    buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    column->addWidget(buttons);
    resize(560, 360);
}

const store::Backup* BackupsDialog::chosen() const
{
    const int row = m_list->currentRow();
    // Returns nullptr when no row is current. The pointer points into m_backups and is valid only
    // while the dialog exists.
    return row >= 0 && row < int(m_backups.size()) ? &m_backups[size_t(row)] : nullptr;
}

} // namespace vx::frame
