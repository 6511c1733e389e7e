#pragma once

#include "share/conflicts.h"

#include <QDialog>
#include <functional>
#include <vector>

class QPushButton;
class QTreeWidget;

namespace vx::frame {

// "Конфликты синхронизации": the versions of rows a later change from this or another computer
// overwrote, newest first (when, which computer, what). "Вернуть" takes the chosen version back
// through takeBack (one action of this computer, shared like any other) and reads the list again.
class SyncConflictsDialog : public QDialog {
    Q_OBJECT
public:
    using Loader = std::function<std::vector<share::Conflict>()>;
    using TakeBack = std::function<bool(qint64 conflictId)>;
    SyncConflictsDialog(qint64 ownDevice, Loader load, TakeBack takeBack, QWidget* parent = nullptr);

    QTreeWidget* list() const { return m_list; }
    QPushButton* takeBackButton() const { return m_takeBack; }
    // True once a version was taken back: the page behind shows old rows.
    bool tookBack() const { return m_tookBack; }

private:
    void fill();
    void takeBackChosen();
    void updateButton();

    qint64 m_ownDevice;
    Loader m_load;
    TakeBack m_doTakeBack;
    std::vector<share::Conflict> m_conflicts;
    QTreeWidget* m_list;
    QPushButton* m_takeBack;
    bool m_tookBack = false;
};

} // namespace vx::frame
