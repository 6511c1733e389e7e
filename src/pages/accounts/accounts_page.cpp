/*
 * Builds the accounts page: a left record menu and a heading, then either a no-accounts invitation
 * or the grid of balances with a total line and a button bar. build() is the single refresh point.
 * It reloads the overview, chooses which panel shows, sets the frame's command states and sizes
 * the grid to its rows. It returns false when there are no accounts, so callers skip selecting a
 * row. Create, change and delete each run a dialog or a question, then call build() and reselect a
 * row: by the saved name after a dialog, by nearby position after a delete. The menu, the buttons,
 * Insert/Delete and Enter or a double click on the grid all lead to these handlers.
 */
#include "pages/accounts/accounts_page.h"
#include "pages/search/search_link.h"

#include "controls/button.h"
#include "controls/grid.h"
#include "documents/page_csv.h"
#include "documents/page_documents.h"
#include "file/error.h"
#include "frame/action_runner.h"
#include "frame/left_menu.h"
#include "frame/link_label.h"
#include "frame/prompter.h"
#include "pages/accounts/account_dialog.h"
#include "pages/accounts/accounts_model.h"
#include "pages/page_layout.h"
#include "store/accounts.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace vx::pages {

using frame::Command;

namespace {
const QString kMoneyShow = QStringLiteral("moneyshow");

// Grid sizes in twips, 15 to the pixel.
constexpr int kTwipsPerPixel = 15;
// In pixels: name 193, balance 100, row 16, maximum grid height 273.
constexpr int kNameWidth = 2900;
constexpr int kBalanceWidth = 1500;
constexpr int kRowHeight = 245;
// 16 rows take 3920 twips and still grow the grid. 17 rows take 4165, which reaches the limit and
// switches to scrolling.
constexpr int kGrowLimit = 4000; // from here on the grid stays kMaxHeight high and scrolls
constexpr int kMaxHeight = 4100;

int pixels(int twips)
{
    // Adding half a pixel (7 twips) rounds to the nearest pixel: 2900 gives 2907 / 15 = 193.
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

QFrame* rule(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: rgb(0, 101, 134);"));
    return line;
}

QString deleteQuestion(const QString& name)
{
    return QStringLiteral("Записи в таблицах \"Долги\" и \"Планирование\", связанные с этим счетом, также будут "
                          "удалены.\n\nЖелаете удалить счет \"%1\"?")
        .arg(name);
}
} // namespace

AccountsPage::AccountsPage(frame::Frame& frame, QWidget* parent) : Page(frame, parent)
{
    setObjectName(QStringLiteral("money"));
    setWindowTitle(QStringLiteral("Деньги"));
    auto* row = pageRow(this);

    m_menu = recordMenu(m_frame, QStringLiteral("Счет"), this);
    addSearchLink(m_menu, m_frame);
    m_menu->addStretch();
    connect(m_menu, &frame::LeftMenu::triggered, this, &AccountsPage::menuTriggered);
    row->addWidget(m_menu);

    QVBoxLayout* column = contentColumn(row, this);
    // New widgets in the right-hand column are parented to the widget that owns the column layout.
    QWidget* right = column->parentWidget();

    auto* heading = boldLabel(QStringLiteral("Счета"), "Label7", right);
    QFont hf = heading->font();
    hf.setPointSizeF(hf.pointSizeF() + 3);
    heading->setFont(hf);
    heading->setStyleSheet(QStringLiteral("color: rgb(0, 101, 134);"));
    column->addWidget(heading);
    column->addWidget(rule(right));
    auto* hint =
        new QLabel(QStringLiteral("Щелкните на нужном счете для его изменения или удаления. Для открытия счета "
                                  "щелкните на нем два раза."),
                   right);
    hint->setObjectName(QStringLiteral("Label2"));
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addSpacing(8);

    // No-accounts panel.
    m_noAccounts = new QWidget(right);
    m_noAccounts->setObjectName(QStringLiteral("Picture1"));
    m_noAccounts->setMaximumWidth(420);
    auto* naBox = new QVBoxLayout(m_noAccounts);
    naBox->setContentsMargins(0, 0, 0, 0);
    naBox->addWidget(boldLabel(QStringLiteral("Нет счетов:"), "Label5", m_noAccounts));
    naBox->addWidget(rule(m_noAccounts));
    auto* invitation = new QLabel(QStringLiteral("Для работы с программой Вам необходимо создать хотя бы один счет. "
                                                 "Счетами можно назвать Ваш кошелек, сейф, кредитную карту, счета в "
                                                 "банке и т.п."),
                                  m_noAccounts);
    invitation->setObjectName(QStringLiteral("Label3"));
    invitation->setWordWrap(true);
    invitation->setStyleSheet(QStringLiteral("color: red;"));
    naBox->addWidget(invitation);
    m_createFirst = new frame::LinkLabel(QStringLiteral("Создать счет"), Qt::black, Qt::blue, false, m_noAccounts);
    m_createFirst->setObjectName(QStringLiteral("Label4"));
    QFont uf = m_createFirst->font();
    uf.setUnderline(true);
    m_createFirst->setFont(uf);
    // The link opens the dialog by its registered name through the frame, not directly.
    connect(m_createFirst, &frame::LinkLabel::clicked, this, &AccountsPage::createFirstAccount);
    naBox->addWidget(m_createFirst, 0, Qt::AlignLeft);
    column->addWidget(m_noAccounts);

    // Account panel: column titles, the grid and the total line.
    m_accountPanel = new QWidget(right);
    m_accountPanel->setObjectName(QStringLiteral("Picture2"));
    auto* apBox = new QVBoxLayout(m_accountPanel);
    apBox->setContentsMargins(0, 0, 0, 0);
    apBox->setSpacing(2);
    m_grid = new controls::Grid(m_accountPanel);
    m_model = new AccountsModel(this);
    m_grid->setModel(m_model);
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    // Rows are fixed at 16 px so the height computed in build() matches what the grid actually
    // draws.
    m_grid->verticalHeader()->setMinimumSectionSize(pixels(kRowHeight));
    m_grid->verticalHeader()->setDefaultSectionSize(pixels(kRowHeight));
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The currency id column stays in the model but is never shown.
    m_grid->setColumnHidden(AccountsModel::CurrencyId, true);
    m_grid->setColumnWidth(AccountsModel::Name, pixels(kNameWidth));
    // The balance column takes whatever width is left after the fixed name column.
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setWordWrap(false);
    // The filter lets eventFilter handle Insert, Delete and Enter typed in the grid.
    m_grid->installEventFilter(this);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &AccountsPage::openAccount);

