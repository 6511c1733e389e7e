/*
 * Lays out a register page: the left record menu, then an area holding the optional lines above
 * and below the grid, the grid itself, the editor panel's slot and the row of
 * Создать/Изменить/Удалить buttons. The grid shares one layout cell with the no-records panel and
 * with a loading panel that is built on first use. Column widths come from twips scaled by the
 * font; widths the user drags are kept in settings under the page's objectName, and one optional
 * filling column takes the grid's leftover width. openEditor and closeEditor switch the grid,
 * buttons, record commands and currency view off and on together. m_editing and m_loading gate
 * both the menu and the grid's keys, and the chosen sort order is kept in settings.
 */
#include "pages/register/register_page.h"

#include "store/amounts.h"

#include "pages/page_layout.h"

#include "controls/button.h"
#include "controls/grid.h"
#include "controls/panels.h"
#include "frame/action_runner.h"
#include "frame/left_menu.h"
#include "frame/link_label.h"
#include "frame/settings.h"
#include "pages/register/register_table_model.h"
#include "store/accounts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vx::pages {

namespace {
// pixels(315) = (315 + 7) / 15 = 21. The grid's fixed rows and the lines above and below it all
// use this height.
constexpr int kRowHeight = 21; // 315 twips
const QString kViewSection = QStringLiteral("View");
const QString kSortKey = QStringLiteral("Sort");
const QString kColumnsSection = QStringLiteral("Columns");

// Converts twips at 15 to a pixel, rounding up from a fraction of 8/15. For example, 1000 twips
// give 1007 / 15 = 67.
int pixels(int twips)
{
    return (twips + 7) / 15;
}

// Column widths are given for the original 8-point face, in which a date filled 1000 twips less
// its padding; a larger face widens every column alike.
double fontScale(const QWidget* grid)
{
    const int date = grid->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000"));
    // If the date text is 80 px wide, the scale is (80 + 10) / 67 ≈ 1.34. Any date narrower than
    // 57 px keeps the scale at 1, so columns never shrink below their given widths.
    return std::max(1.0, (date + 10) / double(pixels(1000)));
}

// The editor panel's slot under the grid: as high as the panel, and when the page is narrower than
// the panel's fields (a large scale), it scrolls them sideways instead of widening the page.
class SidewaysSlot : public QScrollArea {
public:
    explicit SidewaysSlot(QWidget* panel, QWidget* parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("editorSlot"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFocusPolicy(Qt::NoFocus);
        // Read before setWidget, so that a panel the caller hid stays hidden and the slot starts
        // hidden along with it.
        const bool hidden = panel->isHidden();
        setWidget(panel); // which shows it
        panel->setHidden(hidden);
        setHidden(hidden);
        panel->installEventFilter(this);
    }

    QSize sizeHint() const override
    {
        const QWidget* panel = widget();
        // The panel gets the viewport's width, or its own least width when the viewport is
        // narrower. Its height at that width is raised by the sideways bar's height whenever that
        // bar will show. For example, with a viewport of 500 and a least width of 640, the height
        // is measured for 640 and then the bar's height is added.
        const int least = panel->minimumSizeHint().width();
        const int width = std::max(viewport()->width(), least);
        int height = std::max({panel->hasHeightForWidth() ? panel->heightForWidth(width) : panel->sizeHint().height(),
                               panel->minimumSizeHint().height(), panel->minimumHeight()});
        if (viewport()->width() < least)
            height += horizontalScrollBar()->sizeHint().height();
        return {panel->sizeHint().width(), height};
    }
    // A minimum width of 0 lets the page shrink narrower than the panel, while the height stays at
    // the full sizeHint height.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget()) {
            // Shown and hidden with its panel; as high as the panel, whatever it shows now.
            if (event->type() == QEvent::ShowToParent)
                show();
            else if (event->type() == QEvent::HideToParent)
                hide();
            else if (event->type() == QEvent::LayoutRequest)
                updateGeometry();
        }
        return QScrollArea::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        updateGeometry(); // the sideways bar comes or goes with the width
    }
};

} // namespace

store::SortOrder RegisterPage::savedSortOrder()
{
    // A missing setting defaults to "1", and any stored value other than "0" means ascending.
    return frame::readSetting(kViewSection, kSortKey, QStringLiteral("1")) == QLatin1String("0")
               ? store::SortOrder::Descending
               : store::SortOrder::Ascending;
}

