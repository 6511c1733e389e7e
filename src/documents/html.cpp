#include "documents/html.h"

#include <QList>
#include <iconv.h>
#include <unordered_map>

namespace vx::documents {

namespace {
// Converts one code point; empty when Windows-1251 has no such character.
QByteArray encodeChar(iconv_t cd, char32_t cp)
{
    const QByteArray in = QString::fromUcs4(&cp, 1).toUtf8();
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = size_t(in.size());
    char out[8];
    char* outPtr = out;
    size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0)
        return {};
    return QByteArray(out, int(sizeof out - outLeft));
}

struct Converter {
    iconv_t cd = iconv_open("WINDOWS-1251", "UTF-8");
    ~Converter() { if (cd != iconv_t(-1)) iconv_close(cd); }
};

// Opening a converter costs more than escaping a cell: one per thread serves every call, and
// each character is looked up once.
Converter& converter()
{
    thread_local Converter c;
    return c;
}

const QByteArray& encoded(Converter& c, char32_t cp)
{
    thread_local std::unordered_map<char32_t, QByteArray> known;
    auto it = known.find(cp);
    if (it == known.end())
        it = known.emplace(cp, encodeChar(c.cd, cp)).first;
    return it->second;
}
} // namespace

namespace {
// The code point at i and how many UTF-16 units it takes; a lone surrogate stands for itself.
char32_t codePointAt(QStringView text, qsizetype i, qsizetype& units)
{
    const QChar ch = text[i];
    if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(ch, text[i + 1]);
    }
    units = 1;
    return ch.unicode();
}
} // namespace

QString htmlEscape(const QString& text)
{
    Converter& c = converter();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0, units = 1; i < text.size(); i += units) {
        const char32_t cp = codePointAt(text, i, units);
        switch (cp) {
        case U'&': out += QLatin1String("&amp;"); continue;
        case U'<': out += QLatin1String("&lt;"); continue;
        case U'>': out += QLatin1String("&gt;"); continue;
        case U'"': out += QLatin1String("&quot;"); continue;
        default: break;
        }
        if (cp < 0x80 || !encoded(c, cp).isEmpty())
            out.append(text.constData() + i, units);
        else
            out += QStringLiteral("&#%1;").arg(quint32(cp));
    }
    return out;
}

QByteArray toWindows1251(QStringView text)
{
    Converter& c = converter();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0, units = 1; i < text.size(); i += units) {
        const char32_t cp = codePointAt(text, i, units);
        if (cp < 0x80) {
            out += char(cp);
            continue;
        }
        const QByteArray& b = encoded(c, cp);
        out += b.isEmpty() ? QByteArrayLiteral("&#") + QByteArray::number(quint32(cp)) + ';' : b;
    }
    return out;
}

} // namespace vx::documents
