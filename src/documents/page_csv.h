#pragma once

#include "documents/page_documents.h"

#include <QString>
#include <QStringList>
#include <optional>

// The table pages' rows for a spreadsheet: UTF-8 text, ";" between fields, CR LF between
// records, fields quoted as RFC 4180 has it where they hold ";", a quote or a line break.
// Amounts are numbers with "." ("-12.50"), their currency sign in a column of its own; other
// cells are the texts the page shows, made safe to open in a spreadsheet (spreadsheetText).
namespace vx::documents {

QString accountsListCsv(const AccountsListView& view);
QString accountRegisterCsv(const AccountRegisterView& view);
QString debtRegisterCsv(const DebtRegisterView& view);
QString planRegisterCsv(const PlanRegisterView& view);

// A text as a spreadsheet must take it: one beginning with "=", "+", "-", "@", a tab or a
// carriage return gets a leading apostrophe, so that it is never read as a formula.
QString spreadsheetText(const QString& text);

// A field of a record: a text, or an amount, which stays a number. An amount that is not a
// plain number ("12.50 руб.", "-") is written as a text.
struct CsvField {
    QString text;
    bool amount = false;
};

// One record: the fields joined by the separator, texts made safe (spreadsheetText), quoted
// where needed, ended by CR LF.
QString csvRecord(const QList<CsvField>& fields, QChar separator = QLatin1Char(';'));
// The same, added to out.
void appendCsvRecord(QString& out, const QList<CsvField>& fields, QChar separator = QLatin1Char(';'));
// A record of texts alone.
QString csvRecord(const QStringList& texts, QChar separator = QLatin1Char(';'));

// A cell shown as "amount sign" split into its two parts; nothing when the text is no amount.
struct ShownAmount {
    QString number; // "-12.50"
    QString sign;   // "руб."; may be empty
};
std::optional<ShownAmount> splitShownAmount(const QString& text);

} // namespace vx::documents