void RegisterPage::saveSortOrder(store::SortOrder order)
{
    frame::writeSetting(kViewSection, kSortKey,
                        order == store::SortOrder::Ascending ? QStringLiteral("1") : QStringLiteral("0"));
}

RegisterPage::RegisterPage(frame::Frame& frame, QWidget* parent)
    : Page(frame, parent), m_menu(recordMenu(frame, QStringLiteral("Запись"), this)), m_order(savedSortOrder())
{
    auto* row = pageRow(this);
    row->addWidget(m_menu);

    connect(m_menu, &frame::LeftMenu::triggered, this, &RegisterPage::menuTriggered);

    // The grid is as wide as the page less 2505 twips: the panel and a margin either side.
    auto* area = new QWidget(this);
    m_area = new QVBoxLayout(area);
    m_area->setContentsMargins(13, 10, 14, 8);
    m_area->setSpacing(4);
    row->addWidget(area, 1);

    m_grid = new controls::Grid(area);
    m_grid->verticalHeader()->hide();
    // Lowered to 1 before the default is set, so a larger minimum cannot hold the 21 px row height
    // up.
    m_grid->verticalHeader()->setMinimumSectionSize(1);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_grid->horizontalHeader()->setHighlightSections(false);
    // Every column resize goes to columnResized, which refits the filling column and stores widths
    // the user chose.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int newWidth) { columnResized(column, newWidth); });
    m_grid->setWordWrap(false);
    m_grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Key presses on the grid reach eventFilter, which handles Insert, Enter and Delete.
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this); // its width is what the filling column fills
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { changeRecord(); });
    m_norec = controls::makeNoRecordsPanel(area);
    m_gridCell = new QGridLayout;
    m_gridCell->addWidget(m_grid, 0, 0);
    // The no-records panel sits centred in the grid's own cell; showNoRecords raises it above the
    // grid.
    m_gridCell->addWidget(m_norec, 0, 0, Qt::AlignCenter);
    m_area->addLayout(m_gridCell, 1);

    m_buttonRow = new QWidget(area);
    m_buttons = new QHBoxLayout(m_buttonRow);
    m_buttons->setContentsMargins(0, 6, 0, 8);
    m_buttons->setSpacing(6);
    // Added first; addButton inserts before whatever is last, so the stretch stays at the end and
    // the buttons line up from the left in the order they are added.
    m_buttons->addStretch();
    m_area->addWidget(m_buttonRow);
    const char* captions[] = {"Создать", "Изменить", "Удалить"};
    for (int i = 0; i < 3; ++i) {
        // Each button calls menuTriggered with its position 0, 1 or 2, so it passes the same
        // editing and loading checks as the left menu.
        auto* b = addButton(QString::fromUtf8(captions[i]), QStringLiteral("Command%1").arg(i + 1));
        connect(b, &controls::Button::Click, this, [this, i] { menuTriggered(i); });
    }
}

void RegisterPage::addHeading(const QString& text)
{
    m_menu->addHeading(text);
}

QComboBox* RegisterPage::addChooser(const QString& caption, const QString& captionName, const QString& comboName)
{
    auto* label = new QLabel(caption, m_menu);
    label->setObjectName(captionName);
    m_menu->addWidget(label);
    auto* combo = new QComboBox(m_menu);
    combo->setObjectName(comboName);
    // As wide as its longest account or currency, so the left bar makes room for it.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo->setMinimumContentsLength(8);
    m_menu->addWidget(combo);
    return combo;
}

void RegisterPage::addPanelWidget(QWidget* widget)
{
    m_menu->addWidget(widget);
}

void RegisterPage::addSortOptions(const QString& ascendingName, const QString& descendingName)
{
    m_menu->addHeading(QStringLiteral("Сортировка"));
    m_ascending = new QRadioButton(QStringLiteral("По возрастанию"), m_menu);
    m_ascending->setObjectName(ascendingName);
    m_descending = new QRadioButton(QStringLiteral("По убыванию"), m_menu);
    m_descending->setObjectName(descendingName);
    for (QRadioButton* option : {m_ascending, m_descending})
        m_menu->addWidget(option);
    (m_order == store::SortOrder::Ascending ? m_ascending : m_descending)->setChecked(true);
    connect(m_ascending, &QRadioButton::clicked, this, [this] { chooseOrder(store::SortOrder::Ascending); });
    connect(m_descending, &QRadioButton::clicked, this, [this] { chooseOrder(store::SortOrder::Descending); });
}

