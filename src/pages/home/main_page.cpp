/*
 * Builds the home page: a fixed left bar showing today's date, and a right side that holds either
 * a welcome panel (no database open) or the sections of an open file. The constructor creates
 * every widget once, many of them hidden. refr() reads the database one section at a time, shows
 * or hides the rows, links and frame commands to match, and then calls placeColumns().
 * placeColumns() regroups the links, accounts and spending columns into three, two or one grid
 * column, depending on the width of the enclosing scroll area. Clicks go to the frame's navigate()
 * or openDialog(); the report and reminder handlers then act on the page that navigation leaves
 * current.
 */
#include "pages/home/main_page.h"

#include "controls/button.h"
#include "controls/panels.h"
#include "frame/left_menu.h"
#include "frame/action_runner.h"
#include "frame/link_label.h"
#include "frame/prompter.h"
#include "pages/debts/loans_show_page.h"
#include "pages/home/budget_line.h"
#include "pages/home/home_charts.h"
#include "pages/reports/reports_page.h"
#include "pages/page_layout.h"
#include "store/amounts.h"
#include "store/home.h"
#include "store/net_worth.h"

#include <QAbstractScrollArea>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <functional>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace vx::pages {

using frame::Command;
using frame::LinkLabel;

namespace {
const QColor kDarkBlue(0, 0, 192);
// Used for negative balances and totals, for a due debt the user owes, and for the reminder links.
const QColor kRed(192, 0, 0);
// Money owed to the user that is due: it wants attention, but it is no money the user owes, which
// the red of negative balances and of "Вы должны" stands for.
const QColor kDueToYou(176, 96, 0);

// A light text over a black copy one pixel lower: the left bar's shadowed captions.
class ShadowLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Replaces QLabel's own painting: the label's alignment and text format are ignored, and the
    // text is drawn twice with fixed left/vertical-centre alignment and word wrap.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(font());
        // Both passes use the same rectangle, shifted by one pixel for the shadow, so the two
        // copies wrap at the same words and stay aligned.
        const QRect r = rect().adjusted(4, 0, 0, 0);
        p.setPen(Qt::black);
        p.drawText(r.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text());
        p.setPen(QColor(230, 230, 230));
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text());
    }
};

// Section heading: bold, one point larger than the label's default font, with a coloured underline
// from the style sheet. The fixed vertical size policy keeps column layouts from stretching it
// taller.
QLabel* heading(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 1);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: rgb(0, 101, 134); border-bottom: 1px solid rgb(0, 101, 134);"));
    return l;
}

// QLabel draws its text in the palette's WindowText role, so this recolours the label without a
// style sheet. The label's palette is copied and only that role is replaced.
void setColour(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

// Sets the colour both ways, so a label that turned red on one refresh goes back to black on the
// next.
void setRed(QLabel* label, bool red)
{
    setColour(label, red ? kRed : QColor(Qt::black));
}
} // namespace

// Every page link gets the same colours and a grey disabled colour. Links are disabled when the
// target page or dialog is missing, or while the file has no accounts.
LinkLabel* MainPage::link(const QString& text, const QString& name, QWidget* parent)
{
    auto* l = new LinkLabel(text, Qt::black, kDarkBlue, true, parent);
    l->setObjectName(name);
    l->setDisabledColor(QColor(128, 128, 128));
    return l;
}

