#include "store/import/statement.h"

#include <QDateTime>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <libofx/libofx.h>

// OFX and QFX: both the SGML form (1.x, leaf elements left unclosed) and the XML form (2.x) are
// read here in one pass over the bytes, so a statement of any size costs about as much as reading
// the file. Every operation is read whole (date, amount, text) and checked against the calendar
// and the file's structure; a file cut short or built wrong is refused with its line. LibOFX, whose
// reading grows with the square of the operations, reads only investment statements, which hold
// operations of other shapes, within small limits.
namespace vx::store {

namespace {

// The largest investment statement handed to LibOFX: well under a second on an ordinary machine.
constexpr qint64 kMaxLibraryBytes = 1024 * 1024;
constexpr int kMaxLibraryOperations = 2'000;
// Deeper than any statement nests: a file past it is built wrong (and would make closing slow).
constexpr std::size_t kMaxDepth = 64;

enum class Charset { Auto, Utf8, Cp1251, Latin1 };

Charset charsetNamed(const QByteArray& name)
{
    const QByteArray n = name.trimmed().toUpper();
    if (n.contains("UTF-8") || n.contains("UTF8"))
        return Charset::Utf8;
    if (n.contains("1251"))
        return Charset::Cp1251;
    if (n.contains("1252") || n.contains("8859-1") || n.contains("LATIN"))
        return Charset::Latin1;
    return Charset::Auto;
}

QString decodeEntities(QString t)
{
    if (!t.contains(QLatin1Char('&')))
        return t;
    QString out;
    out.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const qsizetype semi = t[i] == QLatin1Char('&') ? t.indexOf(QLatin1Char(';'), i) : -1;
        if (semi < 0 || semi - i > 10) {
            out.append(t[i]);
            continue;
        }
        const QString name = t.mid(i + 1, semi - i - 1);
        QString c;
        if (name == QLatin1String("amp"))
            c = QStringLiteral("&");
        else if (name == QLatin1String("lt"))
            c = QStringLiteral("<");
        else if (name == QLatin1String("gt"))
            c = QStringLiteral(">");
        else if (name == QLatin1String("quot"))
            c = QStringLiteral("\"");
        else if (name == QLatin1String("apos"))
            c = QStringLiteral("'");
        else if (name == QLatin1String("nbsp"))
            c = QStringLiteral(" ");
        else if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                         : name.mid(1).toUInt(&ok);
            if (ok && code > 0 && code <= 0x10FFFF)
                c = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        }
        if (c.isNull()) {
            out.append(t[i]);
            continue;
        }
        out.append(c);
        i = semi;
    }
    return out;
}

// yyyyMMdd, then at most a time, its fraction and a zone in brackets: "20260305120000.000[+3:MSK]".
// The calendar day is the date; invalid when the day is not in the calendar or anything else follows.
QDate ofxDate(const QByteArray& v)
{
    if (v.size() < 8)
        return {};
    for (int i = 0; i < 8; ++i)
        if (v[i] < '0' || v[i] > '9')
            return {};
    qsizetype i = 8;
    while (i < v.size() && ((v[i] >= '0' && v[i] <= '9') || v[i] == '.'))
        ++i;
    while (i < v.size() && v[i] == ' ')
        ++i;
    if (i < v.size() && (v[i] != '[' || !v.endsWith(']')))
        return {};
    return QDate(v.left(4).toInt(), v.mid(4, 2).toInt(), v.mid(6, 2).toInt());
}

// "-1178.72", "+12", "5,00", ".5": a sign, digits and a decimal point or comma. Places past the
// kopeck must be zeros; anything else is no amount.
std::optional<Money> ofxAmount(const QByteArray& v)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+'))
        negative = v[i++] == '-';
    std::int64_t whole = 0;
    int digits = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i, ++digits) {
        if (digits == 16)
            return std::nullopt;
        whole = whole * 10 + (v[i] - '0');
    }
    std::int64_t kopecks = 0;
    int places = 0;
    if (i < v.size() && (v[i] == '.' || v[i] == ',')) {
        for (++i; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i, ++places) {
            if (places < 2)
                kopecks = kopecks * 10 + (v[i] - '0');
            else if (v[i] != '0')
                return std::nullopt;
        }
    }
    if (i != v.size() || digits + places == 0)
        return std::nullopt;
    for (int p = places; p < 2; ++p)
        kopecks *= 10;
    const Money m = Money::fromKopecks(whole * 100 + kopecks);
    return negative ? -m : m;
}

