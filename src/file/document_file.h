#pragma once

#include <QByteArray>
#include <QString>
#include <QStringEncoder>
#include <functional>
#include <optional>

// Where a document (HTML, PDF, CSV, a chart's picture) may be written, and writing it whole.
// Every writer of documents goes through here, so none of them can replace a household, the
// journal that keeps one whole, or a device.
namespace vx::store {

// Why no document may be written at path, or nothing: the path names a household open in this
// process (the same file by device and inode, whatever name leads to it), any household file of
// this program or an SQLite journal (read from the file's first bytes), what may be an encrypted
// household or its copy (whole 4096-byte pages without the SQLite header, unless it starts as a
// document of ours), a "-journal", "-wal" or "-shm" name beside an existing file, something that
// is not a regular file (a directory, a device, a pipe), or a write-protected file. A link, even
// one to nothing, is judged by the name it leads to.
[[nodiscard]] std::optional<QString> documentTargetProblem(const QString& path);

// Writes bytes to path through a temporary file beside the target (the name any links lead to),
// renamed over it only once complete. Throws StoreError with documentTargetProblem's message or a failed write's.
void writeDocumentFile(const QString& path, const QByteArray& bytes);
// The same for a writer that wants a file name of its own (the PDF printer): write fills the
// temporary file it is given, throwing StoreError on failure.
void writeDocumentFile(const QString& path, const std::function<void(const QString& temporary)>& write);

// A document written as it is made: bytes gather in a block of about a megabyte that goes to the
// temporary file whenever it fills, so a document of any length costs the same memory.
class DocumentStream {
public:
    DocumentStream(const DocumentStream&) = delete;
    DocumentStream& operator=(const DocumentStream&) = delete;

    void write(const char* data, qsizetype size);
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }
    // Text as UTF-8.
    DocumentStream& operator<<(QStringView text);
    DocumentStream& operator<<(const QString& text) { return *this << QStringView(text); }
    DocumentStream& operator<<(QLatin1StringView text);
    DocumentStream& operator<<(char c);

private:
    friend void streamDocumentFile(const QString&, const std::function<void(DocumentStream&)>&);
    DocumentStream(int fd, QString target);
    void flush();

    int m_fd;
    QString m_target; // for the message
    QByteArray m_buffer;
    QStringEncoder m_utf8{QStringEncoder::Utf8};
};

// As writeDocumentFile: write fills the stream, which reaches the temporary file in blocks; the
// target is replaced only once write returned and every block was written.
void streamDocumentFile(const QString& path, const std::function<void(DocumentStream&)>& write);

// The households this process has open; Database notes each connection while it lives.
void noteOpenHousehold(const void* owner, const QString& path);
void forgetOpenHousehold(const void* owner);

} // namespace vx::store
