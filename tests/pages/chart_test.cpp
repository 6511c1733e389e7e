/*
 * Tests the chart module: drawing each chart kind into an image and where the tallest value lands,
 * pie slices and how columns get their colours, the ChartPanel's kind buttons, saving BMP and PNG
 * through a prompter, printing to PDF, parsing the command line's kind and size words, the value
 * scale and tooltip texts, and an optional demo that writes sample pictures. Builder functions
 * make synthetic ChartSeries. Pixel helpers match pixels to a column's series colour by hue, and
 * tallestRow uses the ChartGeometry filled in by renderChart to split the image into one band per
 * row. Tests that need the screen show the widget and wait until it is exposed before grabbing it.
 */
#include "documents/chart_series.h"
#include "documents/reports.h"
#include "file/database.h"
#include "frame/left_menu.h"
#include "store/amounts.h"
#include "pages/reports/chart_2d.h"
#include "pages/reports/chart_panel.h"
#include "pages/reports/chart_render.h"
#include "pages/reports/chart_style.h"
#include "pages/reports/chart_view.h"
#include "store/accounts.h"
#include "support/scripted_prompter.h"
#include "support/widget_fixture.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDir>
#include <QImageReader>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrinter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>
#include <cmath>
#include <memory>

using namespace vx;
using documents::ChartKind;
using documents::ChartSeries;
namespace chart = pages::chart;

namespace {

// R rows of one column: every row `low`, row `peak` `high`.
ChartSeries oneColumn(int rows, int peak, double low = 100, double high = 900)
{
    // Rows other than the peak take low, low + 7 and low + 14 in turn by r mod 3, so with the
    // defaults 100, 107, 114 repeat and 900 stands far above them; row labels count from 1.
    ChartSeries s;
    for (int r = 0; r < rows; ++r) {
        s.values.push_back({r == peak ? high : low + 7 * (r % 3)});
        s.rowLabels << QString::number(r + 1);
    }
    s.title = QStringLiteral("График: Доходы за Март 2026");
    s.currencySign = QStringLiteral("р.");
    s.disabled = {ChartKind::Pie2D};
    return s;
}

ChartSeries balance()
{
    ChartSeries s;
    for (int m = 0; m < 12; ++m) {
        // Two columns wandering around 30000 and 22000 with sine and cosine, both staying positive
        // across the twelve months.
        s.values.push_back({30000 + 4000.0 * std::sin(m), 22000 + 6000.0 * std::cos(m * 0.7)});
        s.rowLabels << QString::number(m + 1);
    }
    s.columnLabels = {QStringLiteral("Доходы"), QStringLiteral("Расходы")};
    s.title = QStringLiteral("Баланс доходов и расходов за 2026 г.");
    s.currencySign = QStringLiteral("р.");
    s.legend = true;
    s.disabled = {ChartKind::Pie2D};
    return s;
}

// A balance that falls below zero during the month.
ChartSeries dynamics()
{
    ChartSeries s;
    double balance = 1200;
    for (int d = 0; d < 30; ++d) {
        // Every seventh day from day index 3 adds 1500, the other days take away 430: from 1200
        // the first days give 770, 340, then −90, below zero, before day index 3 brings it back to
        // 1410.
        balance += d % 7 == 3 ? 1500 : -430;
        s.values.push_back({balance});
        s.rowLabels << QString::number(d + 1);
    }
    s.title = QStringLiteral("График: Динамика остатков за Апрель 2026");
    s.currencySign = QStringLiteral("$");
    s.disabled = {ChartKind::Pie2D};
    return s;
}

ChartSeries finances(std::vector<double> balances, QStringList names)
{
    ChartSeries s;
    // A single row holds every balance, one account per column, and each column label carries the
    // name and the formatted balance, as in "Кредитка: -500.00 р."; names.value gives an empty
    // name for a column past the list's end.
    s.values = {balances};
    s.rowLabels = {QStringLiteral("Мои финансы")};
    for (size_t i = 0; i < balances.size(); ++i)
        s.columnLabels << names.value(int(i)) + QStringLiteral(": ") + chart::amountText(balances[i]) +
                              QStringLiteral(" р.");
    s.title = QStringLiteral("График от 13.12.2026");
    s.currencySign = QStringLiteral("р.");
    s.legend = true;
    s.kind = ChartKind::Pie2D;
    // Line and area kinds are turned off for this data, and the pie is the kind it asks for.
    s.disabled = {ChartKind::Line2D, ChartKind::Line3D, ChartKind::Area3D};
    return s;
}

// Pixels drawn in the colour of a column: its hue, clearly saturated (shades of the 3D faces
// included, grid, text and antialiased edges not).
bool inColour(QRgb pixel, int column)
{
    // hsvHue is −1 for greys, white and black, which the hue check below turns away; hue
    // difference is taken around the circle, so 355 against 3 counts as 8.
    const QColor c = QColor::fromRgb(pixel).toHsv();
    const QColor target = chart::seriesColor(column).toHsv();
    int diff = std::abs(c.hsvHue() - target.hsvHue());
    diff = std::min(diff, 360 - diff);
    return c.hsvHue() >= 0 && diff <= 8 && c.hsvSaturation() >= 90 && c.value() >= 40;
}

int countColour(const QImage& image, int column)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += inColour(image.pixel(x, y), column);
    return n;
}