// One <STMTTRN> as the file gives it.
struct Transaction {
    int line = 0;
    QByteArray posted, user, amount, name, memo;
    int postedLine = 0, userLine = 0, amountLine = 0, nameLine = 0, memoLine = 0;
};

struct Element {
    QByteArray name;
    int line = 0;
};

class OfxScanner {
public:
    OfxScanner(const QByteArray& bytes, ReadControl* control) : m_bytes(bytes), m_control(control) {}

    std::vector<StatementRow> read();
    bool investment() const { return m_investment; }
    int operations() const { return int(m_operationLines.size()); }
    const std::vector<int>& operationLines() const { return m_operationLines; }
    int investmentLine() const { return m_investmentLine; }
    const StatementFacts& facts() const { return m_facts; }

private:
    void advanceTo(qsizetype to);
    void readHeader(qsizetype firstTag);
    void leaf(const Element& e, const QByteArray& value);
    void open(const Element& e);
    void close(const QByteArray& name);
    void finishTransaction();
    QString text(const QByteArray& value, int line) const;
    [[noreturn]] void truncated() const;

    const QByteArray& m_bytes;
    ReadControl* m_control;
    qsizetype m_pos = 0;
    int m_line = 1;
    Charset m_charset = Charset::Auto;
    std::vector<Element> m_stack;
    std::optional<Transaction> m_transaction;
    std::vector<StatementRow> m_rows;
    std::vector<int> m_operationLines; // each <STMTTRN> and investment <INVTRAN>, in order
    bool m_investment = false;
    int m_investmentLine = 0;
    StatementFacts m_facts;
};

void OfxScanner::advanceTo(qsizetype to)
{
    const char* p = m_bytes.constData();
    for (qsizetype i = m_pos; i < to; ++i)
        if (p[i] == '\n' || (p[i] == '\r' && (i + 1 == m_bytes.size() || p[i + 1] != '\n')))
            ++m_line;
    m_pos = to;
}

void OfxScanner::readHeader(qsizetype firstTag)
{
    // SGML: "KEY:VALUE" lines before the first element.
    Charset encoding = Charset::Auto, charset = Charset::Auto;
    for (const QByteArray& l : m_bytes.left(firstTag).split('\n')) {
        const qsizetype colon = l.indexOf(':');
        const QByteArray key = l.left(colon).trimmed().toUpper();
        if (key == "ENCODING")
            encoding = charsetNamed(l.mid(colon + 1));
        else if (key == "CHARSET")
            charset = charsetNamed(l.mid(colon + 1));
    }
    m_charset = encoding == Charset::Utf8 ? Charset::Utf8 : charset;
}

QString OfxScanner::text(const QByteArray& value, int line) const
{
    QString t;
    switch (m_charset) {
    case Charset::Utf8: {
        // A header that says UTF-8 over text in another code page would give garbled names.
        QStringDecoder utf8(QStringDecoder::Utf8);
        t = utf8.decode(value);
        if (utf8.hasError())
            throw StatementError(line, QStringLiteral("текст не в кодировке UTF-8, которую называет заголовок "
                                                      "файла. Выписка не прочитана: возьмите ее в банке заново."));
        break;
    }
    case Charset::Cp1251:
        t = decodeText(value, TextEncoding::Windows1251);
        break;
    case Charset::Latin1:
        t = QString::fromLatin1(value);
        break;
    case Charset::Auto: {
        // Banks that name no code page write UTF-8 or the Windows one.
        QStringDecoder utf8(QStringDecoder::Utf8);
        t = utf8.decode(value);
        if (utf8.hasError())
            t = decodeText(value, TextEncoding::Windows1251);
        break;
    }
    }
    return decodeEntities(t).simplified();
}

void OfxScanner::truncated() const
{
    const Element& e = m_stack.back();
    throw StatementError(m_line, QStringLiteral("файл обрывается: элемент <%1> (строка %2) не закрыт.")
                                     .arg(QString::fromLatin1(e.name))
                                     .arg(e.line));
}