MainPage::MainPage(frame::Frame& frame, QWidget* parent) : Page(frame, parent)
{
    setObjectName(QStringLiteral("main"));
    // The row holds the left bar and then the right side. Only the right side gets stretch 1, so
    // all extra width goes to it.
    auto* row = pageRow(this);

    // Left bar, 2100 twips wide.
    auto* left = new QWidget(this);
    m_leftBar = left;
    // placeColumns() counts this width in the room that two or three columns need.
    left->setFixedWidth(140);
    controls::fillBackground(left, frame::LeftMenu::kBarColor); // the colour of every page's left bar
    auto* leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(6, 12, 6, 12);
    auto* todayCaption = new ShadowLabel(QStringLiteral("Сегодня:"), left);
    todayCaption->setObjectName(QStringLiteral("todayCaption"));
    leftBox->addWidget(todayCaption);
    m_date = new ShadowLabel(left);
    m_date->setObjectName(QStringLiteral("today"));
    // The date text is only set by refr(), so this keeps the bar's date line from collapsing
    // before the first refresh.
    m_date->setMinimumHeight(20);
    leftBox->addWidget(m_date);
    leftBox->addStretch();
    row->addWidget(left);

    auto* right = new QWidget(this);
    m_right = right;
    auto* rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(24, 16, 24, 16);
    row->addWidget(right, 1);

    // Welcome panel, only without a file.
    m_welcome = new QWidget(right);
    // The welcome panel and the content widget are siblings that both always exist.
    // setNoFileState() shows the first and hides the second, and refr() does the reverse once a
    // database is open.
    m_welcome->setObjectName(QStringLiteral("welcome"));
    auto* wBox = new QVBoxLayout(m_welcome);
    auto* wTitle = new QLabel(QStringLiteral("Добро пожаловать в Vexalor 5.0"), m_welcome);
    QFont wf(QStringLiteral("Arial"));
    wf.setPointSizeF(14.25);
    wTitle->setFont(wf);
    wTitle->setStyleSheet(QStringLiteral("color: blue;"));
    auto* wText = new QLabel(QStringLiteral(
        "Для работы с программой Вам необходимо создать новую базу данных или открыть существующую. "
        "Для ознакомления с программой, для начала лучше открыть демонстрационную базу данных (demo.vxl), "
        "которая находится в одной директории с программой.."), m_welcome);
    wText->setWordWrap(true);
    m_button1 = new controls::Button(QStringLiteral("Создать новую базу данных"), m_welcome);
    m_button1->setObjectName(QStringLiteral("Button1"));
    m_button2 = new controls::Button(QStringLiteral("Открыть существующую базу данных"), m_welcome);
    m_button2->setObjectName(QStringLiteral("Button2"));
    connect(m_button1, &QPushButton::clicked, this, [this] { m_frame.requestNewFile(); });
    connect(m_button2, &QPushButton::clicked, this, [this] { m_frame.requestOpenFile(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_button1);
    buttons->addWidget(m_button2);
    buttons->addStretch();
    wBox->addWidget(wTitle);
    wBox->addWidget(wText);
    wBox->addLayout(buttons);
    wBox->addStretch();
    rightBox->addWidget(m_welcome);

    // The sections of an open file.
    m_content = new QWidget(right);
    m_content->setObjectName(QStringLiteral("content"));
    auto* cols = new QGridLayout(m_content);
    m_columns = cols;
    cols->setContentsMargins(0, 0, 0, 0);
    cols->setHorizontalSpacing(32);
    cols->setVerticalSpacing(16);
    // Only the content gets stretch, so it takes the height the welcome panel leaves.
    rightBox->addWidget(m_content, 1);

    // Child layouts would inherit the columns' 32 px gap as their own line spacing.
    auto* linksCol = new QVBoxLayout;
    linksCol->setSpacing(4);
    linksCol->addWidget(heading(QStringLiteral("Перейти в"), m_content));
    const char* goTexts[] = {"Деньги", "Долги", "Планирование", "Отчеты и графики", "Валюта", "Виды прихода", "Виды расхода"};
    // The second heading is inserted at index 4, so m_go[0..3] lead to pages and m_go[4..6] to
    // dialogs. The connection loops below, refr() and setAccountsFound() all rely on this
    // numbering.
    for (int i = 0; i < 7; ++i) {
        if (i == 4) {
            linksCol->addSpacing(12);
            linksCol->addWidget(heading(QStringLiteral("Справочники"), m_content));
        }
        m_go[i] = link(QString::fromUtf8(goTexts[i]), QStringLiteral("go(%1)").arg(i), m_content);
        linksCol->addWidget(m_go[i]);
    }
    linksCol->addStretch();
    cols->addLayout(linksCol, 0, 0);
    // Kept so placeColumns() can take this layout out of the grid and put it back elsewhere.
    m_linksColumn = linksCol;

    // The page keys follow the first four link texts in order, so m_go[i] navigates to goPages[i].
    const char* goPages[] = {"money", "loans", "plan", "reports"};
    for (int i = 0; i < 4; ++i) {
        const QString key = QString::fromLatin1(goPages[i]);
        connect(m_go[i], &LinkLabel::clicked, this, [this, key] { m_frame.navigate(key); });
    }
    // Any book may switch to the currency book, whose signs this page shows: rebuild afterwards.
    const char* books[] = {"valut", "sprdoh", "sprrash"};
    for (int i = 0; i < 3; ++i) {
        const QString key = QString::fromLatin1(books[i]);
        connect(m_go[4 + i], &LinkLabel::clicked, this, [this, key] {
            m_frame.openDialog(key);
            m_frame.reloadPage();
        });
    }

    auto* mainCol = new QVBoxLayout;
    mainCol->setSpacing(4);
    mainCol->addWidget(heading(QStringLiteral("Счета"), m_content));
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(0);
    grid->setHorizontalSpacing(24);
    auto* h1 = new QLabel(QStringLiteral("Счет"), m_content);
    auto* h2 = new QLabel(QStringLiteral("Остаток"), m_content);
    h2->setAlignment(Qt::AlignRight);
    grid->addWidget(h1, 0, 0);
    grid->addWidget(h2, 0, 1);
    // Fixed pool of rows, all hidden here. showAccounts() shows one row per account read, up to
    // kHomeAccountRows. Grid row 0 holds the column headers, so account i sits in row i + 1.
    for (int i = 0; i < store::kHomeAccountRows; ++i) {
        m_account[i] = link(QString(), QStringLiteral("account(%1)").arg(i), m_content);
        m_account[i]->setFixedHeight(18); // rows 270 twips apart
        m_balance[i] = new QLabel(m_content);
        m_balance[i]->setTextFormat(Qt::PlainText);
        m_balance[i]->setObjectName(QStringLiteral("balance(%1)").arg(i));
        m_balance[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_balance[i]->setFixedHeight(18);
        m_account[i]->hide();
        m_balance[i]->hide();
        grid->addWidget(m_account[i], i + 1, 0);
        grid->addWidget(m_balance[i], i + 1, 1);
        connect(m_account[i], &LinkLabel::clicked, this,
                [this, i] { m_frame.navigate(QStringLiteral("moneyshow"), m_account[i]->text()); });
    }
    mainCol->addLayout(grid);
    // What the accounts come to together, each converted as the reports convert.
    m_total = new QLabel(m_content);
    m_total->setObjectName(QStringLiteral("total"));
    m_total->setTextFormat(Qt::PlainText);
    QFont totalFont = m_total->font();
    totalFont.setBold(true);
    m_total->setFont(totalFont);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_perCurrency = new QLabel(m_content);
    m_perCurrency->setObjectName(QStringLiteral("currencyTotals"));
    m_perCurrency->setTextFormat(Qt::PlainText);
    m_perCurrency->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_perCurrency->setWordWrap(true);
    mainCol->addWidget(m_total);
    mainCol->addWidget(m_perCurrency);

    // Shown only by setAccountsFound(false), which showAccounts() calls after the account read has
    // succeeded.
    m_noAccounts = new QWidget(m_content);
    m_noAccounts->setObjectName(QStringLiteral("noAccounts"));
    auto* naBox = new QVBoxLayout(m_noAccounts);
    naBox->setContentsMargins(0, 0, 0, 0);
    auto* naTitle = new QLabel(QStringLiteral("Нет счетов:"), m_noAccounts);
    QFont bold = naTitle->font();
    bold.setBold(true);
    naTitle->setFont(bold);
    auto* naText = new QLabel(QStringLiteral(
        "Для работы с программой Вам необходимо создать хотя бы один счет. Счетами можно назвать Ваш кошелек, "
        "сейф, кредитную карту, счета в банке и т.п."), m_noAccounts);
    naText->setWordWrap(true);
    naText->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));
    // Built directly rather than through link(), so it has no grey disabled colour and gets its
    // underline from its font.
    m_createAccount = new LinkLabel(QStringLiteral("Создать счет"), Qt::black, kDarkBlue, false, m_noAccounts);
    m_createAccount->setObjectName(QStringLiteral("Label4"));
    QFont uf = m_createAccount->font();
    uf.setUnderline(true);
    m_createAccount->setFont(uf);
    // The page is refreshed after the dialog, so an account added there appears in the list.
    connect(m_createAccount, &LinkLabel::clicked, this, [this] {
        m_frame.openDialog(QStringLiteral("add_acc"));
        m_frame.reloadPage();
    });
    naBox->addWidget(naTitle);
    naBox->addWidget(naText);
    naBox->addWidget(m_createAccount);
    mainCol->addWidget(m_noAccounts);

    mainCol->addSpacing(12);
    mainCol->addWidget(heading(QStringLiteral("Долги"), m_content));
    auto* debts = new QGridLayout;
    for (int i = 0; i < 2; ++i) {
        // Index 0 is money owed to the user and index 1 is money the user owes. showDebts() relies
        // on the same order for homeDebtTotals and homeDebtsDue, and so do the first two
        // reminders. The kind string is both the link text and the argument for the loansshow
        // page.
        const QString kind = i == 0 ? store::kOwedToYou : store::kYouOwe;
        m_loanDesc[i] = link(kind, QStringLiteral("loan_desc(%1)").arg(i), m_content);
        m_lbalance[i] = new QLabel(m_content);
        m_lbalance[i]->setTextFormat(Qt::PlainText);
        m_lbalance[i]->setObjectName(QStringLiteral("lbalance(%1)").arg(i));
        m_lbalance[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        debts->addWidget(m_loanDesc[i], i, 0);
        debts->addWidget(m_lbalance[i], i, 1);
        connect(m_loanDesc[i], &LinkLabel::clicked, this, [this, kind] { m_frame.navigate(QStringLiteral("loansshow"), kind); });
    }
    mainCol->addLayout(debts);
    m_netWorth = new QLabel(m_content);
    m_netWorth->setObjectName(QStringLiteral("netWorth"));
    m_netWorth->setTextFormat(Qt::PlainText);
    m_netWorth->setFont(totalFont);
    m_netWorth->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_netWorth->setToolTip(QStringLiteral("Деньги на счетах, плюс то, что Вам должны, минус то, что Вы должны"));
    mainCol->addWidget(m_netWorth);
    auto* trendRow = new QHBoxLayout;
    m_trendLink = link(QStringLiteral("Чистые активы за 12 месяцев"), QStringLiteral("netWorthTrend"), m_content);
    m_trend = new Sparkline(m_content);
    trendRow->addWidget(m_trendLink);
    trendRow->addStretch();
    trendRow->addWidget(m_trend);
    mainCol->addLayout(trendRow);
    const int netWorthId = int(documents::ReportId::NetWorth);
    // The caption and the sparkline both open the net worth report with byMonths set to true.
    connect(m_trendLink, &LinkLabel::clicked, this, [this, netWorthId] { openReport(netWorthId, true); });
    connect(m_trend, &Sparkline::clicked, this, [this, netWorthId] { openReport(netWorthId, true); });

    m_budget = new BudgetLine(m_frame, m_content);
    mainCol->addSpacing(8);
    mainCol->addWidget(m_budget);

    mainCol->addSpacing(12);
    mainCol->addWidget(heading(QStringLiteral("Сообщения"), m_content));
    auto* messages = new QHBoxLayout;
    auto* icon = new QLabel(m_content);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(24, 24));
    icon->setObjectName(QStringLiteral("messageIcon"));
    icon->setAlignment(Qt::AlignTop);
    messages->addWidget(icon);
    // Hidden reminders take no room, so the visible ones stack from the top without gaps.
    auto* stack = new QVBoxLayout;
    stack->setSpacing(2);
    // refr() shows this before reading the reminders; showReminders() hides it as soon as any
    // reminder is due.
    m_noMessages = new QLabel(QStringLiteral("Сообщений нет."), m_content);
    m_noMessages->setObjectName(QStringLiteral("Label6"));
    stack->addWidget(m_noMessages);
    const char* remindTexts[] = {"Вам должны вернуть долг", "Вы должны вернуть долг",
                                 "Вы не отметили запланированный приход/расход"};
    for (int i = 0; i < 3; ++i) {
        m_remind[i] = new LinkLabel(QString::fromUtf8(remindTexts[i]), kRed, kRed, true, m_content);
        m_remind[i]->setObjectName(QStringLiteral("remind(%1)").arg(i));
        m_remind[i]->setDisabledColor(kRed); // a reminder stays red even while its page is missing
        m_remind[i]->setFixedHeight(20); // 300 twips a line
        m_remind[i]->hide();
        stack->addWidget(m_remind[i]);
    }
    stack->addStretch();
    messages->addLayout(stack, 1);
    mainCol->addLayout(messages);
    mainCol->addStretch();
    cols->addLayout(mainCol, 0, 1);
    cols->setColumnStretch(1, 1);
    m_accountsColumn = mainCol;

    // This month's spending by kind, the ten largest; opens the report by kind.
    m_spendingBox = new QWidget(m_content);
    m_spendingBox->setObjectName(QStringLiteral("spending"));
    auto* spendingCol = new QVBoxLayout(m_spendingBox);
    spendingCol->setContentsMargins(0, 0, 0, 0);
    spendingCol->setSpacing(4);
    spendingCol->addWidget(heading(QStringLiteral("Расходы месяца"), m_spendingBox));
    m_spendingTitle = link(QString(), QStringLiteral("spendingTitle"), m_spendingBox);
    spendingCol->addWidget(m_spendingTitle);
    m_spending = new SpendingChart(m_spendingBox);
    spendingCol->addWidget(m_spending);
    spendingCol->addStretch();
    cols->addWidget(m_spendingBox, 0, 2);
    cols->setColumnStretch(2, 1);
    // The grid was just filled in the three-column arrangement. Recording that here makes
    // placeColumns() rebuild the grid only when the room calls for fewer columns.
    m_placed = Columns::Three; // until the page knows its room
    const int kindsId = int(documents::ReportId::ExpenseKinds);
    connect(m_spendingTitle, &LinkLabel::clicked, this, [this, kindsId] { openReport(kindsId, false); });
    connect(m_spending, &SpendingChart::clicked, this, [this, kindsId] { openReport(kindsId, false); });

    for (int i = 0; i < 2; ++i) {
        const QString kind = i == 0 ? store::kOwedToYou : store::kYouOwe;
        // The reminder leads to the debt it is about, not merely to the list.
        connect(m_remind[i], &LinkLabel::clicked, this, [this, kind] {
            frame::Frame& frame = m_frame; // this page goes once the next is shown
            frame.navigate(QStringLiteral("loansshow"), kind);
            // The cast is null if navigation did not end on the loans page; in that case nothing
            // is selected.
            if (auto* debts = qobject_cast<LoansShowPage*>(frame.currentPage()))
                debts->selectMostOverdue();
        });
    }
    connect(m_remind[2], &LinkLabel::clicked, this, [this] { m_frame.navigate(QStringLiteral("plan")); });

    // Every link of the page can be reached with Tab and opened with Enter, in the order shown.
    for (LinkLabel* l : findChildren<LinkLabel*>())
        l->setTabReachable(true);
}

void MainPage::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    // Called on every resize; placeColumns() returns early unless the column count changes.
    placeColumns();
}

