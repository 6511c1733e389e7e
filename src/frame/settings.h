#pragma once

#include <QString>
#include <memory>

class QSettings;

namespace vx::frame {

// Per-user settings under the application key Vexalor5.
std::unique_ptr<QSettings> userSettings();
QString readSetting(const QString& section, const QString& key, const QString& fallback = QString());
void writeSetting(const QString& section, const QString& key, const QString& value);

} // namespace vx::frame