void RegisterPage::finishLeftPanel()
{
    m_menu->addStretch();
}

QLabel* RegisterPage::addLineAbove(const QString& name)
{
    auto* line = new QLabel(m_grid->parentWidget());
    line->setObjectName(name);
    line->setTextFormat(Qt::PlainText);
    line->setFrameShape(QFrame::Panel);
    line->setFrameShadow(QFrame::Sunken);
    line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A row high; on a narrow page its figures wrap instead of widening the page.
    line->setWordWrap(true);
    line->setMinimumHeight(kRowHeight);
    line->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Inserted just before the grid cell, so lines from successive calls stack downward, in call
    // order, above the grid.
    m_area->insertWidget(m_area->indexOf(m_gridCell), line);
    return line;
}

QLabel* RegisterPage::addLineBelow(const QString& name)
{
    // Built as a line above and then moved to just after the grid cell. A later line below
    // therefore lands directly under the grid, above the earlier ones.
    QLabel* line = addLineAbove(name);
    m_area->removeWidget(line);
    m_area->insertWidget(m_area->indexOf(m_gridCell) + 1, line);
    return line;
}

controls::Button* RegisterPage::addButton(const QString& caption, const QString& name)
{
    auto* b = new controls::Button(caption, m_buttonRow);
    b->setObjectName(name);
    b->setMinimumWidth(84);
    m_buttons->insertWidget(m_buttons->count() - 1, b);
    return b;
}

void RegisterPage::setColumnWidths(const std::vector<int>& twips)
{
    QHeaderView* header = m_grid->horizontalHeader();
    header->setMinimumSectionSize(1);
    const double scale = fontScale(m_grid);
    const std::map<int, int> saved = savedColumnWidths();
    // While set, columnResized ignores these resizes, so they are not stored as the user's widths.
    m_sizingColumns = true;
    m_fillingColumn = -1;
    // A width of 0 hides the column and a negative one marks the filling column; when several are
    // negative, the last of them wins. A positive width takes the user's saved width, or else
    // pixels(twips) times the scale, rounded. For example, 1200 twips at a scale of 1.2 give 80 ×
    // 1.2 + 0.5 = 96.5, stored as 96.
    for (int c = 0; c < int(twips.size()); ++c) {
        const int w = twips[size_t(c)];
        m_grid->setColumnHidden(c, w == 0);
        if (w < 0) {
            // Sized by the page (fitFillingColumn): a stretching section would shrink to nothing
            // once the other columns pass the grid's width.
            header->setSectionResizeMode(c, QHeaderView::Fixed);
            m_fillingColumn = c;
        } else if (w > 0) {
            header->setSectionResizeMode(c, QHeaderView::Interactive);
            const auto user = saved.find(c);
            header->resizeSection(c, user != saved.end() ? user->second : int(pixels(w) * scale + 0.5));
        }
    }
    m_sizingColumns = false;
    fitFillingColumn();
}

std::map<int, int> RegisterPage::savedColumnWidths() const
{
    // "column=width;..." in pixels.
    std::map<int, int> widths;
    // The settings key is the page's objectName, so each named page keeps its own widths.
    const QString text = frame::readSetting(kColumnsSection, objectName());
    for (const QString& item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char('='));
        bool columnOk = false, widthOk = false;
        const int column = parts.value(0).toInt(&columnOk);
        const int width = parts.value(1).toInt(&widthOk);
        // Malformed pairs, negative columns and widths outside 8 to 4000 px are dropped. A
        // repeated column keeps its last width.
        if (parts.size() == 2 && columnOk && widthOk && column >= 0 && width >= 8 && width <= 4000)
            widths[column] = width;
    }
    return widths;
}

void RegisterPage::columnResized(int column, int newWidth)
{
    QHeaderView* header = m_grid->horizontalHeader();
    // Only resizes of shown, interactive columns made outside the page's own sizing count as the
    // user's.
    if (m_sizingColumns || newWidth <= 0 || m_grid->isColumnHidden(column) ||
        header->sectionResizeMode(column) != QHeaderView::Interactive)
        return;
    fitFillingColumn();
    // An unnamed page still refits its filling column but stores nothing, because the settings key
    // would be empty.
    if (objectName().isEmpty())
        return;
    // Merged into the widths already saved, so columns resized earlier keep their stored values.
    std::map<int, int> widths = savedColumnWidths();
    widths[column] = newWidth;
    QStringList items;
    for (const auto& [c, w] : widths)
        items << QStringLiteral("%1=%2").arg(c).arg(w);
    frame::writeSetting(kColumnsSection, objectName(), items.join(QLatin1Char(';')));
}

