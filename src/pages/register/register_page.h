#pragma once

#include "frame/frame.h"
#include "pages/page_layout.h"
#include "store/currencies.h"
#include "store/entries.h"

#include <map>
#include <optional>
#include <vector>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QRadioButton;
class QVBoxLayout;

namespace vx::controls {
class Button;
class Grid;
} // namespace vx::controls
namespace vx::frame {
class LeftMenu;
}

namespace vx::pages {

class RegisterTableModel;

// What the account, debt and plan registers share: the dark left panel with its "Запись" and
// "Таблица" sections, the view choosers and the sort options (View/Sort, one setting for the
// three registers); the grid with a line above and below it, the buttons under it, the empty-list
// panel norec over it; and the slot of an editor panel that opens under the grid while the grid
// and the currency view are disabled and the currency view shows "По умолчанию".
//
// A register derives from it, builds its own choosers and columns in its constructor, and
// implements refr() and the three record actions. The grid keys (Insert, Enter, Delete, double
// click), the buttons Command1–Command3, menu(0)–menu(4) and the sort options call into it.
class RegisterPage : public frame::Page {
    Q_OBJECT
public:

    // View/Sort: "1" ascending (also when missing), "0" descending.
    static store::SortOrder savedSortOrder();
    static void saveSortOrder(store::SortOrder order);

    frame::LeftMenu* leftMenu() const { return m_menu; }
    controls::Grid* grid() const { return m_grid; }
    QWidget* noRecords() const { return m_norec; }
    QComboBox* currencyView() const { return m_currencyView; }
    store::SortOrder sortOrder() const { return m_order; }
    bool isEditing() const { return m_editing; }
    // Rows are being read on another thread (showLoading).
    bool isLoading() const { return m_loading; }

    // The ID of a row, and the row of an ID, for keeping the selection across a refresh.
    std::optional<qint64> rowId(int row) const;
    std::optional<int> rowOfId(qint64 id) const;

    // The selected row; -1 when there is none.
    int currentRow() const;
    // Selects the whole row (clamped to the rows there are) and shows it; nothing on an empty grid.
    void selectRow(int row);

protected:
    explicit RegisterPage(frame::Frame& frame, QWidget* parent = nullptr);

    // ---- The left panel, built top down after "Запись" and "Таблица" ----
    void addHeading(const QString& text);
    // A caption and a drop-down list under it ("Счет:", "Валюта:").
    QComboBox* addChooser(const QString& caption, const QString& captionName, const QString& comboName);
    // Any other control of the panel (a check box, a caption).
    void addPanelWidget(QWidget* widget);
    // "Сортировка" with "По возрастанию" and "По убыванию", set from View/Sort.
    void addSortOptions(const QString& ascendingName, const QString& descendingName);
    void finishLeftPanel();

    // ---- The view choosers ----
    // What the choosers and the editor's account lists are filled from; empty without a file.
    struct ViewLists {
        QStringList accounts;
        std::vector<store::Currency> currencies;
    };
    ViewLists readViewLists();
    // "Все счета" and the accounts, the first chosen; filterAccount() is the one chosen, empty
    // for "Все счета".
    void fillAccountFilter(QComboBox* combo, const QStringList& accounts);
    QString filterAccount() const;
    // "По умолчанию" and the currencies' names, the first chosen.
    void fillCurrencyView(QComboBox* combo, std::vector<store::Currency> currencies);
    // The currency the view converts to (setCurrencyView); none for "По умолчанию".
    const store::Currency* chosenCurrency() const;
    // The currencies read anew (their rates); a book changed otherwise keeps the list it had.
    void renewCurrencies(std::vector<store::Currency> currencies);

