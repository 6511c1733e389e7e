/*
 * Reads bank statements in QIF and CSV into lists of StatementRow, and sends OFX paths on to
 * readOfx. readStatementFile checks the path, size and extension, then reads the bytes and calls
 * readQif or readCsv. readCsv decodes the text, splits it with splitCsv and takes columns through
 * field and amountField. Both readers use parseStatementDate and parseStatementAmount and stop
 * with StatementError at the first line they cannot read. Progress and cancellation pass through
 * an optional ReadControl, whose check() can throw out of any reader. Output is capped at
 * kMaxStatementRows rows and input at kMaxStatementBytes bytes.
 */
#include "store/import/statement.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QLocale>
#include <algorithm>
#include <array>

namespace vx::store {

StatementError::StatementError(int line, const QString& what)
    : StoreError(QStringLiteral("Строка %1: %2").arg(line).arg(what), kAttentionTitle), m_line(line)
{
}

StatementCancelled::StatementCancelled() : StatementCancelled(QStringLiteral("Чтение выписки прервано.")) {}

StatementCancelled::StatementCancelled(const QString& message) : StoreError(message, kAttentionTitle) {}

// Cancellation is tested before the percent is updated, so a cancelled read throws even on its
// last step. A total of zero or less leaves the percent unchanged and avoids a division by zero.
// Example: done 3 of total 8 gives 300 / 8 = 37.
void ReadControl::check(qint64 done, qint64 total)
{
    if (m_cancelled)
        throw StatementCancelled();
    if (total > 0)
        m_percent = int(std::clamp<qint64>(done * 100 / total, 0, 100));
}

QString tooManyRowsMessage()
{
    // The limit is formatted with the Russian locale, so its digits are grouped the way the
    // message's readers expect.
    return QStringLiteral("в выписке больше %1 операций: такая выписка не читается. Разделите ее на части.")
        .arg(QLocale(QLocale::Russian).toString(kMaxStatementRows));
}

StatementFormat formatOfPath(const QString& path)
{
    // The suffix is lowercased, so "A.QFX" counts as OFX. Only the part after the last dot counts,
    // and a file with no suffix or any other suffix is read as CSV.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("ofx") || ext == QLatin1String("qfx"))
        return StatementFormat::Ofx;
    if (ext == QLatin1String("qif"))
        return StatementFormat::Qif;
    return StatementFormat::Csv;
}

namespace {

// Windows-1251 from 0x80 to 0xBF; from 0xC0 on the letters А..я follow in order.
constexpr std::array<char16_t, 64> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Each byte becomes exactly one character, so the reserve covers the whole output. Bytes below
// 0x80 pass through unchanged, 0x80..0xBF come from the table, and higher bytes are counted on
// from 0x0410. Example: 0xC5 gives 0x0410 + 5 = 0x0415.
QString fromWindows1251(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out.append(QChar(b));
        else if (b < 0xC0)
            out.append(QChar(kCp1251High[b - 0x80]));
        else
            out.append(QChar(char16_t(0x0410 + (b - 0xC0))));
    }
    return out;
}

// A year with two digits pivots at 70: "69" becomes 2069 and "70" becomes 1970. A year with more
// than two digits is taken exactly as written.
int yearOf(const QString& digits)
{
    const int y = digits.toInt();
    if (digits.size() > 2)
        return y;
    return y < 70 ? 2000 + y : 1900 + y;
}

} // namespace