void RegisterPage::fitFillingColumn()
{
    constexpr int kFillingMinimum = 2250; // twips: about twenty characters
    if (m_fillingColumn < 0 || m_grid->isColumnHidden(m_fillingColumn))
        return;
    QHeaderView* header = m_grid->horizontalHeader();
    int others = 0;
    for (int c = 0; c < header->count(); ++c)
        if (c != m_fillingColumn && !m_grid->isColumnHidden(c))
            others += header->sectionSize(c);
    // For example, with a viewport of 900 px and 700 px of other columns, the filling column gets
    // max(150 × scale, 200), which is 200 at scale 1. With 800 px of other columns it keeps 150,
    // and the grid scrolls sideways instead.
    const int readable = int(pixels(kFillingMinimum) * fontScale(m_grid) + 0.5);
    const int width = std::max(readable, m_grid->viewport()->width() - others);
    // An unchanged width skips the resize, so no further sectionResized signal follows.
    if (header->sectionSize(m_fillingColumn) == width)
        return;
    m_sizingColumns = true;
    header->resizeSection(m_fillingColumn, width);
    m_sizingColumns = false;
}

void RegisterPage::widenColumnToFit(int column, const QString& text)
{
    if (text.isEmpty() || m_grid->isColumnHidden(column))
        return;
    QHeaderView* header = m_grid->horizontalHeader();
    if (header->sectionResizeMode(column) != QHeaderView::Interactive || savedColumnWidths().count(column))
        return; // a width the user chose stays; the cut text shows as a tooltip
    const int needed = m_grid->fontMetrics().horizontalAdvance(store::shownAmounts(text)) + 12; // the cell's padding
    // Only widens; a column already wider than the text keeps its width.
    if (header->sectionSize(column) < needed) {
        m_sizingColumns = true;
        header->resizeSection(column, needed);
        m_sizingColumns = false;
    }
    fitFillingColumn();
}

void RegisterPage::showNoRecords(bool shown)
{
    m_norec->setVisible(shown);
    if (shown)
        m_norec->raise();
}

void RegisterPage::showLoading(bool loading)
{
    // Built on the first call and placed centred in the grid's cell, so later calls only show or
    // hide it.
    if (!m_loadingPanel) {
        auto* panel = new QFrame(m_grid->parentWidget());
        panel->setObjectName(QStringLiteral("loading"));
        panel->setFrameShape(QFrame::Box);
        panel->setAutoFillBackground(true);
        auto* column = new QVBoxLayout(panel);
        column->setContentsMargins(16, 10, 16, 10);
        auto* caption = new QLabel(QStringLiteral("Загрузка записей..."), panel);
        caption->setAlignment(Qt::AlignCenter);
        auto* bar = new QProgressBar(panel);
        bar->setRange(0, 0); // how far the read has come is not known: a busy bar
        bar->setTextVisible(false);
        bar->setMinimumWidth(220);
        column->addWidget(caption);
        column->addWidget(bar);
        m_gridCell->addWidget(panel, 0, 0, Qt::AlignCenter);
        m_loadingPanel = panel;
    }
    m_loading = loading;
    m_loadingPanel->setVisible(loading);
    if (loading)
        m_loadingPanel->raise();
    // The grid and the record commands stay off while an editor is open, even after loading ends.
    m_grid->setEnabled(!loading && !m_editing);
    m_buttonRow->setEnabled(!loading);
    setRecordCommandsEnabled(!loading && !m_editing);
    if (m_currencyView)
        m_currencyView->setEnabled(!loading && !m_editing);
    for (QRadioButton* option : {m_ascending, m_descending})
        if (option)
            option->setEnabled(!loading);
}

RegisterPage::ViewLists RegisterPage::readViewLists()
{
    store::Database* db = m_frame.database();
    // Without a database, or when the read gives no value, both lists come back empty.
    if (!db)
        return {};
    return m_frame.actions()
        .read([&] { return ViewLists{store::accountNames(*db), store::listCurrencies(*db)}; })
        .value_or(ViewLists());
}

