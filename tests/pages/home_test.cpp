/*
 * Widget tests for the home page of the main window. Each slot builds its own WidgetFixture and
 * either starts with no file or fills a household file with SQL rows through exec before start. It
 * then reads the page back through named labels, actions and child widgets. The fixture's prompter
 * records every message as "title|text", and the page takes today as 13 December 2026, so due
 * dates in the rows are set against that day. Later checks change the file under the open window
 * and call reloadPage, so the page must read the file again rather than keep what it loaded first.
 */
#include "controls/grid.h"
#include "file/database.h"
#include "frame/link_label.h"
#include "frame/main_window.h"
#include "frame/navigation_bar.h"
#include "pages/debts/debt_model.h"
#include "pages/debts/loans_show_page.h"
#include "pages/home/home_charts.h"
#include "store/amounts.h"
#include "store/home.h"
#include "support/widget_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

using namespace vx;
using test::WidgetFixture;

namespace {
using test::exec;

// Inserts one row into accounts; the balance is in kopecks, so 100 shows as 1.00. currency is a
// row ID in valutes: 1 is the file's own currency, and the tests pass 2 for the dollar row they
// insert first.
void addAccount(const QString& path, const QString& name, qint64 kopecks, int currency = 1)
{
    exec(path, R"(INSERT INTO accounts ("Название", "Начальный баланс", "Валюта_ID") VALUES (?, ?, ?))",
         {name.toStdString(), std::to_string(kopecks), std::to_string(currency)});
}

// Looks on the current page before the whole window, so a page label wins over one of the same
// name elsewhere.
QLabel* label(frame::MainWindow& w, const QString& name)
{
    // Page names first: the bar has a Label6 of its own.
    auto* l = w.currentPage() ? w.currentPage()->findChild<QLabel*>(name) : nullptr;
    if (!l)
        l = w.findChild<QLabel*>(name);
    // A missing name is only logged, so the failing test's output names the label it looked for.
    if (!l)
        qWarning("no label %s", qPrintable(name));
    return l;
}

// Labels under root that would draw a text with "<" as markup.
QStringList richLabels(QWidget* root, const QString& where)
{
    // The root is added when it is itself a label, because findChildren returns only descendants.
    QList<QLabel*> labels = root->findChildren<QLabel*>();
    if (auto* self = qobject_cast<QLabel*>(root))
        labels << self;
    QStringList out;
    // Any label not forced to PlainText is reported once its text has '<'. This is stricter than
    // Qt's own rich-text guess under AutoText, so a text that merely might be drawn as markup is
    // still caught.
    for (QLabel* l : labels)
        if (l->text().contains(u'<') && l->textFormat() != Qt::PlainText)
            out << where + QLatin1Char(' ') + l->objectName() + QLatin1Char('=') + l->text();
    return out;
}

// Opens a modal dialog of the frame, checks its labels while it is up and closes it.
QStringList richLabelsOfDialog(frame::MainWindow& w, const QString& key)
{
    QStringList out;
    bool seen = false;
    // With a zero delay the timer fires from inside the modal event loop that openDialog starts.
    // It can therefore inspect the dialog while it is up, and reject ends that loop so openDialog
    // returns.
    QTimer::singleShot(0, [&] {
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            seen = true;
            out = richLabels(dlg, key);
            dlg->reject();
        }
    });
    w.openDialog(key);
    // seen stays false when no modal dialog was active as the timer fired, and that is reported as
    // a finding too.
    if (!seen)
        out << key + QStringLiteral(" not shown");
    return out;
}

// Strong red with almost no green, so a dark or colour-marked text is not taken for red. For
// example, (200, 0, 0) passes, and (200, 120, 0) does not.
bool isRed(QLabel* l)
{
    return l->palette().color(QPalette::WindowText).red() > 150 && l->palette().color(QPalette::WindowText).green() < 50;
}
} // namespace

// Each private slot is one test case that QTest runs in declaration order. The _data slot feeds
// rows to the slot of the same name without _data.
class HomeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void welcomePanelWithoutAFile();
    void emptyFileAsksForAnAccount();
    void sectionsFromASmallHousehold();
    void onlyThePlanReminderStandsOnTheTopLine();
    void aDebtReminderSelectsTheDebtLongestOverdue();
    void namesLookingLikeHtmlAreShownLiterally();
    void aFailingSectionLeavesTheOthers_data();
    void aFailingSectionLeavesTheOthers();
    void totalsNetWorthAndSpendingOpenTheirReports();
    void theColumnsFollowTheWindowsWidth();
};

