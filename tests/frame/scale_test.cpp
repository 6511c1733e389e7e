// Every page and the common dialogs on a 1366x768 screen (or the one VEXALOR_SCALE_SCREEN names) at
// the scale CTest gives in QT_SCALE_FACTOR: the window stays within the screen, nothing needs a sideways scroll, no caption
// or button is cut. Screenshots go to VEXALOR_SCREENSHOTS when it is set, for a person to look at.
#include "frame/main_window.h"
#include "frame/settings.h"
#include "pages/reports/reports_page.h"
#include "support/widget_fixture.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <cstdio>

using namespace vx;
using test::WidgetFixture;

namespace {
QString screenshotDir()
{
    return qEnvironmentVariable("VEXALOR_SCREENSHOTS");
}

// What of the widget's text its size cannot show.
QString cutText(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return {};
        const QSize hint = label->sizeHint();
        if (label->wordWrap()) {
            if (label->heightForWidth(label->width()) > label->height() + 1)
                return label->text() + QStringLiteral(" (высота)");
            return {};
        }
        return hint.width() > label->width() + 1 ? label->text() : QString();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (button->text().isEmpty())
            return {};
        return button->sizeHint().width() > button->width() + 1 ? button->text() : QString();
    }
    if (auto* box = qobject_cast<QGroupBox*>(w))
        return box->minimumSizeHint().width() > box->width() + 1 ? box->title() : QString();
    return {};
}

// Every visible caption of the widget that is cut, and every column title its column cuts.
QStringList cutCaptions(QWidget* top)
{
    QStringList cut;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(top) || w->width() <= 0)
            continue;
        if (const QString text = cutText(w); !text.isEmpty())
            cut << QStringLiteral("%1 «%2»").arg(QString::fromLatin1(w->metaObject()->className()), text);
        if (auto* header = qobject_cast<QHeaderView*>(w); header && header->orientation() == Qt::Horizontal) {
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i) || header->sectionSize(i) == 0 || !header->model())
                    continue;
                const QString title = header->model()->headerData(i, Qt::Horizontal).toString();
                const int needed = header->fontMetrics().horizontalAdvance(title) + 8;
                if (!title.isEmpty() && header->sectionSize(i) < needed)
                    cut << QStringLiteral("столбец «%1»").arg(title);
            }
        }
    }
    return cut;
}

// The window's frame as the settings keep it for the next start.
QRect keptFrame()
{
    const QStringList n = frame::readSetting(QStringLiteral("Window"), QStringLiteral("Frame")).split(QLatin1Char(','));
    return n.size() == 4 ? QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()) : QRect();
}

// Whether a window the system placed lies on its screen. Qt gives the frame in logical pixels,
// rounding its place, its size and its edges one by one from the device's: at a fractional scale a
// maximized window, the screen's size to the device pixel, may come out a logical pixel past it.
bool onScreen(const QRect& frame, const QScreen* screen)
{
    const qreal scale = screen->devicePixelRatio();
    const int slack = scale == std::floor(scale) ? 0 : 1;
    return screen->availableGeometry().adjusted(-slack, -slack, slack, slack).contains(frame);
}

void save(QWidget* w, const QString& name)
{
    const QString dir = screenshotDir();
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}
} // namespace

class ScaleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyPageFitsTheScreen();
    void dialogsShowTheirCaptions();
    void savedGeometryNeverPassesTheScreen();
    void registerEditorsFitTheWindow();
};