// The row whose band (halfway to the neighbouring rows, where this column stands) holds what
// marks the tallest value: for bars the most pixels of the column's colour, for lines and areas
// the highest such pixel.
int tallestRow(const QImage& image, const chart::ChartGeometry& geometry, ChartKind kind, int column)
{
    // Each row's band ends halfway to the next row's x position for this column; since x grows
    // across the scan and the positions are sorted, row only ever moves forward. tops starts at
    // the image height, meaning nothing found yet.
    const int rows = int(geometry.categoryX.size());
    std::vector<int> counts(size_t(rows), 0);
    std::vector<int> tops(size_t(rows), image.height());
    for (int x = 0; x < image.width(); ++x) {
        int row = 0;
        while (row + 1 < rows && x >= (geometry.x(row, column) + geometry.x(row + 1, column)) / 2)
            ++row;
        for (int y = 0; y < image.height(); ++y)
            if (inColour(image.pixel(x, y), column)) {
                ++counts[size_t(row)];
                tops[size_t(row)] = std::min(tops[size_t(row)], y);
            }
    }
    // Bars are judged by the row with most coloured pixels, so the deepest bar below zero wins
    // too; lines and areas by the row with the smallest y. On ties the first row wins.
    if (kind == ChartKind::Bar2D || kind == ChartKind::Bar3D)
        return int(std::max_element(counts.begin(), counts.end()) - counts.begin());
    return int(std::min_element(tops.begin(), tops.end()) - tops.begin());
}

// Records what the save dialog was asked, then answers as scripted.
class RecordingPrompter : public test::ScriptedPrompter {
public:
    // Each save dialog's title and filter, kept in order so a test can check what was offered.
    QStringList saveDialogs; // "title|filter"
    QString saveFileName(const QString& title, const QString& filter, const QString& preset) override
    {
        saveDialogs << title + QLatin1Char('|') + filter;
        return ScriptedPrompter::saveFileName(title, filter, preset);
    }
};

} // namespace

Q_DECLARE_METATYPE(ChartKind)
Q_DECLARE_METATYPE(ChartSeries)

class ChartTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tallestValueStandsInItsBand_data();
    void tallestValueStandsInItsBand();
    void pieOfTwoAccounts();
    void negativeAccountsLeaveThePie();
    void accountsKeepTheirColours();
    void kindsFollowTheReport();
    void switchingKindRedrawsTheSameData();
    void savesBitmapAndPng();
    void badSaveTargets();
    void printsOnePage();
    void commandLineWords();
    void valueScaleAndTooltips();
    void hoverShowsTheValue();
    void demoPictures();
};