void MainPage::placeColumns()
{
    // The room is the page slot's view: a page its columns hold wider than that would scroll.
    QAbstractScrollArea* slot = nullptr;
    // Walks up to the nearest scroll area ancestor. Without one, the page's own width is the room.
    for (QWidget* w = parentWidget(); w && !slot; w = w->parentWidget())
        slot = qobject_cast<QAbstractScrollArea*>(w);
    const int room = slot ? slot->viewport()->width() : width();
    m_columns->activate(); // sections shown or hidden since: their sizes are measured anew
    const QMargins margins = m_right->layout()->contentsMargins();
    const int spacing = m_columns->horizontalSpacing();
    const int links = m_linksColumn->minimumSize().width();
    const int accounts = m_accountsColumn->minimumSize().width();
    // Worked example: a 140 px bar, margins of 24 + 24, a links column of 120, a spacing of 32 and
    // an accounts column of 300 give 640. Adding 32 and a spending hint of 260 gives 932 for three
    // columns. A room of 800 then picks Two, and a room of 600 picks One.
    const int twoColumns = m_leftBar->width() + margins.left() + margins.right() + links + spacing + accounts;
    const int threeColumns = twoColumns + spacing + m_spendingBox->sizeHint().width();
    const Columns columns = room >= threeColumns ? Columns::Three : room >= twoColumns ? Columns::Two : Columns::One;
    // When the count is unchanged, both the grid and the tab order are left as they are.
    if (columns == m_placed)
        return;
    // Tab follows what is shown: the links first beside the accounts (after the welcome panel's
    // buttons, as made), last under everything.
    if (columns == Columns::One)
        QWidget::setTabOrder(m_spending, m_go[0]);
    else if (m_placed == Columns::One)
        QWidget::setTabOrder(m_button2, m_go[0]);
    if (columns == Columns::One || m_placed == Columns::One)
        for (size_t i = 0; i + 1 < m_go.size(); ++i)
            QWidget::setTabOrder(m_go[i], m_go[i + 1]);
    m_placed = columns;
    // removeItem and removeWidget only detach the columns from the grid; they are added back
    // below.
    m_columns->removeItem(m_linksColumn);
    m_columns->removeItem(m_accountsColumn);
    m_columns->removeWidget(m_spendingBox);
    // Clears the stretch factors of the last arrangement, so a stretch set for a row or column
    // that is now empty does not linger.
    for (int i = 0; i < 3; ++i) {
        m_columns->setColumnStretch(i, 0);
        m_columns->setRowStretch(i, 0);
    }
    switch (columns) {
    case Columns::Three:
        m_columns->addItem(m_linksColumn, 0, 0);
        m_columns->addItem(m_accountsColumn, 0, 1);
        m_columns->addWidget(m_spendingBox, 0, 2);
        m_columns->setColumnStretch(1, 1);
        m_columns->setColumnStretch(2, 1);
        break;
    case Columns::Two: // the spending under the accounts, close to them
        // The links span both rows on the left, while the accounts and the spending stack in
        // column 1.
        m_columns->addItem(m_linksColumn, 0, 0, 2, 1);
        m_columns->addItem(m_accountsColumn, 0, 1);
        m_columns->addWidget(m_spendingBox, 1, 1);
        m_columns->setColumnStretch(1, 1);
        m_columns->setRowStretch(1, 1);
        break;
    case Columns::One: // the links last: the bar and the menus lead to the same places
        m_columns->addItem(m_accountsColumn, 0, 0);
        m_columns->addWidget(m_spendingBox, 1, 0);
        m_columns->addItem(m_linksColumn, 2, 0);
        m_columns->setColumnStretch(0, 1);
        m_columns->setRowStretch(2, 1);
        break;
    }
}

