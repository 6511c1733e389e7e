#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace vx::documents {

// Text made safe for an HTML document kept in Windows-1251: markup characters are escaped and
// characters the code page lacks become numeric character references.
QString htmlEscape(const QString& text);

// The document's bytes in Windows-1251. Characters the code page lacks must already be
// references (htmlEscape does that); any left are written as references too.
QByteArray toWindows1251(QStringView text);
inline QByteArray toWindows1251(const QString& text)
{
    return toWindows1251(QStringView(text));
}

} // namespace vx::documents