void ChartTest::tallestValueStandsInItsBand_data()
{
    // Each kind except the pie is run with a month of 31 rows, a year of 12, a peak on the very
    // first row and a peak in the second column.
    QTest::addColumn<ChartKind>("kind");
    QTest::addColumn<ChartSeries>("series");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");

    // Two columns: the second (expenses) peaks at row 3 while the first stays higher elsewhere.
    ChartSeries two = balance();
    for (int r = 0; r < two.rowCount(); ++r)
        two.values[size_t(r)] = {30000, r == 3 ? 60000.0 : 5000.0};
    for (ChartKind kind :
         {ChartKind::Bar2D, ChartKind::Line2D, ChartKind::Bar3D, ChartKind::Line3D, ChartKind::Area3D}) {
        const QByteArray name = chart::kindName(kind).toLatin1();
        QTest::newRow(QByteArray(name + " month").constData()) << kind << oneColumn(31, 17) << 0 << 17;
        QTest::newRow(QByteArray(name + " year").constData()) << kind << oneColumn(12, 7) << 0 << 7;
        QTest::newRow(QByteArray(name + " first row").constData()) << kind << oneColumn(12, 0) << 0 << 0;
        QTest::newRow(QByteArray(name + " second column").constData()) << kind << two << 1 << 3;
    }
    ChartSeries negative = oneColumn(12, 4, -200, -2500); // a falling balance: the deepest bar
    QTest::newRow("bar below zero") << ChartKind::Bar2D << negative << 0 << 4;
    QTest::newRow("bar3d below zero") << ChartKind::Bar3D << negative << 0 << 4;
}

void ChartTest::tallestValueStandsInItsBand()
{
    QFETCH(ChartKind, kind);
    QFETCH(ChartSeries, series);
    QFETCH(int, column);
    QFETCH(int, row);
    chart::ChartGeometry geometry;
    // renderChart fills geometry with one x per row and one shift per column; more than 300 pixels
    // of the colour makes sure the column was really drawn before its bands are judged.
    const QImage image = chart::renderChart(series, kind, QSize(760, 430), 1.0, &geometry);
    QCOMPARE(image.size(), QSize(760, 430));
    QCOMPARE(int(geometry.categoryX.size()), series.rowCount());
    QCOMPARE(int(geometry.columnShift.size()), series.columnCount());
    QVERIFY(std::is_sorted(geometry.categoryX.begin(), geometry.categoryX.end()));
    QVERIFY(countColour(image, column) > 300);
    QCOMPARE(tallestRow(image, geometry, kind, column), row);
}

void ChartTest::pieOfTwoAccounts()
{
    const ChartSeries s = finances({3000, 1000}, {QStringLiteral("Сбербанк"), QStringLiteral("Кошелек")});
    const QImage image = chart::renderChart(s, ChartKind::Pie2D, QSize(760, 430));
    // A tolerance of 2.6 to 3.4 leaves room for edge pixels and legend marks around the 3000 to
    // 1000 ratio.
    const double first = countColour(image, 0), second = countColour(image, 1);
    QVERIFY(second > 1000);
    // Areas in proportion to the balances: three to one.
    QVERIFY2(first / second > 2.6 && first / second < 3.4, qPrintable(QString::number(first / second)));
}

void ChartTest::negativeAccountsLeaveThePie()
{
    const ChartSeries s = finances({3000, -500, 0, 1000}, {QStringLiteral("Сбербанк"), QStringLiteral("Кредитка"),
                                                           QStringLiteral("Сейф"), QStringLiteral("Кошелек")});
    // Of 3000, −500, 0 and 1000 only the positive balances become slices; the zero one leaves no
    // note, while the negative one is listed as left out. The second slice keeps the colour of
    // column 3.
    const chart::PieData pie = chart::pieData(s);
    QCOMPARE(int(pie.slices.size()), 2);
    QCOMPARE(pie.slices[1].colorIndex, 3); // each account keeps its colour in every kind
    QCOMPARE(pie.leftOut, QStringList{QStringLiteral("Кредитка: -500.00 р.")});
    QCOMPARE(chart::leftOutNote(pie), QStringLiteral("Не показаны (меньше нуля): Кредитка: -500.00 р."));
    const QImage image = chart::renderChart(s, ChartKind::Pie2D, QSize(760, 430));
    QVERIFY(countColour(image, 0) > 1000);
    QVERIFY(countColour(image, 3) > 300);
    QVERIFY(countColour(image, 1) < 100); // at most the legend's marks
}

