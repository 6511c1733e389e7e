/*
 * Tests the report catalogue and the report page. `household` seeds a dollar currency, two
 * accounts and this month's income through raw SQL, and `openCatalogue` opens the catalogue with
 * F8. Tests pick reports by catalogue index and check which parameter controls appear. They build
 * reports and follow them into the report page, its chart view, File menu commands, zoom kept
 * across a restart, and back and forward history. Report indices stand for specific reports, as
 * the asserted captions show, such as 9 for expenses by kind and 10 for income by kind.
 */
#include "file/database.h"
#include "frame/left_menu.h"
#include "frame/link_label.h"
#include "frame/main_window.h"
#include "frame/preview_window.h"
#include "pages/reports/chart_panel.h"
#include "pages/reports/chart_view.h"
#include "pages/reports/report_show_page.h"
#include "pages/reports/reports_page.h"
#include "store/amounts.h"
#include "support/widget_fixture.h"
#include "support/widget_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWheelEvent>
#include <QtTest>

using namespace vx;
using test::child;
using test::typeText;
using test::WidgetFixture;

namespace {
// A household with a wallet in roubles, a card in dollars and income this month.
QString household(WidgetFixture& f)
{
    // The wallet uses currency id 1 and the card id 2, the dollar inserted here at a rate of 30.
    // The income of 10000 is in hundredths and shows as 100.00 руб. in the report.
    const QString path = f.makeHousehold(QStringLiteral("r.vxl"));
    const QString today = store::isoDate(test::kTestToday);
    test::exec(path, R"(INSERT INTO valutes ("Наименование", "Обозначение", "Курс") VALUES ('Доллар', '$', 30))");
    test::exec(path, R"(INSERT INTO accounts ("Название", "Начальный баланс", "Валюта_ID") VALUES ('Кошелек', 0, 1))");
    test::exec(path, R"(INSERT INTO accounts ("Название", "Начальный баланс", "Валюта_ID") VALUES ('Карта', 0, 2))");
    test::exec(path, R"(INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход") VALUES ('Кошелек', ?, 'Зарплата', 10000, 0))",
               {today.toStdString()});
    return path;
}

// The caption the panel shows beside a field.
QLabel* captionOf(QWidget* field)
{
    // The caption is the sibling label whose buddy is the field. qFatal aborts the whole run when
    // none exists.
    for (QLabel* label : field->parentWidget()->findChildren<QLabel*>())
        if (label->buddy() == field)
            return label;
    qFatal("no caption");
    return nullptr;
}

pages::ReportsPage* openCatalogue(WidgetFixture& f)
{
    auto& w = f.start(household(f));
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w))
        qWarning("window not active");
    // If the window did not become active this only warns; the F8 click is sent to the window
    // object either way.
    QTest::keyClick(&w, Qt::Key_F8); // as the user opens it
    f.settle();
    return qobject_cast<pages::ReportsPage*>(w.currentPage());
}
} // namespace

class ReportsPagesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Test mode sends QStandardPaths locations to test directories, so settings written here stay
    // apart from the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void catalogueSelectionRules();
    void emptyKindsMessage();
    void reportThenPanelOnHistoryRevisit();
    void debtAndPlanReportsGreyTheirChartOption();
    void chartViewAndFileMenu();
    void reportAndPreviewZoomAndRememberIt();
    void leftBarCaptionsFitAtCommonScreenSizes();
};

