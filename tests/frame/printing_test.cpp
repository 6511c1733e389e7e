/*
 * Qt Test cases for printing and saving documents: the preview window, printed PDF pages, and
 * HTML, CSV and PDF saves from the left menu, the File menu and the preview. They also cover
 * refusing to write over the open household, the command-line export subcommand, the plan register
 * and written copies once the household is encrypted. household() builds a file with three
 * accounts and two wallet entries, and addPlans() adds three planned entries. Each test then
 * starts the main window through WidgetFixture or runs cli::exportSubcommand on that path. The
 * fixture's prompter is preloaded with file names and passwords and records messages, so no dialog
 * blocks.
 */
#include "cli/export_command.h"
#include "documents/html.h"
#include "documents/output_folder.h"
#include "documents/page_documents.h"
#include "documents/reports.h"
#include "file/database.h"
#include "frame/document_printing.h"
#include "frame/left_menu.h"
#include "frame/link_label.h"
#include "frame/main_window.h"
#include "frame/notices.h"
#include "frame/preview_window.h"
#include "pages/accounts/money_show_page.h"
#include "pages/planning/plan_model.h"
#include "pages/planning/plan_show_page.h"
#include "pages/reports/reports_page.h"
#include "store/accounts.h"
#include "store/currencies.h"
#include "store/entries.h"
#include "store/plans.h"
#include "support/store_constants.h"
#include "support/widget_fixture.h"
#include "support/widget_helpers.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QtTest>

using namespace vx;
using frame::Command;
using test::readAll;
using test::WidgetFixture;
using vx::test::kWallet;

namespace {


// Кошелек (руб., 100.00) with two entries, "<b>Карта" (руб.), Доллары ($ at 30).
QString household(WidgetFixture& f)
{
    const QString path = f.makeHousehold(QStringLiteral("h.vxl"));
    auto db = store::Database::open(path);
    // The rate "30" is what the dollar figures below are converted with.
    const qint64 usd = store::createCurrency(*db, {QStringLiteral("Доллар"), QStringLiteral("$"), QStringLiteral("30")});
    // createAccount's third field is the currency id, so Доллары is tied to the dollar currency
    // created above. With the two entries, Кошелек goes 100 + 300 - 45.50 = 354.50 руб., the total
    // checked throughout.
    store::createAccount(*db, {kWallet, QStringLiteral("100"), 1});
    // A name with markup shows whether documents escape names or render them as HTML.
    store::createAccount(*db, {QStringLiteral("<b>Карта"), QStringLiteral("0"), 1});
    store::createAccount(*db, {QStringLiteral("Доллары"), QStringLiteral("10"), usd});
    for (const auto& [day, kind, type, amount] :
         {std::tuple{1, "Зарплата", store::EntryType::Income, 300.0}, std::tuple{5, "Обед; \"кафе\"", store::EntryType::Expense, 45.5}}) {
        store::Entry e;
        e.type = type;
        e.date = QDate(2026, 12, day);
        e.kind = QString::fromUtf8(kind);
        e.amount = store::Money::fromDouble(amount);
        // Both entries go to Кошелек.
        store::createEntry(*db, kWallet, e);
    }
    return path;
}

// Three plans on the household above: Кошелек +500 руб. in 3 days, "<b>Карта" -20 руб. two days
// overdue, Доллары -5 $ in 10 days.
void addPlans(const QString& path)
{
    // Dates are offsets from test::kTestToday, so -2 makes a plan two days overdue.
    auto db = store::Database::open(path);
    for (const auto& [account, days, kind, type, amount] :
         {std::tuple{"Кошелек", 3, "Премия", store::PlanType::Income, 500.0},
          std::tuple{"<b>Карта", -2, "Связь & <i>", store::PlanType::Expense, 20.0},
          std::tuple{"Доллары", 10, "Подписка", store::PlanType::Expense, 5.0}}) {
        store::PlanEntry e;
        e.type = type;
        e.account = QString::fromUtf8(account);
        e.kind = QString::fromUtf8(kind);
        e.date = test::kTestToday.addDays(days);
        e.amount = store::Money::fromDouble(amount);
        store::createPlan(*db, e);
    }
}

// The texts of the enabled document commands: empty when the page has no document, four when all
// of them are on.
QStringList fileMenuState(frame::MainWindow& w)
{
    QStringList on;
    for (Command c : {Command::Print, Command::SaveHtml, Command::SavePdf, Command::SaveCsv})
        if (w.action(c)->isEnabled())
            on << w.action(c)->text();
    return on;
}

// Clicks the first LeftMenu found on the page; these tests use item 3 for "Сохранить как HTML" and
// item 4 for "Печать".
void clickMenuItem(QWidget* page, int index)
{
    auto* menu = page->findChild<frame::LeftMenu*>();
    QTest::mouseClick(menu->item(index), Qt::LeftButton);
}

// The non-empty lines pdftotext reads from a PDF, in page order.
QStringList pdfLines(const QString& pdf)
{
    // -layout keeps each table row on one line, and "-" sends the text to standard output.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished();
    QStringList lines;
    // Splitting on newlines and form feeds removes page boundaries. Blank lines are dropped and
    // runs of spaces collapsed, so "Счет" and "Баланс" arrive as "Счет Баланс".
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QRegularExpression(QStringLiteral("[\\n\\f]"))))
        if (!line.trimmed().isEmpty())
            lines << line.simplified();
    return lines;
}

} // namespace

class PrintingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Test mode points QStandardPaths locations at Qt's test directories instead of the user's
    // own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void previewShowsThePageAndFollowsTheFile();
    void printedPagesCarryNoHeaderOrFooter();
    void savingFromMenusAndPreviewWritesTheFiles();
    void noDocumentOverTheOpenHousehold();
    void exportCommandWritesWhatThePageShows();
    void planRegisterPrintsAndSavesItsRows();
    void exportCommandWritesPlans();
    void longRegisterPrintsWholeRowsUnderTheColumnTitles();
    void noShownDocumentStaysInTheClearUnderAPassword();
};

void PrintingTest::previewShowsThePageAndFollowsTheFile()
{
    WidgetFixture f;
    auto& w = f.start(household(f));
    // The home page offers no document, so all four document commands are disabled.
    QCOMPARE(fileMenuState(w), QStringList()); // the home page has no document
    w.sectionLink(QStringLiteral("money"));
    f.settle();
    QCOMPARE(fileMenuState(w).size(), 4);

    // Print opens the preview as its own maximized window named "pr".
    w.action(Command::Print)->trigger();
    frame::PreviewWindow* pr = w.previewWindow();
    QVERIFY(pr && pr->isVisible());
    QCOMPARE(pr->objectName(), QStringLiteral("pr"));
    QCOMPARE(pr->windowTitle(), QStringLiteral("Просмотр"));
    QVERIFY(pr->windowState() & Qt::WindowMaximized);
    QVERIFY(pr->isWindow());
    const QString shown = pr->browser()->toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("Бюджет от 13.12.2026")), qPrintable(shown)); // the File menu's copy
    QVERIFY(shown.contains(QStringLiteral("<b>Карта"))); // a name is shown as typed, never as markup
    // The total lists each currency apart, rubles and dollars, without converting one into the
    // other.
    QVERIFY(shown.contains(QStringLiteral("354.50 руб., 10.00 $")));
    // output.htm holds the preview's HTML encoded as Windows-1251.
    QCOMPARE(readAll(documents::outputPath(QStringLiteral("output.htm"))), documents::toWindows1251(pr->html()));

    // The register's own "Печать" in dollars, newest first: the same window, the new document.
    w.navigate(QStringLiteral("moneyshow"), kWallet);
    f.settle();
    auto* page = qobject_cast<pages::MoneyShowPage*>(w.currentPage());
    QVERIFY(page);
    // Combo index 2 picks dollars and Option5 newest first, according to the comment above.
    page->findChild<QComboBox*>(QStringLiteral("Combo1"))->setCurrentIndex(2);
    QTest::mouseClick(page->findChild<QRadioButton*>(QStringLiteral("Option5")), Qt::LeftButton);
    clickMenuItem(page, 4);
    // The page's own Print reuses the open preview window and replaces its document.
    QCOMPARE(w.previewWindow(), pr);
    const QString reg = pr->browser()->toPlainText();
    QVERIFY2(reg.contains(QStringLiteral("Баланс счета Кошелек от 13.12.2026")), qPrintable(reg));
    QVERIFY(reg.indexOf(QStringLiteral("05.12.2026")) < reg.indexOf(QStringLiteral("01.12.2026")));
    // The closing balance of 354.50 руб. is shown in dollars at the rate of 30.
    QVERIFY(reg.contains(QStringLiteral("Конечный остаток: 11.81 $")));
    QVERIFY(reg.contains(QStringLiteral("Обед; \"кафе\"")));

    // Another file (here: none) closes it.
    w.closeFile();
    // Closing the household closes the preview too.
    f.settle();
    QVERIFY(!w.previewWindow());
}

