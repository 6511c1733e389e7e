#pragma once

#include <QString>

namespace vx::frame {

// The product's name: the window's title and the title of its messages.
inline const QString kProduct = QStringLiteral("Vexalor");
// In the title and the status line while the open household may not be written.
inline const QString kReadOnlyNotice = QStringLiteral("Файл открыт только для чтения");
// The save dialogs' filter for a household.
inline const QString kDbFilterSave = QStringLiteral("База данных Vexalor (*.vxl)");

} // namespace vx::frame