void OfxScanner::leaf(const Element& e, const QByteArray& value)
{
    if (!m_transaction) {
        // The closing balance: <LEDGERBAL><BALAMT>...<DTASOF>...; one that cannot be read is not shown.
        if (!m_stack.empty() && m_stack.back().name == "LEDGERBAL") {
            if (e.name == "BALAMT")
                m_facts.closingBalance = ofxAmount(value);
            else if (e.name == "DTASOF")
                m_facts.balanceDate = ofxDate(value);
        }
        return;
    }
    Transaction& t = *m_transaction;
    const auto once = [&](QByteArray& field, int* line, const QString& what) {
        if (!field.isNull())
            throw StatementError(e.line, QStringLiteral("второй элемент <%1> в одной операции (%2).")
                                             .arg(QString::fromLatin1(e.name), what));
        field = value.isNull() ? QByteArray("") : value;
        if (line)
            *line = e.line;
    };
    if (e.name == "DTPOSTED")
        once(t.posted, &t.postedLine, QStringLiteral("дата"));
    else if (e.name == "DTUSER")
        once(t.user, &t.userLine, QStringLiteral("дата"));
    else if (e.name == "TRNAMT")
        once(t.amount, &t.amountLine, QStringLiteral("сумма"));
    else if (e.name == "NAME" && t.name.isNull()) { // the payee's own, or the one inside <PAYEE>
        t.name = value;
        t.nameLine = e.line;
    } else if (e.name == "MEMO" && t.memo.isNull()) {
        t.memo = value;
        t.memoLine = e.line;
    }
}

void OfxScanner::open(const Element& e)
{
    if (m_stack.size() == kMaxDepth)
        throw StatementError(e.line, QStringLiteral("элементы вложены глубже %1 уровней.").arg(kMaxDepth));
    if (e.name == "STMTTRN") {
        if (m_transaction)
            throw StatementError(e.line, QStringLiteral("операция <STMTTRN> внутри другой операции (строка %1).")
                                             .arg(m_transaction->line));
        if (m_operationLines.size() == std::size_t(kMaxStatementRows))
            throw StatementError(e.line, tooManyRowsMessage());
        m_transaction.emplace();
        m_transaction->line = e.line;
        m_operationLines.push_back(e.line);
    } else if (e.name == "INVTRAN") {
        m_operationLines.push_back(e.line);
    } else if (e.name == "INVSTMTRS" && !m_investment) {
        m_investment = true;
        m_investmentLine = e.line;
    }
    m_stack.push_back(e);
}

void OfxScanner::close(const QByteArray& name)
{
    auto it = std::find_if(m_stack.rbegin(), m_stack.rend(), [&](const Element& e) { return e.name == name; });
    if (it == m_stack.rend())
        throw StatementError(m_line, QStringLiteral("закрывающий тег </%1> без открывающего.")
                                         .arg(QString::fromLatin1(name)));
    // Elements left open inside it are empty leaves of the SGML form, never an operation.
    const auto from = it.base() - 1;
    for (auto e = from + 1; e != m_stack.end(); ++e)
        if (e->name == "STMTTRN")
            throw StatementError(m_line, QStringLiteral("элемент <STMTTRN> (строка %1) не закрыт до </%2>.")
                                             .arg(e->line)
                                             .arg(QString::fromLatin1(name)));
    m_stack.erase(from, m_stack.end());
    if (name == "STMTTRN")
        finishTransaction();
}

void OfxScanner::finishTransaction()
{
    const Transaction t = *m_transaction;
    m_transaction.reset();
    const bool posted = !t.posted.isNull();
    const QByteArray dateText = posted ? t.posted : t.user;
    if (dateText.isNull() || dateText.isEmpty())
        throw StatementError(t.line, QStringLiteral("у операции нет даты (DTPOSTED)."));
    StatementRow row;
    row.line = t.line;
    row.date = ofxDate(dateText);
    if (!row.date.isValid())
        throw StatementError(posted ? t.postedLine : t.userLine,
                             QStringLiteral("не удалось прочитать дату \"%1\".").arg(text(dateText, t.line)));
    if (t.amount.isNull())
        throw StatementError(t.line, QStringLiteral("у операции нет суммы (TRNAMT)."));
    const std::optional<Money> amount = ofxAmount(t.amount);
    if (!amount)
        throw StatementError(t.amountLine, QStringLiteral("не удалось прочитать сумму \"%1\".").arg(text(t.amount, t.amountLine)));
    row.amount = *amount;
    row.text = payeeAndMemo(text(t.name, t.nameLine), text(t.memo, t.memoLine));
    m_rows.push_back(row);
}

