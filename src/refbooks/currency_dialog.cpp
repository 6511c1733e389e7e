/*
 * Builds the currency editor's fields on the shared editor panel: name, sign, rate, and a note
 * that replaces the rate for the base currency. readRows caches the store's currencies in grid
 * order, so fillEditor can index them by grid row. check turns the store's problem into a refusal,
 * focusing the widget of the field it names. write, checkDeletable and deleteRow pass straight
 * through to the store with the editor's texts.
 */
#include "refbooks/currency_dialog.h"

#include "controls/text_line.h"
#include "store/amounts.h"

#include <QGridLayout>
#include <QLabel>

namespace vx::refbooks {

namespace {
// Passed to the rate field as its limit on decimal places.
constexpr int kRateDecimals = 6;

// The label is plain text, so a caption is never read as markup.
QLabel* caption(const QString& text, const char* name, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    return l;
}
} // namespace

CurrencyDialog::CurrencyDialog(frame::Frame& frame, QWidget* parent)
    : BookDialog(frame, Book::Currencies,
                 Texts{QStringLiteral("Валюта"),
                       QStringLiteral("Label6"),
                       QStringLiteral("Добавить валюту"),
                       QStringLiteral("Изменить валюту"),
                       {QStringLiteral("Наименование"), QStringLiteral("Обозначение"), QStringLiteral("Курс")},
                       {167, 87, 87}, // 2500, 1300, 1300 twips
                       85},           // 1275 twips
                 parent)
{
    // The base constructor has already built the panel and its field grid, so both can be filled
    // here.
    QGridLayout* fields = fieldGrid();
    QWidget* panel = editorPanel();
    m_name = new controls::TextLine(panel);
    m_name->setObjectName(QStringLiteral("TextLine1"));
    m_name->setMaxLength(25);
    m_sign = new controls::TextLine(panel);
    m_sign->setObjectName(QStringLiteral("Combo2"));
    m_sign->setMaxLength(5);
    m_sign->setFixedWidth(80);
    m_rate = new controls::TextLineDecimal(panel);
    m_rate->setObjectName(QStringLiteral("TextLineDecimal1"));
    m_rate->setMaxDecimals(kRateDecimals);
    m_rate->setFixedWidth(100);
    // Hidden until fillEditor finds a base currency.
    m_baseNote = caption(QStringLiteral("У основной валюты, курс не изменяется"), "Label5", panel);
    m_baseNote->hide();

    fields->addWidget(caption(QStringLiteral("Наименование:"), "Label2", panel), 0, 0);
    fields->addWidget(m_name, 0, 1);
    fields->addWidget(caption(QStringLiteral("Обозначение:"), "Label9", panel), 1, 0);
    fields->addWidget(m_sign, 1, 1, Qt::AlignLeft);
    fields->addWidget(caption(QStringLiteral("Курс:"), "Label8", panel), 2, 0);
    fields->addWidget(m_rate, 2, 1, Qt::AlignLeft);
    // The note shares the rate's cell. fillEditor shows exactly one of the two.
    fields->addWidget(m_baseNote, 2, 1);
    // Must come last: it sets the tab order over the fields added above and fills the grid.
    load();
}

std::vector<BookRow> CurrencyDialog::readRows(store::Database& db)
{
    // Kept so that fillEditor's grid row indexes the same currency the grid shows.
    m_currencies = store::listCurrencies(db);
    std::vector<BookRow> rows;
    rows.reserve(m_currencies.size());
    for (const store::Currency& c : m_currencies)
        rows.push_back({c.id, {c.name, c.sign, store::rateCellText(c)}});
    return rows;
}

QWidget* CurrencyDialog::fillEditor(int row)
{
    // Row -1 means a new currency. A row past the cache makes at() throw.
    const store::Currency* current = row < 0 ? nullptr : &m_currencies.at(size_t(row));
    m_name->setText(current ? current->name : QString());
    m_sign->setText(current ? current->sign : QString());
    // The base currency keeps rate 1, and so does the first currency of an empty book, which
    // becomes the base: the note stands where the rate would be typed.
    const bool base = current ? current->base : m_currencies.empty();
    if (base)
        m_rate->setText(QStringLiteral("1"));
    else
        m_rate->setText(current ? store::rateText(current->rate) : QStringLiteral("0.00"));
    m_rate->setVisible(!base);
    m_baseNote->setVisible(base);
    return m_name;
}

store::CurrencyInput CurrencyDialog::input() const
{
    // The rate goes to the store as typed text.
    return {m_name->text(), m_sign->text(), m_rate->text()};
}

std::optional<BookDialog::Refusal> CurrencyDialog::check(store::Database& db, qint64 editingId)
{
    const std::optional<store::CurrencyProblem> problem = store::checkCurrency(db, input(), editingId);
    if (!problem)
        return std::nullopt;
    // The name field takes the focus for any problem not tied to sign or rate.
    QWidget* field = m_name;
    if (problem->field == store::CurrencyField::Sign)
        field = m_sign;
    else if (problem->field == store::CurrencyField::Rate)
        field = m_rate;
    return Refusal{problem->title, problem->message, field};
}

qint64 CurrencyDialog::write(store::Database& db, qint64 editingId)
{
    // ID 0 marks a new row, so the store's create result becomes the selected ID.
    if (editingId == 0)
        return store::createCurrency(db, input());
    store::changeCurrency(db, editingId, input());
    return editingId;
}

void CurrencyDialog::checkDeletable(store::Database& db, qint64 id)
{
    store::ensureCurrencyDeletable(db, id);
}

void CurrencyDialog::deleteRow(store::Database& db, qint64 id)
{
    store::deleteCurrency(db, id);
}

} // namespace vx::refbooks