void ChartTest::accountsKeepTheirColours()
{
    // Colours go by position when there are no keys and otherwise follow the keys; in the last
    // case 11 shares a colour with 3, so it takes 4 and then the next key moves on to 5.
    const struct {
        const char* name;
        std::vector<long long> keys;
        std::vector<int> colours;
    } cases[] = {
        {"by place without keys", {}, {0, 1, 2}},
        {"by the account's key", {5, 2, 7}, {5, 2, 7}},
        {"an account gone leaves the others as they were", {5, 7}, {5, 7}},
        {"two keys on one colour: the later takes the next free", {3, 11, 4}, {3, 4, 5}},
    };
    for (const auto& c : cases) {
        // Without keys the series gets three columns of 100 each, all named Счет.
        ChartSeries s = finances(std::vector<double>(c.keys.empty() ? 3 : c.keys.size(), 100.0),
                                 QStringList(int(c.keys.empty() ? 3 : c.keys.size()), QStringLiteral("Счет")));
        s.colorKeys = c.keys;
        QCOMPARE(chart::columnColorIndexes(s), c.colours);
        const chart::PieData pie = chart::pieData(s);
        for (std::size_t i = 0; i < pie.slices.size(); ++i)
            QCOMPARE(pie.slices[i].colorIndex, c.colours[i]);
        QCOMPARE(chart::columnColor(s, 1), chart::seriesColor(c.colours[1]));
    }
    // The finances report keys its columns by the accounts themselves.
    test::WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("h.vxl"), true);
    auto db = store::Database::open(path);
    documents::ReportParams p;
    p.id = documents::ReportId::Finances;
    p.today = test::kTestToday;
    // The finances report built on the fixture's household must give one colour key per chart
    // column, equal to the account ids in the order of the accounts overview.
    const auto report = documents::buildReport(*db, p);
    QVERIFY(report);
    QCOMPARE(int(report->chart.colorKeys.size()), report->chart.columnCount());
    std::vector<long long> ids;
    for (const store::AccountBalance& a : store::loadAccountsOverview(*db).accounts)
        ids.push_back(a.id);
    QCOMPARE(report->chart.colorKeys, ids);
}

void ChartTest::kindsFollowTheReport()
{
    test::ScriptedPrompter prompter;
    // The panel starts in its design state: Option1, the 2D bar chart, checked and every kind
    // enabled.
    pages::ChartPanel panel(prompter);
    auto option = [&](const char* name) { return panel.findChild<QRadioButton*>(QString::fromLatin1(name)); };
    const std::pair<const char*, QString> captions[] = {
        {"Option1", QStringLiteral("2D: Гистограмма")}, {"Option4", QStringLiteral("2D: Линии")},
        {"Option6", QStringLiteral("2D: Круговая")},    {"Option5", QStringLiteral("3D: Гистограмма")},
        {"Option7", QStringLiteral("3D: Линии")},       {"Option8", QStringLiteral("3D: Области")},
    };
    for (const auto& [name, caption] : captions) {
        QVERIFY2(option(name), name);
        QCOMPARE(option(name)->text(), caption);
        QVERIFY(option(name)->isEnabled());
    }
    QVERIFY(option("Option1")->isChecked());
    QVERIFY(panel.findChild<QWidget*>(QStringLiteral("Picture1")));
    QVERIFY(panel.findChild<pages::ChartView*>(QStringLiteral("MSChart1")));

    // The finances series asks for the pie and turns off the line and area kinds, so their buttons
    // go grey and Option6 is checked.
    panel.showChart(finances({3000, 1000}, {QStringLiteral("А"), QStringLiteral("Б")}));
    QVERIFY(option("Option6")->isChecked());
    QCOMPARE(panel.chart()->kind(), ChartKind::Pie2D);
    for (const char* off : {"Option4", "Option7", "Option8"})
        QVERIFY2(!option(off)->isEnabled(), off);
    for (const char* on : {"Option1", "Option6", "Option5"})
        QVERIFY2(option(on)->isEnabled(), on);

    // The next report starts again from the design state.
    panel.showChart(oneColumn(31, 3));
    QVERIFY(option("Option1")->isChecked());
    QCOMPARE(panel.chart()->kind(), ChartKind::Bar2D);
    QVERIFY(!option("Option6")->isEnabled());
    QVERIFY(option("Option4")->isEnabled() && option("Option8")->isEnabled());

    // A report asking for a kind it also disables gets the first one offered.
    ChartSeries odd = oneColumn(5, 1);
    odd.kind = ChartKind::Bar2D;
    odd.disabled = {ChartKind::Bar2D, ChartKind::Line2D};
    panel.showChart(odd);
    QVERIFY(option("Option6")->isChecked());
    QCOMPARE(panel.chart()->kind(), ChartKind::Pie2D);

    // Moved into a page's left menu, the box still drives the chart.
    frame::LeftMenu menu;
    menu.show();
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    // The box leaves the panel but keeps driving the panel's chart from its new place in the menu.
    pages::ChartKindBox* box = panel.takeKindBox();
    menu.addWidget(box);
    QTRY_VERIFY(box->isVisible());
    box->option(ChartKind::Bar3D)->click();
    QCOMPARE(panel.chart()->kind(), ChartKind::Bar3D);
}