    auto* titles = new QHBoxLayout;
    // The side margins follow the grid's frame so the titles line up over their columns.
    titles->setContentsMargins(m_grid->frameWidth() + 2, 0, m_grid->frameWidth() + 2, 0);
    titles->setSpacing(0);
    auto* nameTitle = boldLabel(QStringLiteral("Счет"), "Label8", m_accountPanel);
    auto* balanceTitle = boldLabel(QStringLiteral("Остаток"), "Label9", m_accountPanel);
    titles->addWidget(nameTitle);
    titles->addStretch();
    titles->addWidget(balanceTitle);
    m_titleRow = new QWidget(m_accountPanel);
    m_titleRow->setLayout(titles);
    apBox->addWidget(m_titleRow);
    apBox->addWidget(m_grid);
    m_total = boldLabel(QString(), "Label1", m_accountPanel);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    apBox->addSpacing(4);
    apBox->addWidget(m_total);
    // A fixed size policy makes the panel follow the grid's fixed size instead of stretching.
    m_accountPanel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    column->addWidget(m_accountPanel);

    // Button bar.
    m_buttonBar = new QWidget(right);
    m_buttonBar->setObjectName(QStringLiteral("Picture3"));
    m_buttonBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* bBox = new QHBoxLayout(m_buttonBar);
    bBox->setContentsMargins(0, 0, 0, 0);
    auto button = [this, bBox](const QString& caption, const char* name) {
        auto* b = new controls::Button(caption, m_buttonBar);
        b->setObjectName(QString::fromLatin1(name));
        // Each button is filtered as well, so Insert and Delete still work while a button has
        // focus.
        b->installEventFilter(this);
        bBox->addWidget(b);
        return b;
    };
    m_create = button(QStringLiteral("Создать"), "Command1");
    m_change = button(QStringLiteral("Изменить"), "Command2");
    m_delete = button(QStringLiteral("Удалить"), "Command3");
    m_open = button(QStringLiteral("Открыть"), "Button1");
    bBox->addStretch();
    connect(m_create, &controls::Button::Click, this, &AccountsPage::createAccount);
    connect(m_change, &controls::Button::Click, this, &AccountsPage::changeAccount);
    connect(m_delete, &controls::Button::Click, this, &AccountsPage::deleteAccount);
    connect(m_open, &controls::Button::Click, this, &AccountsPage::openAccount);
    column->addSpacing(16);
    column->addWidget(m_buttonBar);
    column->addStretch();
}