void ScaleTest::everyPageFitsTheScreen()
{
    WidgetFixture f;
    auto& w = f.start(f.makeHousehold(QStringLiteral("demo.vxl"), true));
    w.showMaximized();
    f.settle();
    auto* scroll = w.findChild<QScrollArea*>(QStringLiteral("pageScroll"));
    QVERIFY(scroll);
    const struct { const char* key; const char* title; } pages[] = {
        {"main", ""}, {"money", ""}, {"moneyshow", "Кошелек"}, {"loans", ""}, {"loansshow", "Вам должны"},
        {"plan", ""}, {"reports", ""}, {"budget", ""}, {"search", ""}};
    QStringList problems;
    for (const auto& p : pages) {
        w.navigate(QString::fromLatin1(p.key), QString::fromUtf8(p.title));
        f.settle();
        QTest::qWait(20);
        const QString name = QString::fromLatin1(p.key);
        save(&w, name);
        if (!onScreen(w.frameGeometry(), w.screen()))
            problems << name + QStringLiteral(": окно ") + QString::number(w.frameGeometry().width()) + QLatin1Char('x')
                            + QString::number(w.frameGeometry().height()) + QStringLiteral(" больше экрана");
        if (scroll->horizontalScrollBar()->maximum() > 0)
            problems << name + QStringLiteral(": страница шире окна");
        for (const QString& c : cutCaptions(w.currentPage()))
            problems << name + QStringLiteral(": ") + c;
    }
    // The report catalogue with the widest parameter panel, and the report it shows.
    w.navigate(QStringLiteral("reports"));
    f.settle();
    auto* catalogue = qobject_cast<pages::ReportsPage*>(w.currentPage());
    QVERIFY(catalogue);
    catalogue->selectReport(int(documents::ReportId::Expense));
    f.settle();
    save(&w, QStringLiteral("reports-expense"));
    for (const QString& c : cutCaptions(catalogue))
        problems << QStringLiteral("reports-expense: ") + c;
    catalogue->showReport();
    f.settle();
    save(&w, QStringLiteral("reportsshow"));
    for (const QString& c : cutCaptions(w.currentPage()))
        problems << QStringLiteral("reportsshow: ") + c;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void ScaleTest::dialogsShowTheirCaptions()
{
    WidgetFixture f;
    f.realDialogs = true;
    auto& w = f.start(f.makeHousehold(QStringLiteral("demo.vxl"), true));
    w.showMaximized();
    f.settle();
    QStringList problems;
    for (const char* key : {"valut", "sprdoh", "sprrash", "add_acc"}) {
        const QString name = QString::fromLatin1(key);
        // The dialog is looked at once it is up, and closed.
        QTimer::singleShot(200, [&, name] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                problems << name + QStringLiteral(": окно не открылось");
                return;
            }
            save(dialog, name);
            if (!w.screen()->availableGeometry().contains(dialog->frameGeometry()))
                problems << name + QStringLiteral(": окно больше экрана");
            for (const QString& c : cutCaptions(dialog))
                problems << name + QStringLiteral(": ") + c;
            dialog->reject();
        });
        w.openDialog(name);
        f.settle();
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void ScaleTest::savedGeometryNeverPassesTheScreen()
{
    WidgetFixture f;
    auto& w = f.start();
    const QRect screen = w.screen()->availableGeometry();
    const auto text = [](const QRect& r) { return QDebug::toString(r); };
    // Left normal and larger than the screen: kept, and shown again, within the screen.
    w.showNormal();
    w.setGeometry(screen.x() + 200, screen.y() + 100, screen.width() + 400, screen.height() + 300);
    f.restart();
    QVERIFY2(screen.contains(keptFrame()), qPrintable(text(keptFrame())));
    QCOMPARE(frame::readSetting(QStringLiteral("Window"), QStringLiteral("Maximized")), QStringLiteral("0"));
    auto& again = f.window();
    again.showAsLastTime();
    f.settle();
    QVERIFY(!again.isMaximized());
    QVERIFY2(screen.contains(again.frameGeometry()), qPrintable(text(again.frameGeometry())));

    // Left maximized: kept within the screen, maximized again, and "Восстановить" gives a window
    // within the screen too.
    again.showMaximized();
    f.settle();
    f.restart();
    QVERIFY2(screen.contains(keptFrame()), qPrintable(text(keptFrame())));
    QCOMPARE(frame::readSetting(QStringLiteral("Window"), QStringLiteral("Maximized")), QStringLiteral("1"));
    auto& third = f.window();
    third.showAsLastTime();
    f.settle();
    QVERIFY(third.isMaximized());
    QVERIFY2(onScreen(third.frameGeometry(), third.screen()), qPrintable(text(third.frameGeometry())));
    third.showNormal();
    f.settle();
    QVERIFY2(screen.contains(third.frameGeometry()), qPrintable(text(third.frameGeometry())));

    // The rule itself.
    QCOMPARE(frame::fittedInto(QRect(100, 50, 3000, 2000), QRect(0, 0, 1366, 768)), QRect(0, 0, 1366, 768));
    QCOMPARE(frame::fittedInto(QRect(1000, 600, 800, 400), QRect(0, 0, 1366, 768)), QRect(566, 368, 800, 400));
    QCOMPARE(frame::fittedInto(QRect(10, 20, 300, 200), QRect(0, 0, 1366, 768)), QRect(10, 20, 300, 200));
}

// The editor panel a register opens under its grid: its fields scroll sideways within the panel on
// a narrow window, never widening the page, and no caption is cut.
void ScaleTest::registerEditorsFitTheWindow()
{
    WidgetFixture f;
    auto& w = f.start(f.makeHousehold(QStringLiteral("demo.vxl"), true));
    w.showMaximized();
    f.settle();
    auto* scroll = w.findChild<QScrollArea*>(QStringLiteral("pageScroll"));
    const struct { const char* key; const char* title; } pages[] = {
        {"moneyshow", "Кошелек"}, {"loansshow", "Вам должны"}, {"plan", ""}};
    QStringList problems;
    for (const auto& p : pages) {
        w.navigate(QString::fromLatin1(p.key), QString::fromUtf8(p.title));
        f.settle();
        QTest::keyClick(w.currentPage()->findChild<QTableView*>(), Qt::Key_Insert);
        f.settle();
        QTest::qWait(20);
        const QString name = QString::fromLatin1(p.key) + QStringLiteral("-editor");
        save(&w, name);
        if (auto* editor = w.currentPage()->findChild<QWidget*>(QStringLiteral("new_record")); !editor || !editor->isVisible())
            problems << name + QStringLiteral(": редактор не открылся");
        if (scroll->horizontalScrollBar()->maximum() > 0)
            problems << name + QStringLiteral(": страница шире окна");
        for (const QString& c : cutCaptions(w.currentPage()))
            problems << name + QStringLiteral(": ") + c;
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

int main(int argc, char** argv)
{
    // A laptop's screen, whatever the machine running the tests has, or the one VEXALOR_SCALE_SCREEN
    // names ("1920x1080").
    int width = 1366, height = 768;
    if (const QString size = qEnvironmentVariable("VEXALOR_SCALE_SCREEN"); !size.isEmpty()) {
        const QStringList wh = size.split(QLatin1Char('x'));
        bool ok = wh.size() == 2;
        width = ok ? wh[0].toInt(&ok) : 0;
        height = ok ? wh[1].toInt(&ok) : 0;
        if (!ok || width < 640 || height < 480) {
            fprintf(stderr, "VEXALOR_SCALE_SCREEN: WIDTHxHEIGHT expected\n");
            return 1;
        }
    }
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, "height": %2,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(width)
                   .arg(height)
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    QApplication app(argc, argv);
    ScaleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "scale_test.moc"
