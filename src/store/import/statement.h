#pragma once

#include "store/error.h"
#include "store/money.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <vector>

// Bank statements read into plain rows: OFX/QFX through LibOFX, QIF and CSV by our own readers.
// Nothing here touches a household; statement_import.h matches the rows against an account.
namespace vx::store {

// One operation of a statement. The amount is signed: above zero money came in.
struct StatementRow {
    QDate date;
    Money amount;
    QString text;     // payee and memo as the bank wrote them
    QString category; // a QIF category, when the file names one; empty otherwise
    int line = 0;     // where the row starts in the file, counted from 1
};

// A statement that cannot be read: the message names the line ("Строка 7: ...").
class StatementError : public StoreError {
public:
    StatementError(int line, const QString& what);
    int line() const { return m_line; }

private:
    int m_line;
};

enum class StatementFormat { Ofx, Qif, Csv };
// From the file's extension (.ofx and .qfx, .qif, anything else CSV).
StatementFormat formatOfPath(const QString& path);

// Each reader throws StatementError at the first line it cannot read, or StoreError when the
// file itself cannot be opened.
std::vector<StatementRow> readOfx(const QString& path);
std::vector<StatementRow> readQif(const QByteArray& bytes);

enum class TextEncoding { Utf8, Windows1251 };

// How a CSV statement is laid out. Columns count from 0; -1: the statement has no such column.
// Either amountColumn (signed) or incomeColumn and expenseColumn are used.
struct CsvOptions {
    QChar separator = QLatin1Char(';');
    TextEncoding encoding = TextEncoding::Utf8;
    int headerLines = 1;
    int dateColumn = 0;
    int amountColumn = 1;
    int incomeColumn = -1;
    int expenseColumn = -1;
    int descriptionColumn = 2;
    bool operator==(const CsvOptions&) const = default;
};
std::vector<StatementRow> readCsv(const QByteArray& bytes, const CsvOptions& options);
// A first guess for a file never read before: the separator found most often in the first line
// (";", ",", tab, "|"), Windows-1251 when the bytes are not UTF-8; the columns as the defaults.
CsvOptions guessCsvOptions(const QByteArray& bytes);
// Fields of a CSV text by RFC 4180 (quotes around a field, "" inside them), for the preview of
// the columns. Each record keeps the line it starts on.
struct CsvRecord {
    QStringList fields;
    int line = 0;
};
std::vector<CsvRecord> splitCsv(const QString& text, QChar separator);
QString decodeText(const QByteArray& bytes, TextEncoding encoding);

// The date forms statements use: dd.MM.yyyy, dd.MM.yy, yyyy-MM-dd, dd/MM/yyyy and, with
// monthFirst, MM/dd/yyyy; a time after the date is ignored. Invalid when none fits.
QDate parseStatementDate(const QString& text, bool monthFirst = false);
// "1 234,56", "-1234.56", "1,234.56", "+12", "−5,00". Nothing when it is not an amount.
std::optional<Money> parseStatementAmount(const QString& text);
// The bank's text of a row from its payee and memo: either alone, or both when they differ.
QString payeeAndMemo(const QString& payee, const QString& memo);

} // namespace vx::store