void ReportsPagesTest::catalogueSelectionRules()
{
    WidgetFixture f;
    auto* page = openCatalogue(f);
    QVERIFY(page);
    auto* panel = child(page, "new_record");
    auto* caption = child<QLabel>(page, "Label3");
    auto* accounts = child<QComboBox>(page, "Combo3");
    auto* currency = child<QComboBox>(page, "Combo4");
    auto* kinds = child<QListWidget>(page, "List1");
    QCOMPARE(caption->text(), QStringLiteral("Мои финансы"));
    QVERIFY(panel->isHidden());

    // Income: the full panel, all accounts first, income kinds all ticked.
    page->selectReport(1);
    // Report 1 (income) shows the full panel. The account list holds the all-accounts entry plus
    // two accounts, three items in all.
    QVERIFY(!panel->isHidden());
    QCOMPARE(accounts->itemText(0), QStringLiteral("* (Все счета)"));
    QCOMPARE(accounts->count(), 3);
    QVERIFY(kinds->count() > 0);
    QCOMPARE(kinds->findItems(QStringLiteral("Зарплата"), Qt::MatchExactly).size(), 1);
    // An account in dollars switches the currency to dollars; the user may change it again.
    const int card = accounts->findText(QStringLiteral("Карта"));
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to mimic a user's
    // choice of the dollar card.
    accounts->setCurrentIndex(card);
    Q_EMIT accounts->activated(card);
    QCOMPARE(currency->currentText(), QStringLiteral("Доллар"));

    // Expense keeps the account and currency, refills the kinds with expense kinds.
    page->selectReport(2);
    // Switching to report 2 keeps the chosen account and currency and refills the kinds with
    // expense kinds, every one ticked.
    QCOMPARE(accounts->currentText(), QStringLiteral("Карта"));
    QCOMPARE(currency->currentText(), QStringLiteral("Доллар"));
    QCOMPARE(kinds->findItems(QStringLiteral("Продукты"), Qt::MatchExactly).size(), 1);
    for (int i = 0; i < kinds->count(); ++i)
        QCOMPARE(kinds->item(i)->checkState(), Qt::Checked);
    QCOMPARE(page->params().currency, QStringLiteral("Доллар"));
    QCOMPARE(page->params().account, QStringLiteral("Карта"));

    // Balance and dynamics: accounts only, no currency, nor its caption.
    for (int report : {3, 8}) {
        // Reports 3 and 8 list the two accounts without the all-accounts entry, and hide the
        // currency, its caption and the kinds frame.
        page->selectReport(report);
        QCOMPARE(accounts->count(), 2);
        QVERIFY(child(page, "Combo4")->isHidden());
        QVERIFY(captionOf(currency)->isHidden());
        QVERIFY(child(page, "Frame1")->isHidden());
    }
    page->selectReport(1);
    QVERIFY(!captionOf(currency)->isHidden());
    page->selectReport(3);

    // The period kind rule: the month and its caption greyed for a year by months.
    auto* kind = child<QComboBox>(page, "Combo1");
    // Period kind index 1 greys both the month combo and its caption; index 0 enables them again.
    auto* month = child<QComboBox>(page, "Combo2");
    QCOMPARE(captionOf(month)->text(), QStringLiteral("Месяц:"));
    kind->setCurrentIndex(1);
    QVERIFY(!month->isEnabled());
    QVERIFY(!captionOf(month)->isEnabled());
    kind->setCurrentIndex(0);
    QVERIFY(month->isEnabled());
    QVERIFY(captionOf(month)->isEnabled());

    // The year check.
    auto* year = child<QLineEdit>(page, "Text1");
    // checkYear keeps a numeric year and replaces anything else with the year of kTestToday.
    year->setText(QStringLiteral("2005"));
    page->checkYear();
    QCOMPARE(year->text(), QStringLiteral("2005"));
    year->setText(QStringLiteral("abc"));
    page->checkYear();
    QCOMPARE(year->text(), QString::number(test::kTestToday.year()));

    // Keys on the list: Up on the first and Down on the last do nothing.
    auto* list = child(page, "Picture3");
    // Up on the first report and Down on the last leave the selection where it is; the caption
    // follows the selected report.
    page->selectReport(0);
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(page->selectedReport(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(page->selectedReport(), 1);
    page->selectReport(documents::kReportCount - 1);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(page->selectedReport(), documents::kReportCount - 1);
    QCOMPARE(caption->text(), documents::reportInfos().back().caption);
    page->selectReport(8);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(page->selectedReport(), 9);
    QCOMPARE(caption->text(), QStringLiteral("Расходы по видам"));
    // The reports by kind: all accounts, the currency and "Включая долги"; no kinds, no transfers.
    QCOMPARE(accounts->itemText(0), QStringLiteral("* (Все счета)"));
    // The by-kind reports show the all-accounts entry, the currency and the debts checkbox, and
    // hide the kinds and transfer controls.
    QVERIFY(!child(page, "Combo4")->isHidden());
    QVERIFY(!child(page, "Check2")->isHidden());
    QVERIFY(child(page, "Option1")->isHidden());
    QVERIFY(child(page, "Frame1")->isHidden());
    QVERIFY(child(page, "Check1")->isHidden());
    QVERIFY(!page->params().debts);
    // Check2 drives `params().debts` directly.
    child<QCheckBox>(page, "Check2")->setChecked(true);
    QVERIFY(page->params().debts);
    QCOMPARE(page->params().id, documents::ReportId::ExpenseKinds);
    page->selectReport(10);
    QCOMPARE(caption->text(), QStringLiteral("Доходы по видам"));
    page->selectReport(3);
    QVERIFY(child(page, "Check2")->isHidden());
    // Report 4 hides the parameter panel altogether.
    page->selectReport(4);
    QVERIFY(panel->isHidden());
    QVERIFY(f.prompter.allUsed());
}

// With every kind unticked, Command5 shows a message and stays on the catalogue. Inverting then
// ticks all of them and the report opens.
void ReportsPagesTest::emptyKindsMessage()
{
    WidgetFixture f;
    auto* page = openCatalogue(f);
    page->selectReport(1);
    child<QRadioButton>(page, "Option2")->click();
    QVERIFY(!child(page, "Frame1")->isHidden());
    QVERIFY(child(page, "Check1")->isHidden());
    QTest::mouseClick(child(page, "Button2"), Qt::LeftButton); // untick all
    QTest::mouseClick(child(page, "Command5"), Qt::LeftButton);
    QCOMPARE(f.prompter.messages, QStringList({QStringLiteral("Внимание!|Необходимо отметить хотя бы один вид")}));
    QCOMPARE(f.window().currentPage(), page);

    QTest::mouseClick(child(page, "Button3"), Qt::LeftButton); // inversion ticks them all
    QVERIFY(page->params().kinds->size() > 3);
    QTest::mouseClick(child(page, "Command5"), Qt::LeftButton);
    f.settle();
    QCOMPARE(f.window().currentPage()->objectName(), QStringLiteral("report_show"));
}

// Seeds a loan and a planned expense. For the owed-to-me and planned-expense reports the chart
// option is disabled while the document option stays enabled.
void ReportsPagesTest::debtAndPlanReportsGreyTheirChartOption()
{
    WidgetFixture f;
    const QString path = household(f);
    test::exec(path, R"(INSERT INTO loans ("Тип", "Дата займа", "Дата возврата", "Счет", "Описание", "Сумма", "Долг", "Осталось")
                        VALUES ('Вам должны', '2026-01-01', '2026-12-20', 'Кошелек', 'x', 1000, 1000, ''))");
    test::exec(path, R"(INSERT INTO plan ("Дата по плану", "Счет", "Описание", "Приход", "Расход", "Param")
                        VALUES ('2026-12-20', 'Кошелек', 'Связь', 0, 650, '01'))");
    auto& w = f.start(path);
    for (const documents::ReportId id : {documents::ReportId::OwedToMe, documents::ReportId::PlannedExpense}) {
        // Navigation back to the catalogue runs on each pass because showing a report leaves it.
        w.navigate(QStringLiteral("reports"));
        f.settle();
        auto* page = qobject_cast<pages::ReportsPage*>(w.currentPage());
        QVERIFY(page);
        page->selectReport(int(id));
        page->showReport();
        f.settle();
        auto* report = qobject_cast<pages::ReportShowPage*>(w.currentPage());
        QVERIFY(report && report->report().has_value());
        auto* chart = child<QRadioButton>(report, "Option3");
        QVERIFY(!chart->isEnabled());
        // Drawn in the disabled colour, which is not the white of a choice that works.
        QCOMPARE(chart->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::white));
        // The active palette colour is white but the disabled one differs, so the greyed option
        // looks different from an enabled one.
        QVERIFY(chart->palette().color(QPalette::Disabled, QPalette::WindowText) != QColor(Qt::white));
        QVERIFY(child<QRadioButton>(report, "Option2")->isEnabled());
    }
    QVERIFY(f.prompter.allUsed());
}

// Return on the catalogue list opens the income report. In the chart view Save as HTML is
// disabled; in the document view it writes the report's bytes.
void ReportsPagesTest::reportThenPanelOnHistoryRevisit()
{
    WidgetFixture f;
    auto* page = openCatalogue(f);
    auto& w = f.window();
    page->selectReport(1); // this month's income over all accounts
    QTest::keyClick(child(page, "Picture3"), Qt::Key_Return);
    f.settle();
    auto* report = qobject_cast<pages::ReportShowPage*>(w.currentPage());
    QVERIFY(report);
    QVERIFY(!report->showsPanel());
    QVERIFY(report->report().has_value());
    QVERIFY(child<QTextBrowser>(report, "WebBrowser1")->toPlainText().contains(QStringLiteral("100.00 руб.")));
    QCOMPARE(child<QLabel>(&w, "Label2")->text(), QStringLiteral("Мои доходы"));
    QVERIFY(child<QRadioButton>(report, "Option3")->isEnabled());
    report->showChartView();
    QVERIFY(report->showsChart());
    QVERIFY(!w.action(frame::Command::SaveHtml)->isEnabled());

    // Save as HTML writes the Windows-1251 document under the chosen name.
    report->showDocumentView();
    // The queued file name answers the save dialog that saveAsHtml opens.
    f.prompter.saveFiles.push_back(f.pathOf(QStringLiteral("saved.htm")));
    report->saveAsHtml();
    QFile saved(f.pathOf(QStringLiteral("saved.htm")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), report->report()->bytes());

    // Back: the catalogue as it was left.
    w.goBack();
    // Back restores the catalogue with report 1 still selected.
    f.settle();
    QCOMPARE(w.currentPage(), page);
    QCOMPARE(page->selectedReport(), 1);
    // Forward: the panel, not the report.
    w.goForward();
    // Forward rebuilds the page showing the parameter panel rather than the report, with both view
    // options disabled.
    f.settle();
    report = qobject_cast<pages::ReportShowPage*>(w.currentPage());
    QVERIFY(report);
    QVERIFY(report->showsPanel());
    QVERIFY(!child<QRadioButton>(report, "Option2")->isEnabled());
    QVERIFY(!child<QRadioButton>(report, "Option3")->isEnabled());

    // A report with nothing in its period shows the panel too.
    w.goBack();
    // Report 2 has no expense rows, so it also shows the panel.
    f.settle();
    page->selectReport(2); // no expense at all
    page->showReport();
    f.settle();
    report = qobject_cast<pages::ReportShowPage*>(w.currentPage());
    QVERIFY(report && report->showsPanel());
    QVERIFY(f.prompter.allUsed());
}

namespace {
// Sends a Ctrl+wheel event at the centre of the view with a vertical angle delta of `delta`. 120
// is one notch, and the test below shows that 60 alone changes nothing.
void ctrlWheel(QWidget* view, int delta)
{
    const QPointF at(view->width() / 2.0, view->height() / 2.0);
    QWheelEvent e(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::ControlModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &e);
}

// Opens report 0 from the catalogue and returns its browser, or null when the new page has none.
QTextBrowser* shownReport(WidgetFixture& f, pages::ReportsPage* catalogue)
{
    catalogue->selectReport(0);
    catalogue->showReport();
    f.settle();
    return f.window().currentPage()->findChild<QTextBrowser*>(QStringLiteral("WebBrowser1"));
}
} // namespace

// Ctrl+wheel and Ctrl with plus, equals or minus change only the font size of the view, not the
// report HTML. Growth is capped, the preview keeps a separate size, both sizes survive a restart,
// and Ctrl+0 resets the view to its base size.
void ReportsPagesTest::reportAndPreviewZoomAndRememberIt()
{
    WidgetFixture f;
    QTextBrowser* view = shownReport(f, openCatalogue(f));
    QVERIFY(view);
    const double base = view->font().pointSizeF();
    const QString html = qobject_cast<pages::ReportShowPage*>(f.window().currentPage())->report()->html;
    // One full notch enlarges; a following half notch leaves the size as it is.
    ctrlWheel(view->viewport(), 120);
    const double wheeled = view->font().pointSizeF();
    QVERIFY(wheeled > base);
    ctrlWheel(view->viewport(), 60); // half a notch: nothing yet
    QCOMPARE(view->font().pointSizeF(), wheeled);
    view->setFocus();
    // Ctrl+Plus and Ctrl+= each zoom in; minus followed by plus returns exactly to `zoomed`.
    QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Equal, Qt::ControlModifier);
    const double zoomed = view->font().pointSizeF();
    QVERIFY(zoomed > wheeled);
    QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
    QVERIFY(view->font().pointSizeF() < zoomed);
    QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(view->font().pointSizeF(), zoomed);
    // Only the view: the document is the same.
    QCOMPARE(qobject_cast<pages::ReportShowPage*>(f.window().currentPage())->report()->html, html);
    // Far past the largest step it stops growing.
    for (int i = 0; i < 30; ++i)
        ctrlWheel(view->viewport(), 120);
    // After thirty more notches the size stops below five times the base.
    const double largest = view->font().pointSizeF();
    QVERIFY(largest < base * 5);

    // The print preview keeps a zoom of its own.
    f.window().previewDocument(html);
    // The preview starts at the base size rather than the report's enlarged one, and a notch down
    // shrinks it independently.
    QTextBrowser* preview = f.window().previewWindow()->browser();
    QCOMPARE(preview->font().pointSizeF(), base);
    ctrlWheel(preview->viewport(), -120);
    const double smaller = preview->font().pointSizeF();
    QVERIFY(smaller < base);

    // Both come back as they were left.
    f.restart();
    // After the restart F8 opens the catalogue again, and the report comes back at the largest
    // size while the preview comes back at the smaller one.
    auto& w = f.window();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_F8);
    f.settle();
    view = shownReport(f, qobject_cast<pages::ReportsPage*>(w.currentPage()));
    QVERIFY(view);
    QCOMPARE(view->font().pointSizeF(), largest);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(view->font().pointSizeF(), base);
    w.previewDocument(html);
    QCOMPARE(w.previewWindow()->browser()->font().pointSizeF(), smaller);
}

