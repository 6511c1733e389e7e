/*
 * Finds the per-user cache folder, or a "vexalor" folder under the temp path when Qt reports none,
 * creates it if needed, and joins document names onto it.
 */
#include "documents/output_folder.h"

#include "file/error.h"

#include <QDir>
#include <QStandardPaths>

namespace vx::documents {

QString outputFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath() + QStringLiteral("/vexalor");
    if (!QDir().mkpath(folder))
        throw store::StoreError(QStringLiteral("Не удалось создать папку для документов:\n%1").arg(folder));
    return folder;
}

QString outputPath(const QString& name)
{
    return outputFolder() + QLatin1Char('/') + name;
}

} // namespace vx::documents