// A leading U+FEFF is removed so the first CSV field or first QIF line does not begin with it. The
// Windows-1251 path has no such step.
QString decodeText(const QByteArray& bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Windows1251)
        return fromWindows1251(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QDate parseStatementDate(const QString& text, bool monthFirst)
{
    // Spaces may pad the day and month in QIF (" 1/ 5'26"); a time may follow the date.
    static const QRegularExpression kDate(
        QStringLiteral(R"(^\s*(\d{1,4})\s*([./-])\s*(\d{1,2})\s*[./'-]\s*(\d{2,4})(?:$|[\sT]))"));
    // The compact form yyyyMMdd is tried first. "20260105" gives 5 January 2026. It matches only
    // when the eight digits are followed by the end, whitespace, 'T', '[' or '.', so a longer run
    // of digits is not taken as a date.
    static const QRegularExpression kCompact(QStringLiteral(R"(^\s*(\d{4})(\d{2})(\d{2})(?:$|[\sT\[.]))"));
    if (const auto m = kCompact.match(text); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const auto m = kDate.match(text);
    if (!m.hasMatch())
        return {};
    const QString first = m.captured(1);
    const int a = first.toInt();
    const int b = m.captured(3).toInt();
    const QString last = m.captured(4);
    // When the first number has four digits the order is year, month, day. The last number may
    // then have at most two digits: "2026-01-05" is read, "2026-01-2026" is invalid.
    if (first.size() == 4) // yyyy-MM-dd
        return last.size() <= 2 ? QDate(a, b, last.toInt()) : QDate();
    // A first number of three digits matches no supported form.
    if (first.size() > 2)
        return {};
    const int year = yearOf(last);
    // Dotted dates are always day first. With '/' or '-', the day comes first when the first
    // number is above 12, or when monthFirst is off and the second number is at most 12. Examples:
    // "05/01/26" is 5 January without monthFirst and 1 May with it; "13/01/26" is day first either
    // way; "01/13/26" is 13 January. A day or month out of range gives an invalid QDate, which the
    // callers reject.
    const bool slash = m.captured(2) != QLatin1String(".");
    const bool dayFirst = !slash || a > 12 || (!monthFirst && b <= 12);
    return dayFirst ? QDate(year, b, a) : QDate(year, a, b);
}

// A memo equal to the payee is not repeated. ("Shop", "Shop") gives "Shop", ("", "card") gives
// "card", and ("Shop", "card") gives "Shop card".
QString payeeAndMemo(const QString& payee, const QString& memo)
{
    if (memo.isEmpty() || memo == payee)
        return payee;
    return payee.isEmpty() ? memo : payee + QLatin1Char(' ') + memo;
}

// The amount is read in steps. Spaces, apostrophes and no-break spaces used as digit groups are
// dropped, and U+2212 becomes '-'. Currency text is cut off, parentheses set the sign, and the
// last '.' or ',' decides which mark groups digits and which marks decimals. The shape is then
// checked strictly, and the normalized "1234.56" form goes to Money::parse.
std::optional<Money> parseStatementAmount(const QString& input)
{
    QString t;
    t.reserve(input.size());
    for (const QChar c : input) {
        if (c.isSpace() || c == QLatin1Char('\'') || c == QChar(0x00A0) || c == QChar(0x202F))
            continue;
        t.append(c == QChar(0x2212) ? QLatin1Char('-') : c);
    }
    // A currency written beside the number: "12.50 руб.", "$12.50".
    static const QRegularExpression kCurrency(QStringLiteral(R"(^[^\d+\-(.,]+|[^\d)]+$)"));
    // A leading run that holds no digit, sign, '(' or mark is cut, and so is a trailing run of
    // anything but digits and ')'. So "12.50руб." and "$12.50" both become "12.50", and a trailing
    // "12." becomes "12".
    t.remove(kCurrency);
    bool negative = false;
    // "(12.50)" is read as -12.50; the minus is applied after parsing.
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        negative = true;
        t = t.mid(1, t.size() - 2);
    }
    // One sign at most: "+-5" and "(-5)" say two things at once.
    if (t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    // Empty text is refused, and so are two signs: "(-5)", and "+-5", where the '+' is found in
    // the original input.
    if (t.isEmpty() || ((negative || input.contains(QLatin1Char('+'))) && t.startsWith(QLatin1Char('-'))))
        return std::nullopt;
    const qsizetype lastDot = t.lastIndexOf(QLatin1Char('.'));
    const qsizetype lastComma = t.lastIndexOf(QLatin1Char(','));
    const qsizetype point = std::max(lastDot, lastComma);
    QChar group, decimal;
    if (point >= 0) {
        const QChar p = t[point];
        const QChar other = p == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
        // "1.234.567" groups thousands; a decimal part has at most two digits. A lone point
        // before three digits ("1.005", "12,345") may be either, so it is no amount.
        const bool groupOnly = t.count(other) == 0 && t.count(p) > 1;
        // One kind of mark appearing more than once only groups digits: "1.234.567". With both
        // kinds, the last one is the decimal mark: in "1,234.56" the point is decimal and the
        // comma groups. A single mark with one or two digits after it is decimal ("12,5"); with
        // exactly three after it, as in "1.005", the amount is refused.
        if (t.count(other) == 0 && t.count(p) == 1 && t.size() - point - 1 == 3)
            return std::nullopt;
        group = groupOnly ? p : other;
        decimal = groupOnly ? QChar() : p;
    }
    // -?, the whole part (digits, or groups of three after the first one to three), then at most
    // two decimal places.
    qsizetype i = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Counts only ASCII digits, so digits from other scripts end the run and the amount is
    // refused.
    const auto digitsAt = [&t](qsizetype from) {
        qsizetype n = 0;
        while (from + n < t.size() && t[from + n].isDigit() && t[from + n].unicode() < 0x80)
            ++n;
        return n;
    };
    const qsizetype lead = digitsAt(i);
    if (lead == 0)
        return std::nullopt;
    i += lead;
    // With grouping the whole part is one to three digits, then each grouping mark must be
    // followed by exactly three digits. "1,234,567.89" passes; "1234,567.00" fails because it
    // leads with four digits.
    if (!group.isNull() && t.count(group) > 0) {
        if (lead > 3)
            return std::nullopt;
        while (i < t.size() && t[i] == group) {
            if (digitsAt(i + 1) != 3)
                return std::nullopt;
            i += 4;
        }
    }
    // The decimal part must have one or two digits, so "1,005.123" is refused.
    if (!decimal.isNull() && i < t.size() && t[i] == decimal) {
        const qsizetype places = digitsAt(i + 1);
        if (places < 1 || places > 2)
            return std::nullopt;
        i += 1 + places;
    }
    // Anything left over, such as the letter in "1a2", means the text is not an amount.
    if (i != t.size())
        return std::nullopt;
    // Example: "1 234,56" loses its space, and ',' is the decimal mark since no '.' is present, so
    // Money::parse gets "1234.56".
    if (!group.isNull())
        t.remove(group);
    if (!decimal.isNull())
        t.replace(decimal, QLatin1Char('.'));
    const std::optional<Money> money = Money::parse(t);
    if (!money)
        return std::nullopt;
    return negative ? -*money : *money;
}

// ---- CSV ------------------------------------------------------------------------------------

std::vector<CsvRecord> splitCsv(const QString& text, QChar separator, ReadControl* control)
{
    // The parser goes through the text once, switching between a quoted and an unquoted state. It
    // builds the current field and record and counts lines so that each record knows the line it
    // starts on, even when a quoted field spans several lines.
    std::vector<CsvRecord> records;
    CsvRecord record;
    QString field;
    bool quoted = false;    // inside quotes
    bool wasQuoted = false; // the field began with a quote
    int line = 1;
    record.line = 1;
    const auto endField = [&] {
        // Unquoted fields are trimmed. Quoted fields keep their spaces, and text written after the
        // closing quote is kept too: `"a"b` reads as "ab".
        record.fields.append(wasQuoted ? field : field.trimmed());
        field.clear();
        wasQuoted = false;
    };
    const auto endRecord = [&](int nextLine) {
        endField();
        // A record of one empty field, from an empty or all-space line, is dropped. A line ";"
        // holds two empty fields and is kept.
        const bool blank = record.fields.size() == 1 && record.fields.front().isEmpty();
        if (!blank)
            records.push_back(record);
        record = CsvRecord{};
        record.line = nextLine;
    };
    // A lone CR ends a line as LF does (files from old Macs); CR LF is one line end.
    const auto lineEnd = [&text](qsizetype i) {
        return text[i] == QLatin1Char('\n') ||
               (text[i] == QLatin1Char('\r') && (i + 1 == text.size() || text[i + 1] != QLatin1Char('\n')));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The check runs every 65536 characters, starting at 0. The doubled total keeps splitting
        // within 0–50%; readCsv reports the second half.
        if (control && (i & 0xFFFF) == 0)
            control->check(i, text.size() * 2); // the first half of the read
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes, "" stands for one quote character.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field.append(c);
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // A line end inside quotes stays in the field but still counts, so the line
                // numbers of later records stay right.
                if (lineEnd(i))
                    ++line;
                field.append(c);
            }
            continue;
        }
        // A quote opens a quoted field only when nothing but spaces came before it in the field;
        // those spaces are dropped. A quote in the middle of a field is kept as written.
        if (c == QLatin1Char('"') && field.trimmed().isEmpty()) {
            field.clear();
            quoted = wasQuoted = true;
        } else if (c == separator) {
            endField();
        } else if (lineEnd(i)) {
            ++line;
            endRecord(line);
        } else if (c != QLatin1Char('\r')) {
            field.append(c);
        }
    }
    // The error names the line where the unfinished record began.
    if (quoted)
        throw StatementError(record.line, QStringLiteral("кавычки не закрыты до конца файла."));
    // The last record is flushed. After a final line end it is blank and dropped.
    endRecord(line);
    return records;
}

