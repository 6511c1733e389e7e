#pragma once

#include <QString>
#include <cstdint>

namespace vx::bench {

// A generated household of that many entries (eight accounts over twenty years), made once per
// run in a temporary folder and shared by every benchmark.
QString householdOf(std::int64_t entries);

} // namespace vx::bench