// Hides the content and disables the commands that need an open file, including the navigation
// commands and the bar links. The frame is told the home page is not active.
void MainPage::setNoFileState()
{
    m_welcome->show();
    m_content->hide();
    m_frame.setPageTitle(QStringLiteral("Главная"));
    for (Command c : {Command::Currencies, Command::IncomeKinds, Command::ExpenseKinds, Command::CloseFile,
                      Command::SaveAs, Command::GoHome, Command::GoMoney, Command::GoLoans, Command::GoPlan,
                      Command::GoReports, Command::BarMoney, Command::BarLoans, Command::BarPlan, Command::BarReports,
                      Command::GoBudget, Command::BarBudget})
        m_frame.setCommandEnabled(c, false);
    m_frame.setHomeActive(false);
}

void MainPage::setAccountsFound(bool found)
{
    // A link is enabled only when the file has accounts and its target page exists.
    auto enableIf = [this, found](QWidget* w, bool available) { w->setEnabled(found && available); };
    enableIf(m_go[1], m_frame.hasPage(QStringLiteral("loans")));
    enableIf(m_go[2], m_frame.hasPage(QStringLiteral("plan")));
    enableIf(m_go[3], m_frame.hasPage(QStringLiteral("reports")));
    for (auto* l : m_loanDesc)
        enableIf(l, m_frame.hasPage(QStringLiteral("loansshow")));
    enableIf(m_remind[0], m_frame.hasPage(QStringLiteral("loansshow")));
    enableIf(m_remind[1], m_frame.hasPage(QStringLiteral("loansshow")));
    enableIf(m_remind[2], m_frame.hasPage(QStringLiteral("plan")));
    // The bar commands follow found both ways. The commands in the list below are only ever turned
    // on here; refr() turns the file-wide ones off before the sections are read.
    for (Command c : {Command::BarLoans, Command::BarPlan, Command::BarReports})
        m_frame.setCommandEnabled(c, found);
    m_noAccounts->setVisible(!found);
    if (found)
        for (Command c : {Command::Currencies, Command::IncomeKinds, Command::ExpenseKinds, Command::CloseFile,
                          Command::SaveAs, Command::GoMoney, Command::GoLoans, Command::GoPlan, Command::GoReports})
            m_frame.setCommandEnabled(c, true);
}

