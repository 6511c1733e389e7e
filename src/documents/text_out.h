#pragma once

#include <QStringView>
#include <functional>

namespace vx::documents {

// Where a document written as it is made goes, a block of text at a time (the document writer's
// stream, or a string for a test). Blocks end at line ends.
using TextOut = std::function<void(QStringView)>;

} // namespace vx::documents
