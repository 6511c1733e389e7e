#pragma once

#include "frame/frame.h"

class QLabel;

namespace vx::documents { struct AccountsListView; }

namespace vx::controls {
class Button;
class Grid;
} // namespace vx::controls
namespace vx::frame {
class LeftMenu;
class LinkLabel;
} // namespace vx::frame

namespace vx::pages {

class AccountsModel;

// money: every account with its balance, one total per currency, and the place where accounts
// are created, changed, deleted and opened. Without accounts it shows an invitation to create
// one and locks the sections that need an account.
class AccountsPage : public frame::Page {
    Q_OBJECT
public:
    // The left menu's items.

    explicit AccountsPage(frame::Frame& frame, QWidget* parent = nullptr);
    void refr() override;
    // The accounts list as shown, for printing and saving.
    std::optional<QString> document(frame::DocumentUse use) const override;
    bool hasCsv() const override;
    QString csv() const override;
    QString documentName() const override;

    // Row of the selected account, -1 without accounts.
    int currentRow() const;
    AccountsModel* model() const { return m_model; }

    void createAccount();
    void changeAccount();
    void deleteAccount();
    void openAccount();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Re-reads the accounts and shows either the grid or the no-accounts panel. False without accounts.
    bool build();
    documents::AccountsListView shownList() const;
    void lockSections(bool locked);
    void selectRow(int row);
    void menuTriggered(int index);
    void createFirstAccount();

    frame::LeftMenu* m_menu = nullptr;
    QWidget* m_noAccounts = nullptr;   // Picture1
    QWidget* m_accountPanel = nullptr; // Picture2
    QWidget* m_buttonBar = nullptr;    // Picture3
    QWidget* m_titleRow = nullptr;
    controls::Grid* m_grid = nullptr;
    AccountsModel* m_model = nullptr;
    QLabel* m_total = nullptr; // Label1
    controls::Button* m_create = nullptr;
    controls::Button* m_change = nullptr;
    controls::Button* m_delete = nullptr;
    controls::Button* m_open = nullptr;
    frame::LinkLabel* m_createFirst = nullptr; // Label4
};

} // namespace vx::pages