namespace {

// A negative column gives a null string, so a column the statement lacks reads as empty. A column
// past the record's end throws and names it from 1: column 3 is reported as 4.
QString field(const CsvRecord& r, int column, const QString& name)
{
    if (column < 0)
        return QString();
    if (column >= r.fields.size())
        throw StatementError(r.line, QStringLiteral("нет столбца %1 (%2).").arg(column + 1).arg(name));
    return r.fields[column];
}

// emptyIsZero lets a blank income or expense cell count as zero, as when only one of the two is
// filled in a row.
Money amountField(const CsvRecord& r, int column, const QString& name, bool emptyIsZero)
{
    const QString text = field(r, column, name);
    if (emptyIsZero && text.trimmed().isEmpty())
        return Money();
    const std::optional<Money> m = parseStatementAmount(text);
    if (!m)
        throw StatementError(r.line, QStringLiteral("не удалось прочитать сумму \"%1\".").arg(text));
    return *m;
}

} // namespace

std::vector<StatementRow> readCsv(const QByteArray& bytes, const CsvOptions& o, ReadControl* control,
                                  StatementFacts* facts)
{
    const std::vector<CsvRecord> records = splitCsv(decodeText(bytes, o.encoding), o.separator, control);
    std::vector<StatementRow> rows;
    // Header lines are counted in records, not text lines, so blank lines that splitCsv dropped do
    // not count. A negative headerLines is clamped to 0.
    for (std::size_t i = std::max(0, o.headerLines); i < records.size(); ++i) {
        const CsvRecord& r = records[i];
        // Reports every 4096 records as records.size() + i out of twice that size, continuing from
        // where splitCsv stopped.
        if (control && (i & 0xFFF) == 0)
            control->check(qint64(records.size() + i), qint64(records.size()) * 2);
        // Tested before the row is added, so at most kMaxStatementRows rows come out.
        if (rows.size() == std::size_t(kMaxStatementRows))
            throw StatementError(r.line, tooManyRowsMessage());
        StatementRow row;
        row.line = r.line;
        const QString dateText = field(r, o.dateColumn, QStringLiteral("дата"));
        // CSV dates are read without monthFirst; "01/13/26" still works because 13 cannot be a
        // month.
        row.date = parseStatementDate(dateText);
        if (!row.date.isValid())
            throw StatementError(r.line, QStringLiteral("не удалось прочитать дату \"%1\".").arg(dateText));
        if (o.amountColumn >= 0) {
            row.amount = amountField(r, o.amountColumn, QStringLiteral("сумма"), false);
        } else {
            const Money in = amountField(r, o.incomeColumn, QStringLiteral("приход"), true);
            const Money out = amountField(r, o.expenseColumn, QStringLiteral("расход"), true);
            // The expense may be written with or without a minus, and its absolute value is
            // subtracted. Income 0 with expense "-50" gives -50; income 100 with expense 30 gives
            // 70.
            row.amount = in - (out.isNegative() ? -out : out);
        }
        row.text = field(r, o.descriptionColumn, QStringLiteral("описание")).simplified();
        // Each row overwrites the balance, so facts end with the balance and date of the last row
        // in the file.
        if (o.balanceColumn >= 0 && facts) {
            facts->closingBalance = amountField(r, o.balanceColumn, QStringLiteral("остаток"), false);
            facts->balanceDate = row.date;
        }
        rows.push_back(row);
    }
    return rows;
}