void ChartTest::switchingKindRedrawsTheSameData()
{
    test::ScriptedPrompter prompter;
    pages::ChartPanel panel(prompter);
    panel.resize(900, 460);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    const ChartSeries income = oneColumn(31, 22);
    panel.showChart(income);
    const std::pair<const char*, ChartKind> options[] = {
        {"Option8", ChartKind::Area3D}, {"Option4", ChartKind::Line2D}, {"Option5", ChartKind::Bar3D},
        {"Option7", ChartKind::Line3D}, {"Option1", ChartKind::Bar2D},
    };
    for (const auto& [name, kind] : options) {
        auto* option = panel.findChild<QRadioButton*>(QString::fromLatin1(name));
        // Clicked 8 pixels from the left edge so the press lands on the radio indicator.
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
        QVERIFY2(option->isChecked(), name);
        QCOMPARE(panel.chart()->kind(), kind);
        QCOMPARE(panel.chart()->series().values, income.values);
        // What the window shows, not only what the picture function draws.
        const QImage shown = panel.chart()->grab().toImage();
        chart::ChartGeometry geometry;
        const QImage drawn = chart::renderChart(income, kind, panel.chart()->size(), 1.0, &geometry);
        QCOMPARE(shown.size(), drawn.size());
        QCOMPARE(tallestRow(shown, geometry, kind, 0), 22);
    }
    // The 3D kinds are painted by the same code on screen and in the picture.
    panel.kindBox()->select(ChartKind::Bar3D);
    // Converted to RGB32 so the grab can be compared pixel for pixel with the stored picture.
    QCOMPARE(panel.chart()->grab().toImage().convertToFormat(QImage::Format_RGB32), panel.chart()->picture());
}

void ChartTest::savesBitmapAndPng()
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    // Working in another current folder checks that the save dialog's choice of folder does not
    // move the process's current folder.
    QDir::setCurrent(elsewhere.path());
    RecordingPrompter prompter;
    pages::ChartPanel panel(prompter);
    panel.resize(900, 460);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.showChart(balance());
    const QSize onScreen = panel.chart()->size();

    // Scripted answers used in order: a BMP name, a PNG name, then an empty name standing for
    // Cancel.
    prompter.saveFiles = {dir.filePath(QStringLiteral("chart.bmp")), dir.filePath(QStringLiteral("chart.png")),
                          QString()};
    QVERIFY(panel.saveAsBmp());
    // PNG is offered first: the kind a name without a suffix gets.
    QCOMPARE(prompter.saveDialogs.value(0), QStringLiteral("Сохранить график как рисунок|Рисунок PNG (*.png);;"
                                                           "Windows Bitmap (*.bmp)"));
    QFile bmp(dir.filePath(QStringLiteral("chart.bmp")));
    QVERIFY(bmp.open(QIODevice::ReadOnly));
    // The format follows the suffix: "BM" opens every BMP file, and QImageReader confirms the
    // format from the content.
    QCOMPARE(bmp.read(2), QByteArray("BM"));
    bmp.close();
    QImageReader reader(bmp.fileName());
    QCOMPARE(reader.format(), QByteArray("bmp"));
    const QImage saved = reader.read();
    QCOMPARE(saved.size(), onScreen);
    QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), panel.chart()->picture());
    QCOMPARE(QApplication::clipboard()->image().size(), onScreen);
    // Compared with the canonical path since QDir::currentPath reports the resolved folder.
    QCOMPARE(QDir::currentPath(), QDir(elsewhere.path()).canonicalPath());

    panel.kindBox()->select(ChartKind::Area3D);
    QVERIFY(panel.saveAsBmp());
    QImageReader png(dir.filePath(QStringLiteral("chart.png")));
    QCOMPARE(png.format(), QByteArray("png"));
    const QImage savedPng = png.read();
    QCOMPARE(savedPng.convertToFormat(QImage::Format_RGB32), panel.chart()->picture());

    // Cancelled: nothing written, the clipboard still gets the picture, the folder unchanged.
    QApplication::clipboard()->clear();
    QVERIFY(!panel.saveAsBmp());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    QCOMPARE(QApplication::clipboard()->image().size(), onScreen);
    QCOMPARE(QDir::currentPath(), QDir(elsewhere.path()).canonicalPath());
    QVERIFY(prompter.allUsed());
    // No box says where the pictures went (the status line of the program's window does).
    QCOMPARE(prompter.messages, QStringList());
    QDir::setCurrent(before);
}

