/*
 * Builds the chart view of a report page: a box of radio options for the chart kind beside the
 * chart itself, plus copy, save and print commands that reach the chart through its right-button
 * menu. Choosing an option emits kindChosen, which the panel wires to the chart's setKind, so the
 * box and the chart stay in step even after takeKindBox moves the box elsewhere. showChart resets
 * the box, hands the series to the chart, then disables the kinds the series refuses. The save and
 * print helpers are free functions, so any chart can use them, not only the panel's.
 */
#include "pages/reports/chart_panel.h"

#include "frame/left_menu.h"
#include "frame/notices.h"
#include "frame/prompter.h"
#include "pages/reports/chart_render.h"
#include "pages/reports/chart_style.h"
#include "pages/reports/chart_view.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vx::pages {

using documents::ChartKind;

namespace {

// PNG first: the picture a name without a suffix becomes, smaller and read everywhere.
const QString kSaveTitle = QStringLiteral("Сохранить график как рисунок");
const QString kSaveFilter = QStringLiteral("Рисунок PNG (*.png);;Windows Bitmap (*.bmp)");

// The option names of the box, top to bottom.
const std::pair<ChartKind, const char*> kOptionNames[] = {
    {ChartKind::Bar2D, "Option1"}, {ChartKind::Line2D, "Option4"}, {ChartKind::Pie2D, "Option6"},
    {ChartKind::Bar3D, "Option5"}, {ChartKind::Line3D, "Option7"}, {ChartKind::Area3D, "Option8"},
};

} // namespace

