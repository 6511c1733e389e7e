#pragma once

#include "pages/register/register_page.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;

namespace vx::documents { struct AccountRegisterView; }

namespace vx::pages {

class MoneyEditor;
class RegisterModel;

// money_show: the entries of one account with the running balance between the start and end
// lines, in the account's currency or another one, in either order, with or without comments;
// entries are created and changed in the panel under the grid and deleted with their other half.
class MoneyShowPage : public RegisterPage {
    Q_OBJECT
public:
    MoneyShowPage(frame::Frame& frame, const QString& account, QWidget* parent = nullptr);
    void refr() override;
    // The register as shown (order, currency view), for printing and saving.
    std::optional<QString> document(frame::DocumentUse use) const override;
    bool hasCsv() const override;
    QString csv() const override;
    QString documentName() const override;

    const QString& account() const { return m_account; }
    RegisterModel* model() const { return m_model; }
    MoneyEditor* editor() const { return m_editor; }

protected:
    void createRecord() override;
    void changeRecord() override;
    void deleteRecord() override;
    std::optional<qint64> rowId(int row) const override;
    std::optional<int> rowOfId(qint64 id) const override;

private:
    void load();
    documents::AccountRegisterView shownRegister() const;
    void chooseAccount(int index);
    void showComments(bool shown);
    void applyColumnWidths();
    void selectNewest();
    void editorSaved(qint64 id);

    QString m_account;
    QComboBox* m_accounts;   // Combo5
    QComboBox* m_currencies; // Combo1
    QCheckBox* m_comments;   // Check1
    QLabel* m_startLine;     // Label1
    QLabel* m_endLine;       // Label2
    RegisterModel* m_model;
    MoneyEditor* m_editor;
    std::vector<qint64> m_currencyIds; // of Combo1's items after "По умолчанию"
    bool m_firstRefresh = true;        // the page opens on the newest entry
};

} // namespace vx::pages