void ChartTest::badSaveTargets()
{
    QTemporaryDir dir;
    RecordingPrompter prompter;
    pages::ChartPanel panel(prompter);
    panel.showChart(oneColumn(12, 2));
    const QString jpeg = dir.filePath(QStringLiteral("chart.jpg"));
    const QString missingFolder = dir.filePath(QStringLiteral("no/such/chart.bmp"));
    // A .jpg suffix is refused with a message naming BMP or PNG; a folder that does not exist
    // fails at writing. Each returns false, leaves no file and shows one message.
    prompter.saveFiles = {jpeg, missingFolder};
    QVERIFY(!panel.saveAsBmp());
    QVERIFY(!panel.saveAsBmp());
    QVERIFY(!QFile::exists(jpeg));
    QVERIFY(!QFile::exists(missingFolder));
    QCOMPARE(prompter.messages.size(), 2);
    QVERIFY(prompter.messages[0].contains(QStringLiteral("BMP или PNG")));
    QVERIFY(prompter.messages[1].contains(QStringLiteral("Не удалось записать файл")));
}

void ChartTest::printsOnePage()
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("chart.pdf")));
    printer.setPageOrientation(QPageLayout::Landscape);
    QVERIFY(chart::printChart(printer, balance(), ChartKind::Bar3D, QSize(760, 430)));
    QFile pdf(printer.outputFileName());
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // Matching "/Type /Page" followed by a newline, carriage return or space leaves out "/Type
    // /Pages", so exactly one page object is counted.
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);
}

void ChartTest::commandLineWords()
{
    // Every kind's name maps back to that kind; the mixed case "Area3D" is accepted too, and an
    // unknown word gives nothing.
    for (ChartKind kind : chart::kAllKinds)
        QCOMPARE(chart::kindFromName(chart::kindName(kind)), std::optional<ChartKind>(kind));
    QCOMPARE(chart::kindFromName(QStringLiteral("Area3D")), std::optional<ChartKind>(ChartKind::Area3D));
    QVERIFY(!chart::kindFromName(QStringLiteral("donut")));

    QCOMPARE(chart::chartSizeFromText(QStringLiteral("1200x600")), std::optional<QSize>(QSize(1200, 600)));
    QCOMPARE(chart::chartSizeFromText(QStringLiteral("800X450")), std::optional<QSize>(QSize(800, 450)));
    // Rejected sizes: empty, one number, a side missing, too small, too wide, three parts and a
    // negative sign; "X" in capitals is accepted.
    for (const char* bad : {"", "800", "800x", "x450", "50x50", "9000x500", "800x450x2", "-800x450"})
        QVERIFY2(!chart::chartSizeFromText(QString::fromLatin1(bad)), bad);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("income.png"));
    // writeChartFile returns no value on success and an error text otherwise, so success is
    // checked with !; a .gif name gets an error.
    QVERIFY(!chart::writeChartFile(oneColumn(31, 4), ChartKind::Line3D, QSize(640, 360), path));
    QCOMPARE(QImage(path).size(), QSize(640, 360));
    QVERIFY(chart::writeChartFile(oneColumn(31, 4), ChartKind::Bar2D, QSize(640, 360), dir.filePath("a.gif")));

    // The words of `--kind` and `--size`: the report's kind and a wide picture unless given.
    const ChartSeries money = finances({3000, 1000}, {QStringLiteral("А"), QStringLiteral("Б")});
    const QString pie = dir.filePath(QStringLiteral("pie.bmp"));
    // With neither word given, the report's own kind (the pie) and kDefaultChartSize are used.
    QVERIFY(!chart::writeChartFile(money, QString(), QString(), pie));
    QCOMPARE(QImage(pie).size(), chart::kDefaultChartSize);
    QVERIFY(countColour(QImage(pie), 1) > 1000);
    QVERIFY(!chart::writeChartFile(money, QStringLiteral("bar3d"), QStringLiteral("500x300"), pie));
    QCOMPARE(QImage(pie).size(), QSize(500, 300));
    const QString refused = dir.filePath(QStringLiteral("refused.png"));
    // A kind the report turns off, an unknown word and an unusable size each give a message naming
    // the word, and none of them writes the file.
    QCOMPARE(chart::writeChartFile(money, QStringLiteral("line"), QString(), refused),
             std::optional<QString>(QStringLiteral("Вид графика line недоступен для этого отчета")));
    QVERIFY(
        chart::writeChartFile(money, QStringLiteral("donut"), QString(), refused)->contains(QStringLiteral("donut")));
    QVERIFY(
        chart::writeChartFile(money, QString(), QStringLiteral("10x10"), refused)->contains(QStringLiteral("10x10")));
    QVERIFY(!QFile::exists(refused));
}

