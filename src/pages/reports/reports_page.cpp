/*
 * Shows the catalogue of reports as rows of links with descriptions, a selection box drawn behind
 * the selected row, and a parameter panel whose fields are shown, hidden, enabled and refilled to
 * fit the selected report. Clicks, double clicks and keys on the rows all lead to selectReport,
 * openParameters or showReport. selectReport is the one place that moves the box and reshapes the
 * panel, so every way in goes through it. params() turns the current state of the fields into the
 * report's parameters, and showReport hands their title to the report page by navigation. refr
 * fills the page only on its first call, so the choices survive later refreshes.
 */
#include "pages/reports/reports_page.h"

#include "controls/button.h"
#include "controls/panels.h"
#include "frame/action_runner.h"
#include "frame/left_menu.h"
#include "frame/link_label.h"
#include "frame/prompter.h"
#include "pages/page_layout.h"
#include "store/accounts.h"
#include "store/amounts.h"
#include "store/currencies.h"
#include "store/kinds.h"
#include "store/reports.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vx::pages {

using documents::ReportPanel;
using frame::Command;

namespace {
// The caption the form made beside a field (its buddy).
QLabel* captionOf(QWidget* field)
{
    // Looks among all QLabel descendants of the field's parent for one whose buddy is the field.
    // QFormLayout::addRow with a text makes such a label, so fields added that way are found; a
    // field with no caption gives null.
    for (QLabel* label : field->parentWidget()->findChildren<QLabel*>())
        if (label->buddy() == field)
            return label;
    return nullptr;
}

// A field and its caption come and go together.
void setRowShown(QWidget* field, bool shown)
{
    field->setVisible(shown);
    if (QLabel* label = captionOf(field))
        label->setVisible(shown);
}

const QString kAllAccounts = QStringLiteral("* (Все счета)");
const QColor kPanelColor(0xD9, 0xD9, 0xCA);     // &H00CAD9D9
const QColor kSelectionColor(0xC0, 0xDF, 0xEF); // &H00EFDFC0
// These bound only the year arrows: a step past either end stays there, so Up at kLastYear leaves
// kLastYear.
constexpr int kFirstYear = 2000, kLastYear = 2099;

} // namespace