void RegisterPage::fillAccountFilter(QComboBox* combo, const QStringList& accounts)
{
    m_accountFilter = combo;
    combo->addItem(QStringLiteral("Все счета"));
    combo->addItems(accounts);
    combo->setCurrentIndex(0);
}

QString RegisterPage::filterAccount() const
{
    // Index 0 is "Все счета", which means no filter and gives an empty string.
    return m_accountFilter->currentIndex() > 0 ? m_accountFilter->currentText() : QString();
}

void RegisterPage::fillCurrencyView(QComboBox* combo, std::vector<store::Currency> currencies)
{
    combo->addItem(QStringLiteral("По умолчанию"));
    for (const store::Currency& c : currencies)
        combo->addItem(c.name);
    combo->setCurrentIndex(0);
    m_currencies = std::move(currencies);
}

const store::Currency* RegisterPage::chosenCurrency() const
{
    const int view = m_currencyView ? m_currencyView->currentIndex() : 0;
    // Index 0, "По умолчанию", gives null. Index k gives m_currencies[k - 1], and an index out of
    // range also gives null.
    if (view <= 0 || view > int(m_currencies.size()))
        return nullptr;
    return &m_currencies[size_t(view - 1)];
}

void RegisterPage::renewCurrencies(std::vector<store::Currency> currencies)
{
    const auto sameIds = [](const store::Currency& a, const store::Currency& b) { return a.id == b.id; };
    // The list is replaced only when it has the same ids in the same order, so the combo's items
    // still match m_currencies. Otherwise the old list stays.
    if (std::equal(currencies.begin(), currencies.end(), m_currencies.begin(), m_currencies.end(), sameIds))
        m_currencies = std::move(currencies);
}

void RegisterPage::enableFileCommands()
{
    m_frame.setCommandEnabled(frame::Command::SaveBmp, false);
    showTableCommands(true);
    m_frame.setCommandEnabled(frame::Command::GoHome, true);
}

void RegisterPage::showTableCommands(bool shown)
{
    // HTML brings PDF and CSV with it; CSV is judged again from the rows held.
    m_frame.setCommandEnabled(frame::Command::SaveHtml, shown);
    m_frame.setCommandEnabled(frame::Command::Print, shown);
}

void RegisterPage::rowsShown()
{
    // Only the first read of rows selects the opening row; later reads keep whatever selection the
    // caller sets.
    if (m_firstRead)
        selectOpeningRow();
    m_firstRead = false;
    if (!m_editing)
        m_grid->setFocus();
}

void RegisterPage::selectOpeningRow()
{
    if (const std::optional<int> row = openingRow())
        selectRow(*row);
}

void RegisterPage::selectSaved(std::optional<qint64> id, int row)
{
    // Selects the saved record's row when its id is still in the model, and otherwise the given
    // row, which selectRow clamps.
    if (const std::optional<int> saved = id ? rowOfId(*id) : std::nullopt)
        selectRow(*saved);
    else
        selectRow(row);
    m_grid->setFocus();
}

void RegisterPage::setModel(RegisterTableModel* model)
{
    m_model = model;
    m_grid->setModel(model);
}

std::optional<qint64> RegisterPage::rowId(int row) const
{
    // A current row of -1, meaning there is none, gives no id.
    if (row < 0 || row >= m_model->rowCount())
        return std::nullopt;
    return m_model->idAt(row);
}

std::optional<int> RegisterPage::rowOfId(qint64 id) const
{
    if (const auto i = m_model->indexOf(id))
        return int(*i);
    return std::nullopt;
}

int RegisterPage::currentRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void RegisterPage::selectRow(int row)
{
    const QAbstractItemModel* model = m_grid->model();
    if (!model || model->rowCount() == 0)
        return;
    // For example, asking for row 12 in a model of 10 rows selects row 9.
    row = std::clamp(row, 0, model->rowCount() - 1);
    // The first shown column, so the whole row is selected and no hidden cell is current.
    int column = 0;
    // If every column is hidden, the loop stops at the last column.
    while (column < model->columnCount() - 1 && m_grid->isColumnHidden(column))
        ++column;
    const QModelIndex index = model->index(row, column);
    m_grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_grid->scrollTo(index);
}

void RegisterPage::setCurrencyView(QComboBox* combo)
{
    m_currencyView = combo;
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { currencyViewChanged(); });
}

void RegisterPage::setEditorPanel(QWidget* panel)
{
    m_editor = panel;
    panel->hide();
    // The slot goes just above the button row and takes over showing and hiding from the panel.
    m_area->insertWidget(m_area->indexOf(m_buttonRow), new SidewaysSlot(panel, m_buttonRow->parentWidget()));
}