CsvOptions guessCsvOptions(const QByteArray& bytes)
{
    CsvOptions o;
    // The probe keeps its state, and hasError() covers the whole input once it is decoded.
    QStringDecoder probe(QStringDecoder::Utf8);
    const QString text = probe.decode(bytes);
    if (probe.hasError())
        o.encoding = TextEncoding::Windows1251;
    // Only the text up to the first LF is counted; a CR left at its end matches none of the
    // candidates.
    const QString first = text.section(QLatin1Char('\n'), 0, 0);
    qsizetype best = 0;
    // The strict '>' keeps the earlier candidate on a tie, and when none occurs the default ';'
    // stays. "a,b;c,d" gives ','.
    for (const QChar c : {QLatin1Char(';'), QLatin1Char(','), QLatin1Char('\t'), QLatin1Char('|')})
        if (const qsizetype n = first.count(c); n > best) {
            best = n;
            o.separator = c;
        }
    return o;
}

// ---- QIF ------------------------------------------------------------------------------------

namespace {

// Lines ended by CR LF, LF or a lone CR.
QStringList textLines(const QString& text)
{
    // "a\r\nb\rc" gives "a", "b" and "c". A final line end leaves one empty last entry, which
    // readQif skips as blank.
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    lines.append(text.mid(start));
    return lines;
}

} // namespace

