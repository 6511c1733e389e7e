/*
 * Lists sync conflicts in a four-column tree and lets the user take one version back. The
 * constructor builds the layout and calls fill(). fill() asks the Loader for the list, keeps it in
 * m_conflicts and adds the rows in the same order, so a tree row index is also an index into
 * m_conflicts. Both updateButton() and takeBackChosen() depend on that match. After a successful
 * TakeBack, m_tookBack is set and the whole list is loaded again.
 */
#include "frame/sync_conflicts_dialog.h"

#include "store/amounts.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vx::frame {

SyncConflictsDialog::SyncConflictsDialog(qint64 ownDevice, Loader load, TakeBack takeBack, QWidget* parent)
    : QDialog(parent), m_ownDevice(ownDevice), m_load(std::move(load)), m_doTakeBack(std::move(takeBack))
{
    setObjectName(QStringLiteral("syncConflicts"));
    setWindowTitle(QStringLiteral("Конфликты синхронизации"));
    auto* column = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Когда одну и ту же запись изменили на двух компьютерах, остается более "
                                            "позднее изменение, а другая версия попадает сюда. Выбранную версию можно "
                                            "вернуть: это изменение получат и другие компьютеры."),
                             this);
    intro->setWordWrap(true);
    intro->setTextFormat(Qt::PlainText);
    column->addWidget(intro);
    // Item views draw their text as it is: a name that looks like markup stays literal.
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("conflictList"));
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderLabels({QStringLiteral("Когда"), QStringLiteral("Компьютер"), QStringLiteral("Версия"),
                             QStringLiteral("Состояние")});
    m_list->setWordWrap(true);
    column->addWidget(m_list, 1);
    auto* buttons = new QDialogButtonBox(this);
    m_takeBack = buttons->addButton(QStringLiteral("Вернуть"), QDialogButtonBox::ActionRole);
    m_takeBack->setObjectName(QStringLiteral("takeBack"));
    buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    // Only "Закрыть" closes the dialog. "Вернуть" has ActionRole and leaves the dialog open.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_takeBack, &QPushButton::clicked, this, &SyncConflictsDialog::takeBackChosen);
    // Each change of the current row re-evaluates whether "Вернуть" applies.
    connect(m_list, &QTreeWidget::currentItemChanged, this, &SyncConflictsDialog::updateButton);
    column->addWidget(buttons);
    fill();
    resize(760, 400);
}

void SyncConflictsDialog::fill()
{
    m_conflicts = m_load();
    m_list->clear();
    for (const share::Conflict& c : m_conflicts) {
        // An invalid timestamp leaves the cell empty. Otherwise the short date is followed by the
        // time, for example the date and then " 14:05:09".
        const QString when = c.when.isValid()
            ? store::shortDate(c.when.date()) + c.when.toString(QStringLiteral(" HH:mm:ss"))
            : QString();
        // The own device id reads as "этот компьютер". Any other id is shown by number, so device
        // 7 becomes "компьютер 7".
        const QString device = c.device == m_ownDevice ? QStringLiteral("этот компьютер")
                                                       : QStringLiteral("компьютер %1").arg(c.device);
        auto* item = new QTreeWidgetItem(
            {when, device, c.what, c.taken ? QStringLiteral("возвращена") : QStringLiteral("заменена")});
        // The tooltip repeats the full version text, since the column may be too narrow to show
        // it.
        item->setToolTip(2, c.what);
        m_list->addTopLevelItem(item);
    }
    // The first row becomes current so the button reflects it. An empty list leaves no current
    // item.
    if (!m_conflicts.empty())
        m_list->setCurrentItem(m_list->topLevelItem(0));
    m_list->resizeColumnToContents(0);
    m_list->resizeColumnToContents(1);
    // Called directly so the button is also correct when no current item was set, as with an empty
    // list.
    updateButton();
}

void SyncConflictsDialog::updateButton()
{
    // indexOfTopLevelItem gives -1 when nothing is current, and -1 disables the button.
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    m_takeBack->setEnabled(row >= 0 && size_t(row) < m_conflicts.size() && !m_conflicts[size_t(row)].taken);
}

void SyncConflictsDialog::takeBackChosen()
{
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    // These are the same conditions that enable the button, checked again because this runs from
    // the click itself.
    if (row < 0 || size_t(row) >= m_conflicts.size() || m_conflicts[size_t(row)].taken)
        return;
    // The id is copied before fill() replaces m_conflicts.
    const qint64 id = m_conflicts[size_t(row)].id;
    // If the take-back fails, the list, the flag and the selection stay as they were.
    if (!m_doTakeBack(id))
        return;
    m_tookBack = true;
    fill();
    // The same version stays chosen, now marked as taken back.
    for (size_t i = 0; i < m_conflicts.size(); ++i)
        if (m_conflicts[i].id == id)
            m_list->setCurrentItem(m_list->topLevelItem(int(i)));
}

} // namespace vx::frame
