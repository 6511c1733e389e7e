#pragma once

#include <QString>

namespace vx::frame {

// The product's name: the window's title and the title of its messages.
inline const QString kProduct = QStringLiteral("Vexalor");

} // namespace vx::frame
