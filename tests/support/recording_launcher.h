#pragma once

#include "frame/help.h"

#include <QList>
#include <QUrl>

namespace vx::test {

// Records what the program asks the desktop to open instead of opening it.
class RecordingLauncher : public frame::Launcher {
public:
    QList<QUrl> opened;
    bool open(const QUrl& url) override
    {
        opened << url;
        return true;
    }
};

} // namespace vx::test