void MainPage::refr()
{
    const QString today = store::longDate(m_frame.today());
    m_date->setText(today);

    // Everything is switched off first, and each state below turns back on what applies. GoHome,
    // SaveHtml, SaveBmp and Print stay disabled on this page.
    for (Command c : {Command::Password, Command::SaveHtml, Command::SaveBmp, Command::Print, Command::CloseFile,
                      Command::SaveAs, Command::GoHome, Command::GoLoans, Command::GoPlan, Command::GoReports})
        m_frame.setCommandEnabled(c, false);
    // These are enabled even without a file, but setNoFileState() disables them again right after.
    for (Command c : {Command::Currencies, Command::IncomeKinds, Command::ExpenseKinds, Command::GoMoney})
        m_frame.setCommandEnabled(c, true);

    store::Database* db = m_frame.database();
    if (!db) {
        setNoFileState();
        return;
    }
    for (Command c : {Command::CloseFile, Command::SaveAs, Command::Password, Command::BarMoney, Command::BarLoans,
                      Command::BarPlan, Command::BarReports, Command::GoBudget, Command::BarBudget})
        m_frame.setCommandEnabled(c, true);
    m_welcome->hide();
    m_content->show();
    // Shown before the reminders are read; showReminders() hides it if any reminder is due.
    m_noMessages->show();

    m_go[0]->setEnabled(m_frame.hasPage(QStringLiteral("money")));
    m_go[4]->setEnabled(m_frame.hasDialog(QStringLiteral("valut")));
    m_go[5]->setEnabled(m_frame.hasDialog(QStringLiteral("sprdoh")));
    m_go[6]->setEnabled(m_frame.hasDialog(QStringLiteral("sprrash")));
    m_createAccount->setEnabled(m_frame.hasDialog(QStringLiteral("add_acc")));

    // Each section reads on its own: one that fails stays empty and the others are shown.
    QStringList failed;
    QString detail;
    // tryRead returns a problem text when the read fails. Every failing section name is collected,
    // but only the first problem is kept as the detail. Example: if the debts and totals sections
    // fail, the message lists both names and the detail from the debts failure.
    auto section = [&](const QString& name, const std::function<void()>& read) {
        if (const auto problem = frame::ActionRunner::tryRead(read)) {
            failed << name;
            if (detail.isEmpty())
                detail = *problem;
        }
    };
    section(QStringLiteral("«Долги»"), [&] { showDebts(*db); });
    section(QStringLiteral("«Сообщения»"), [&] { showReminders(*db); });
    // Cleared outside the section, so a failed budget read leaves the line empty rather than
    // showing the previous file's month.
    m_budget->clear();
    section(QStringLiteral("«Бюджет»"), [&] { m_budget->showMonthOf(*db); });
    section(QStringLiteral("«Счета»"), [&] { showAccounts(*db); });
    section(QStringLiteral("«Итого»"), [&] { showTotals(*db); });
    section(QStringLiteral("«Расходы месяца»"), [&] { showSpending(*db); });
    placeColumns(); // the texts just shown decide the room the columns need
    // All failures are reported in one message after the page has been laid out.
    if (!failed.isEmpty())
        m_frame.prompter().message(
            QStringLiteral("Vexalor"),
            QStringLiteral("Не удалось прочитать из базы данных раздел %1 главной страницы; остальные разделы показаны.\n\n"
                           "Подробности: %2")
                .arg(failed.join(QStringLiteral(", ")), detail),
            frame::Prompter::Icon::Warning);
}

