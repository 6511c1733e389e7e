#pragma once

#include "file/error.h"
#include "store/money.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <atomic>
#include <vector>

// Bank statements read into plain rows: OFX/QFX, QIF and CSV by our own readers (LibOFX only for
// investment statements).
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

// A read stopped by the user ("Отмена"): nothing was read.
class StatementCancelled : public StoreError {
public:
    StatementCancelled();
};

// Shared by a reader on another thread and the window that waits for it: how far the reader has
// come, and whether it is to stop. The readers look at it every few thousand lines.
class ReadControl {
public:
    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }
    int percent() const { return m_percent; }
    // Notes done of total (bytes or lines); throws StatementCancelled once cancel() was called.
    void check(qint64 done, qint64 total);

private:
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_percent{0};
};

// The largest statement read: past these a file is refused whole, so that reading and the preview
// stay within seconds and the memory of an ordinary machine.
inline constexpr qint64 kMaxStatementBytes = 64LL * 1024 * 1024;
inline constexpr int kMaxStatementRows = 200'000;
// "Строка N: в выписке больше 200 000 операций..." for the row past the limit.
QString tooManyRowsMessage();

enum class StatementFormat { Ofx, Qif, Csv };
// From the file's extension (.ofx and .qfx, .qif, anything else CSV).
StatementFormat formatOfPath(const QString& path);

// Each reader throws StatementError at the first line it cannot read (a date that is no day of the
// calendar, an amount cut short, a file that ends inside an operation, more than kMaxStatementRows
// rows), StatementCancelled when told to stop, or StoreError when the file itself cannot be
// opened. Nothing is guessed: a row is read whole or the statement is refused.
std::vector<StatementRow> readOfx(const QString& path, ReadControl* control = nullptr);
std::vector<StatementRow> readQif(const QByteArray& bytes, ReadControl* control = nullptr);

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
std::vector<StatementRow> readCsv(const QByteArray& bytes, const CsvOptions& options, ReadControl* control = nullptr);

// The statement at path by its format (formatOfPath), the size checked first: a file past
// kMaxStatementBytes is refused before it is read.
std::vector<StatementRow> readStatementFile(const QString& path, const CsvOptions& csv, ReadControl* control = nullptr);
// Why a file that is not empty gave no rows, for the window to say.
QString emptyStatementReason(StatementFormat format, const CsvOptions& csv);
// A first guess for a file never read before: the separator found most often in the first line
// (";", ",", tab, "|"), Windows-1251 when the bytes are not UTF-8; the columns as the defaults.
CsvOptions guessCsvOptions(const QByteArray& bytes);
// Fields of a CSV text by RFC 4180 (quotes around a field, "" inside them), for the preview of
// the columns. Each record keeps the line it starts on; CR LF, LF and a lone CR each end a line.
struct CsvRecord {
    QStringList fields;
    int line = 0;
};
std::vector<CsvRecord> splitCsv(const QString& text, QChar separator, ReadControl* control = nullptr);
QString decodeText(const QByteArray& bytes, TextEncoding encoding);

// The date forms statements use: dd.MM.yyyy, dd.MM.yy, yyyy-MM-dd, dd/MM/yyyy and, with
// monthFirst, MM/dd/yyyy; a time after the date is ignored. Invalid when none fits.
QDate parseStatementDate(const QString& text, bool monthFirst = false);
// "1 234,56", "-1234.56", "1,234.56", "+12", "−5,00". Nothing when it is not an amount.
std::optional<Money> parseStatementAmount(const QString& text);
// The bank's text of a row from its payee and memo: either alone, or both when they differ.
QString payeeAndMemo(const QString& payee, const QString& memo);

} // namespace vx::store