std::vector<StatementRow> readQif(const QByteArray& bytes, ReadControl* control)
{
    // Banks write QIF in UTF-8 or in the Windows code page; text that is not UTF-8 is the latter.
    QStringDecoder probe(QStringDecoder::Utf8);
    const QString probed = probe.decode(bytes);
    const QString text = probe.hasError() ? decodeText(bytes, TextEncoding::Windows1251) : probed;
    const QStringList lines = textLines(text);

    // Quicken writes month/day; a day above 12 in front shows the file is day/month.
    bool monthFirst = true;
    // The whole file is scanned before any record is read. One slash date on a D line whose first
    // number is above 12 switches every date in the file to day first.
    static const QRegularExpression kSlashDay(QStringLiteral(R"(^\s*(\d{1,2})\s*/)"));
    for (const QString& l : lines)
        if (l.startsWith(QLatin1Char('D')))
            if (const auto m = kSlashDay.match(l.mid(1)); m.hasMatch() && m.captured(1).toInt() > 12)
                monthFirst = false;

    std::vector<StatementRow> rows;
    bool inTransactions = true; // a file may begin without a !Type line
    // An !Account record names the account the operations after it belong to (a file of several
    // accounts, as the program's own export writes); its N line is the name.
    bool inAccount = false;
    QString account;
    bool openingBalance = false; // L[own account]: the account's opening balance, no operation
    StatementRow row;
    QString payee, memo, amountText, dateText;
    int amountLine = 0, dateLine = 0;
    // T takes precedence over U. U fills the amount only while none is set, a later T replaces it,
    // and a second T is an error.
    bool amountFromT = false;
    bool any = false;
    // Every record ends with ^: a record left open (a lost ^ merging two operations, or a file cut
    // short) is refused rather than read as a guess.
    const auto unfinished = [&] {
        return StatementError(row.line, QStringLiteral("операция не завершена строкой ^ (файл обрезан или в нем "
                                                       "пропущен конец операции)."));
    };
    // Checks the date and amount in that order, and each parse error names the line of its own
    // field. A record marked as an opening balance is still checked fully but not added.
    const auto finish = [&] {
        if (dateText.isNull())
            throw StatementError(row.line, QStringLiteral("у операции нет даты (строка D)."));
        if (amountText.isNull())
            throw StatementError(row.line, QStringLiteral("у операции нет суммы (строка T)."));
        row.date = parseStatementDate(dateText, monthFirst);
        if (!row.date.isValid())
            throw StatementError(dateLine, QStringLiteral("не удалось прочитать дату \"%1\".").arg(dateText));
        const std::optional<Money> amount = parseStatementAmount(amountText);
        if (!amount)
            throw StatementError(amountLine, QStringLiteral("не удалось прочитать сумму \"%1\".").arg(amountText));
        if (rows.size() == std::size_t(kMaxStatementRows))
            throw StatementError(row.line, tooManyRowsMessage());
        row.amount = *amount;
        row.text = payeeAndMemo(payee, memo);
        row.account = account;
        if (!openingBalance)
            rows.push_back(row);
        openingBalance = false;
        row = StatementRow{};
        payee.clear();
        memo.clear();
        amountText = QString();
        dateText = QString();
        amountFromT = false;
        any = false;
    };
    const auto secondField = [](int line, const QString& what) {
        return StatementError(line, QStringLiteral("вторая %1 в одной операции: перед этой строкой нет строки ^ "
                                                   "(конец операции).")
                                        .arg(what));
    };
    for (int i = 0; i < lines.size(); ++i) {
        // The check runs every 4096 lines, across the full range of progress.
        if (control && (i & 0xFFF) == 0)
            control->check(i, lines.size());
        const int lineNo = i + 1;
        const QString& l = lines[i];
        if (l.trimmed().isEmpty())
            continue;
        const QChar code = l[0];
        const QString value = l.mid(1).trimmed();
        if (code == QLatin1Char('!')) {
            // A ! line while a record is open means the ^ before it is missing.
            if (any)
                throw unfinished();
            inAccount = false;
            if (value.startsWith(QLatin1String("Type:"), Qt::CaseInsensitive)) {
                static const QStringList kKinds = {QStringLiteral("bank"), QStringLiteral("cash"),
                                                   QStringLiteral("ccard"), QStringLiteral("oth a"),
                                                   QStringLiteral("oth l")};
                // The type is compared trimmed and in any case. Any other type skips every line
                // until the next ! line.
                inTransactions = kKinds.contains(value.mid(5).trimmed().toLower());
            } else if (value.compare(QLatin1String("Account"), Qt::CaseInsensitive) == 0) {
                inTransactions = false;
                inAccount = true;
            }
            continue;
        }
        // Inside an !Account block only N is kept, as the account name, until ^ closes the block.
        if (inAccount) {
            if (code == QLatin1Char('^'))
                inAccount = false;
            else if (code == QLatin1Char('N'))
                account = value.simplified();
            continue;
        }
        if (!inTransactions)
            continue;
        // A ^ with no fields before it is ignored.
        if (code == QLatin1Char('^')) {
            if (any)
                finish();
            continue;
        }
        // The first field line of a record fixes row.line, which the error messages use.
        if (!any) {
            any = true;
            row.line = lineNo;
        }
        switch (code.unicode()) {
        case 'D':
            if (!dateText.isNull())
                throw secondField(lineNo, QStringLiteral("дата"));
            dateText = value;
            dateLine = lineNo;
            break;
        case 'T':
            if (amountFromT)
                throw secondField(lineNo, QStringLiteral("сумма"));
            amountText = value;
            amountLine = lineNo;
            amountFromT = true;
            break;
        case 'U':
            if (amountText.isNull()) {
                amountText = value;
                amountLine = lineNo;
            }
            break;
        case 'P':
            payee = value.simplified();
            break;
        case 'M':
            memo = value.simplified();
            break;
        // A plain category is stored. "[name]" equal to the current account marks an opening
        // balance, and any other bracketed name adds nothing. The comparison is exact, against the
        // name as simplified from its N line.
        case 'L':
            if (!value.startsWith(QLatin1Char('['))) // [Account] is a transfer, not a category
                row.category = value;
            else if (!account.isEmpty() && value == QLatin1Char('[') + account + QLatin1Char(']'))
                openingBalance = true;
            break;
        default:
            break; // numbers, cleared marks, addresses and splits add nothing here
        }
    }
    // The file ended inside a record.
    if (any)
        throw unfinished();
    return rows;
}