ChartKindBox::ChartKindBox(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture1"));
    // Needed for the palette's Window colour to be painted at all; without it the box would show
    // its parent's background.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, frame::LeftMenu::kBarColor);
    setPalette(p);
    setStyleSheet(QStringLiteral("QLabel { color: rgb(192, 192, 192); }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 6, 6);
    column->setSpacing(3);
    auto* heading = new QLabel(QStringLiteral("График"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    auto* group = new QButtonGroup(this);
    // The group makes the options exclusive, so checking one unchecks the other and fires
    // toggled(false) on it.
    for (const auto& [kind, name] : kOptionNames) {
        auto* option = new QRadioButton(chart::kindCaption(kind), this);
        option->setObjectName(QString::fromLatin1(name));
        // Captions coloured through the palette: a style sheet colour would paint the check dot too.
        QPalette captions = option->palette();
        captions.setColor(QPalette::Active, QPalette::WindowText, Qt::white);
        captions.setColor(QPalette::Inactive, QPalette::WindowText, Qt::white);
        captions.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 136));
        option->setPalette(captions);
        group->addButton(option);
        column->addWidget(option);
        m_options[kind] = option;
        connect(option, &QRadioButton::toggled, this, [this, kind = kind](bool on) {
            // Ignores the toggled(false) of the option being unchecked, and a re-check of the
            // current kind, so each change emits kindChosen exactly once.
            if (!on || kind == m_kind)
                return;
            m_kind = kind;
            Q_EMIT kindChosen(kind);
        });
    }
    // m_kind already starts as Bar2D, so this first check returns early in the handler and emits
    // nothing.
    m_options.at(ChartKind::Bar2D)->setChecked(true);
}

void ChartKindBox::select(ChartKind kind)
{
    // Throws std::out_of_range for a kind that has no option. Checking an option that is already
    // checked fires no toggled, so nothing is emitted then.
    m_options.at(kind)->setChecked(true);
}

void ChartKindBox::setDisabledKinds(const std::set<ChartKind>& disabled)
{
    for (auto& [kind, option] : m_options)
        option->setEnabled(!disabled.count(kind));
}

ChartPanel::ChartPanel(frame::Prompter& prompter, QWidget* parent)
    : QWidget(parent), m_prompter(prompter), m_strip(new QWidget(this)), m_kindBox(new ChartKindBox(m_strip)),
      m_chart(new ChartView(this))
{
    setObjectName(QStringLiteral("chartPanel"));
    m_strip->setAutoFillBackground(true);
    // The strip takes the box's dark colour, so the bar runs the full height below the box.
    m_strip->setPalette(m_kindBox->palette());
    auto* boxColumn = new QVBoxLayout(m_strip);
    boxColumn->setContentsMargins(0, 6, 0, 0);
    boxColumn->addWidget(m_kindBox);
    boxColumn->addStretch();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_strip);
    // The stretch factor of 1 gives the chart all the width the strip does not use.
    row->addWidget(m_chart, 1);
    connect(m_kindBox, &ChartKindBox::kindChosen, m_chart, &ChartView::setKind);

    // The chart's own commands under the right mouse button.
    m_chart->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* copyAction = new QAction(QStringLiteral("Копировать"), m_chart);
    auto* saveAction = new QAction(QStringLiteral("Сохранить как BMP..."), m_chart);
    auto* printAction = new QAction(QStringLiteral("Печать..."), m_chart);
    connect(copyAction, &QAction::triggered, this, &ChartPanel::copy);
    connect(saveAction, &QAction::triggered, this, &ChartPanel::saveAsBmp);
    connect(printAction, &QAction::triggered, this, &ChartPanel::print);
    m_chart->addActions({copyAction, saveAction, printAction});
}

ChartKindBox* ChartPanel::takeKindBox()
{
    // A widget without a parent is hidden. The caller owns the box now and must place and show it.
    // The hidden strip drops out of the layout, and the chart takes its width.
    m_kindBox->setParent(nullptr);
    m_strip->hide();
    return m_kindBox;
}

void ChartPanel::showChart(const documents::ChartSeries& series)
{
    m_kindBox->setDisabledKinds({});
    // Selecting Bar2D may emit kindChosen, so the chart can switch kind here before the new series
    // arrives.
    m_kindBox->select(ChartKind::Bar2D);
    m_chart->setSeries(series);
    m_kindBox->setDisabledKinds(series.disabled);
    ChartKind kind = series.kind;
    // Falls back to the first kind of kAllKinds that is not disabled. If every kind is disabled,
    // the series' own kind is kept.
    if (series.disabled.count(kind))
        for (ChartKind k : chart::kAllKinds)
            if (!series.disabled.count(k)) {
                kind = k;
                break;
            }
    m_kindBox->select(kind);
    // Called explicitly because select emits nothing when the option is already checked, for
    // example a Bar2D series right after the reset above.
    m_chart->setKind(m_kindBox->kind());
}

bool ChartPanel::saveAsBmp()
{
    return saveChartPicture(*m_chart, m_prompter, this);
}

bool ChartPanel::print()
{
    return printChartWithDialog(*m_chart, window());
}

void ChartPanel::copy()
{
    QApplication::clipboard()->setImage(m_chart->picture());
}

bool saveChartPicture(const ChartView& chart, frame::Prompter& prompter, QWidget* where)
{
    // The working folder is remembered so it can be restored whatever the prompter's dialog does
    // to it.
    const QString folder = QDir::currentPath();
    const QImage picture = chart.picture();
    QApplication::clipboard()->setImage(picture); // stays there afterwards
    const QString path = prompter.saveFileName(kSaveTitle, kSaveFilter, QString());
    bool saved = false;
    // An empty path means the dialog was cancelled: false, and no message.
    if (!path.isEmpty()) {
        if (const auto problem = chart::writeChartImage(picture, path))
            prompter.message(QStringLiteral("Внимание!"), *problem, frame::Prompter::Icon::Warning);
        else
            saved = true;
    }
    QDir::setCurrent(folder);
    if (saved)
        frame::sayWhereSaved(where, path);
    return saved;
}

bool printChartWithDialog(const ChartView& chart, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setCopyCount(1);
    printer.setPageOrientation(QPageLayout::Landscape); // the chart is wider than high
    printer.setDocName(chart.series().title);
    QPrintDialog dialog(&printer, parent);
    // No selection and no page numbers: there is one page. Printing to a PDF file stays offered.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // Cancelling prints nothing and returns false. Otherwise the result is false when the printer
    // cannot be opened for painting.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return chart::printChart(printer, chart.series(), chart.kind(), chart.pictureSize());
}

} // namespace vx::pages