void AccountsPage::refr()
{
    // After a full rebuild the first account becomes current. With no accounts nothing is
    // selected.
    if (build())
        selectRow(0);
}

void AccountsPage::lockSections(bool locked)
{
    // Every section other than the home page and this page is disabled while no account exists.
    for (Command c :
         {Command::BarLoans, Command::BarPlan, Command::BarReports, Command::Currencies, Command::IncomeKinds,
          Command::ExpenseKinds, Command::GoMoney, Command::GoLoans, Command::GoPlan, Command::GoReports})
        m_frame.setCommandEnabled(c, !locked);
}

bool AccountsPage::build()
{
    m_frame.setCommandEnabled(Command::SaveHtml, true);
    m_frame.setCommandEnabled(Command::Print, true);
    m_frame.setCommandEnabled(Command::SaveBmp, false);
    m_frame.setCommandEnabled(Command::GoHome, true);
    // "Открыть" is available only when the frame has the moneyshow page.
    m_open->setEnabled(m_frame.hasPage(kMoneyShow));

    store::AccountsOverview overview;
    if (store::Database* db = m_frame.database())
        overview = m_frame.actions().read([&] { return store::loadAccountsOverview(*db); }).value_or(store::AccountsOverview());
    // Only the account list is moved out; overview.totals is still read for the total line.
    m_model->setAccounts(std::move(overview.accounts));
    const int rows = m_model->rowCount();

    m_accountPanel->setVisible(rows > 0);
    m_buttonBar->setVisible(rows > 0);
    m_noAccounts->setVisible(rows == 0);
    lockSections(rows == 0);
    if (rows == 0) {
        // Only the home page and this one make sense without an account.
        m_frame.resetHistoryToCurrent();
        return false;
    }
    m_total->setText(store::totalLine(overview.totals));
    // 5 rows give 1225 twips, which is 82 px. 20 rows give 4900 twips, so the height is capped at
    // 4100 (273 px) and the scroll bar width is added.
    int height = rows * kRowHeight;
    const bool scrolls = height >= kGrowLimit;
    if (scrolls)
        height = kMaxHeight;
    // The scroll bar comes beside the columns rather than over the balances.
    const int frames = 2 * m_grid->frameWidth();
    const int bar = scrolls ? m_grid->verticalScrollBar()->sizeHint().width() : 0;
    // The balance column is at least its usual width and always wide enough for the longest balance.
    int balanceWidth = pixels(kBalanceWidth);
    const QFontMetrics metrics(m_grid->font());
    for (int r = 0; r < rows; ++r)
        balanceWidth = std::max(balanceWidth, metrics.horizontalAdvance(
                                                  m_model->index(r, AccountsModel::Balance).data().toString()) + 12);
    // The size is fixed, so the grid neither stretches nor shrinks with the page. The title row is
    // set to the same width just below.
    m_grid->setFixedSize(pixels(kNameWidth) + balanceWidth + frames + bar, pixels(height) + frames);
    // Matching widths put "Остаток" over the right edge of the balances.
    m_titleRow->setFixedWidth(m_grid->width());
    return true;
}

int AccountsPage::currentRow() const
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return -1;
    // With no current index (row -1) the clamp yields the first row.
    return std::clamp(m_grid->currentIndex().row(), 0, rows - 1);
}

void AccountsPage::selectRow(int row)
{
    // An out-of-range row, such as -1 from rowOf, falls back to the first row.
    if (row < 0 || row >= m_model->rowCount())
        row = 0;
    m_grid->setCurrentIndex(m_model->index(row, AccountsModel::Name));
    m_grid->selectRow(row);
    m_grid->setFocus();
}

void AccountsPage::createAccount()
{
    AccountDialog dialog(m_frame, AccountDialog::Mode::Create, window());
    if (dialog.exec() != QDialog::Accepted) {
        m_grid->setFocus();
        return;
    }
    if (build())
        selectRow(m_model->rowOf(dialog.savedName()));
}