// Without a file, the welcome panel stands in for the content. Every command that needs an open
// file is disabled, and New File is enabled.
void HomeTest::welcomePanelWithoutAFile()
{
    WidgetFixture f;
    auto& w = f.start();
    QVERIFY(label(w, QStringLiteral("Label2"))->text() == QStringLiteral("Главная"));
    QVERIFY(w.findChild<QWidget*>(QStringLiteral("welcome"))->isVisible());
    QVERIFY(!w.findChild<QWidget*>(QStringLiteral("content"))->isVisible());
    for (auto c : {frame::Command::CloseFile, frame::Command::SaveAs, frame::Command::Password, frame::Command::GoMoney,
                   frame::Command::GoHome, frame::Command::Currencies})
        QVERIFY(!w.action(c)->isEnabled());
    QVERIFY(w.action(frame::Command::NewFile)->isEnabled());
    QVERIFY(!w.findChild<QWidget*>(QStringLiteral("Label7"))->isEnabled());
    QVERIFY(!w.findChild<QWidget*>(QStringLiteral("Picture5"))->isEnabled());

    // The open-file dialog behind Button2 is answered by the fixture from prompter.openFiles, so
    // clicking it opens the demo file and the accounts appear.
    const QString demo = f.makeHousehold(QStringLiteral("demo.vxl"), true);
    f.prompter.openFiles = {demo};
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
    f.settle();
    QCOMPARE(w.currentPath(), demo);
    QVERIFY(label(w, QStringLiteral("account(0)"))->isVisible());
}

void HomeTest::emptyFileAsksForAnAccount()
{
    WidgetFixture f;
    // A fresh household has no accounts. Both debt totals show 0.00, and the empty-messages label
    // stands alone. The date label comes from the fixture's fixed day.
    const QString path = f.makeHousehold(QStringLiteral("a.vxl"));
    auto& w = f.start(path);
    QVERIFY(w.findChild<QWidget*>(QStringLiteral("noAccounts"))->isVisible());
    QVERIFY(!label(w, QStringLiteral("account(0)"))->isVisible());
    QCOMPARE(label(w, QStringLiteral("lbalance(0)"))->text(), QStringLiteral("0.00"));
    QCOMPARE(label(w, QStringLiteral("lbalance(1)"))->text(), QStringLiteral("0.00"));
    QVERIFY(label(w, QStringLiteral("Label6"))->isVisible()); // "Сообщений нет."
    QVERIFY(!label(w, QStringLiteral("go(1)"))->isEnabled());
    QVERIFY(!label(w, QStringLiteral("loan_desc(0)"))->isEnabled());
    QVERIFY(w.action(frame::Command::CloseFile)->isEnabled());
    QVERIFY(!w.action(frame::Command::GoLoans)->isEnabled());
    QCOMPARE(label(w, QStringLiteral("today"))->text(), QStringLiteral("13 декабря 2026"));
}

