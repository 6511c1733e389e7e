/*
 * Escapes household names and currency signs into journal account parts and quoted commodities.
 * Any character that would end or split a name is written as '%' and two hex digits, or as '%u'
 * and four hex digits above 0xFF. '%' is escaped as well, so the original text can be read back.
 */
#include "documents/ledger_names.h"

namespace vx::documents {

namespace {

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

void appendEscaped(QString& out, char16_t c)
{
    static const char hex[] = "0123456789ABCDEF";
    out += QLatin1Char('%');
    if (c > 0xFF) {
        out += QLatin1Char('u');
        out += QLatin1Char(hex[(c >> 12) & 0xF]);
        out += QLatin1Char(hex[(c >> 8) & 0xF]);
    }
    out += QLatin1Char(hex[(c >> 4) & 0xF]);
    out += QLatin1Char(hex[c & 0xF]);
}

} // namespace

// Example for spaces: "a  b " gives "a %20b%20". A space survives only between other characters
// and never after another space, so a name never holds the double space that parts it from its
// amount.
QString ledgerAccountPart(const QString& text, const QString& emptyName)
{
    if (text.isEmpty())
        return emptyName;
    QString out;
    out.reserve(text.size() + 8);
    const qsizetype last = text.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        const char16_t c = text[i].unicode();
        bool escape = c == u':' || c == u'%' || isControl(c);
        if (c == u' ')
            escape = i == 0 || i == last || text[i - 1] == QLatin1Char(' ');
        // Only the first character is checked for a bracket; brackets further in are kept.
        if (i == 0 && (c == u'(' || c == u'['))
            escape = true;
        if (escape)
            appendEscaped(out, c);
        else
            out += QChar(c);
    }
    return out;
}

QString ledgerCommodity(const QString& text)
{
    // An empty sign gets a quoted placeholder rather than an empty pair of quotes.
    if (text.isEmpty())
        return QStringLiteral("\"(без обозначения)\"");
    QString out;
    out.reserve(text.size() + 8);
    out += QLatin1Char('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool escape = c == u'"' || c == u';' || c == u'\\' || c == u'%' || isControl(c)
            || (i == 0 && c == u'(');
        if (escape)
            appendEscaped(out, c);
        else
            out += QChar(c);
    }
    out += QLatin1Char('"');
    return out;
}

} // namespace vx::documents
