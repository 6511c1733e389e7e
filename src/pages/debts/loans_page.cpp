/*
 * Builds the debts start page: a left menu, a two-row table of debt kinds with their open totals,
 * a selection bar behind the chosen row and an Открыть button. refr reads the totals through the
 * frame's action runner and colours a total red when its kind has a due debt; document() reuses
 * the totals kept from that read. The selection lives in m_selected, a 1×1 widget holds the
 * keyboard focus, and an event filter on it and on the row labels handles arrows, Enter and double
 * clicks and keeps the bar in place. Opening a row navigates to loansshow with that kind's text.
 */
#include "pages/debts/loans_page.h"

#include "controls/button.h"
#include "documents/page_documents.h"
#include "frame/action_runner.h"
#include "frame/left_menu.h"
#include "frame/link_label.h"
#include "pages/page_layout.h"
#include "store/amounts.h"
#include "store/loans.h"

#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace vx::pages {

using frame::Command;

namespace {
const QColor kBarColor(0xC0, 0xDF, 0xEF); // &H00EFDFC0&
const QColor kDueColor(255, 0, 0);
// Each row label has this fixed height, so the bar sized from the label covers exactly one row.
constexpr int kRowHeight = 22;

} // namespace

LoansPage::LoansPage(frame::Frame& frame, QWidget* parent) : Page(frame, parent)
{
    setObjectName(QStringLiteral("loans"));
    setWindowTitle(QStringLiteral("Долги"));
    auto* row = pageRow(this);

    m_menu = new frame::LeftMenu(this);
    m_menu->setObjectName(QStringLiteral("Picture9"));
    m_menu->addHeading(QStringLiteral("Долги"));
    m_menu->addItem(store::debtKindText(store::DebtKind::OwedToYou));
    m_menu->addItem(store::debtKindText(store::DebtKind::YouOwe));
    m_menu->addHeading(QStringLiteral("Таблица"));
    m_menu->addItem(QStringLiteral("Сохранить как HTML"));
    m_menu->addItem(QStringLiteral("Печать"));
    m_menu->addStretch();
    row->addWidget(m_menu);
    connect(m_menu, &frame::LeftMenu::triggered, this, [this](int index) {
        // Items 0 and 1 open a kind; 2 and 3 export the totals, index 3 meaning print and 2
        // saving.
        if (index <= 1)
            open(index);
        else
            exportFromMenu(index == 3);
    });

    auto* area = new QWidget(this);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(8);
    row->addWidget(area, 1);
    column->addWidget(plainLabel(QStringLiteral("Выберите нужную ссылку."), "Label2", area));

    auto* table = new QWidget(area);
    table->setFixedWidth(420);
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    grid->addWidget(plainLabel(QStringLiteral("Долги"), "Label7", table, true), 0, 0);
    QLabel* sums = plainLabel(QStringLiteral("Сумма долгов"), "Label9", table, true);
    sums->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(sums, 0, 1);
    // The selection bar lies behind the selected row.
    m_bar = new QFrame(table);
    m_bar->setObjectName(QStringLiteral("Shape1"));
    // Grid row i+1 holds kind i, 0 for OwedToYou and 1 for YouOwe; open(), refr() and the arrays
    // all use the same index.
    for (int i = 0; i < 2; ++i) {
        const store::DebtKind kind = i == 0 ? store::DebtKind::OwedToYou : store::DebtKind::YouOwe;
        m_desc[size_t(i)] = new frame::LinkLabel(store::debtKindText(kind), Qt::black, QColor(0, 0, 192), true, table);
        m_desc[size_t(i)]->setObjectName(QStringLiteral("loan_desc(%1)").arg(i));
        m_desc[size_t(i)]->setFixedHeight(kRowHeight);
        // The filter catches double clicks on the label and its resizes and moves, which
        // reposition the bar.
        m_desc[size_t(i)]->installEventFilter(this);
        connect(m_desc[size_t(i)], &frame::LinkLabel::clicked, this, [this, i] { select(i); });
        m_balance[size_t(i)] = plainLabel(QString(), "", table);
        m_balance[size_t(i)]->setObjectName(QStringLiteral("balance(%1)").arg(i));
        m_balance[size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_balance[size_t(i)]->setFixedHeight(kRowHeight);
        grid->addWidget(m_desc[size_t(i)], i + 1, 0);
        grid->addWidget(m_balance[size_t(i)], i + 1, 1);
    }
    column->addWidget(table);

    // Picture1 holds the keyboard focus for the two rows.
    m_focus = new QWidget(area);
    m_focus->setObjectName(QStringLiteral("Picture1"));
    // A 1×1 widget with strong focus shows nothing but can hold keyboard focus, so Up, Down and
    // Enter reach eventFilter.
    m_focus->setFixedSize(1, 1);
    m_focus->setFocusPolicy(Qt::StrongFocus);
    m_focus->installEventFilter(this);
    column->addWidget(m_focus);

    m_open = new controls::Button(QStringLiteral("Открыть"), area);
    m_open->setObjectName(QStringLiteral("Button1"));
    m_open->setMinimumWidth(84);
    connect(m_open, &controls::Button::Click, this, [this] { open(m_selected); });
    column->addWidget(m_open, 0, Qt::AlignLeft);
    column->addStretch();

    m_frame.setCommandEnabled(Command::SaveBmp, false);
    m_frame.setCommandEnabled(Command::SaveHtml, true);
    m_frame.setCommandEnabled(Command::Print, true);
    m_frame.setCommandEnabled(Command::GoHome, true);
    // The bar starts without a border; select(0) then focuses m_focus, whose FocusIn adds the
    // dotted border.
    showBarFocus(false);
    select(0);
}

void LoansPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // Selecting again on show places the bar for the current geometry and gives the focus back to
    // the rows.
    select(m_selected);
}

