/*
 * Lets the user set how a CSV file is read: the separator, encoding, number of header lines and
 * column numbers, laid out three fields per row. options() turns the widgets into
 * store::CsvOptions, converting the 1-based spin values to 0-based indices, so a 0 on an optional
 * column becomes -1. showOptions() does the reverse while m_filling is set. Every widget change
 * passes through changed(), which enables the amount columns that fit the chosen mode and emits
 * edited() unless the widgets are being filled.
 */
#include "pages/import/csv_layout_box.h"

#include "pages/import/import_settings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QSpinBox>

namespace vx::pages {

namespace {

// The list order is the combo box index order. showOptions() searches this list by character.
const QList<QPair<QString, QChar>>& separators()
{
    static const QList<QPair<QString, QChar>> list = {
        {QStringLiteral("; (точка с запятой)"), QLatin1Char(';')},
        {QStringLiteral(", (запятая)"), QLatin1Char(',')},
        {QStringLiteral("Табуляция"), QLatin1Char('\t')},
        {QStringLiteral("| (черта)"), QLatin1Char('|')},
    };
    return list;
}

// The columns run from minimum up to 256. The optional columns use a minimum of 0, which shows
// their special "none" text.
QSpinBox* columnSpin(const char* name, int minimum, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(minimum, 256);
    return s;
}

} // namespace

CsvLayoutBox::CsvLayoutBox(QWidget* parent) : QGroupBox(QStringLiteral("Настройки CSV"), parent)
{
    setObjectName(QStringLiteral("csvOptions"));
    auto* csv = new QGridLayout(this);
    m_separator = new QComboBox(this);
    m_separator->setObjectName(QStringLiteral("separatorCombo"));
    for (const auto& [caption, c] : separators())
        m_separator->addItem(caption, QVariant(QString(c)));
    m_encoding = new QComboBox(this);
    m_encoding->setObjectName(QStringLiteral("encodingCombo"));
    m_encoding->addItems({QStringLiteral("UTF-8"), QStringLiteral("Windows-1251")});
    m_header = columnSpin("headerSpin", 0, this);
    m_dateColumn = columnSpin("dateColumnSpin", 1, this);
    m_amountMode = new QComboBox(this);
    m_amountMode->setObjectName(QStringLiteral("amountModeCombo"));
    m_amountMode->addItems(
        {QStringLiteral("Сумма со знаком в одном столбце"), QStringLiteral("Приход и расход в двух столбцах")});
    m_amountColumn = columnSpin("amountColumnSpin", 1, this);
    m_incomeColumn = columnSpin("incomeColumnSpin", 1, this);
    m_expenseColumn = columnSpin("expenseColumnSpin", 1, this);
    m_descriptionColumn = columnSpin("descriptionColumnSpin", 0, this);
    m_descriptionColumn->setSpecialValueText(QStringLiteral("нет"));
    m_balanceColumn = columnSpin("balanceColumnSpin", 0, this);
    m_balanceColumn->setSpecialValueText(QStringLiteral("нет"));
    // Rows of three fields, so the preview keeps the room.
    const std::pair<const char*, QWidget*> fields[] = {
        {"Разделитель:", m_separator},         {"Кодировка:", m_encoding},
        {"Строк заголовка:", m_header},        {"Суммы:", m_amountMode},
        {"Столбец даты:", m_dateColumn},       {"Столбец описания:", m_descriptionColumn},
        {"Столбец суммы:", m_amountColumn},    {"Столбец прихода:", m_incomeColumn},
        {"Столбец расхода:", m_expenseColumn}, {"Столбец остатка:", m_balanceColumn},
    };
    for (int i = 0; i < int(std::size(fields)); ++i) {
        // Example: the fifth field, i = 4 (the date column), goes to row 1, with its label in grid
        // column 2 and its spin box in column 3.
        csv->addWidget(import_settings::plainLabel(QString::fromUtf8(fields[i].first), this), i / 3, (i % 3) * 2);
        csv->addWidget(fields[i].second, i / 3, (i % 3) * 2 + 1);
    }
    // Only the field columns stretch, and the labels keep their width.
    csv->setColumnStretch(1, 2);
    csv->setColumnStretch(3, 1);
    csv->setColumnStretch(5, 1);

    for (QComboBox* c : {m_separator, m_encoding, m_amountMode})
        connect(c, &QComboBox::currentIndexChanged, this, &CsvLayoutBox::changed);
    for (QSpinBox* s : {m_header, m_dateColumn, m_amountColumn, m_incomeColumn, m_expenseColumn, m_descriptionColumn,
                          m_balanceColumn})
        connect(s, &QSpinBox::valueChanged, this, &CsvLayoutBox::changed);
}

store::CsvOptions CsvLayoutBox::options() const
{
    store::CsvOptions o;
    const QString sep = m_separator->currentData().toString();
    // If the current item has no data, the separator falls back to a semicolon.
    o.separator = sep.isEmpty() ? QLatin1Char(';') : sep[0];
    o.encoding = m_encoding->currentIndex() == 1 ? store::TextEncoding::Windows1251 : store::TextEncoding::Utf8;
    o.headerLines = m_header->value();
    // Spin value 1 is column index 0. The optional columns turn 0 ("none") into -1.
    o.dateColumn = m_dateColumn->value() - 1;
    const bool twoColumns = m_amountMode->currentIndex() == 1;
    // The amount columns of the mode not chosen are set to -1.
    o.amountColumn = twoColumns ? -1 : m_amountColumn->value() - 1;
    o.incomeColumn = twoColumns ? m_incomeColumn->value() - 1 : -1;
    o.expenseColumn = twoColumns ? m_expenseColumn->value() - 1 : -1;
    o.descriptionColumn = m_descriptionColumn->value() - 1;
    o.balanceColumn = m_balanceColumn->value() - 1;
    return o;
}

void CsvLayoutBox::showOptions(const store::CsvOptions& o)
{
    m_filling = true;
    // A separator that is not in the list selects index 0.
    int sep = 0;
    for (int i = 0; i < separators().size(); ++i)
        if (separators()[i].second == o.separator)
            sep = i;
    m_separator->setCurrentIndex(sep);
    m_encoding->setCurrentIndex(o.encoding == store::TextEncoding::Windows1251 ? 1 : 0);
    m_header->setValue(o.headerLines);
    // QSpinBox clamps to its range, so a stored -1 for the date column shows as 1.
    m_dateColumn->setValue(o.dateColumn + 1);
    // A negative amount column means two-column mode. The spin boxes of the unused mode get
    // defaults: for example, amountColumn 3 shows 4 in the amount spin box and 2 and 3 in the
    // income and expense spin boxes.
    const bool twoColumns = o.amountColumn < 0;
    m_amountMode->setCurrentIndex(twoColumns ? 1 : 0);
    m_amountColumn->setValue(twoColumns ? 2 : o.amountColumn + 1);
    m_incomeColumn->setValue(twoColumns ? o.incomeColumn + 1 : 2);
    m_expenseColumn->setValue(twoColumns ? o.expenseColumn + 1 : 3);
    m_descriptionColumn->setValue(o.descriptionColumn + 1);
    m_balanceColumn->setValue(o.balanceColumn + 1);
    // Called directly because changed() returns early while m_filling is set.
    enableAmountColumns(twoColumns);
    m_filling = false;
}

void CsvLayoutBox::enableAmountColumns(bool twoColumns)
{
    m_amountColumn->setEnabled(!twoColumns);
    m_incomeColumn->setEnabled(twoColumns);
    m_expenseColumn->setEnabled(twoColumns);
}

// Every combo and spin box change comes through here. Changes made by showOptions() neither
// re-enable the amount columns nor emit edited().
void CsvLayoutBox::changed()
{
    if (m_filling)
        return;
    enableAmountColumns(m_amountMode->currentIndex() == 1);
    Q_EMIT edited();
}

} // namespace vx::pages