void HomeTest::sectionsFromASmallHousehold()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("a.vxl"));
    // A second currency gets ID 2 in valutes, with a rate used to convert it into roubles.
    exec(path, R"(INSERT INTO valutes ("Наименование", "Обозначение", "Курс") VALUES ('Доллар', '$', 28.6543))");
    // Zero-padded names keep name order equal to number order. Счет 01 to Счет 22 get balances of
    // 1.00 to 22.00.
    for (int i = 1; i <= 22; ++i)
        addAccount(path, QStringLiteral("Счет %1").arg(i, 2, 10, QLatin1Char('0')), 100 * i);
    addAccount(path, QStringLiteral("Долларовый"), 500, 2);
    // Money amounts are in kopecks too: Счет 01 starts at 1.00 and spends 2.50, leaving −1.50.
    exec(path, R"(INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход") VALUES ('Счет 01', '2026-12-01', 'Продукты', 0, 250))");
    // A debt of the user's due today, 13 December 2026, which is what makes remind(1) show.
    exec(path, R"(INSERT INTO loans ("Тип", "Дата займа", "Дата возврата", "Счет", "Описание", "Сумма", "Долг", "Осталось")
                  VALUES ('Вы должны', '2026-01-01', '2026-12-13', 'Счет 02', 'x', 1000, 1000, ''))");
    // A dollar debt due a year later: it is counted in the total but is not due.
    exec(path, R"(INSERT INTO loans ("Тип", "Дата займа", "Дата возврата", "Счет", "Описание", "Сумма", "Долг", "Осталось")
                  VALUES ('Вы должны', '2026-01-01', '2027-12-13', 'Долларовый', 'y', 700, 700, ''))");
    auto& w = f.start(path);

    // The list is in name order, so Долларовый comes before Счет 01. A balance is shown in its
    // account's own currency sign: 500 cents gives 5.00 $.
    QCOMPARE(label(w, QStringLiteral("account(0)"))->text(), QStringLiteral("Долларовый"));
    QCOMPARE(label(w, QStringLiteral("balance(0)"))->text(), QStringLiteral("5.00 $"));
    QCOMPARE(label(w, QStringLiteral("account(1)"))->text(), QStringLiteral("Счет 01"));
    QCOMPARE(label(w, QStringLiteral("balance(1)"))->text(), QStringLiteral("-1.50 руб."));
    QVERIFY(isRed(label(w, QStringLiteral("balance(1)"))));
    // balance(2) is Счет 02 at +2.00, which must not be red.
    QVERIFY(!isRed(label(w, QStringLiteral("balance(2)"))));
    QCOMPARE(label(w, QStringLiteral("account(20)"))->text(), QStringLiteral("Счет 20"));
    QVERIFY(label(w, QStringLiteral("account(20)"))->isVisible()); // the 21st row; the 22nd account is not listed
    QVERIFY(!w.findChild<QWidget*>(QStringLiteral("noAccounts"))->isVisible());

    // The debts owed by the user are summed per currency, 700 cents as 7.00 $ and 1000 kopecks as
    // 10.00 руб. They are drawn in red, while the owed-to-user total is not.
    QCOMPARE(label(w, QStringLiteral("lbalance(1)"))->text(), QStringLiteral("7.00 $, 10.00 руб."));
    QVERIFY(isRed(label(w, QStringLiteral("lbalance(1)"))));
    QVERIFY(!isRed(label(w, QStringLiteral("lbalance(0)"))));
    // remind(0) stands for debts owed to the user and remind(2) for the plan; neither has a due
    // row here. Only the due own debt shows remind(1).
    QVERIFY(!label(w, QStringLiteral("remind(0)"))->isVisible());
    QVERIFY(label(w, QStringLiteral("remind(1)"))->isVisible());
    QVERIFY(!label(w, QStringLiteral("remind(2)"))->isVisible());
    QVERIFY(!label(w, QStringLiteral("Label6"))->isVisible());
    QVERIFY(w.action(frame::Command::SaveAs)->isEnabled());
}

void HomeTest::aDebtReminderSelectsTheDebtLongestOverdue()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("a.vxl"));
    addAccount(path, QStringLiteral("Кошелек"), 0);
    // Today is 13.12.2026; the newest debt, which the list selects by itself, is not due.
    const char* debts[][4] = {{"2026-01-01", "2026-12-12", "one day late", ""},
                              {"2026-02-01", "2026-12-03", "ten days late", ""},
                              {"2026-03-01", "2026-11-01", "repaid long ago", "Погашен"},
                              {"2026-04-01", "2027-01-01", "not yet", ""}};
    // Every debt is owed to the user for 1000 on Кошелек. A fourth value of "Погашен" in Осталось
    // marks the repaid one, which must not count as overdue.
    for (const auto& d : debts)
        exec(path, R"(INSERT INTO loans ("Тип", "Дата займа", "Дата возврата", "Счет", "Описание", "Сумма", "Долг", "Осталось")
                      VALUES ('Вам должны', ?, ?, 'Кошелек', ?, 1000, 1000, ?))",
             {d[0], d[1], d[2], d[3]});
    auto& w = f.start(path);
    // Owed to the user and due: marked, but not in the red of money the user owes.
    const QColor due = label(w, QStringLiteral("lbalance(0)"))->palette().color(QPalette::WindowText);
    QVERIFY(!isRed(label(w, QStringLiteral("lbalance(0)"))));
    QVERIFY(due != QColor(Qt::black));
    auto* remind = qobject_cast<frame::LinkLabel*>(label(w, QStringLiteral("remind(0)")));
    QVERIFY(remind && remind->isVisible());
    // Clicking the reminder opens the owed-to-you debts page rather than staying on the home page.
    QTest::mouseClick(remind, Qt::LeftButton);
    f.settle();
    auto* page = qobject_cast<pages::LoansShowPage*>(w.currentPage());
    QVERIFY(page);
    QCOMPARE(page->kind(), store::DebtKind::OwedToYou);
    const QModelIndex current = page->grid()->currentIndex();
    QVERIFY(current.isValid());
    // Of the unpaid, overdue debts, "ten days late" has the earliest due date, 2026-12-03. It must
    // be selected over the list's own pick, the newest row.
    QCOMPARE(page->model()->row(current.row()).description, QStringLiteral("ten days late"));
}