// What of a left bar's caption would not be seen: each named part whose caption is wider than it.
QStringList cutCaptions(QWidget* page)
{
    // A LinkLabel counts only inside a LeftMenu and when its text is wider than its contents rect.
    // A radio button counts when its size hint is wider than its width.
    QStringList cut;
    for (auto* label : page->findChildren<frame::LinkLabel*>())
        if (label->isVisibleTo(page) && label->parentWidget()->inherits("vx::frame::LeftMenu") &&
            label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width())
            cut << label->text();
    for (auto* option : page->findChildren<QRadioButton*>())
        if (option->isVisibleTo(page) && option->sizeHint().width() > option->width())
            cut << option->text();
    for (auto* combo : page->findChildren<QComboBox*>()) {
        // The combo's visible text area is the edit field sub-rect from the style, not the whole
        // widget width.
        QStyleOptionComboBox option;
        option.initFrom(combo);
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        if (combo->isVisibleTo(page) && combo->fontMetrics().horizontalAdvance(combo->currentText()) > field.width())
            cut << combo->currentText();
    }
    return cut;
}

// A long account name is added to stress the widths. At 1366×768 and 1920×1080, neither the
// report's chart view nor the money page for that account may cut a caption.
void ReportsPagesTest::leftBarCaptionsFitAtCommonScreenSizes()
{
    WidgetFixture f;
    const QString path = household(f);
    test::exec(path, R"(INSERT INTO accounts ("Название", "Начальный баланс", "Валюта_ID") VALUES ('Банковская карта', 0, 1))");
    auto& w = f.start(path);
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        w.showNormal();
        w.resize(size);
        f.settle();
        w.navigate(QStringLiteral("reports"));
        f.settle();
        auto* catalogue = qobject_cast<pages::ReportsPage*>(w.currentPage());
        QVERIFY(catalogue);
        QTextBrowser* view = shownReport(f, catalogue);
        QVERIFY(view);
        auto* report = qobject_cast<pages::ReportShowPage*>(w.currentPage());
        // The chart view puts its kind choices in the left bar, so it is the wider case to check.
        child<QRadioButton>(report, "Option3")->click(); // the chart, with its kinds in the bar
        f.settle();
        QCOMPARE(cutCaptions(report), QStringList());
        w.navigate(QStringLiteral("moneyshow"), QStringLiteral("Банковская карта"));
        f.settle();
        auto* accounts = child<QComboBox>(w.currentPage(), "Combo5");
        QCOMPARE(accounts->currentText(), QStringLiteral("Банковская карта"));
        QCOMPARE(cutCaptions(w.currentPage()), QStringList());
    }
}

