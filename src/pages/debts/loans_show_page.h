#pragma once

#include "pages/register/register_page.h"
#include "store/loans.h"

#include <vector>

class QComboBox;
class QLabel;

namespace vx::documents {
struct DebtRegisterView;
}

namespace vx::pages {

class DebtEditor;
class DebtModel;
class RepaymentsPanel;

// loans_show: the debts of one kind, all accounts or one, in their own currencies or converted,
// with the days left, the due rows red and the total bar; debts are created and changed in
// new_record, repaid in return_view, and deleted with their repayments and postings.
class LoansShowPage final : public RegisterPage {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoansShowPage)
public:
    // kind: the page title, "Вам должны" or "Вы должны".
    LoansShowPage(frame::Frame& frame, const QString& kind, QWidget* parent = nullptr);
    void refr() override;

    store::DebtKind kind() const { return m_kind; }
    DebtModel* model() const { return m_model; }
    DebtEditor* editor() const { return m_editor; }
    RepaymentsPanel* repayments() const { return m_repayments; }
    bool repaymentsOpen() const { return m_mode == Mode::Repayments; }

    // menu(5), menu(6): the other kind, no history entry.
    void switchKind(store::DebtKind kind);
    // Command6 "Возвраты".
    void openRepayments();
    // Selects the debt longest overdue (the home page's reminder leads here); false when none is.
    bool selectMostOverdue();

    // The register as shown: menu(3) saves it, menu(4) and the File menu print it.
    std::optional<QString> document(frame::DocumentUse use) const override;
    bool hasCsv() const override { return true; }
    QString csv() const override;
    QString documentName() const override;

protected:
    void createRecord() override;
    void changeRecord() override;
    void deleteRecord() override;
    std::optional<int> openingRow() const override;

private:
    enum class Mode { Browsing, Editing, Repayments };

    documents::DebtRegisterView shownRegister() const;

    void load();
    void applyColumnWidths();
    void editorSaved(qint64 id);
    void closePanels();
    void repaymentsChanged();
    void enter();  // Command13
    void escape(); // Command14

    store::DebtKind m_kind;
    Mode m_mode = Mode::Browsing;
    QComboBox* m_accounts;   // Combo1
    QComboBox* m_currencies; // Combo3
    QLabel* m_total;         // Label1
    DebtModel* m_model;
    QWidget* m_panels; // new_record and return_view, one shown at a time
    DebtEditor* m_editor;
    RepaymentsPanel* m_repayments;
};

} // namespace vx::pages