void HomeTest::onlyThePlanReminderStandsOnTheTopLine()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("a.vxl"));
    addAccount(path, QStringLiteral("Кошелек"), 0);
    // The plan row is dated 2026-12-10, before today, so it is due.
    exec(path, R"(INSERT INTO plan ("Дата по плану", "Счет", "Описание", "Приход", "Расход", "Param")
                  VALUES ('2026-12-10', 'Кошелек', 'Зарплата', 100, 0, '04'))");
    auto& w = f.start(path);
    QLabel* plan = label(w, QStringLiteral("remind(2)"));
    QVERIFY(plan->isVisible());
    // One due reminder replaces the "no messages" label.
    QVERIFY(!label(w, QStringLiteral("Label6"))->isVisible());
    QVERIFY(!label(w, QStringLiteral("remind(0)"))->isVisible());
    // Stacked from the top: the plan reminder takes the place of the hidden ones.
    QCOMPARE(plan->y(), label(w, QStringLiteral("messageIcon"))->y());
}

// Names, kinds and signs are the user's text: "<b>" in them is shown, never obeyed, on every page
// and dialog there is.
void HomeTest::namesLookingLikeHtmlAreShownLiterally()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("a.vxl"));
    const QString bold = QStringLiteral("<b>Жирный</b>");
    const QString italic = QStringLiteral("<i>Курсив</i>");
    // The currency's name and sign carry markup, so every amount label with a sign carries it as
    // well.
    exec(path, R"(UPDATE valutes SET "Наименование" = ?, "Обозначение" = ? WHERE ID = 1)", {"<u>Рубль</u>", "<s>р</s>"});
    addAccount(path, bold, 10000);
    addAccount(path, QStringLiteral("Карта"), -500);
    // A markup kind is added to the income book, and a markup description is used in money and
    // loans.
    exec(path, R"(INSERT INTO spr_prih ("Вид") VALUES (?))", {italic.toStdString()});
    exec(path, R"(INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход") VALUES (?, '2026-12-01', ?, 5, 0))",
         {bold.toStdString(), italic.toStdString()});
    exec(path, R"(INSERT INTO loans ("Тип", "Счет", "Описание", "Долг", "Осталось", "Дата займа", "Дата возврата") VALUES ('Вам должны', ?, ?, 10, '3 д.', '2026-12-01', '2026-12-16'))",
         {bold.toStdString(), italic.toStdString()});
    auto& w = f.start(path);
    QCOMPARE(label(w, QStringLiteral("account(0)"))->text(), bold);

    // The home page is checked first, then each page in turn.
    QStringList bad = richLabels(&w, QStringLiteral("main"));
    // title is passed to navigate: the account for the register page and the debt kind for the
    // loans page.
    const struct { const char* key; QString title; } pages[] = {
        {"money", {}}, {"moneyshow", bold}, {"loans", {}}, {"loansshow", QStringLiteral("Вам должны")},
        {"plan", {}}, {"reports", {}},
    };
    int shown = 0;
    for (const auto& p : pages) {
        const QString key = QString::fromLatin1(p.key);
        if (!w.hasPage(key))
            continue; // a page the program does not have yet
        w.navigate(key, p.title);
        f.settle();
        ++shown;
        bad << richLabels(&w, key);
        // The register page also shows the account name as the bar's title and opens an editor on
        // Insert. Both must show the markup as text.
        if (key == QLatin1String("moneyshow")) {
            QCOMPARE(w.bar()->findChild<QLabel*>(QStringLiteral("Label2"))->text(), bold); // the page title
            auto* grid = w.currentPage()->findChild<QWidget*>(QStringLiteral("Grid"));
            QTest::keyClick(grid, Qt::Key_Insert); // the editor with the account's sign
            bad << richLabels(&w, QStringLiteral("moneyshow editor"));
            // Escape goes to whatever holds focus, the editor, so it closes before the next page.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
    }
    // At least two pages must have been visited, so the check cannot pass on nothing.
    QVERIFY(shown >= 2);
    // Dialogs are opened only when the window has them, each through richLabelsOfDialog.
    for (const QString& dialog : {QStringLiteral("valut"), QStringLiteral("sprdoh"), QStringLiteral("sprrash")})
        if (w.hasDialog(dialog))
            bad << richLabelsOfDialog(w, dialog);
    // All findings from pages and dialogs are joined into the failure message.
    QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QStringLiteral("\n"))));
}