// ---- Any statement --------------------------------------------------------------------------

std::vector<StatementRow> readStatementFile(const QString& path, const CsvOptions& csv, ReadControl* control,
                                            StatementFacts* facts)
{
    const QFileInfo info(path);
    // A device or a pipe would be read for ever.
    if (!info.isFile())
        throw StoreError(QStringLiteral("Это не файл выписки:\n%1").arg(path), kAttentionTitle);
    const auto tooLarge = [&path] {
        return StoreError(QStringLiteral("Файл выписки больше %1 МБ: такой файл не читается. Возьмите в банке "
                                         "выписку за меньший срок.\n%2")
                              .arg(kMaxStatementBytes / (1024 * 1024))
                              .arg(path),
                          kAttentionTitle);
    };
    // The size is checked before opening the file. OFX is passed on by path and is read by
    // readOfx.
    if (info.size() > kMaxStatementBytes)
        throw tooLarge();
    const StatementFormat format = formatOfPath(path);
    if (format == StatementFormat::Ofx)
        return readOfx(path, control, facts);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("Не удалось открыть файл:\n%1").arg(path), kAttentionTitle);
    // At most one byte past the limit is read, so a file that grew after the size check is still
    // refused without reading it all.
    const QByteArray bytes = file.read(kMaxStatementBytes + 1);
    if (bytes.size() > kMaxStatementBytes)
        throw tooLarge();
    return format == StatementFormat::Qif ? readQif(bytes, control) : readCsv(bytes, csv, control, facts);
}

QString emptyStatementReason(StatementFormat format, const CsvOptions& csv)
{
    // Each format names what a row needs; the CSV text also gives the header line count, since a
    // wrong separator or count can leave no rows.
    switch (format) {
    case StatementFormat::Ofx:
        return QStringLiteral("В выписке нет операций (элементов <STMTTRN>).");
    case StatementFormat::Qif:
        return QStringLiteral("В файле нет операций: ни одной записи с датой и суммой, завершенной строкой ^, в "
                              "разделах !Type:Bank, Cash, CCard, Oth A, Oth L.");
    case StatementFormat::Csv:
        break;
    }
    return QStringLiteral("В файле нет строк с операциями после строк заголовка (%1). Проверьте разделитель и "
                          "число строк заголовка.")
        .arg(csv.headerLines);
}

} // namespace vx::store