std::vector<StatementRow> OfxScanner::read()
{
    const QByteArray& b = m_bytes;
    const qsizetype n = b.size();
    const qsizetype firstTag = b.indexOf('<');
    readHeader(firstTag < 0 ? n : firstTag);
    std::optional<Element> pending; // a start tag: a leaf if text follows, else an aggregate
    QByteArray closedLeaf;          // a leaf just read, whose end tag (XML) may follow
    bool seenOfx = false;
    int tags = 0;
    while (true) {
        qsizetype lt = b.indexOf('<', m_pos);
        if (pending) {
            // The value runs to the next tag; a CDATA section in it is text as it stands, "&" and
            // "<" included (its "&" kept from the entities read below).
            QByteArray value;
            bool cdata = false;
            qsizetype from = m_pos;
            while (lt >= 0 && QByteArrayView(b).sliced(lt).startsWith("<![CDATA[")) {
                const qsizetype end = b.indexOf("]]>", lt + 9);
                if (end < 0) {
                    advanceTo(lt);
                    throw StatementError(m_line, QStringLiteral("файл обрывается внутри раздела CDATA."));
                }
                value += b.mid(from, lt - from);
                value += b.mid(lt + 9, end - lt - 9).replace("&", "&amp;");
                cdata = true;
                from = end + 3;
                lt = b.indexOf('<', from);
            }
            value += b.mid(from, (lt < 0 ? n : lt) - from);
            value = value.trimmed();
            if (!value.isEmpty() || cdata) {
                leaf(*pending, value.isNull() ? QByteArray("") : value);
                closedLeaf = pending->name;
                pending.reset();
            }
        }
        const qsizetype textEnd = lt < 0 ? n : lt;
        advanceTo(textEnd);
        if (lt < 0)
            break;
        if (QByteArrayView(b).sliced(lt).startsWith("<![CDATA[")) { // text outside a leaf: not read
            const qsizetype end = b.indexOf("]]>", lt + 9);
            if (end < 0)
                throw StatementError(m_line, QStringLiteral("файл обрывается внутри раздела CDATA."));
            advanceTo(end + 3);
            continue;
        }
        if (m_control && (tags++ & 0xFFF) == 0)
            m_control->check(m_pos, n);
        if (QByteArrayView(b).sliced(lt).startsWith("<!--")) {
            const qsizetype end = b.indexOf("-->", lt + 4);
            if (end < 0)
                throw StatementError(m_line, QStringLiteral("файл обрывается внутри комментария."));
            advanceTo(end + 3);
            continue;
        }
        const qsizetype gt = b.indexOf('>', lt);
        const qsizetype nextLt = b.indexOf('<', lt + 1);
        if (gt < 0 || (nextLt >= 0 && nextLt < gt)) {
            if (gt < 0 && m_stack.empty() && !pending && !seenOfx)
                break; // no element at all: said below
            throw StatementError(m_line, gt < 0 ? QStringLiteral("файл обрывается внутри тега.")
                                                : QStringLiteral("тег не закрыт знаком >."));
        }
        const QByteArray tag = b.mid(lt + 1, gt - lt - 1).trimmed();
        advanceTo(gt + 1);
        if (tag.startsWith('?') || tag.startsWith('!')) {
            // <?xml ... encoding="..."?>, <?OFX ...?>, a DOCTYPE.
            if (tag.startsWith("?xml")) {
                const qsizetype at = tag.indexOf("encoding=");
                if (at >= 0)
                    m_charset = charsetNamed(tag.mid(at + 10).split(tag[at + 9]).value(0));
                else
                    m_charset = Charset::Utf8;
            }
            continue;
        }
        if (tag.startsWith('/')) {
            const QByteArray name = tag.mid(1).trimmed().toUpper();
            if (pending) { // nothing between: an empty leaf, closed or not
                leaf(*pending, QByteArray(""));
                const bool own = pending->name == name;
                pending.reset();
                closedLeaf.clear();
                if (own)
                    continue;
            }
            if (!closedLeaf.isEmpty() && closedLeaf == name) {
                closedLeaf.clear();
                continue;
            }
            closedLeaf.clear();
            close(name);
            if (name == "OFX" && m_stack.empty())
                break; // anything after the statement is not read
            continue;
        }
        closedLeaf.clear();
        if (pending) {
            open(*pending);
            pending.reset();
        }
        const bool selfClosing = tag.endsWith('/');
        qsizetype nameEnd = 0; // a start tag may carry attributes (XML) or end with "/"
        while (nameEnd < tag.size() && tag[nameEnd] != ' ' && tag[nameEnd] != '/' && tag[nameEnd] != '\t' &&
               tag[nameEnd] != '\r' && tag[nameEnd] != '\n')
            ++nameEnd;
        const QByteArray name = tag.left(nameEnd).toUpper();
        if (!seenOfx) {
            if (name != "OFX")
                throw StatementError(m_line, QStringLiteral("это не выписка OFX (первый элемент <%1>, а не <OFX>).")
                                                 .arg(QString::fromLatin1(name.left(40))));
            seenOfx = true;
        }
        if (selfClosing)
            leaf(Element{name, m_line}, QByteArray(""));
        else
            pending = Element{name, m_line};
    }
    if (!seenOfx)
        throw StatementError(1, QStringLiteral("это не выписка OFX (нет элемента <OFX>)."));
    if (pending && m_stack.empty())
        m_stack.push_back(*pending);
    if (!m_stack.empty())
        truncated();
    return std::move(m_rows);
}

