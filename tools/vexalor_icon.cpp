// Writes the program's icon as PNG files for the desktop: DIR/NxN/apps/vexalor.png.
#include "frame/program_icon.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    // The offscreen platform lets the icon be rendered with no display, for instance during a
    // build.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: vexalor-icon DIR\n", stderr);
        return 2;
    }
    // Each size gets its own NxN/apps folder, the layout desktop icon themes read.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        // mkpath creates all missing folders; the first failure exits with 1, keeping sizes
        // already written.
        if (!QDir().mkpath(dir) || !vx::frame::programIconImage(size).save(dir + QStringLiteral("/vexalor.png")))
            return 1;
    }
    return 0;
}
