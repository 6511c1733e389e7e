/*
 * Shows the report chosen on the catalogue page in a stack of three views: the HTML text, the
 * chart panel, and a panel explaining why no report could be shown. build runs on every refresh.
 * It takes the parameters from the catalogue page behind, builds the report, writes a copy to
 * report.htm, fills the text and the chart, and ends in the document view. setViewCommands keeps
 * the left menu, the kind box and the frame's file commands in step with the view shown, and
 * showPanel turns them all off. A double click or Enter on a table row goes through kindAt and
 * searchKind to the search page for that row's entries.
 */
#include "pages/reports/report_show_page.h"

#include "documents/output_folder.h"
#include "documents/report_document.h"
#include "file/database.h"
#include "frame/action_runner.h"
#include "frame/busy_cursor.h"
#include "frame/document_printing.h"
#include "frame/document_zoom.h"
#include "frame/left_menu.h"
#include "frame/link_label.h"
#include "frame/notices.h"
#include "frame/prompter.h"
#include "pages/page_layout.h"
#include "pages/reports/chart_panel.h"
#include "pages/reports/reports_page.h"
#include "pages/search/search_page.h"
#include "store/reports.h"

#include <QFrame>
#include <QKeyEvent>
#include <QTextTable>
#include <QLabel>
#include <QPrinter>
#include <QPalette>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace vx::pages {

using frame::Command;

namespace {
// Both the name of the output copy and the name offered when saving as HTML.
const QString kReportFile = QStringLiteral("report.htm");
} // namespace