ReportsPage::ReportsPage(frame::Frame& frame, QWidget* parent) : Page(frame, parent)
{
    setObjectName(QStringLiteral("reports"));
    setWindowTitle(QStringLiteral("Отчеты и графики"));
    auto* row = pageRow(this);

    m_menu = new frame::LeftMenu(this);
    m_menu->addHeading(QStringLiteral("Отчеты"));
    // There is one menu item per report, in catalogue order. A gap after the Balance and Dynamics
    // items groups them the same way as the rows below.
    for (const documents::ReportInfo& r : documents::reportInfos()) {
        m_menu->addItem(r.caption);
        if (r.id == documents::ReportId::Balance || r.id == documents::ReportId::Dynamics)
            m_menu->addSpacing(12);
    }
    m_menu->addStretch();
    // A menu click both selects the report and shows it at once, whereas a click on a link in the
    // list only selects it.
    connect(m_menu, &frame::LeftMenu::triggered, this, [this](int i) {
        selectReport(i);
        showReport();
    });
    row->addWidget(m_menu);

    QVBoxLayout* column = contentColumn(row, this);
    QWidget* right = column->parentWidget();

    auto* title = boldLabel(QStringLiteral("Выберите нужный отчет"), "Label1", right);
    title->setStyleSheet(QStringLiteral("color: rgb(0, 101, 134);"));
    column->addWidget(title);

    // The rows of links and descriptions, with the selection box behind the selected one. The
    // box around them takes the keyboard: Up, Down and Enter.
    m_list = new QWidget(right);
    m_list->setObjectName(QStringLiteral("Picture3"));
    // StrongFocus lets the list take focus by click or Tab, so its event filter receives Up, Down
    // and Enter. Focus changes also redraw the selection border.
    m_list->setFocusPolicy(Qt::StrongFocus);
    m_list->installEventFilter(this);
    // The box is a child of the list but stays out of the layout; placeSelection sets its geometry
    // by hand over the selected row.
    m_selection = new QFrame(m_list);
    m_selection->setObjectName(QStringLiteral("Shape1"));
    auto* rows = new QVBoxLayout(m_list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (const documents::ReportInfo& r : documents::reportInfos()) {
        // The report id serves as the row's index, both in the object names and in the link's
        // click.
        const int i = int(r.id);
        auto* line = new QWidget(m_list);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(6, 3, 6, 3);
        auto* link = new frame::LinkLabel(r.caption, Qt::black, Qt::blue, true, line);
        link->setObjectName(QStringLiteral("reports_link(%1)").arg(i));
        QFont f = link->font();
        f.setBold(true);
        link->setFont(f);
        link->setFixedWidth(220);
        auto* desc = new QLabel(r.description, line);
        desc->setObjectName(QStringLiteral("desc(%1)").arg(i));
        desc->setWordWrap(true);
        h->addWidget(link);
        h->addWidget(desc, 1);
        // A link click only selects. The event filter skips mouse presses on the link, so the
        // selection is not made twice.
        connect(link, &frame::LinkLabel::clicked, this, [this, i] { selectReport(i); });
        // All three parts of a row report to the page's event filter, so a press or double click
        // anywhere on the row acts on its report.
        link->installEventFilter(this);
        desc->installEventFilter(this);
        line->installEventFilter(this);
        m_rows.push_back(line);
        m_links.push_back(link);
        m_descriptions.push_back(desc);
        rows->addWidget(line);
        if (r.id == documents::ReportId::Balance || r.id == documents::ReportId::Dynamics)
            rows->addSpacing(6);
    }
    // The box is lowered after the rows exist, so it is stacked beneath them and shows behind the
    // selected row instead of covering it.
    m_selection->lower();
    column->addWidget(m_list);
    column->addSpacing(10);

    buildPanel(right);
    column->addWidget(m_panel);
    column->addStretch();

    m_show = new controls::Button(QStringLiteral("Показать"), right);
    m_show->setObjectName(QStringLiteral("Command5"));
    connect(m_show, &controls::Button::Click, this, &ReportsPage::showReport);
    m_show->setAutoDefault(true); // Enter on it shows the report, as on a dialog's button
    column->addWidget(m_show, 0, Qt::AlignRight);
    // Filled at once: the page may first be made to stand hidden behind the report page.
    refr();
}

void ReportsPage::buildPanel(QWidget* parent)
{
    // Every field of the panel is made here. selectReport only shows, hides, enables and refills
    // them for each report.
    m_panel = new QFrame(parent);
    m_panel->setObjectName(QStringLiteral("new_record"));
    controls::fillBackground(m_panel, kPanelColor);
    auto* box = new QVBoxLayout(m_panel);
    m_caption = boldLabel(QString(), "Label3", m_panel);
    box->addWidget(m_caption);
    auto* form = new QFormLayout;
    box->addLayout(form);

    m_periodKind = new QComboBox(m_panel);
    m_periodKind->setObjectName(QStringLiteral("Combo1"));
    // Index 0 is a month by days and index 1 a year by months. selectReport, choose and params
    // read the index, not the text.
    m_periodKind->addItems({QStringLiteral("За месяц (по дням)"), QStringLiteral("За год (по месяцам)")});
    form->addRow(QStringLiteral("Просмотр:"), m_periodKind);
    connect(m_periodKind, &QComboBox::currentIndexChanged, this, &ReportsPage::periodKindChanged);

    m_yearRow = new QWidget(m_panel);
    auto* yearBox = new QHBoxLayout(m_yearRow);
    yearBox->setContentsMargins(0, 0, 0, 0);
    yearBox->setSpacing(0);
    // The year is typed as text of at most four characters. checkYear turns whatever is typed into
    // a valid year, both on focus loss (through the event filter) and before each arrow step.
    m_year = new QLineEdit(m_yearRow);
    m_year->setObjectName(QStringLiteral("Text1"));
    m_year->setMaxLength(4);
    m_year->setFixedWidth(60);
    m_year->installEventFilter(this);
    m_yearUp = new QToolButton(m_yearRow);
    m_yearUp->setObjectName(QStringLiteral("UpDown1"));
    m_yearUp->setArrowType(Qt::UpArrow);
    m_yearDown = new QToolButton(m_yearRow);
    m_yearDown->setArrowType(Qt::DownArrow);
    // Each arrow first makes the text a valid year, then steps it by one within kFirstYear to
    // kLastYear. With 2013 typed, Up gives 2014; with kFirstYear shown, Down leaves it.
    auto step = [this](int by) {
        checkYear();
        m_year->setText(QString::number(std::clamp(m_year->text().toInt() + by, kFirstYear, kLastYear)));
    };
    connect(m_yearUp, &QToolButton::clicked, this, [step] { step(1); });
    connect(m_yearDown, &QToolButton::clicked, this, [step] { step(-1); });
    yearBox->addWidget(m_year);
    yearBox->addWidget(m_yearUp);
    yearBox->addWidget(m_yearDown);
    yearBox->addStretch();
    form->addRow(QStringLiteral("Год:"), m_yearRow);

    m_month = new QComboBox(m_panel);
    m_month->setObjectName(QStringLiteral("Combo2"));
    // Item m-1 is month m, which refr and choose rely on when they set a month.
    for (int m = 1; m <= 12; ++m)
        m_month->addItem(store::monthName(m));
    form->addRow(QStringLiteral("Месяц:"), m_month);

    m_account = new QComboBox(m_panel);
    m_account->setObjectName(QStringLiteral("Combo3"));
    form->addRow(QStringLiteral("Счет:"), m_account);
    // activated fires only on a choice by the user, so refilling the list in fillAccounts does not
    // reset the currency.
    connect(m_account, &QComboBox::activated, this, &ReportsPage::accountChanged);

    m_currency = new QComboBox(m_panel);
    m_currency->setObjectName(QStringLiteral("Combo4"));
    form->addRow(QStringLiteral("В валюте:"), m_currency);

    m_allKinds = new QRadioButton(QStringLiteral("По всем видам"), m_panel);
    m_allKinds->setObjectName(QStringLiteral("Option1"));
    m_someKinds = new QRadioButton(QStringLiteral("Выбрать виды из списка"), m_panel);
    m_someKinds->setObjectName(QStringLiteral("Option2"));
    // Only the first button's toggled signal is connected. The two buttons are exclusive within
    // the panel, so any switch toggles this one and kindsOptionChanged runs on each switch.
    m_allKinds->setChecked(true);
    connect(m_allKinds, &QRadioButton::toggled, this, &ReportsPage::kindsOptionChanged);
    box->addWidget(m_allKinds);
    box->addWidget(m_someKinds);

    m_kindsBox = new QGroupBox(QStringLiteral("Виды"), m_panel);
    m_kindsBox->setObjectName(QStringLiteral("Frame1"));
    auto* kindsLayout = new QHBoxLayout(m_kindsBox);
    m_kinds = new QListWidget(m_kindsBox);
    m_kinds->setObjectName(QStringLiteral("List1"));
    m_kinds->setMaximumHeight(120);
    kindsLayout->addWidget(m_kinds, 1);
    auto* buttons = new QVBoxLayout;
    const char* names[] = {"Button1", "Button2", "Button3"};
    const QString captions[] = {QStringLiteral("Отметить все"), QStringLiteral("Снять галочки"), QStringLiteral("Инверсия")};
    // The three buttons map in order to setAllTicks modes 1, 0 and 2: tick all, untick all,
    // invert.
    const int modes[] = {1, 0, 2};
    for (int i = 0; i < 3; ++i) {
        auto* b = new controls::Button(captions[i], m_kindsBox);
        b->setObjectName(QString::fromLatin1(names[i]));
        connect(b, &controls::Button::Click, this, [this, mode = modes[i]] { setAllTicks(mode); });
        buttons->addWidget(b);
    }
    buttons->addStretch();
    kindsLayout->addLayout(buttons);
    box->addWidget(m_kindsBox);

    m_transfers = new QCheckBox(QStringLiteral("Включая переводы между счетами"), m_panel);
    m_transfers->setObjectName(QStringLiteral("Check1"));
    box->addWidget(m_transfers);

    m_debts = new QCheckBox(QStringLiteral("Включая долги"), m_panel);
    m_debts->setObjectName(QStringLiteral("Check2"));
    // Hidden here; selectReport shows it only for the Kinds panel.
    m_debts->hide();
    box->addWidget(m_debts);
}

void ReportsPage::refr()
{
    // The page keeps its choices while the report page stands in front of it.
    if (m_loaded)
        return;
    m_loaded = true;
    // These commands are set only on the first fill. The catalogue itself has nothing to save or
    // print, while GoHome stays available.
    m_frame.setCommandEnabled(Command::SaveBmp, false);
    m_frame.setCommandEnabled(Command::SaveHtml, false);
    m_frame.setCommandEnabled(Command::Print, false);
    m_frame.setCommandEnabled(Command::GoHome, true);

    // The period starts at today's year and month, with month m becoming index m-1.
    const QDate today = m_frame.today();
    m_year->setText(QString::number(today.year()));
    m_month->setCurrentIndex(today.month() - 1);
    // Currencies are loaded once, read under the frame's action runner. Without a database the
    // list stays empty.
    m_currency->clear();
    if (store::Database* db = m_frame.database())
        m_frame.actions().run(nullptr, [&] {
            for (const store::Currency& c : store::listCurrencies(*db))
                m_currency->addItem(c.name);
        });
    // selectReport gives the list focus; clearing it afterwards leaves the first report selected
    // without the list holding the keyboard.
    selectReport(0);
    m_list->clearFocus();
}

documents::ReportPanel ReportsPage::panel() const
{
    // selectReport keeps m_selected in range, so at() finds the entry.
    return documents::reportInfos().at(size_t(m_selected)).panel;
}

void ReportsPage::selectReport(int index)
{
    // An out-of-range index is ignored, leaving the selection and the panel as they were.
    if (index < 0 || index >= documents::kReportCount)
        return;
    const documents::ReportInfo& info = documents::reportInfos().at(size_t(index));
    // The caption still names the report selected before this call. It is read before being
    // replaced so the account choice can be kept below.
    const QString previous = m_caption->text();
    m_selected = index;
    // The list takes focus so that Up, Down and Enter continue from the new selection, and
    // placeSelection then draws the box with its focus border.
    m_list->setFocus();
    placeSelection();

    // Reports whose panel is None hide the whole panel, and params() then fills in only the
    // period.
    const bool withPeriod = info.panel != ReportPanel::None;
    m_panel->setVisible(withPeriod);
    m_periodKind->setEnabled(withPeriod);
    m_debts->setVisible(info.panel == ReportPanel::Kinds);
    if (info.panel == ReportPanel::Full || info.panel == ReportPanel::Kinds) {
        // Switching between the reports over all accounts keeps the chosen account.
        bool keep = false;
        // Keeping is decided by caption. If the previous report was one of these four, the account
        // list keeps its current choice. Otherwise it is refilled with the all-accounts item
        // first, and that item is selected.
        for (const documents::ReportId id : {documents::ReportId::Income, documents::ReportId::Expense,
                                             documents::ReportId::ExpenseKinds, documents::ReportId::IncomeKinds})
            keep = keep || previous == documents::reportInfo(id).caption;
        if (!keep)
            fillAccounts(true);
    }
    if (info.panel == ReportPanel::Kinds) {
        m_allKinds->hide();
        m_someKinds->hide();
        m_kindsBox->hide();
        m_transfers->hide();
        m_currency->setEnabled(true);
        setRowShown(m_currency, true);
    } else if (info.panel == ReportPanel::Full) {
        // The kind list comes from the income book only for the Income report; every other
        // Full-panel report lists expense kinds. The kinds are all ticked again on each selection.
        fillKinds(info.id == documents::ReportId::Income);
        m_allKinds->show();
        m_someKinds->show();
        m_currency->setEnabled(true);
        setRowShown(m_currency, true);
        // This brings the kind box and the transfers box in line with whichever radio button is
        // checked; that choice survives switching reports.
        kindsOptionChanged();
    } else {
        // The budget and the net worth count every account: the chooser shows so, unchangeable.
        const bool everyAccount = info.panel == ReportPanel::Period || info.panel == ReportPanel::Year;
        fillAccounts(everyAccount);
        m_allKinds->hide();
        m_someKinds->hide();
        m_kindsBox->hide();
        m_transfers->hide();
        // Among these panels, only Year shows and enables the currency row.
        setRowShown(m_currency, info.panel == ReportPanel::Year);
        m_currency->setEnabled(info.panel == ReportPanel::Year);
    }
    m_account->setEnabled(info.panel != ReportPanel::Period && info.panel != ReportPanel::Year);
    // The net worth is a year by months, always.
    if (info.panel == ReportPanel::Year)
        m_periodKind->setCurrentIndex(1);
    // The period kind is disabled for Year so it cannot leave by months; choose checks this before
    // setting the period.
    m_periodKind->setEnabled(withPeriod && info.panel != ReportPanel::Year);
    m_caption->setText(info.caption);
    // Greys the month and normalises the year for the current period kind. This is skipped when
    // the panel is hidden.
    if (withPeriod)
        periodKindChanged();
}

void ReportsPage::placeSelection()
{
    QWidget* row = m_rows.at(size_t(m_selected));
    // The box reaches 2 pixels above and below the row and spans the list's full width. A row at y
    // 40 that is 24 high gives a box from y 38 that is 28 high.
    m_selection->setGeometry(0, row->y() - 2, m_list->width(), row->height() + 4);
    // The dotted border marks keyboard focus, which is why the event filter calls this again on
    // each focus change.
    const QString border = m_list->hasFocus() ? QStringLiteral("1px dotted #808080") : QStringLiteral("none");
    m_selection->setStyleSheet(
        QStringLiteral("QFrame#Shape1 { background: %1; border: %2; }").arg(kSelectionColor.name(), border));
    m_selection->show();
}

void ReportsPage::fillAccounts(bool withAllAccounts)
{
    // This is remembered because index 0 then means every account. params() sends an empty account
    // for it, and accountChanged resets the currency.
    m_accountsWithAll = withAllAccounts;
    m_account->clear();
    if (withAllAccounts)
        m_account->addItem(kAllAccounts);
    if (store::Database* db = m_frame.database())
        m_frame.actions().run(nullptr, [&] { m_account->addItems(store::accountNames(*db)); });
    // Index 0 is the all-accounts item when it was added, and the first account name otherwise.
    m_account->setCurrentIndex(0);
}

void ReportsPage::fillKinds(bool income)
{
    m_kinds->clear();
    if (store::Database* db = m_frame.database())
        m_frame.actions().run(nullptr, [&] {
            for (const store::Kind& k : store::listKinds(*db, income ? store::KindBook::Income : store::KindBook::Expense)) {
                auto* item = new QListWidgetItem(k.name, m_kinds);
                // The items are checkable and start ticked. params() sends only the ticked names
                // when chosen kinds are asked for.
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Checked);
            }
        });
}