void HomeTest::aFailingSectionLeavesTheOthers_data()
{
    // Each row drops one table and gives the sections the message must name. It also says whether
    // the accounts list and the debt totals still show.
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QString>("sections"); // the sections named as unreadable
    QTest::addColumn<bool>("accountsShown");
    QTest::addColumn<bool>("debtsShown");
    QTest::newRow("plan") << "plan" << "«Сообщения»" << true << true;
    QTest::newRow("loans") << "loans" << "«Долги», «Сообщения», «Итого»" << true << false;
    QTest::newRow("valutes") << "valutes" << "«Долги», «Счета», «Итого», «Расходы месяца»" << false << false;
}

// A table gone while the file is open: the page shows what it can read, says in Russian which
// part it could not, and never calls it a failed write or an empty file.
void HomeTest::aFailingSectionLeavesTheOthers()
{
    QFETCH(QString, dropped);
    QFETCH(QString, sections);
    QFETCH(bool, accountsShown);
    QFETCH(bool, debtsShown);
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("a.vxl"));
    // Five accounts make account(4) the last row, which is visible only while the accounts section
    // reads.
    for (const char* name : {"Кошелек", "Карта", "Сейф", "Банк", "Копилка"})
        addAccount(path, QString::fromUtf8(name), 1000);
    // A rouble debt of 700 kopecks, shown as 7.00 руб. while debts can be read.
    exec(path, R"(INSERT INTO loans ("Тип", "Дата займа", "Дата возврата", "Счет", "Описание", "Сумма", "Долг", "Осталось")
                  VALUES ('Вы должны', '2026-01-01', '2027-12-13', 'Карта', 'x', 700, 700, ''))");
    auto& w = f.start(path);
    // Before the drop the page reads without any message, so the single message that follows comes
    // from the drop.
    QVERIFY(f.prompter.messages.isEmpty());
    // The table is dropped behind the open window, and reloadPage makes the home page read the
    // file again.
    exec(path, qPrintable(QStringLiteral("DROP TABLE %1").arg(dropped)));
    w.reloadPage();
    f.settle();

    // One message names every unreadable section, rather than one per section.
    QCOMPARE(f.prompter.messages.size(), 1);
    const QString message = f.prompter.messages.first();
    // The prompter keeps "title|text". The text must name the sections in this order and add the
    // database's own error after "Подробности:".
    QVERIFY2(message.startsWith(QStringLiteral("Vexalor|Не удалось прочитать из базы данных раздел ") + sections +
                                QStringLiteral(" главной страницы; остальные разделы показаны.\n\nПодробности: ")),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("no such table")), qPrintable(message));
    // A read failure must not be worded as a failed write.
    QVERIFY(!message.contains(QStringLiteral("записать")));

    QCOMPARE(label(w, QStringLiteral("account(4)"))->isVisible(), accountsShown);
    QVERIFY(!w.findChild<QWidget*>(QStringLiteral("noAccounts"))->isVisible()); // the accounts are there
    // When the debts cannot be read, the total is blank rather than 0.00.
    QCOMPARE(label(w, QStringLiteral("lbalance(1)"))->text(), debtsShown ? QStringLiteral("7.00 руб.") : QString());
    QVERIFY(!label(w, QStringLiteral("remind(2)"))->isVisible());
}

