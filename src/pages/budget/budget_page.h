#pragma once

#include "frame/frame.h"
#include "store/budget.h"

class QComboBox;
class QLabel;
class QWidget;

namespace vx::controls {
class Button;
class DatePicker;
class Grid;
class TextLineDecimal;
} // namespace vx::controls
namespace vx::frame {
class LeftMenu;
}

namespace vx::pages {

class BudgetModel;

// budget: a month's limits per kind beside what its entries came to, in one currency. The month
// and currency shown are kept while the program runs, so a rebuild (undo, redo) shows them again.
class BudgetPage final : public frame::Page {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BudgetPage)
public:
    enum MenuItem { MenuAdd, MenuChange, MenuRemove, MenuSaveHtml, MenuPrint, MenuCopy, MenuAverage };

    explicit BudgetPage(frame::Frame& frame, QWidget* parent = nullptr);
    void refr() override;

    QDate month() const { return m_month; }
    void showMonth(const QDate& month);
    const store::BudgetView& view() const;

    // The left menu's commands.
    void addKind();        // opens the panel under the grid
    void changeSelected(); // edits the selected row's limit in place
    void removeSelected();
    void copyPrevious();
    void fillAverage();

    std::optional<QString> document(frame::DocumentUse use) const override;
    bool hasCsv() const override;
    QString csv() const override;
    QString documentName() const override;

private:
    void setLimit(int row, store::Money amount);
    void saveNewKind();
    void showKinds();
    void closePanel();
    qint64 chosenCurrency() const;
    int selectedRow() const;

    frame::LeftMenu* m_menu;
    QComboBox* m_currency;             // Combo3
    QLabel* m_monthLabel;              // Label1
    controls::DatePicker* m_picker;    // DTPicker1
    controls::Grid* m_grid;            // Grid
    BudgetModel* m_model;
    QWidget* m_empty;                  // norec
    QLabel* m_totals;                  // Label12
    QWidget* m_panel;                  // new_record
    QComboBox* m_side;                 // Combo1
    QComboBox* m_kind;                 // Combo2
    controls::TextLineDecimal* m_amount; // TextLineDecimal1
    QDate m_month;
};

} // namespace vx::pages