void PrintingTest::printedPagesCarryNoHeaderOrFooter()
{
    // The PDF check needs pdftotext; without it the test is skipped, not failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    WidgetFixture f;
    auto& w = f.start(household(f));
    w.sectionLink(QStringLiteral("money"));
    f.settle();
    clickMenuItem(w.currentPage(), 4); // the page's own "Печать"
    frame::PreviewWindow* pr = w.previewWindow();
    QVERIFY(pr);

    // "Установки печати": landscape, kept for what follows.
    const QPageLayout before = frame::printPageLayout();
    // askPageSetup stands in for the page-setup dialog; returning true accepts the change.
    pr->askPageSetup = [](QPrinter& printer, QWidget*) {
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    QTest::mouseClick(pr->findChild<QWidget*>(QStringLiteral("Button2")), Qt::LeftButton);
    QCOMPARE(frame::printPageLayout().orientation(), QPageLayout::Landscape);

    const QString pdf = f.pathOf(QStringLiteral("printed.pdf"));
    bool landscape = false;
    // askPrinter stands in for the print dialog. It records the orientation the printer arrived
    // with, which shows the setup was carried over, and sends the output to a PDF file.
    pr->askPrinter = [&](QPrinter& printer, QWidget*) {
        landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    QTest::mouseClick(pr->findChild<QWidget*>(QStringLiteral("Button1")), Qt::LeftButton);
    frame::printPageLayout() = before;
    QVERIFY(landscape);

    const QStringList lines = pdfLines(pdf);
    // Six lines: the heading, the column titles, three accounts and the total.
    QVERIFY2(lines.size() == 6, qPrintable(lines.join(QLatin1Char('\n'))));
    // The heading first and the total last: nothing above or below the document.
    QCOMPARE(lines.first(), QStringLiteral("Остатки по всем счетам от 13.12.2026"));
    QCOMPARE(lines[1], QStringLiteral("Счет Баланс"));
    QCOMPARE(lines.last(), QStringLiteral("Сумма: 354.50 руб., 10.00 $"));
    // No dialog was shown that the prompter was not prepared for.
    QVERIFY(f.prompter.unexpected.isEmpty());
}

void PrintingTest::savingFromMenusAndPreviewWritesTheFiles()
{
    WidgetFixture f;
    auto& w = f.start(household(f));
    w.navigate(QStringLiteral("moneyshow"), kWallet);
    f.settle();
    QWidget* page = w.currentPage();

    // The left menu's "Сохранить как HTML": the document's bytes, as in output.htm.
    const QString html = f.pathOf(QStringLiteral("register.htm"));
    // Save dialogs take their answers from this list in order.
    f.prompter.saveFiles = {html};
    // Where each file went is said on the status line, without a box to close.
    const auto said = [&](const QString& path) -> QString {
        return QStringLiteral("Файл сохранен: ") + QDir::toNativeSeparators(path);
    };
    // Where each file went is said on the status line, without a box to close.
    clickMenuItem(page, 3);
    QCOMPARE(frame::statusText(&w), said(html));
    const QByteArray bytes = readAll(html);
    // The saved bytes declare Windows-1251 in the HTML header.
    QVERIFY(bytes.startsWith("<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"));
    QVERIFY(bytes.contains(documents::toWindows1251(QStringLiteral("Обед; &quot;кафе&quot;</b></FONT></TD>"))));
    // The saved file is byte for byte the output.htm copy.
    QCOMPARE(readAll(documents::outputPath(QStringLiteral("output.htm"))), bytes);

    // The File menu's CSV and PDF.
    const QString csv = f.pathOf(QStringLiteral("register.csv"));
    const QString pdf = f.pathOf(QStringLiteral("register.pdf"));
    // The empty third answer cancels the third dialog.
    f.prompter.saveFiles = {csv, pdf, QString()};
    w.action(Command::SaveCsv)->trigger();
    QCOMPARE(frame::statusText(&w), said(csv));
    w.action(Command::SavePdf)->trigger();
    QCOMPARE(frame::statusText(&w), said(pdf));
    w.action(Command::SaveHtml)->trigger(); // cancelled: nothing written, nothing said
    QCOMPARE(frame::statusText(&w), said(pdf));
    // Fields are split by semicolons and lines end in CRLF. A field with a semicolon or quotes is
    // quoted with its quotes doubled. The balance runs 100 + 300 = 400, then 400 - 45.50 = 354.50.
    QCOMPARE(QString::fromUtf8(readAll(csv)),
             QStringLiteral("Дата;Описание;Приход;Расход;Баланс;Валюта\r\n"
                            "01.12.2026;Зарплата;300.00;;400.00;руб.\r\n"
                            "05.12.2026;\"Обед; \"\"кафе\"\"\";;45.50;354.50;руб.\r\n"));
    // A PDF file begins with "%PDF".
    QVERIFY(readAll(pdf).startsWith("%PDF"));

    // The preview's own "Сохранить как HTML" writes the same bytes.
    clickMenuItem(page, 4);
    const QString fromPreview = f.pathOf(QStringLiteral("preview.htm"));
    f.prompter.saveFiles = {fromPreview};
    // Button3 is the preview's HTML save.
    QTest::mouseClick(w.previewWindow()->findChild<QWidget*>(QStringLiteral("Button3")), Qt::LeftButton);
    QCOMPARE(readAll(fromPreview), bytes);
    QCOMPARE(frame::statusText(&w), said(fromPreview)); // the preview has no status line of its own
    // Every queued answer was used and no message box appeared.
    QVERIFY(f.prompter.allUsed());
    QCOMPARE(f.prompter.messages, QStringList());
}

void PrintingTest::noDocumentOverTheOpenHousehold()
{
    WidgetFixture f;
    const QString path = household(f);
    auto& w = f.start(path);
    w.navigate(QStringLiteral("moneyshow"), kWallet);
    f.settle();
    // The household's bytes before the saves; they must be unchanged afterwards.
    const QByteArray before = readAll(path);
    const QString link = f.pathOf(QStringLiteral("link.htm"));
    // A symbolic link, so the open file can also be named by another path.
    QVERIFY(QFile::link(path, link));
    // The open file by its own name and through a link, from each document save of the File menu.
    f.prompter.saveFiles = {path, link, path, link};
    for (Command c : {Command::SaveHtml, Command::SaveHtml, Command::SavePdf, Command::SaveCsv})
        w.action(c)->trigger();
    // Each of the four saves is refused with a message naming the open database.
    QCOMPARE(f.prompter.messages.size(), 4);
    for (const QString& m : f.prompter.messages)
        QVERIFY2(m.contains(QStringLiteral("открытая база данных Vexalor")), qPrintable(m));
    QCOMPARE(readAll(path), before);
    QVERIFY(f.prompter.allUsed());
}

void PrintingTest::exportCommandWritesWhatThePageShows()
{
    WidgetFixture f;
    const QString path = household(f);
    const cli::Subcommand command = cli::exportSubcommand();
    const QString html = f.pathOf(QStringLiteral("cli.htm"));
    const QString csv = f.pathOf(QStringLiteral("cli.csv"));
    // Exports the Кошелек register in dollars, newest first, as HTML; 0 means success.
    QCOMPARE(command.run({QStringLiteral("register"), kWallet, QStringLiteral("--currency"), QStringLiteral("Доллар"),
                          QStringLiteral("--order"), QStringLiteral("desc"), QStringLiteral("--format"),
                          QStringLiteral("html"), QStringLiteral("--output"), html, path}),
             0);
    QCOMPARE(command.run({QStringLiteral("accounts"), QStringLiteral("--format"), QStringLiteral("csv"),
                          QStringLiteral("--output"), csv, path}),
             0);
    // An unknown account gives 1. The CSV still holds the accounts export checked next, so the
    // failed run left the earlier file in place.
    QCOMPARE(command.run({QStringLiteral("register"), QStringLiteral("Нет такого"), QStringLiteral("--format"),
                          QStringLiteral("csv"), QStringLiteral("--output"), csv, path}),
             1);
    QCOMPARE(QString::fromUtf8(readAll(csv)), QStringLiteral("Счет;Баланс;Валюта\r\n"
                                                             "<b>Карта;0.00;руб.\r\n"
                                                             "Доллары;10.00;$\r\n"
                                                             "Кошелек;354.50;руб.\r\n"));

    // The page in the same view prints the same document, the date lines aside.
    auto& w = f.start(path);
    // The window is set to the same register view as the command above: dollars, newest first.
    w.navigate(QStringLiteral("moneyshow"), kWallet);
    f.settle();
    auto* page = qobject_cast<pages::MoneyShowPage*>(w.currentPage());
    page->findChild<QComboBox*>(QStringLiteral("Combo1"))->setCurrentIndex(2);
    QTest::mouseClick(page->findChild<QRadioButton*>(QStringLiteral("Option5")), Qt::LeftButton);
    // Both documents are split into lines and their first two lines dropped, leaving out the date
    // lines so the rest must match.
    const QList<QByteArray> fromPage = documents::toWindows1251(*page->document(frame::DocumentUse::Print)).split('\n').mid(2);
    const QList<QByteArray> fromCli = readAll(html).split('\n').mid(2);
    QCOMPARE(fromCli, fromPage);
}

void PrintingTest::planRegisterPrintsAndSavesItsRows()
{
    WidgetFixture f;
    const QString path = household(f);
    addPlans(path);
    auto& w = f.start(path);
    w.navigate(QStringLiteral("plan"));
    f.settle();
    auto* page = qobject_cast<pages::PlanShowPage*>(w.currentPage());
    QVERIFY(page);
    QCOMPARE(fileMenuState(w).size(), 4);
    // In dollars, latest first.
    page->findChild<QComboBox*>(QStringLiteral("Combo3"))->setCurrentIndex(2);
    QTest::mouseClick(page->findChild<QRadioButton*>(QStringLiteral("Option8")), Qt::LeftButton);

    // What the grid shows, cell by cell, is what the document lists.
    const pages::PlanModel* m = page->model();
    QCOMPARE(m->rowCount(), 3);
    documents::PlanRegisterView shown;
    auto cell = [m](int r, int c) { return m->index(r, c).data().toString(); };
    for (int r = 0; r < m->rowCount(); ++r)
        shown.rows.push_back({cell(r, pages::PlanModel::Date), cell(r, pages::PlanModel::Account),
                              cell(r, pages::PlanModel::Kind), cell(r, pages::PlanModel::Income),
                              cell(r, pages::PlanModel::Expense), cell(r, pages::PlanModel::DaysLeft)});
    const QByteArray expected = documents::toWindows1251(documents::planRegisterDocument(shown, test::kTestToday));

    // The left menu's "Печать": the plan document in the preview and in output.htm.
    clickMenuItem(page, 4);
    QVERIFY(w.previewWindow());
    QCOMPARE(readAll(documents::outputPath(QStringLiteral("output.htm"))), expected);
    const QString printed = w.previewWindow()->browser()->toPlainText();
    QVERIFY2(printed.contains(QStringLiteral("Планирование от 13.12.2026")), qPrintable(printed));
    // The plans must appear latest date first.
    QVERIFY(printed.indexOf(QStringLiteral("23.12.2026")) < printed.indexOf(QStringLiteral("16.12.2026")));
    QVERIFY(printed.indexOf(QStringLiteral("16.12.2026")) < printed.indexOf(QStringLiteral("11.12.2026")));
    // The 500 руб. bonus at 30 to the dollar is 16.67 $.
    QVERIFY(printed.contains(QStringLiteral("16.67 $")));
    // An overdue plan shows a negative day count.
    QVERIFY(printed.contains(QStringLiteral("-2 д.")));
    // The markup in the account name is escaped in the document.
    QVERIFY(expected.contains(documents::toWindows1251(QStringLiteral("&lt;b&gt;Карта"))));

    // Its "Сохранить как HTML" writes the same bytes; the File menu has its own copy and the CSV.
    const QString html = f.pathOf(QStringLiteral("plans.htm"));
    const QString csv = f.pathOf(QStringLiteral("plans.csv"));
    f.prompter.saveFiles = {html, csv};
    clickMenuItem(page, 3);
    QCOMPARE(readAll(html), expected);
    w.action(Command::SaveCsv)->trigger();
    // The CSV is in dollars as well: 500 / 30 gives 16.67 and 20 / 30 gives 0.67. The overdue
    // count carries a leading apostrophe so a spreadsheet keeps it as text.
    QCOMPARE(QString::fromUtf8(readAll(csv)),
             QStringLiteral("Дата по плану;Счет;Описание;Приход;Расход;Валюта;Осталось\r\n"
                            "23.12.2026;Доллары;Подписка;;5.00;$;10 д.\r\n"
                            "16.12.2026;Кошелек;Премия;16.67;;$;3 д.\r\n"
                            "11.12.2026;<b>Карта;Связь & <i>;;0.67;$;'-2 д.\r\n"));
    w.action(Command::Print)->trigger();
    // The File menu's Print shows fileMenuDocument, which differs from the left menu's
    // planRegisterDocument.
    QCOMPARE(w.previewWindow()->html(), documents::fileMenuDocument(shown, test::kTestToday));
    QVERIFY(f.prompter.allUsed());
    QCOMPARE(f.prompter.messages.size(), 0); // where each file went is on the status line
    // The last file saved, the CSV, is the one the status line names.
    QVERIFY(frame::statusText(&w).endsWith(QDir::toNativeSeparators(csv)));
}

void PrintingTest::exportCommandWritesPlans()
{
    WidgetFixture f;
    const QString path = household(f);
    addPlans(path);
    const cli::Subcommand command = cli::exportSubcommand();
    const QString csv = f.pathOf(QStringLiteral("plans.csv"));
    auto run = [&](const QString& account) {
        return command.run({QStringLiteral("plans"), QStringLiteral("--account"), account, QStringLiteral("--order"),
                            QStringLiteral("desc"), QStringLiteral("--format"), QStringLiteral("csv"),
                            QStringLiteral("--output"), csv, path});
    };
    // An unknown account fails and writes no file at all.
    QCOMPARE(run(QStringLiteral("Нет такого")), 1);
    QVERIFY(!QFile::exists(csv));
    // Alone, the card's plan stays in its own currency: 20.00 руб.
    QCOMPARE(run(QStringLiteral("<b>Карта")), 0);
    // Days left count from the real today; an overdue count begins with "-", a text guarded for
    // a spreadsheet.
    const qint64 days = QDate::currentDate().daysTo(QDate(2026, 12, 11));
    QCOMPARE(QString::fromUtf8(readAll(csv)),
             QStringLiteral("Дата по плану;Счет;Описание;Приход;Расход;Валюта;Осталось\r\n"
                            "11.12.2026;<b>Карта;Связь & <i>;;20.00;руб.;") +
                 (days < 0 ? QStringLiteral("'") : QString()) + QString::number(days) + QStringLiteral(" д.\r\n"));
}

void PrintingTest::longRegisterPrintsWholeRowsUnderTheColumnTitles()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    WidgetFixture f;
    const QString path = household(f);
    // Each transfer row is two lines high in the narrow description column.
    const int transfers = 90;
    QStringList longWords;
    {
        // Transfers to Доллары, each row two lines high in the narrow "Описание" column, and one
        // expense whose description alone is longer than a page.
        auto db = store::Database::open(path);
        for (int i = 0; i < transfers; ++i) {
            store::Entry e;
            e.type = store::EntryType::Transfer;
            e.date = QDate(2026, 12, 6);
            // Amounts of 100 to 189 kopecks give 1.00 to 1.89 руб., the values the regular
            // expression below matches.
            e.amount = store::Money::fromKopecks(100 + i);
            e.source = kWallet;
            e.target = QStringLiteral("Доллары");
            store::createEntry(*db, kWallet, e);
        }
        // Three hundred numbered words make one description longer than a page.
        for (int i = 0; i < 300; ++i)
            longWords << QStringLiteral("слово%1").arg(i);
        store::Entry e;
        e.type = store::EntryType::Expense;
        e.date = QDate(2026, 12, 7);
        e.kind = longWords.join(QLatin1Char(' '));
        e.amount = store::Money::fromKopecks(1);
        store::createEntry(*db, kWallet, e);
    }
    const QString pdf = f.pathOf(QStringLiteral("long.pdf"));
    // The command line writes the PDF, so no window is involved.
    QCOMPARE(cli::exportSubcommand().run({QStringLiteral("register"), kWallet, QStringLiteral("--format"),
                                          QStringLiteral("pdf"), QStringLiteral("--output"), pdf, path}),
             0);

    QProcess p;
    // Without -layout each cell comes out on its own line, which the line counts below rely on.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished());
    // Form feeds separate pages; a trailing empty piece after the last one is dropped.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    // Ninety two-line rows plus the long one must fill at least three pages.
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
    const QRegularExpression amount(QStringLiteral("^1\\.\\d\\d руб\\.$")); // the transfers' amounts
    int rows = 0;
    QString longText;
    for (int n = 0; n < pages.size(); ++n) {
        const QString page = pages[n];
        const QStringList lines = page.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The column titles on every page, the heading on the first only.
        for (const char* title : {"Дата", "Описание", "Приход", "Расход", "Баланс"})
            QVERIFY2(lines.count(QString::fromUtf8(title)) == 1, qPrintable(QStringLiteral("page %1").arg(n + 1)));
        QCOMPARE(page.contains(QStringLiteral("Баланс счета Кошелек")), n == 0);
        // Every transfer row whole: its description's two lines and its amount on one page, and
        // nothing of a row drawn twice.
        const int opened = int(lines.count(QStringLiteral("Перевод на счет:")));
        QCOMPARE(lines.count(QStringLiteral("Доллары")), opened);
        int amounts = 0;
        for (const QString& line : lines)
            amounts += amount.match(line).hasMatch() ? 1 : 0;
        QCOMPARE(amounts, opened);
        rows += opened;
        for (const QString& line : lines)
            if (line.contains(QStringLiteral("слово")))
                longText += line + QLatin1Char(' ');
    }
    // Ninety in all: no transfer was lost.
    QCOMPARE(rows, transfers);
    // A row taller than a page goes on over the next, each of its lines printed once.
    QCOMPARE(longText.simplified(), longWords.join(QLatin1Char(' ')));
}

void PrintingTest::noShownDocumentStaysInTheClearUnderAPassword()
{
    WidgetFixture f;
    const QString path = household(f);
    auto& w = f.start(path);
    // The report page and the print preview each write a copy into the output folder.
    const QString report = documents::outputPath(QStringLiteral("report.htm"));
    const QString output = documents::outputPath(QStringLiteral("output.htm"));
    // Shows the Finances report, then prints the money section, so both copies are written. The
    // report page's object name here is "report_show".
    const auto showFinancesAndPrint = [&] {
        w.navigate(QStringLiteral("reports"));
        f.settle();
        auto* page = qobject_cast<pages::ReportsPage*>(w.currentPage());
        QVERIFY(page);
        page->selectReport(int(documents::ReportId::Finances));
        page->showReport();
        f.settle();
        QCOMPARE(w.currentPage()->objectName(), QStringLiteral("report_show"));
        w.sectionLink(QStringLiteral("money"));
        f.settle();
        w.action(Command::Print)->trigger();
        QVERIFY(w.previewWindow() && w.previewWindow()->browser()->toPlainText().contains(kWallet));
    };
    showFinancesAndPrint();
    // Before a password is set, both copies hold the wallet's name in plain text.
    QVERIFY(readAll(report).contains(documents::toWindows1251(kWallet)));
    QVERIFY(readAll(output).contains(documents::toWindows1251(kWallet)));

    // The prompter answers the new-password dialog.
    f.prompter.newPasswords = {QStringLiteral("Ключ")};
    w.action(Command::Password)->trigger();
    QVERIFY(w.database()->key().encrypts());
    // Setting the password deletes both copies already written.
    QVERIFY(!QFile::exists(report));
    QVERIFY(!QFile::exists(output));

    // Nothing is written again while the household is encrypted.
    showFinancesAndPrint(); // shown and printed while encrypted: nothing written
    QVERIFY(!QFile::exists(report));
    QVERIFY(!QFile::exists(output));

    // Copies another run left in the clear go when the encrypted household is opened.
    w.closeFile();
    // A copy left in the clear by another run is placed where the report goes.
    QFile stale(report);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("<HTML><HEAD>");
    stale.close();
    // The prompter supplies the file to open and its password.
    f.prompter.openFiles = {path};
    f.prompter.passwords = {QStringLiteral("Ключ")};
    w.openFile();
    QCOMPARE(w.currentPath(), path);
    // Opening the encrypted household deletes the stale copy.
    QVERIFY(!QFile::exists(report));
    QVERIFY(f.prompter.allUsed());
}

QTEST_MAIN(PrintingTest)
#include "printing_test.moc"