void ChartTest::valueScaleAndTooltips()
{
    struct Case {
        double low, high;
    };
    // Each scale must include zero, leave no empty step past the data at either end, and split
    // into 1 to 10 whole steps, also for an all-zero range and cents.
    for (const Case c : {Case{100, 900}, Case{-2500, -200}, Case{-1234.5, 98765.4}, Case{0, 0}, Case{0.01, 0.07}}) {
        const chart::ValueScale s = chart::valueScale(c.low, c.high);
        QVERIFY(s.low <= std::min(c.low, 0.0) && s.high >= std::max(c.high, 0.0));
        QVERIFY(s.low > std::min(c.low, 0.0) - s.step - 1e-9); // no empty step below
        if (c.high > 0)
            QVERIFY(s.high < c.high + s.step + 1e-9);
        const double ticks = (s.high - s.low) / s.step;
        QVERIFY(ticks >= 1 && ticks <= 10 && std::abs(ticks - std::round(ticks)) < 1e-6);
    }
    const ChartSeries b = balance();
    // The description is row label, a dash, column label and the amount with the currency sign;
    // for the one-row finances series it reads the same as the column's label.
    QCOMPARE(chart::valueDescription(b, 2, 1),
             QStringLiteral("3 — Расходы: ") + chart::amountText(b.values[2][1]) + QStringLiteral(" р."));
    const ChartSeries f = finances({3000, 1000}, {QStringLiteral("Сбербанк"), QStringLiteral("Кошелек")});
    const QString g(QChar(store::kGroupSpace));
    QCOMPARE(chart::valueDescription(f, 0, 1), QStringLiteral("Кошелек: 1") + g + QStringLiteral("000.00 р."));
    // Negative amounts keep their sign in front and are grouped by three with kStoreGroupSpace,
    // two decimals after the point.
    QCOMPARE(chart::amountText(-1234567.5), QStringLiteral("-1") + g + QStringLiteral("234") + g + QStringLiteral("567.50"));

    // The 2D value axis names its steps as every amount on screen, thousands grouped.
    ChartSeries big = balance();
    for (auto& row : big.values)
        row = {30000, 60000};
    const std::unique_ptr<QChart> bars(chart::buildChart2D(big, ChartKind::Bar2D));
    const auto axes = bars->axes(Qt::Vertical);
    QCOMPARE(axes.size(), 1);
    auto* values = qobject_cast<QCategoryAxis*>(axes.first());
    QVERIFY(values);
    const chart::ValueScale scale = chart::valueScale(0, 60000);
    const QStringList labels = values->categoriesLabels();
    // One label per step plus one for zero, the top label grouped and standing at the scale's top
    // value.
    QCOMPARE(labels.size(), int((scale.high - scale.low) / scale.step + 0.5) + 1);
    QCOMPARE(labels.first(), QStringLiteral("0.00"));
    QCOMPARE(labels.last(), chart::amountText(scale.high));
    QVERIFY2(labels.last().contains(g), qPrintable(labels.last()));
    QCOMPARE(values->endValue(labels.last()), scale.high);
}