// ---- Investment statements through LibOFX --------------------------------------------------

struct Collected {
    struct Raw {
        QDate date;
        std::optional<Money> amount;
        QString text;
    };
    std::vector<Raw> rows;
};

QString libraryText(const char* s)
{
    return QString::fromUtf8(s).simplified();
}

int onTransaction(const OfxTransactionData data, void* user)
{
    auto* c = static_cast<Collected*>(user);
    Collected::Raw raw;
    // LibOFX gives the moment of the day in UTC; a statement's date is a calendar day, so the day
    // is read in UTC too and no time zone can move it.
    if (data.date_posted_valid || data.date_initiated_valid)
        raw.date = QDateTime::fromSecsSinceEpoch(
                       qint64(data.date_posted_valid ? data.date_posted : data.date_initiated), Qt::UTC)
                       .date();
    if (data.amount_valid)
        raw.amount = Money::fromDouble(data.amount);
    raw.text = payeeAndMemo(data.name_valid ? libraryText(data.name) : QString(),
                            data.memo_valid ? libraryText(data.memo) : QString());
    c->rows.push_back(raw);
    return 0;
}

std::vector<StatementRow> readWithLibrary(const QString& path, const OfxScanner& scanned, qint64 size)
{
    if (size > kMaxLibraryBytes || scanned.operations() > kMaxLibraryOperations)
        throw StatementError(scanned.investmentLine(),
                             QStringLiteral("инвестиционная выписка больше %1 КБ или %2 операций не читается.")
                                 .arg(kMaxLibraryBytes / 1024)
                                 .arg(kMaxLibraryOperations));
    // The library writes its progress to the console unless told not to.
    ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = ofx_DEBUG4_msg =
        ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg = ofx_ERROR_msg = 0;
    Collected collected;
    LibofxContextPtr context = libofx_get_new_context();
    ofx_set_transaction_cb(context, onTransaction, &collected);
    const QByteArray local = QFile::encodeName(path);
    libofx_proc_file(context, local.constData(), OFX); // not 0 for sound files too
    libofx_free_context(context);
    const std::vector<int>& lines = scanned.operationLines();
    const bool matched = lines.size() == collected.rows.size();
    std::vector<StatementRow> rows;
    for (std::size_t i = 0; i < collected.rows.size(); ++i) {
        const Collected::Raw& raw = collected.rows[i];
        const int line = matched ? lines[i] : scanned.investmentLine();
        if (!raw.date.isValid())
            throw StatementError(line, QStringLiteral("у операции нет даты."));
        if (!raw.amount)
            throw StatementError(line, QStringLiteral("у операции нет суммы."));
        rows.push_back(StatementRow{raw.date, *raw.amount, raw.text, QString(), line});
    }
    return rows;
}

} // namespace

std::vector<StatementRow> readOfx(const QString& path, ReadControl* control, StatementFacts* facts)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("Не удалось открыть файл:\n%1").arg(path), kAttentionTitle);
    const QByteArray bytes = file.read(kMaxStatementBytes + 1);
    file.close();
    if (bytes.size() > kMaxStatementBytes)
        throw StoreError(QStringLiteral("Файл выписки больше %1 МБ: такой файл не читается.\n%2")
                             .arg(kMaxStatementBytes / (1024 * 1024))
                             .arg(path),
                         kAttentionTitle);
    OfxScanner scanner(bytes, control);
    std::vector<StatementRow> rows = scanner.read();
    if (facts)
        *facts = scanner.facts();
    if (scanner.investment())
        return readWithLibrary(path, scanner, bytes.size());
    return rows;
}

} // namespace vx::store