ReportShowPage::ReportShowPage(frame::Frame& frame, QWidget* parent) : Page(frame, parent)
{
    setObjectName(QStringLiteral("report_show"));
    setWindowTitle(QStringLiteral("Отчет"));
    auto* row = pageRow(this);

    // The four items are added in the order of MenuItem, whose values menuTriggered and
    // setViewCommands use as item indexes; adding or reordering items must follow the enum.
    m_menu = new frame::LeftMenu(this);
    m_menu->addHeading(QStringLiteral("Отчет"));
    m_menu->addItem(QStringLiteral("Сохранить как HTML..."));
    m_menu->addItem(QStringLiteral("Сохранить как BMP..."));
    m_menu->addItem(QStringLiteral("Настройки печати..."));
    m_menu->addItem(QStringLiteral("Печать..."));
    connect(m_menu, &frame::LeftMenu::triggered, this, &ReportShowPage::menuTriggered);
    m_menu->addHeading(QStringLiteral("Вид"));
    auto* viewBox = new QWidget(m_menu);
    viewBox->setObjectName(QStringLiteral("Picture4"));
    auto* viewLayout = new QVBoxLayout(viewBox);
    viewLayout->setContentsMargins(8, 0, 0, 0);
    m_documentOption = new QRadioButton(QStringLiteral("Отчет"), viewBox);
    m_documentOption->setObjectName(QStringLiteral("Option2"));
    m_chartOption = new QRadioButton(QStringLiteral("График"), viewBox);
    m_chartOption->setObjectName(QStringLiteral("Option3"));
    for (QRadioButton* b : {m_documentOption, m_chartOption}) {
        // White captions through the palette: a style sheet colour would paint the check dot white too.
        QPalette p = b->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        // Greyed when disabled (a report without a chart), not white like a choice that works.
        p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 128));
        b->setPalette(p);
        viewLayout->addWidget(b);
    }
    m_documentOption->setChecked(true);
    connect(m_documentOption, &QRadioButton::clicked, this, &ReportShowPage::showDocumentView);
    connect(m_chartOption, &QRadioButton::clicked, this, &ReportShowPage::showChartView);
    m_menu->addWidget(viewBox);
    // The chart and its kind box: the box stands in the left menu, shown only with the chart.
    m_chartPanel = new ChartPanel(m_frame.prompter(), this);
    m_kindBox = m_chartPanel->takeKindBox();
    m_menu->addWidget(m_kindBox);
    // Hidden until the chart view is chosen; setViewCommands shows and hides it from then on.
    m_kindBox->hide();
    m_menu->addStretch();
    row->addWidget(m_menu);

    // The three views are switched with setCurrentWidget, never by index, so their order in the
    // stack does not matter.
    m_views = new QStackedWidget(this);
    row->addWidget(m_views, 1);

    m_browser = new QTextBrowser(m_views);
    m_browser->setObjectName(QStringLiteral("WebBrowser1"));
    m_browser->setOpenLinks(false);
    // Report text is small on a large screen: the user's zoom, kept between runs.
    new frame::DocumentZoom(m_browser, this, QStringLiteral("ReportZoom"));
    // Enter arrives at the browser and mouse double clicks at its viewport, so both are filtered
    // for eventFilter.
    m_browser->installEventFilter(this);
    m_browser->viewport()->installEventFilter(this);
    m_views->addWidget(m_browser);

    m_views->addWidget(m_chartPanel);

    m_panel = new QWidget(m_views);
    m_panel->setObjectName(QStringLiteral("Picture2"));
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(24, 24, 24, 24);
    auto* title = new QLabel(QStringLiteral("Невозможно вывести отчет"), m_panel);
    title->setObjectName(QStringLiteral("Label1"));
    QFont tf = title->font();
    tf.setPointSizeF(13.5);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
    panelLayout->addWidget(title);
    auto* rule = new QFrame(m_panel);
    rule->setFrameShape(QFrame::HLine);
    panelLayout->addWidget(rule);
    auto* reasons = new QLabel(QStringLiteral("Причины:"), m_panel);
    reasons->setObjectName(QStringLiteral("Label4"));
    QFont bf = reasons->font();
    bf.setBold(true);
    reasons->setFont(bf);
    panelLayout->addWidget(reasons);
    const std::pair<const char*, QString> lines[] = {
        {"Label6", QStringLiteral("1. Не верно выбран период (Год, Месяц)")},
        {"Label7", QStringLiteral("2. Нет записей для выполнения запроса")},
        {"Label2", QStringLiteral("3. Вы перешли на эту страницу при помощи кнопок \"Назад\" или \"Вперед. Для "
                                  "формирования отчета, Вам необходимо зайти на страницу \"Отчеты и графики\"")},
    };
    for (const auto& [name, text] : lines) {
        auto* label = new QLabel(text, m_panel);
        label->setObjectName(QString::fromLatin1(name));
        label->setWordWrap(true);
        label->setMaximumWidth(480);
        panelLayout->addWidget(label);
    }
    panelLayout->addStretch();
    m_views->addWidget(m_panel);
}

void ReportShowPage::refr()
{
    build();
}

void ReportShowPage::build()
{
    // Cleared first so a failed build leaves no earlier report behind: showPanel and every command
    // guard test m_report.
    m_report.reset();
    m_frame.setCommandEnabled(Command::GoHome, true);
    // A visit through Back or Forward shows the panel: the report is built only from the catalogue.
    auto* catalogue = qobject_cast<ReportsPage*>(m_frame.pageBehind());
    store::Database* db = m_frame.database();
    if (m_frame.isHistoryStep() || !catalogue || !db) {
        showPanel();
        return;
    }
    const documents::ReportParams params = catalogue->params();
    m_params = params;
    m_caption = documents::reportInfo(params.id).caption;
    // Twenty years of entries take a moment to sum up.
    m_frame.actions().run(nullptr, [&] {
        const frame::BusyCursor busy;
        m_report = documents::buildReport(*db, params);
    });
    if (!m_report) {
        showPanel();
        return;
    }
    // report.htm is kept in the per-user folder for printing and saving; the view shows the text.
    m_frame.actions().run(nullptr, [&] {
        // The result of this run is not checked: the report is shown whether or not the copy was
        // written.
        frame::writeOutputCopy(kReportFile, m_report->bytes(), db->key().encrypts());
    });
    m_browser->setHtml(m_report->html);
    // The document option is enabled again because an earlier showPanel may have disabled it.
    m_chartOption->setEnabled(m_report->hasChart);
    m_documentOption->setEnabled(true);
    if (m_report->hasChart)
        m_chartPanel->showChart(m_report->chart);
    // Every build ends in the document view, even if the chart view was shown before the refresh.
    showDocumentView();
}