void ChartTest::hoverShowsTheValue()
{
    pages::ChartView view;
    view.resize(760, 430);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    ChartSeries s = finances({3000, 1000}, {QStringLiteral("<b>Сейф</b>"), QStringLiteral("Кошелек")});
    view.setSeries(s);
    view.setKind(ChartKind::Bar2D);
    auto* chart2D = view.findChild<QChartView*>(QStringLiteral("chart2D"));
    auto* bars = qobject_cast<QBarSeries*>(chart2D->chart()->series().value(0));
    QVERIFY(bars);
    // The hovered signal is raised directly, so no mouse position is involved.
    Q_EMIT bars->barSets().at(0)->hovered(true, 0);
    QTRY_VERIFY(QToolTip::isVisible());
    // The account's name as typed, not read as markup; the amount grouped as on every screen.
    QCOMPARE(QToolTip::text(), QStringLiteral("<p style=\"white-space:pre\">&lt;b&gt;Сейф&lt;/b&gt;: 3") + QChar(store::kGroupSpace)
                                   + QStringLiteral("000.00 р.</p>"));
    Q_EMIT bars->barSets().at(0)->hovered(false, 0);
    QTRY_VERIFY(!QToolTip::isVisible());

    view.setKind(ChartKind::Pie2D);
    auto* pie = qobject_cast<QPieSeries*>(chart2D->chart()->series().value(0));
    QVERIFY(pie);
    Q_EMIT pie->slices().at(1)->hovered(true);
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().contains(QStringLiteral("Кошелек: 1") + QChar(store::kGroupSpace) + QStringLiteral("000.00 р.")));
    // Hovering a slice also pulls it out of the pie.
    QVERIFY(pie->slices().at(1)->isExploded());
}

// With VX_CHART_DEMO set to a folder, writes every kind of the sample reports there as PNG.
void ChartTest::demoPictures()
{
    // Skipped unless the variable names a folder; the folder is created when missing.
    const QString dir = qEnvironmentVariable("VX_CHART_DEMO");
    if (dir.isEmpty())
        QSKIP("VX_CHART_DEMO not set");
    QDir().mkpath(dir);
    const std::vector<std::pair<QString, ChartSeries>> samples = {
        {QStringLiteral("income"), oneColumn(31, 17)},
        {QStringLiteral("balance"), balance()},
        {QStringLiteral("dynamics"), dynamics()},
        {QStringLiteral("finances"),
         finances({52000, 12000.5, 3000, -1500, 800},
                  {QStringLiteral("Сбербанк"), QStringLiteral("Кошелек"), QStringLiteral("Сейф"),
                   QStringLiteral("Кредитка"), QStringLiteral("Копилка <&>")})},
    };
    ChartSeries empty = oneColumn(0, 0);
    // An empty series and an all-negative pie must still be written without an error.
    QVERIFY(!chart::writeChartFile(empty, ChartKind::Bar2D, QSize(760, 430), dir + QStringLiteral("/empty_bar.png")));
    QVERIFY(!chart::writeChartFile(empty, ChartKind::Bar3D, QSize(760, 430), dir + QStringLiteral("/empty_bar3d.png")));
    QVERIFY(!chart::writeChartFile(finances({-10, -20}, {QStringLiteral("А"), QStringLiteral("Б")}), ChartKind::Pie2D,
                                   QSize(760, 430), dir + QStringLiteral("/negative_pie.png")));
    for (const auto& [name, series] : samples)
        for (ChartKind kind : chart::kAllKinds)
            QVERIFY(!chart::writeChartFile(series, kind, QSize(760, 430),
                                           dir + QLatin1Char('/') + name + QLatin1Char('_') + chart::kindName(kind) +
                                               QStringLiteral(".png")));
    // The kind box beside the chart, as the report page shows it.
    test::ScriptedPrompter prompter;
    pages::ChartPanel panel(prompter);
    panel.resize(900, 460);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // The last sample, the finances series, is shown in the panel before it is grabbed.
    panel.showChart(samples.back().second);
    QVERIFY(panel.grab().save(dir + QStringLiteral("/panel.png")));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir + QStringLiteral("/printed.pdf"));
    printer.setPageOrientation(QPageLayout::Landscape);
    QVERIFY(chart::printChart(printer, balance(), ChartKind::Bar3D, QSize(760, 430)));
}

QTEST_MAIN(ChartTest)
#include "chart_test.moc"
