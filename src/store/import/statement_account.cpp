/*
 * Works out which bank account a statement file names and which household account fits it.
 * statementAccountId decodes the head bytes as UTF-8 and passes them to a reader for the format:
 * OFX by its ACCTID tag, QIF by the N line of an !Account record, and CSV by nothing.
 * matchingAccount tries an equal name first, then the last four digits, then a name held in the
 * statement's id. Each step runs only when the step before it found nothing.
 */
#include "store/import/statement_account.h"

#include <QRegularExpression>
#include <QStringList>

namespace vx::store {

namespace {
QString decodedHead(const QByteArray& head)
{
    // A cut UTF-8 sequence at the end of the head does not matter: the name stands before it.
    return QString::fromUtf8(head);
}

QString ofxAccountId(const QString& text)
{
    // SGML leaves the element open (<ACCTID>40817...), XML closes it; either way the value runs to
    // the next tag or line end.
    static const QRegularExpression id(QStringLiteral("<ACCTID>\\s*([^<\\r\\n]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = id.match(text);
    // Empty when no ACCTID tag appears in the text.
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

QString qifAccountId(const QString& text)
{
    bool inAccount = false;
    for (const QString& raw : text.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('!'))) {
            // Any other header line, such as a transaction type, closes the account section.
            inAccount = line.compare(QLatin1String("!Account"), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (inAccount && line.startsWith(QLatin1Char('N')) && line.size() > 1)
            return line.mid(1).trimmed();
        // The first N line met inside an !Account section is returned. The ^ line ends the record,
        // so N lines of later records outside the section are never taken for an account name.
        if (inAccount && line == QLatin1String("^"))
            inAccount = false;
    }
    return QString();
}
} // namespace

QString matchingAccount(const QStringList& accounts, const QString& statementId)
{
    const QString id = statementId.trimmed();
    if (id.isEmpty())
        return QString();
    const auto only = [](const QStringList& found) { return found.size() == 1 ? found.front() : QString(); };
    QStringList found;
    for (const QString& a : accounts)
        if (a.compare(id, Qt::CaseInsensitive) == 0)
            found << a;
    if (!found.isEmpty())
        return only(found);
    // Four digits at the end, trailing non-digits allowed: "40817810099910004312" gives "4312",
    // which "Карта *4312" contains. An id with fewer than four digits skips this step.
    static const QRegularExpression kLastDigits(QStringLiteral("(\\d{4})\\D*$"));
    if (const auto m = kLastDigits.match(id); m.hasMatch()) {
        for (const QString& a : accounts)
            if (a.contains(m.captured(1)))
                found << a;
        if (!found.isEmpty())
            return only(found);
    }
    // Names shorter than three characters are skipped, so a one-letter name cannot fit most ids.
    for (const QString& a : accounts)
        if (a.trimmed().size() >= 3 && id.contains(a.trimmed(), Qt::CaseInsensitive))
            found << a;
    return only(found);
}

QString statementAccountId(const QByteArray& head, StatementFormat format)
{
    switch (format) {
    case StatementFormat::Ofx: return ofxAccountId(decodedHead(head));
    case StatementFormat::Qif: return qifAccountId(decodedHead(head));
    case StatementFormat::Csv: return QString();
    }
    return QString();
}

} // namespace vx::store