void HomeTest::totalsNetWorthAndSpendingOpenTheirReports()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("a.vxl"));
    exec(path, R"(INSERT INTO valutes ("Наименование", "Обозначение", "Курс") VALUES ('Доллар', '$', 28.6543))");
    // 22700000 kopecks are 227000.00 roubles, which is large enough to need a thousands separator.
    addAccount(path, QStringLiteral("Кошелек"), 22700000);
    addAccount(path, QStringLiteral("Долларовый"), 500, 2);
    exec(path, R"(INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход") VALUES ('Кошелек', '2026-12-01', 'Продукты', 0, 150000))");
    exec(path, R"(INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход") VALUES ('Кошелек', '2026-12-05', 'Транспорт', 0, 30000))");
    exec(path, R"(INSERT INTO loans ("Тип", "Дата займа", "Дата возврата", "Счет", "Описание", "Сумма", "Долг", "Осталось")
                  VALUES ('Вам должны', '2026-01-01', '2027-12-13', 'Кошелек', 'x', 10000, 10000, ''))");
    exec(path, R"(INSERT INTO loans ("Тип", "Дата займа", "Дата возврата", "Счет", "Описание", "Сумма", "Долг", "Осталось")
                  VALUES ('Вы должны', '2026-01-01', '2027-12-13', 'Долларовый', 'y', 700, 700, ''))");
    auto& w = f.start(path);

    // Summed by hand: 227000 − 1500 − 300 roubles, and 5 dollars at 28.6543 (143.27 roubles); owed to
    // us 100 roubles, we owe 7 dollars (200.58 roubles).
    const QString g = QString(QChar(store::kGroupSpace));
    // Thousands are split by store::kGroupSpace. For example, 225343.27 shows as "225", then the
    // group space, then "343.27".
    QCOMPARE(label(w, QStringLiteral("total"))->text(), QStringLiteral("Итого: 225") + g + QStringLiteral("343.27 руб."));
    // The per-currency line lists each currency's own sum: 5.00 $, and 227000 − 1800 = 225200.00
    // руб.
    QCOMPARE(label(w, QStringLiteral("currencyTotals"))->text(),
             QStringLiteral("По валютам: 5.00 $, 225") + g + QStringLiteral("200.00 руб."));
    QVERIFY(label(w, QStringLiteral("currencyTotals"))->isVisible());
    // Net worth is the total plus what is owed to the user, minus what the user owes: 225343.27 +
    // 100 − 200.58 = 225242.69.
    QCOMPARE(label(w, QStringLiteral("netWorth"))->text(), QStringLiteral("Чистые активы: 225") + g + QStringLiteral("242.69 руб."));
    QCOMPARE(label(w, QStringLiteral("balance(1)"))->text(), QStringLiteral("225") + g + QStringLiteral("200.00 руб."));

    auto* chart = w.currentPage()->findChild<pages::SpendingChart*>(QStringLiteral("spendingChart"));
    QVERIFY(chart && chart->isVisible());
    // The month's two expense kinds give two bars, with Продукты at 1500 expected first and
    // Транспорт at 300 after it.
    QCOMPARE(chart->bars().size(), size_t(2));
    QCOMPARE(chart->bars()[0].kind, QStringLiteral("Продукты"));
    QCOMPARE(chart->bars()[0].value, 1500.0);
    auto* trend = w.currentPage()->findChild<pages::Sparkline*>(QStringLiteral("netWorthSparkline"));
    QVERIFY(trend && trend->isVisible());
    // The line holds twelve points, and its last equals this net worth.
    QCOMPARE(trend->values().size(), size_t(12));
    QCOMPARE(trend->values().back(), 225242.69);

    // The chart opens this month's report by kind; the line the net worth of the year.
    QTest::mouseClick(chart, Qt::LeftButton);
    f.settle();
    // Clicking the chart opens the report page for this month's spending by kind.
    QCOMPARE(w.currentPage()->objectName(), QStringLiteral("report_show"));
    QCOMPARE(w.bar()->findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("Расходы по видам за декабрь 2026"));
    w.goHome();
    f.settle();
    // The net worth line opens the year's net worth report.
    QTest::mouseClick(w.currentPage()->findChild<QWidget*>(QStringLiteral("netWorthTrend")), Qt::LeftButton);
    f.settle();
    QCOMPARE(w.bar()->findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("Чистые активы за 2026 год"));

    // One currency: no line per currency.
    w.goHome();
    f.settle();
    // With the dollar account deleted only roubles remain, so the per-currency line is hidden
    // after a reload.
    exec(path, R"(DELETE FROM accounts WHERE "Название" = 'Долларовый')");
    w.reloadPage();
    f.settle();
    QVERIFY(!label(w, QStringLiteral("currencyTotals"))->isVisible());
}

