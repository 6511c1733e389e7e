#pragma once

#include <QIcon>
#include <QImage>

namespace vx::frame {

// The program's icon, drawn rather than shipped as a picture: a green wallet with a gold coin.
QImage programIconImage(int size);
// The icon at the sizes a desktop asks for.
QIcon programIcon();

} // namespace vx::frame
