/*
 * Finds the shipped files by looking for vexalor.html, first beside the executable and then in
 * ../share/vexalor; when neither has it, the executable's folder is returned.
 */
#include "frame/program_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vx::frame {

QString programFilesDir()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (QFileInfo::exists(QDir(exeDir).filePath(QStringLiteral("vexalor.html"))))
        return exeDir;
    const QString installed = QDir::cleanPath(exeDir + QStringLiteral("/../share/vexalor"));
    if (QFileInfo::exists(QDir(installed).filePath(QStringLiteral("vexalor.html"))))
        return installed;
    return exeDir;
}

} // namespace vx::frame