void HomeTest::theColumnsFollowTheWindowsWidth()
{
    WidgetFixture f;
    // Starts on a demo household so every home section has content to lay out.
    auto& w = f.start(f.makeHousehold(QStringLiteral("demo.vxl"), true));
    w.showNormal();
    auto* scroll = w.findChild<QScrollArea*>(QStringLiteral("pageScroll"));
    QVERIFY(scroll);
    // Gives a widget's rectangle in page coordinates, or a null QRect when the name is not found,
    // so isValid tells whether it exists.
    const auto at = [&w](const char* name) {
        auto* widget = w.currentPage()->findChild<QWidget*>(QString::fromLatin1(name));
        return widget ? QRect(widget->mapTo(w.currentPage(), QPoint(0, 0)), widget->size()) : QRect();
    };
    // Wide: the links, the accounts and the month's spending side by side.
    w.resize(1350, 700);
    f.settle();
    // At 1350 pixels the links, the accounts and the spending sit side by side, left to right.
    QVERIFY(at("spending").isValid() && at("spending").left() > at("total").right());
    QVERIFY(at("go(0)").right() < at("total").left());
    // QTRY_COMPARE retries until layout settles. A maximum of 0 means the page fits with no
    // horizontal scrolling.
    QTRY_COMPARE(scroll->horizontalScrollBar()->maximum(), 0);
    // What Tab reaches after a widget.
    const auto tabAfter = [](QWidget* from) {
        // Follows the focus chain to the next visible widget that accepts Tab. It stops at from
        // itself when it comes back round.
        QWidget* next = from->nextInFocusChain();
        while (next != from && !((next->focusPolicy() & Qt::TabFocus) && next->isVisible()))
            next = next->nextInFocusChain();
        return next;
    };
    const auto named = [&w](const char* name) { return w.currentPage()->findChild<QWidget*>(QString::fromLatin1(name)); };
    // In the wide layout the links come first in Tab order, and the last link leads to the first
    // account.
    QCOMPARE(tabAfter(named("go(6)")), named("account(0)"));
    QCOMPARE(tabAfter(named("Button2")), named("go(0)"));
    // Narrower: the spending under the accounts.
    w.resize(760, 700);
    f.settle();
    // At 760 pixels the spending drops below the reminders and lines up with the totals, while the
    // links stay to the left.
    QVERIFY(at("spending").top() > at("remind(2)").bottom());
    QCOMPARE(at("spending").left(), at("total").left());
    QVERIFY(at("go(0)").right() < at("total").left());
    QTRY_COMPARE(scroll->horizontalScrollBar()->maximum(), 0); // the slot takes a few rounds of layout
    // Narrowest: one column, the links last.
    w.resize(560, 700);
    // At 560 pixels everything is one column, with the links moved below the spending.
    f.settle();
    QVERIFY(at("spending").top() > at("remind(2)").bottom());
    QVERIFY(at("go(0)").top() > at("spending").bottom());
    QTRY_COMPARE(scroll->horizontalScrollBar()->maximum(), 0);
    // Tab follows what is shown: the accounts first, the links after the spending chart.
    QCOMPARE(tabAfter(named("Button2")), named("account(0)"));
    // The Tab order is rebuilt to match: the links now follow the spending chart.
    QCOMPARE(tabAfter(named("spendingChart")), named("go(0)"));
    QCOMPARE(tabAfter(named("go(5)")), named("go(6)"));
    // And back.
    w.resize(1350, 700);
    // Widening again must restore both the side-by-side layout and the links-first Tab order.
    f.settle();
    QVERIFY(at("spending").left() > at("total").right());
    QCOMPARE(tabAfter(named("go(6)")), named("account(0)")); // the links first again
    QCOMPARE(tabAfter(named("Button2")), named("go(0)"));
}

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because the
// Q_OBJECT class lives in this .cpp.
QTEST_MAIN(HomeTest)
#include "home_test.moc"