void ReportShowPage::showPanel()
{
    m_views->setCurrentWidget(m_panel);
    m_kindBox->hide();
    m_documentOption->setEnabled(false);
    m_chartOption->setEnabled(false);
    // Every left-menu item is disabled here; only setViewCommands enables them again.
    for (int i = 0; i < m_menu->count(); ++i)
        m_menu->item(i)->setEnabled(false);
    m_frame.setCommandEnabled(Command::SaveBmp, false);
    m_frame.setCommandEnabled(Command::SaveHtml, false);
    m_frame.setCommandEnabled(Command::Print, false);
}

bool ReportShowPage::showsPanel() const
{
    return m_views->currentWidget() == m_panel;
}

bool ReportShowPage::showsChart() const
{
    return m_views->currentWidget() == m_chartPanel;
}

// In the chart view BMP and print are offered. In the document view HTML, page set-up and print
// are offered. Page set-up is off for the chart.
void ReportShowPage::setViewCommands(bool chart)
{
    m_frame.setCommandEnabled(Command::SaveBmp, chart);
    m_frame.setCommandEnabled(Command::SaveHtml, !chart);
    m_frame.setCommandEnabled(Command::Print, true);
    m_menu->item(MenuSaveHtml)->setEnabled(!chart);
    m_menu->item(MenuPageSetup)->setEnabled(!chart);
    m_menu->item(MenuSaveBmp)->setEnabled(chart);
    m_menu->item(MenuPrint)->setEnabled(true);
    m_kindBox->setVisible(chart);
}

void ReportShowPage::showDocumentView()
{
    // With no report (the panel is shown) the click changes nothing.
    if (!m_report)
        return;
    m_documentOption->setChecked(true);
    m_views->setCurrentWidget(m_browser);
    setViewCommands(false);
}

void ReportShowPage::showChartView()
{
    if (!m_report || !m_report->hasChart)
        return;
    m_chartOption->setChecked(true);
    m_views->setCurrentWidget(m_chartPanel);
    setViewCommands(true);
}

void ReportShowPage::saveAsHtml()
{
    if (!m_report)
        return;
    const QString path = m_frame.prompter().saveFileName(QStringLiteral("Сохранить отчет как HTML"),
                                                         QStringLiteral("Документ HTML (*.htm *.html)"), kReportFile);
    if (path.isEmpty())
        return;
    // The saved place is reported only when run returns true for the write.
    if (m_frame.actions().run(nullptr, [&] { frame::writeFileBytes(path, m_report->bytes()); }))
        frame::sayWhereSaved(m_frame.prompter(), path);
}

void ReportShowPage::saveAsBmp()
{
    // In the document view this does nothing: BMP is only the chart's.
    if (showsChart())
        m_chartPanel->saveAsBmp();
}

void ReportShowPage::print()
{
    if (!m_report)
        return;
    if (showsChart()) {
        m_chartPanel->print();
        return;
    }
    // The shared page layout from printPageLayout is applied before the dialog, so the user starts
    // from the last page set-up.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(frame::printPageLayout());
    printer.setDocName(m_report->title);
    if (!frame::runPrintDialog(printer, window()))
        return;
    m_frame.actions().run(nullptr, [&] { frame::printHtml(m_report->html, printer); });
}

void ReportShowPage::pageSetup()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(frame::printPageLayout());
    if (frame::runPageSetupDialog(printer, window()))
        frame::printPageLayout() = printer.pageLayout();
}

std::optional<QString> ReportShowPage::document(frame::DocumentUse) const
{
    // Nothing in the chart view, so the frame's document-based output has no HTML to use there.
    if (!m_report || showsChart())
        return std::nullopt;
    return m_report->html;
}

bool ReportShowPage::hasCsv() const
{
    return m_report.has_value();
}

