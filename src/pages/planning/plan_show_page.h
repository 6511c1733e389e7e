#pragma once

#include "pages/register/register_page.h"

#include <vector>

class QComboBox;
class QLabel;

namespace vx::controls {
class Button;
}

namespace vx::pages {

class PlanEditor;
class PlanModel;

// plan_show ("Планирование"): planned income and expense of every account or one, in the own
// currencies or one currency, with the days left and due entries in red, the totals bar under
// the grid; entries are created and changed in the panel under the grid, deleted, and posted
// into their account with "Занести". Nothing is posted unless the user presses it.
class PlanShowPage : public RegisterPage {
    Q_OBJECT
public:
    explicit PlanShowPage(frame::Frame& frame, QWidget* parent = nullptr);
    void refr() override;
    // The register as shown (account, currency view, order), for printing and saving.
    std::optional<QString> document(frame::DocumentUse use) const override;
    bool hasCsv() const override;
    QString csv() const override;

    PlanModel* model() const { return m_model; }
    PlanEditor* editor() const { return m_editor; }
    QLabel* totalsBar() const { return m_totals; }

    // "Занести": the current entry into its account.
    void post();

protected:
    void createRecord() override;
    void changeRecord() override;
    void deleteRecord() override;
    std::optional<int> openingRow() const override;

private:
    void load();
    void chooseAccount();
    void applyColumnWidths();
    void startEditing();
    void stopEditing(std::optional<qint64> savedId);

    QComboBox* m_accounts;   // Combo1
    QComboBox* m_currencies; // Combo3
    QLabel* m_totals;        // Label12
    controls::Button* m_post; // Command6
    PlanModel* m_model;
    PlanEditor* m_editor;
    bool m_hasAccounts = false;
};

} // namespace vx::pages