void RegisterPage::openEditor()
{
    if (m_currencyView) {
        // The view is remembered in m_vv and reset to index 0 for editing. When that changes the
        // index, currencyViewChanged refreshes the rows.
        m_vv = m_currencyView->currentIndex();
        m_currencyView->setCurrentIndex(0);
        m_currencyView->setEnabled(false);
    }
    m_grid->setEnabled(false);
    m_buttonRow->hide();
    setRecordCommandsEnabled(false);
    m_editing = true;
    if (m_editor)
        m_editor->show();
    keepCurrentRowInSight();
}

bool RegisterPage::closeEditor()
{
    // A page that is not editing returns false and changes nothing.
    if (!m_editing)
        return false;
    m_editing = false;
    if (m_editor)
        m_editor->hide();
    m_grid->setEnabled(true);
    m_buttonRow->show();
    setRecordCommandsEnabled(true);
    m_grid->setFocus();
    keepCurrentRowInSight();
    if (!m_currencyView)
        return false;
    m_currencyView->setEnabled(true);
    // Measured before the index is restored. Restoring it fires currencyViewChanged itself, and
    // the result tells the caller that this refresh happened.
    const bool refreshes = m_currencyView->currentIndex() != m_vv;
    m_currencyView->setCurrentIndex(m_vv);
    return refreshes;
}

void RegisterPage::keepCurrentRowInSight()
{
    // Once the layout has given the grid its new height.
    QTimer::singleShot(0, m_grid, [grid = m_grid] { grid->scrollTo(grid->currentIndex()); });
}

void RegisterPage::exportTable(RecordMenuItem item)
{
    exportFromMenu(item == MenuPrint);
}

void RegisterPage::currencyViewChanged()
{
    // Kept by position, since the same records stay in the same order under a new currency.
    const int row = currentRow();
    refr();
    if (row >= 0)
        selectRow(row);
}

void RegisterPage::sortOrderChanged()
{
    // Kept by id, since the new order moves the record to another row.
    const std::optional<qint64> id = rowId(currentRow());
    refr();
    if (id)
        if (const std::optional<int> row = rowOfId(*id))
            selectRow(*row);
}

void RegisterPage::chooseOrder(store::SortOrder order)
{
    if (order == m_order)
        return;
    m_order = order;
    saveSortOrder(order);
    sortOrderChanged();
    keepCurrentRowInSight(); // the selected row, now elsewhere, stays in view
}

void RegisterPage::menuTriggered(int index)
{
    // While an editor is open the record commands wait; while the rows are still being read,
    // everything waits (there is nothing yet to save or print either).
    if ((m_editing && index <= MenuDelete) || m_loading)
        return;
    switch (index) {
    case MenuCreate:
        createRecord();
        break;
    case MenuChange:
        changeRecord();
        break;
    case MenuDelete:
        deleteRecord();
        break;
    case MenuSaveHtml:
    case MenuPrint:
        exportTable(RecordMenuItem(index));
        break;
    default:
        break;
    }
}

void RegisterPage::setRecordCommandsEnabled(bool enabled)
{
    // Only the create, change and delete items are toggled; saving and printing stay as they are.
    for (int i = MenuCreate; i <= MenuDelete; ++i)
        m_menu->item(i)->setEnabled(enabled);
}

bool RegisterPage::eventFilter(QObject* watched, QEvent* event)
{
    // A viewport resize changes the width left over, so the filling column is refitted.
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        fitFillingColumn();
    if (watched == m_grid && event->type() == QEvent::KeyPress && !m_editing && !m_loading) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Any modifier other than the keypad's leaves the key to the base filter, so keypad Enter
        // still counts while combinations such as Shift+Delete are passed on.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return Page::eventFilter(watched, event);
        switch (key->key()) {
        case Qt::Key_Insert:
            createRecord();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            changeRecord();
            return true;
        case Qt::Key_Delete:
            deleteRecord();
            return true;
        default:
            break;
        }
    }
    return Page::eventFilter(watched, event);
}

void RegisterPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (!m_editing) {
        m_grid->setFocus();
        // Selecting the current row again makes it a whole-row selection once more when the page
        // returns.
        if (currentRow() >= 0)
            selectRow(currentRow());
    }
}

} // namespace vx::pages