QString ReportShowPage::csv() const
{
    return m_report ? QString::fromUtf8(m_report->csv()) : QString();
}

QString ReportShowPage::documentName() const
{
    return m_caption.isEmpty() ? windowTitle() : m_caption;
}

void ReportShowPage::fileCommand(Command command)
{
    if (!m_report)
        return;
    switch (command) {
    case Command::Print: print(); break;
    case Command::SaveBmp: saveAsBmp(); break;
    // HTML, PDF and CSV are refused in the chart view, just as BMP is refused by saveAsBmp in the
    // document view.
    case Command::SaveHtml:
        if (!showsChart())
            saveAsHtml();
        break;
    case Command::SavePdf:
    case Command::SaveCsv:
        if (!showsChart())
            Page::fileCommand(command);
        break;
    default: break;
    }
}

std::optional<QString> ReportShowPage::kindAt(const QTextCursor& cursor) const
{
    // The row is found by the text of its first cell, matched against the first value of each
    // report row. With duplicate labels the first matching row's kind is used. An index past
    // rowKinds gives an empty string through QList::value, not nothing.
    QTextTable* table = cursor.currentTable();
    if (!m_report || !table || m_report->rowKinds.isEmpty())
        return std::nullopt;
    const QTextTableCell first = table->cellAt(table->cellAt(cursor).row(), 0);
    QTextCursor text = first.firstCursorPosition();
    // Selecting from the cell's first to its last position takes the whole text of the cell.
    text.setPosition(first.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    const QString shown = text.selectedText().trimmed();
    for (size_t i = 0; i < m_report->rows.size(); ++i)
        if (m_report->rows[i].value(0) == shown)
            return m_report->rowKinds.value(qsizetype(i));
    return std::nullopt;
}

void ReportShowPage::searchKind(const QString& kind)
{
    // The entries behind the row: that kind, side, account and period.
    store::SearchQuery q;
    q.text = kind;
    q.wholeKind = true;
    q.account = m_params.account;
    // A report by months passes month 0; otherwise the report's month, and the period's first and
    // last days bound the search.
    const store::ReportPeriod period{m_params.year, m_params.byMonths ? 0 : m_params.month};
    q.from = period.first();
    q.to = period.last();
    // Only the income-kinds report searches incomes; every other report searches expenses, and
    // transfers are always left out.
    const bool income = m_params.id == documents::ReportId::IncomeKinds;
    q.income = income;
    q.expense = !income;
    q.transfers = false;
    q.debts = m_params.debts;
    // presetNext is called before navigate, so the query is already stored when the search page is
    // reached.
    SearchPage::presetNext(q);
    m_frame.navigate(QStringLiteral("search"));
}

bool ReportShowPage::eventFilter(QObject* watched, QEvent* event)
{
    const bool click = watched == m_browser->viewport() && event->type() == QEvent::MouseButtonDblClick;
    const bool enter = watched == m_browser && event->type() == QEvent::KeyPress
                       && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return
                           || static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
    // Nothing is searched while the panel is shown, since there is no report behind it.
    if ((click || enter) && !showsPanel()) {
        // The double click's position is in viewport coordinates, which cursorForPosition expects;
        // Enter uses the browser's own cursor.
        const QTextCursor cursor = click ? m_browser->cursorForPosition(static_cast<QMouseEvent*>(event)->position().toPoint())
                                         : m_browser->textCursor();
        if (const auto kind = kindAt(cursor)) {
            searchKind(*kind);
            // The event is consumed only when a kind was found; other clicks and keys go on to the
            // base filter.
            return true;
        }
    }
    return Page::eventFilter(watched, event);
}

void ReportShowPage::menuTriggered(int index)
{
    switch (index) {
    case MenuSaveHtml: saveAsHtml(); break;
    case MenuSaveBmp: saveAsBmp(); break;
    case MenuPageSetup: pageSetup(); break;
    case MenuPrint: print(); break;
    default: break;
    }
}

} // namespace vx::pages
