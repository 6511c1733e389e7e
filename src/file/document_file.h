#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// Where a document (HTML, PDF, CSV, a chart's picture) may be written, and writing it whole.
// Every writer of documents goes through here, so none of them can replace a household, the
// journal that keeps one whole, or a device.
namespace vx::store {

// Why no document may be written at path, or nothing: the path names a household open in this
// process (the same file by device and inode, whatever name leads to it), any household file of
// this program or an SQLite journal (read from the file's first bytes), something that is not a
// regular file (a directory, a device, a pipe), or a write-protected file.
[[nodiscard]] std::optional<QString> documentTargetProblem(const QString& path);

// Writes bytes to path through a temporary file beside the target, renamed over it only once
// complete. Throws StoreError with documentTargetProblem's message or a failed write's.
void writeDocumentFile(const QString& path, const QByteArray& bytes);
// The same for a writer that wants a file name of its own (the PDF printer): write fills the
// temporary file it is given, throwing StoreError on failure.
void writeDocumentFile(const QString& path, const std::function<void(const QString& temporary)>& write);

// The households this process has open; Database notes each connection while it lives.
void noteOpenHousehold(const void* owner, const QString& path);
void forgetOpenHousehold(const void* owner);

} // namespace vx::store