void LoansPage::refr()
{
    store::Database* db = m_frame.database();
    if (!db)
        return;
    // A failed read falls back to an empty overview, so the labels are rewritten from empty totals
    // rather than keeping old ones.
    const store::DebtsOverview o =
        m_frame.actions().read([&] { return store::loadDebtsOverview(*db, m_frame.today()); }).value_or(store::DebtsOverview());
    for (size_t i = 0; i < 2; ++i) {
        // Kept so document() shows the same totals as the labels without reading the store again.
        m_totals[i] = o.totals[i];
        m_balance[i]->setText(store::shownAmounts(o.totals[i]));
        QPalette p = m_balance[i]->palette();
        // A total with no due debt takes the page's own text colour, clearing red left from an
        // earlier refresh.
        p.setColor(QPalette::WindowText, o.due[i] ? kDueColor : palette().color(QPalette::WindowText));
        m_balance[i]->setPalette(p);
    }
}

std::optional<QString> LoansPage::document(frame::DocumentUse use) const
{
    const documents::DebtsOverviewView view{m_totals[0], m_totals[1]};
    if (use == frame::DocumentUse::FileMenu)
        return documents::fileMenuDocument(view, m_frame.today());
    return documents::debtsOverviewDocument(view, m_frame.today());
}

void LoansPage::select(int row)
{
    // Out-of-range rows are clamped, e.g. select(5) picks row 1 (YouOwe) and select(-1) row 0.
    m_selected = std::clamp(row, 0, 1);
    placeBar();
    // Focusing m_focus also shows the dotted border through its FocusIn event.
    m_focus->setFocus();
}

void LoansPage::showBarFocus(bool focused)
{
    // A dotted border while the two rows have the keyboard focus.
    m_bar->setStyleSheet(QStringLiteral("#Shape1 { background-color: %1; border: 1px %2 black; }")
                             .arg(kBarColor.name(), focused ? QStringLiteral("dotted") : QStringLiteral("none")));
}

void LoansPage::placeBar()
{
    const QWidget* target = m_desc[size_t(m_selected)];
    QWidget* table = target->parentWidget();
    // The bar reaches 2 pixels above the label and spans the table: a label at y 22 with height 22
    // gives a bar from y 20 to 44.
    m_bar->setGeometry(0, target->y() - 2, table->width(), target->height() + 2);
    // lower() puts the bar behind the table's other children, so the labels paint over it.
    m_bar->lower();
}

void LoansPage::open(int row)
{
    m_frame.navigate(QStringLiteral("loansshow"),
                     store::debtKindText(row == 0 ? store::DebtKind::OwedToYou : store::DebtKind::YouOwe));
}

bool LoansPage::eventFilter(QObject* watched, QEvent* event)
{
    // FocusIn and FocusOut switch the dotted border; the event still goes on to Page::eventFilter.
    if (watched == m_focus && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        showBarFocus(event->type() == QEvent::FocusIn);
    if (watched == m_focus && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
            select(0);
            return true;
        case Qt::Key_Down:
            select(1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            open(m_selected);
            return true;
        default:
            break;
        }
    }
    // A double click opens the clicked row's kind directly, whichever row is selected.
    if (event->type() == QEvent::MouseButtonDblClick)
        for (int i = 0; i < 2; ++i)
            if (watched == m_desc[size_t(i)]) {
                open(i);
                return true;
            }
    // Only the labels and m_focus are watched, so their resizes and moves are what reposition the
    // bar.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        placeBar();
    return Page::eventFilter(watched, event);
}

} // namespace vx::pages