// The labels are cleared and made black before reading, so a read that throws leaves them empty
// rather than stale.
void MainPage::showDebts(store::Database& db)
{
    for (int i = 0; i < 2; ++i) {
        m_lbalance[i]->clear();
        setRed(m_lbalance[i], false);
    }
    const auto totals = store::homeDebtTotals(db);
    const auto due = store::homeDebtsDue(db, m_frame.today());
    for (int i = 0; i < 2; ++i) {
        m_lbalance[i]->setText(store::shownAmounts(totals[i]));
        // A due debt owed to the user is shown in kDueToYou, and a due debt the user owes in red.
        if (i == 0)
            setColour(m_lbalance[i], due[i] ? kDueToYou : QColor(Qt::black));
        else
            setRed(m_lbalance[i], due[i]);
    }
}

void MainPage::showReminders(store::Database& db)
{
    // All reminders are hidden first, so only those due on this refresh are shown.
    for (auto* r : m_remind)
        r->hide();
    const auto debtsDue = store::homeDebtsDue(db, m_frame.today());
    const bool planDue = store::homePlanDue(db, m_frame.today());
    const bool reminders[3] = {debtsDue[0], debtsDue[1], planDue};
    for (int i = 0; i < 3; ++i) {
        m_remind[i]->setVisible(reminders[i]);
        if (reminders[i])
            m_noMessages->hide();
    }
}