    // ---- The main area ----
    // The grid's rows (set once, in the register's constructor).
    void setModel(RegisterTableModel* model);
    // A bordered, right-aligned line above or below the grid (start line, end line, total bar).
    QLabel* addLineAbove(const QString& name);
    QLabel* addLineBelow(const QString& name);
    // A button after Command1 "Создать", Command2 "Изменить", Command3 "Удалить".
    controls::Button* addButton(const QString& caption, const QString& name);
    // Widths in twips, one per column: 0 hides the column, -1 takes the room the others leave.
    // The user may drag the others wider or narrower; the widths dragged are kept per page (by
    // the page's object name) and win over these from then on.
    void setColumnWidths(const std::vector<int>& twips);
    // Widens a shown column, if need be, so that text fits in it whole, unless the user sized it.
    void widenColumnToFit(int column, const QString& text);
    void showNoRecords(bool shown);
    // While rows are read on another thread: a busy indicator ("loading") over the grid, and the
    // grid, the buttons, the record commands, the currency view and the sort options wait, so no
    // second click can act on rows that are not there yet.
    void showLoading(bool loading);
    // The File menu of a register: its table saved and printed (shown false while there is
    // nothing to print yet), no picture, Домой.
    void enableFileCommands();
    void showTableCommands(bool shown);

    // ---- Selection after a read or a write ----
    // After a read: the first time, the row the page opens on (openingRow()); then the grid
    // takes the focus unless an editor is open.
    void rowsShown();
    // The next read opens on that row again (another account chosen).
    void openOnStartRow() { m_firstRead = true; }
    void selectOpeningRow();
    // After a save: the saved record's row, or row when the view does not show it (a record of
    // another account); the grid takes the focus.
    void selectSaved(std::optional<qint64> id, int row);

    // ---- Editing ----
    // The chooser whose index is kept while the editor is open (vv).
    void setCurrencyView(QComboBox* combo);
    // The panel that opens under the grid; hidden until openEditor().
    void setEditorPanel(QWidget* panel);
    // Keeps the currency view's index, shows "По умолчанию", disables the view and the grid,
    // hides the buttons and shows the panel.
    void openEditor();
    // The reverse, and the kept currency view back; the grid takes the focus. True when bringing
    // the view back refreshed the register.
    bool closeEditor();

    // ---- What each register does ----
    virtual void createRecord() = 0;
    virtual void changeRecord() = 0;
    virtual void deleteRecord() = 0;
    // The row a register opens on (the newest or latest record); none by default.
    virtual std::optional<int> openingRow() const { return std::nullopt; }
    // "Сохранить как HTML" and "Печать": the page's document (document()) saved or previewed.
    virtual void exportTable(RecordMenuItem item);
    // The currency view changed: refresh and keep the row number.
    virtual void currencyViewChanged();
    // The order changed (already saved): refresh and keep the selected entry.
    virtual void sortOrderChanged();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The filling column (the description) takes the room the other columns leave, but never less
    // than about twenty characters: the grid then scrolls sideways instead of widening the page.
    void fitFillingColumn();
    void menuTriggered(int index);
    void chooseOrder(store::SortOrder order);
    void setRecordCommandsEnabled(bool enabled);
    void keepCurrentRowInSight();
    // A column the user dragged to a new width, remembered for the page.
    void columnResized(int column, int newWidth);
    std::map<int, int> savedColumnWidths() const;

    frame::LeftMenu* m_menu;
    QVBoxLayout* m_area;
    QGridLayout* m_gridCell;
    controls::Grid* m_grid;
    RegisterTableModel* m_model = nullptr;
    QWidget* m_norec;
    QWidget* m_loadingPanel = nullptr;
    QHBoxLayout* m_buttons;
    QWidget* m_buttonRow;
    QWidget* m_editor = nullptr;
    QComboBox* m_currencyView = nullptr;
    QComboBox* m_accountFilter = nullptr;
    std::vector<store::Currency> m_currencies; // of the currency view's items after "По умолчанию"
    QRadioButton* m_ascending = nullptr;
    QRadioButton* m_descending = nullptr;
    store::SortOrder m_order;
    int m_vv = 0;
    bool m_editing = false;
    bool m_loading = false;
    bool m_firstRead = true;
    bool m_sizingColumns = false; // the page sets widths: not the user's
    int m_fillingColumn = -1;
};

} // namespace vx::pages
