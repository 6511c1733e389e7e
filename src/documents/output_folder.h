#pragma once

#include <QString>

namespace vx::documents {

// The per-user folder for the documents the program writes for itself (report.htm, output.htm):
// the program's own folder is read-only on an installed system, and the current directory is
// anybody's. Created on first use; throws store::StoreError when it cannot be.
QString outputFolder();
// outputFolder() + "/" + name.
QString outputPath(const QString& name);

} // namespace vx::documents