void MainPage::showAccounts(store::Database& db)
{
    for (int i = 0; i < store::kHomeAccountRows; ++i) {
        m_account[i]->hide();
        m_balance[i]->hide();
    }
    // Until the accounts are read, neither the list nor "Нет счетов:" is shown: a file whose
    // accounts cannot be read is not a file without accounts.
    m_noAccounts->hide();
    const std::vector<store::AccountBalance> accounts = store::homeAccounts(db);
    // The links stay disabled unless the whole loop completes, and setAccountsFound(false) also
    // shows the no-accounts notice. A read that returns no accounts therefore leaves the notice
    // shown, while a read that throws leaves it hidden.
    setAccountsFound(false);
    for (int i = 0; i < store::kHomeAccountRows; ++i) {
        // Accounts beyond kHomeAccountRows are not shown.
        const bool shown = i < int(accounts.size());
        m_account[i]->setVisible(shown);
        m_balance[i]->setVisible(shown);
        if (!shown)
            continue;
        const store::AccountBalance& a = accounts[size_t(i)];
        m_account[i]->setText(a.name);
        m_account[i]->setEnabled(m_frame.hasPage(QStringLiteral("moneyshow")));
        m_balance[i]->setText(store::shownAmounts(a.balance.withSign(a.sign)));
        // The red colour is decided from the balance itself, not from the signed value shown.
        setRed(m_balance[i], a.balance.isNegative());
    }
    if (!accounts.empty())
        setAccountsFound(true);
}

