#pragma once

#include <QString>

namespace vx::frame {

// The folder of the files the program ships (the help page, the licence, the demo household):
// beside the executable in a build, share/vexalor under the installation prefix once installed.
QString programFilesDir();

} // namespace vx::frame
