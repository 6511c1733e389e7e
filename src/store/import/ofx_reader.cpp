#include "store/import/statement.h"

#include <QDateTime>
#include <QFile>
#include <libofx/libofx.h>

// OFX and QFX through LibOFX: it reads both the SGML (1.x) and the XML (2.x) forms and converts
// the text to UTF-8.
namespace vx::store {

namespace {

struct Collected {
    struct Raw {
        QDate date;
        std::optional<Money> amount;
        QString text;
    };
    std::vector<Raw> rows;
};

QString ofxText(const char* s)
{
    return QString::fromUtf8(s).simplified();
}

int onTransaction(const OfxTransactionData data, void* user)
{
    auto* c = static_cast<Collected*>(user);
    Collected::Raw raw;
    // LibOFX gives the moment of the day in UTC; a statement's date is a calendar day, so the day
    // is read in UTC too and no time zone can move it.
    const time_t when =
        data.date_posted_valid ? data.date_posted : (data.date_initiated_valid ? data.date_initiated : time_t(0));
    if (data.date_posted_valid || data.date_initiated_valid)
        raw.date = QDateTime::fromSecsSinceEpoch(qint64(when), Qt::UTC).date();
    if (data.amount_valid)
        raw.amount = Money::fromDouble(data.amount);
    const QString name = data.name_valid ? ofxText(data.name) : QString();
    const QString memo = data.memo_valid ? ofxText(data.memo) : QString();
    raw.text = payeeAndMemo(name, memo);
    c->rows.push_back(raw);
    return 0;
}

// What the file itself says of each <STMTTRN>, in order: its line, and the texts of its date and
// amount. The library reads a missing or broken amount as 0 and moves a date by the time zone, so
// both are taken from the text, and a row the library gives can name its line.
struct Block {
    int line = 0;
    QByteArray date;   // DTPOSTED
    QByteArray amount; // TRNAMT; null when absent
    int amountLine = 0;
};

QByteArray elementValue(const QByteArray& bytes, qsizetype from)
{
    qsizetype end = from;
    while (end < bytes.size() && bytes[end] != '<' && bytes[end] != '\r' && bytes[end] != '\n')
        ++end;
    return bytes.mid(from, end - from).trimmed();
}

std::vector<Block> transactionBlocks(const QByteArray& bytes)
{
    std::vector<Block> blocks;
    int line = 1;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ++line;
            continue;
        }
        if (bytes[i] != '<')
            continue;
        const qsizetype close = bytes.indexOf('>', i);
        if (close < 0)
            break;
        const QByteArray tag = bytes.mid(i + 1, close - i - 1).trimmed().toUpper();
        if (tag == "STMTTRN")
            blocks.push_back(Block{line, {}, {}, line});
        else if (!blocks.empty() && tag == "DTPOSTED")
            blocks.back().date = elementValue(bytes, close + 1);
        else if (!blocks.empty() && tag == "TRNAMT") {
            blocks.back().amount = elementValue(bytes, close + 1);
            if (blocks.back().amount.isNull())
                blocks.back().amount = QByteArray("");
            blocks.back().amountLine = line;
        }
    }
    return blocks;
}

} // namespace

std::vector<StatementRow> readOfx(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("Не удалось открыть файл:\n%1").arg(path), kAttentionTitle);
    const QByteArray bytes = file.readAll();
    file.close();
    if (!bytes.toUpper().contains("<OFX>"))
        throw StatementError(1, QStringLiteral("это не выписка OFX (нет элемента <OFX>)."));
    const std::vector<Block> blocks = transactionBlocks(bytes);

    // The library writes its progress to the console unless told not to.
    ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = ofx_DEBUG4_msg =
        ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg = ofx_ERROR_msg = 0;
    Collected collected;
    LibofxContextPtr context = libofx_get_new_context();
    ofx_set_transaction_cb(context, onTransaction, &collected);
    const QByteArray local = QFile::encodeName(path);
    const int status = libofx_proc_file(context, local.constData(), OFX);
    libofx_free_context(context);
    (void)status; // not 0 for sound files too; what counts is whether the operations came through
    if (collected.rows.empty() && !blocks.empty())
        throw StatementError(blocks.front().line, QStringLiteral("не удалось прочитать выписку OFX."));

    std::vector<StatementRow> rows;
    rows.reserve(collected.rows.size());
    const bool matched = blocks.size() == collected.rows.size();
    for (std::size_t i = 0; i < collected.rows.size(); ++i) {
        const Collected::Raw& raw = collected.rows[i];
        StatementRow row{raw.date, raw.amount.value_or(Money()), raw.text, QString(), matched ? blocks[i].line : 1};
        if (matched) {
            const Block& b = blocks[i];
            if (b.amount.isNull())
                throw StatementError(b.line, QStringLiteral("у операции нет суммы (TRNAMT)."));
            const std::optional<Money> amount = parseStatementAmount(QString::fromLatin1(b.amount));
            if (!amount)
                throw StatementError(
                    b.amountLine,
                    QStringLiteral("не удалось прочитать сумму \"%1\".").arg(QString::fromLatin1(b.amount)));
            row.amount = *amount;
            // yyyyMMdd comes first whatever time and zone follow.
            if (const QDate day = parseStatementDate(QString::fromLatin1(b.date.left(8))); day.isValid())
                row.date = day;
        }
        if (!row.date.isValid())
            throw StatementError(row.line, QStringLiteral("у операции нет даты (DTPOSTED)."));
        rows.push_back(row);
    }
    return rows;
}

} // namespace vx::store
