/*
 * Gives access to per-user settings. Each call opens a new native-format QSettings in user scope
 * under a fixed organization and application key. A value's path joins the section and the key
 * with a slash, so section "view" and key "width" become "view/width".
 */
#include "frame/settings.h"

#include <QSettings>

namespace vx::frame {

std::unique_ptr<QSettings> userSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vexalor5"),
                                       QStringLiteral("Vexalor5"));
}

QString readSetting(const QString& section, const QString& key, const QString& fallback)
{
    return userSettings()->value(section + QLatin1Char('/') + key, fallback).toString();
}

void writeSetting(const QString& section, const QString& key, const QString& value)
{
    auto s = userSettings();
    s->setValue(section + QLatin1Char('/') + key, value);
    // The change is flushed before the QSettings object is destroyed at the end of this call.
    s->sync();
}

} // namespace vx::frame