void AccountsPage::createFirstAccount()
{
    m_frame.openDialog(QStringLiteral("add_acc"));
    // The page is rebuilt whatever the dialog's outcome, since the frame-opened dialog reports
    // nothing back here.
    if (build())
        selectRow(0);
}

void AccountsPage::changeAccount()
{
    const int row = currentRow();
    store::Database* db = m_frame.database();
    if (row < 0 || !db)
        return;
    const qint64 id = m_model->account(row).id;
    // A vanished account is raised as an error inside read. When the result is empty, the grid is
    // rebuilt at the same position instead of opening the dialog.
    const std::optional<store::Account> account = m_frame.actions().read([&] {
        std::optional<store::Account> found = store::findAccount(*db, id);
        if (!found)
            throw store::missingRecordError();
        return *found;
    });
    if (!account) {
        if (build())
            selectRow(row);
        return;
    }
    AccountDialog dialog(m_frame, AccountDialog::Mode::Change, window());
    dialog.setAccount(*account);
    if (dialog.exec() != QDialog::Accepted) {
        m_grid->setFocus();
        return;
    }
    if (build())
        selectRow(m_model->rowOf(dialog.savedName()));
}

void AccountsPage::deleteAccount()
{
    const int row = currentRow();
    store::Database* db = m_frame.database();
    if (row < 0 || !db)
        return;
    const store::AccountBalance account = m_model->account(row);
    if (!m_frame.prompter().question(QStringLiteral("Подтверждение"), deleteQuestion(account.name))) {
        m_grid->setFocus();
        return;
    }
    // The result of run is not checked; the page is rebuilt either way.
    m_frame.actions().run(db, QStringLiteral("удаление счета"), [&] { store::deleteAccount(*db, account.id); });
    if (build())
        selectRow(std::min(row, m_model->rowCount() - 1));
}

void AccountsPage::openAccount()
{
    const int row = currentRow();
    // The account name is passed to the moneyshow page as its argument.
    if (row >= 0)
        m_frame.navigate(kMoneyShow, m_model->account(row).name);
}

void AccountsPage::menuTriggered(int index)
{
    // The clicked item goes back to white first: the dialog that follows takes the mouse away.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(m_menu->item(index), &leave);
    switch (index) {
    case MenuCreate:
        createAccount();
        break;
    case MenuChange:
        changeAccount();
        break;
    case MenuDelete:
        deleteAccount();
        break;
    case MenuSaveHtml:
    case MenuPrint:
        // Save and print share one export path, told apart by the print flag.
        exportFromMenu(index == MenuPrint);
        break;
    default:
        break;
    }
}

// Exported rows are read from the model's display text, so the output shows the same signed
// balances and total line as the grid.
documents::AccountsListView AccountsPage::shownList() const
{
    documents::AccountsListView view;
    for (int r = 0; r < m_model->rowCount(); ++r)
        view.rows.push_back({m_model->index(r, AccountsModel::Name).data().toString(),
                             m_model->index(r, AccountsModel::Balance).data().toString()});
    view.totalLine = m_total->text();
    return view;
}

std::optional<QString> AccountsPage::document(frame::DocumentUse use) const
{
    // Without accounts there is nothing to print.
    if (m_model->rowCount() == 0)
        return std::nullopt;
    // The file-menu use gets its own document builder; every other use gets the accounts list
    // document.
    if (use == frame::DocumentUse::FileMenu)
        return documents::fileMenuDocument(shownList(), m_frame.today());
    return documents::accountsListDocument(shownList(), m_frame.today());
}

bool AccountsPage::hasCsv() const
{
    // A CSV is offered only when there are rows.
    return m_model->rowCount() > 0;
}

QString AccountsPage::csv() const
{
    return documents::accountsListCsv(shownList());
}

QString AccountsPage::documentName() const
{
    return QStringLiteral("Остатки по всем счетам");
}

bool AccountsPage::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses are handled here; all other events go to the base page.
    if (event->type() != QEvent::KeyPress)
        return Page::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Insert and Delete work from the grid and from every button. Enter opens an account only from
    // the grid, so Enter on a button keeps its own meaning.
    if (key == Qt::Key_Insert) {
        createAccount();
        return true;
    }
    if (key == Qt::Key_Delete) {
        deleteAccount();
        return true;
    }
    if (watched == m_grid && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        openAccount();
        return true;
    }
    return Page::eventFilter(watched, event);
}

} // namespace vx::pages