// Report 0 has a pie chart. The kind box appears only in the chart view, where the types the chart
// refuses are disabled. Saving the picture is enabled only there, while HTML, PDF and CSV saving
// are enabled only in the document view; Print is enabled in both.
void ReportsPagesTest::chartViewAndFileMenu()
{
    WidgetFixture f;
    auto* page = openCatalogue(f);
    auto& w = f.window();
    page->selectReport(0); // "Мои финансы": a pie, with no lines or areas
    page->showReport();
    f.settle();
    auto* report = qobject_cast<pages::ReportShowPage*>(w.currentPage());
    QVERIFY(report && report->report() && report->report()->hasChart);
    auto* box = child<pages::ChartKindBox>(report, "Picture1");
    QVERIFY(box);
    QVERIFY(box->isHidden());

    auto enabled = [&](frame::Command c) { return w.action(c)->isEnabled(); };
    auto* menu = report->findChild<frame::LeftMenu*>();
    auto menuOn = [&](int item) { return menu->item(item)->isEnabled(); };
    // The report view: the document's commands, no picture.
    QVERIFY(!enabled(frame::Command::SaveBmp));
    // The document view enables Print and the HTML, PDF and CSV saves in the File menu, with the
    // same states in the left menu.
    for (auto c : {frame::Command::Print, frame::Command::SaveHtml, frame::Command::SavePdf, frame::Command::SaveCsv})
        QVERIFY(enabled(c));
    QVERIFY(!menuOn(pages::ReportShowPage::MenuSaveBmp));
    QVERIFY(menuOn(pages::ReportShowPage::MenuSaveHtml) && menuOn(pages::ReportShowPage::MenuPrint));

    // The chart view: the panel with the report's series and kind, the kinds it refuses disabled.
    child<QRadioButton>(report, "Option3")->click();
    // The chart view shows the report's series title and starts as a 2D pie.
    QVERIFY(report->showsChart());
    QVERIFY(!box->isHidden());
    QCOMPARE(report->chartPanel()->chart()->series().title, report->report()->chart.title);
    QCOMPARE(report->chartPanel()->chart()->kind(), documents::ChartKind::Pie2D);
    QVERIFY(child<QRadioButton>(box, "Option6")->isChecked());
    for (const char* off : {"Option4", "Option7", "Option8"})
        QVERIFY2(!child<QRadioButton>(box, off)->isEnabled(), off);
    for (const char* on : {"Option1", "Option6", "Option5"})
        QVERIFY2(child<QRadioButton>(box, on)->isEnabled(), on);
    QVERIFY(enabled(frame::Command::SaveBmp));
    QVERIFY(enabled(frame::Command::Print));
    for (auto c : {frame::Command::SaveHtml, frame::Command::SavePdf, frame::Command::SaveCsv})
        QVERIFY(!enabled(c));
    QVERIFY(menuOn(pages::ReportShowPage::MenuSaveBmp) && menuOn(pages::ReportShowPage::MenuPrint));
    QVERIFY(!menuOn(pages::ReportShowPage::MenuSaveHtml));

    // "Сохранить как BMP..." from the File menu writes the chart as drawn on screen.
    const QString bmp = f.pathOf(QStringLiteral("chart.bmp"));
    f.prompter.saveFiles.push_back(bmp);
    w.action(frame::Command::SaveBmp)->trigger();
    QImageReader reader(bmp);
    QCOMPARE(reader.format(), QByteArray("bmp"));
    const QImage image = reader.read();
    QVERIFY(!image.isNull());
    // The written image has the size of the chart's picture as drawn on screen.
    QCOMPARE(image.size(), report->chartPanel()->chart()->pictureSize());

    // Back to the report: the kind box goes, the document's commands come back.
    child<QRadioButton>(report, "Option2")->click();
    // Option2 returns to the document view, hides the kind box and swaps the enabled commands
    // back.
    QVERIFY(box->isHidden());
    QVERIFY(!enabled(frame::Command::SaveBmp));
    QVERIFY(enabled(frame::Command::SaveHtml));
    QVERIFY(f.prompter.allUsed());
}

// Creates the application and runs every private slot of ReportsPagesTest, starting with
// initTestCase.
QTEST_MAIN(ReportsPagesTest)
#include "reports_test.moc"