void ReportsPage::setAllTicks(int mode)
{
    for (int i = 0; i < m_kinds->count(); ++i) {
        QListWidgetItem* item = m_kinds->item(i);
        // Mode 2 flips each item: ticked becomes unticked, and anything not ticked becomes ticked.
        // Mode 1 ticks every item, and any other mode unticks them.
        const bool on = mode == 2 ? item->checkState() != Qt::Checked : mode == 1;
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

void ReportsPage::periodKindChanged()
{
    // Only index 0, by days within a month, uses the month.
    const bool byDays = m_periodKind->currentIndex() == 0;
    m_month->setEnabled(byDays);
    if (QLabel* label = captionOf(m_month))
        label->setEnabled(byDays); // greyed with its list, so the month plainly does not apply
    // The year is normalised on every period change as well.
    checkYear();
}

void ReportsPage::checkYear()
{
    // The result is written back at once, so the field holds a number afterwards.
    m_year->setText(QString::number(documents::reportYear(m_year->text(), m_frame.today())));
}

void ReportsPage::accountChanged()
{
    // With the all-accounts item chosen there is no single account currency, so the first currency
    // in the list is taken.
    if (m_accountsWithAll && m_account->currentIndex() == 0) {
        m_currency->setCurrentIndex(0);
        return;
    }
    store::Database* db = m_frame.database();
    if (!db)
        return;
    m_frame.actions().run(nullptr, [&] {
        // The chosen account's currency id is matched by id against the currency list, and the
        // matching name is selected. If no currency has that id, the selection stays as it was.
        const store::AccountCurrency c = store::accountCurrencies(*db).value(m_account->currentText());
        for (const store::Currency& cur : store::listCurrencies(*db))
            if (cur.id == c.currencyId)
                m_currency->setCurrentIndex(m_currency->findText(cur.name));
    });
}

// This runs on each toggle of the first radio button and from selectReport. The kind box follows
// the second button, and the transfers box follows the first.
void ReportsPage::kindsOptionChanged()
{
    // Transfers can only be included in a report over all kinds.
    m_kindsBox->setVisible(m_someKinds->isChecked());
    m_transfers->setVisible(m_allKinds->isChecked());
}

documents::ReportParams ReportsPage::params() const
{
    documents::ReportParams p;
    // The selected index is cast straight to the report id.
    p.id = documents::ReportId(m_selected);
    p.byMonths = m_periodKind->currentIndex() == 1;
    // The period fields are always filled, even for reports without a panel. The year text is read
    // as it stands, so showReport runs checkYear before anything reads it.
    p.year = m_year->text().toInt();
    p.month = m_month->currentIndex() + 1;
    p.today = m_frame.today();
    if (panel() == ReportPanel::None)
        return p;
    // When the all-accounts item is chosen, the account is sent empty.
    p.account = m_accountsWithAll && m_account->currentIndex() == 0 ? QString() : m_account->currentText();
    if (panel() == ReportPanel::Year) {
        // Year always asks by months over every account, whatever the account combo last held.
        p.byMonths = true;
        p.account.clear();
        p.currency = m_currency->currentText();
    }
    if (panel() == ReportPanel::Kinds) {
        p.currency = m_currency->currentText();
        p.debts = m_debts->isChecked();
    }
    if (panel() == ReportPanel::Full) {
        p.currency = m_currency->currentText();
        p.transfers = m_transfers->isChecked();
        // kinds is set only when choosing from the list, even if the resulting list is empty;
        // showReport stops that case before navigating.
        if (m_someKinds->isChecked()) {
            QStringList kinds;
            for (int i = 0; i < m_kinds->count(); ++i)
                if (m_kinds->item(i)->checkState() == Qt::Checked)
                    kinds << m_kinds->item(i)->text();
            p.kinds = kinds;
        }
    }
    return p;
}

void ReportsPage::showReport()
{
    // Choosing kinds with none ticked is stopped here, with a message and focus on the kind list.
    if (panel() == ReportPanel::Full && m_someKinds->isChecked() && !params().kinds->size()) {
        m_frame.prompter().message(QStringLiteral("Внимание!"), QStringLiteral("Необходимо отметить хотя бы один вид"));
        m_kinds->setFocus();
        return;
    }
    // The year is checked before navigating, so params() sees a valid year both for the title and
    // later on the report page.
    checkYear();
    // The report page's title says the period as well as the report.
    m_frame.navigate(QStringLiteral("reportsshow"), documents::reportTitle(params()));
}

void ReportsPage::openParameters(int index)
{
    selectReport(index);
    // A report without parameters has nothing to look at first.
    if (panel() == ReportPanel::None) {
        showReport();
        return;
    }
    // With focus on the show button, its auto-default lets a second Enter show the report.
    m_show->setFocus();
}

void ReportsPage::choose(documents::ReportId id, const QDate& month, bool byMonths)
{
    // Selecting comes first because it may force by-months for Year and disable the period kind,
    // which the check below respects.
    selectReport(int(id));
    m_year->setText(QString::number(month.year()));
    // Only the year and month of the given date are used, with month m becoming index m-1.
    m_month->setCurrentIndex(month.month() - 1);
    if (m_periodKind->isEnabled())
        m_periodKind->setCurrentIndex(byMonths ? 1 : 0);
}

bool ReportsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list) {
        switch (event->type()) {
        // Focus changes redraw the border, and size or layout changes move the box to the row's
        // new place.
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Resize:
        case QEvent::LayoutRequest:
            placeSelection();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Up and Down stop at the first and last reports. Handled keys are consumed; any other
            // key breaks out of the switch and is not consumed.
            if (key == Qt::Key_Up && m_selected > 0)
                selectReport(m_selected - 1);
            else if (key == Qt::Key_Down && m_selected < documents::kReportCount - 1)
                selectReport(m_selected + 1);
            else if (key == Qt::Key_Return || key == Qt::Key_Enter)
                openParameters(m_selected);
            else
                break;
            return true;
        }
        default: break;
        }
        // Other events on the list are left unconsumed.
        return false;
    }
    if (watched == m_year && event->type() == QEvent::FocusOut) {
        // Leaving the year field turns its text into a valid year, and the focus change still goes
        // on.
        checkYear();
        return false;
    }
    for (int i = 0; i < documents::kReportCount; ++i) {
        // Finds which row the watched widget belongs to: the row itself, its link or its
        // description.
        const bool onRow = watched == m_rows[size_t(i)] || watched == m_links[size_t(i)] || watched == m_descriptions[size_t(i)];
        if (!onRow)
            continue;
        // Presses on the link are left to its clicked signal, which selects on its own.
        if (event->type() == QEvent::MouseButtonPress && watched != m_links[size_t(i)])
            selectReport(i);
        else if (event->type() == QEvent::MouseButtonDblClick) {
            // A double click anywhere on the row opens the report's parameters, or shows the
            // report at once if it has none, and the event is consumed.
            openParameters(i);
            return true;
        }
    }
    // Everything not consumed above, including presses that selected a row, passes on to the base
    // filter.
    return Page::eventFilter(watched, event);
}

} // namespace vx::pages
