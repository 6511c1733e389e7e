#pragma once

#include "frame/help.h"

#include <QList>
#include <QUrl>

namespace vx::test {

// Records what the program asks the desktop to open instead of opening it.
class RecordingLauncher : public frame::Launcher {
public:
    QList<QUrl> opened;
    bool refuse = false; // a desktop with no program for the address
    bool open(const QUrl& url) override
    {
        if (refuse)
            return false;
        opened << url;
        return true;
    }
};

} // namespace vx::test
