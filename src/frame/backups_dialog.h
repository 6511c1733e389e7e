#pragma once

#include "file/backups.h"

#include <QDialog>
#include <vector>

class QListWidget;
class QPushButton;

namespace vx::frame {

// "Резервные копии": the automatic copies of the open household (of every household when none
// is open), newest first. "Восстановить..." closes the dialog with the chosen copy.
class BackupsDialog : public QDialog {
    Q_OBJECT
public:
    BackupsDialog(std::vector<store::Backup> backups, QWidget* parent = nullptr);
    // The copy chosen when the dialog was accepted.
    const store::Backup* chosen() const;
    QListWidget* list() const { return m_list; }

private:
    std::vector<store::Backup> m_backups;
    QListWidget* m_list;
    QPushButton* m_restore;
};

} // namespace vx::frame
