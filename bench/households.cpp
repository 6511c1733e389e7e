#include "households.h"

#include "generator.h"

#include <QDate>
#include <QTemporaryDir>
#include <map>

namespace vx::bench {

QString householdOf(std::int64_t entries)
{
    static QTemporaryDir dir;
    static std::map<std::int64_t, QString> made;
    if (auto it = made.find(entries); it != made.end())
        return it->second;
    const QString path = dir.filePath(QStringLiteral("h%1.vxl").arg(entries));
    vx::tools::GeneratorOptions o;
    o.entries = entries;
    o.accounts = 8;
    o.years = 20;
    o.lastDate = QDate(2026, 12, 1);
    vx::tools::generateHousehold(path, o);
    return made[entries] = path;
}

} // namespace vx::bench