void MainPage::showTotals(store::Database& db)
{
    // All total lines start hidden, so a failed read shows none of them.
    for (QLabel* l : {m_total, m_perCurrency, m_netWorth})
        l->hide();
    m_trendLink->hide();
    m_trend->hide();
    const store::HomeTotals t = store::homeTotals(db);
    const auto shown = [&](store::Money m) { return store::shownAmounts(m.withSign(t.sign)); };
    m_total->setText(QStringLiteral("Итого: ") + shown(t.worth.accounts));
    setRed(m_total, t.worth.accounts.isNegative());
    m_perCurrency->setText(QStringLiteral("По валютам: ") + store::shownAmounts(store::totalsText(t.perCurrency)));
    m_netWorth->setText(QStringLiteral("Чистые активы: ") + shown(t.worth.net()));
    setRed(m_netWorth, t.worth.net().isNegative());
    // A non-empty per-currency list counts as having accounts. The per-currency line is shown only
    // when there are several currencies.
    const bool anyAccount = !t.perCurrency.empty();
    m_total->setVisible(anyAccount);
    m_perCurrency->setVisible(t.severalCurrencies());
    m_netWorth->setVisible(anyAccount);

    // The trend is shown only when there is an account and the reports page exists, because
    // clicking it opens a report.
    if (!anyAccount || !m_frame.hasPage(QStringLiteral("reports")))
        return;
    const documents::NetWorthTrend trend = documents::netWorthTrend(db, m_frame.today());
    QStringList tip;
    // One tooltip line per trend value, as "month: amount". QList::value returns an empty string
    // when months has fewer entries than net.
    for (size_t i = 0; i < trend.net.size(); ++i)
        tip << trend.months.value(int(i)) + QStringLiteral(": ")
                   + store::shownAmounts(store::Money::fromDouble(trend.net[i]).withSign(trend.sign));
    m_trend->setValues(trend.net, tip.join(QLatin1Char('\n')));
    m_trendLink->show();
    m_trend->show();
}

void MainPage::showSpending(store::Database& db)
{
    // The section stays hidden without a reports page, or when the month has no spending bars.
    m_spendingBox->hide();
    if (!m_frame.hasPage(QStringLiteral("reports")))
        return;
    documents::MonthSpending s = documents::monthSpending(db, m_frame.today());
    if (s.bars.empty())
        return;
    m_spendingTitle->setText(QStringLiteral("Расходы по видам ") + documents::reportPeriodText(s.params));
    m_spending->setBars(std::move(s.bars));
    m_spendingBox->show();
}

void MainPage::openReport(int id, bool byMonths)
{
    // Today's date is read before navigation, and the report is chosen on the page that becomes
    // current. If that page is not the report catalogue, nothing is chosen.
    frame::Frame& frame = m_frame; // this page goes once the next is shown
    const QDate today = frame.today();
    frame.navigate(QStringLiteral("reports"));
    auto* catalogue = qobject_cast<ReportsPage*>(frame.currentPage());
    if (!catalogue)
        return;
    catalogue->choose(documents::ReportId(id), today, byMonths);
    catalogue->showReport();
}

} // namespace vx::pages
