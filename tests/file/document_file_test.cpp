/*
 * Puts store::writeDocumentFile, which writes a document such as an HTML report, against one
 * target of each sort in the fixture's folder, then checks which targets are written and which are
 * refused. Refusals are matched by a fragment of their message. A refused regular file must keep
 * its bytes, and no *.tmp file may be left behind. The second test writes through a symbolic link
 * and checks that the target's contents are replaced while the link and the target's mode stay. It
 * also checks that a writer that throws leaves the previous contents in place.
 */
#include "file/document_file.h"
#include "file/error.h"
#include "file/household.h"
#include "support/store_fixture.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

using namespace vx;
using namespace vx::test;

// An empty subclass, so these tests run under the DocumentFile name with StoreFixture's folder and
// helpers.
class DocumentFile : public StoreFixture {};

TEST_F(DocumentFile, NoDocumentOverAHouseholdItsJournalOrWhatIsNotAFile)
{
    store::Database& open = makeHousehold(QStringLiteral("open.vxl"));
    store::createHousehold(pathOf(QStringLiteral("closed.vxl")));
    // A hard link gives the open household a second name, so the refusal cannot rest on comparing
    // path strings alone.
    ASSERT_EQ(::link(QFile::encodeName(open.path()).constData(), QFile::encodeName(pathOf("hard.htm")).constData()), 0);
    ASSERT_TRUE(QFile::link(pathOf(QStringLiteral("closed.vxl")), pathOf(QStringLiteral("link.htm"))));
    // Eight fixed bytes and then 600 zero bytes, laid under closed.vxl's journal name; the case
    // below expects this file to be refused as a database journal.
    writeBytes(pathOf(QStringLiteral("closed.vxl-journal")), QByteArray::fromHex("d9d505f920a163d7") + QByteArray(600, '\0'));
    QDir().mkpath(pathOf(QStringLiteral("folder.htm")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pathOf("pipe.htm")).constData(), 0600), 0);
    writeBytes(pathOf(QStringLiteral("readonly.htm")), "old");
    // Owner-read only, so the write must fail with the write-protection message and the content
    // "old" must survive.
    QFile(pathOf(QStringLiteral("readonly.htm"))).setPermissions(QFileDevice::ReadOwner);
    writeBytes(pathOf(QStringLiteral("old.htm")), "old");

    const struct {
        QString path;
        // nullptr means the write must succeed and leave exactly "<HTML>"; otherwise it is a
        // fragment the error message must contain.
        const char* refusal; // nothing: written
    } cases[] = {
        {pathOf(QStringLiteral("new.htm")), nullptr},
        {pathOf(QStringLiteral("old.htm")), nullptr},
        {open.path(), "открытая база данных Vexalor"},
        {pathOf(QStringLiteral("hard.htm")), "открытая база данных Vexalor"}, // the same file by another name
        {pathOf(QStringLiteral("closed.vxl")), "база данных Vexalor"},
        {pathOf(QStringLiteral("link.htm")), "база данных Vexalor"},
        {pathOf(QStringLiteral("closed.vxl-journal")), "журнал базы данных"},
        {pathOf(QStringLiteral("folder.htm")), "не является обычным файлом"},
        {pathOf(QStringLiteral("pipe.htm")), "не является обычным файлом"},
        {QStringLiteral("/dev/null"), "не является обычным файлом"},
        {pathOf(QStringLiteral("readonly.htm")), "защищен от записи"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Only regular files are snapshotted; reading a FIFO would block until a writer appears,
        // and a folder or device has no contents to compare.
        const QByteArray before = QFileInfo(c.path).isFile() ? readBytes(c.path) : QByteArray();
        try {
            store::writeDocumentFile(c.path, "<HTML>");
            EXPECT_EQ(c.refusal, nullptr);
            EXPECT_EQ(readBytes(c.path), "<HTML>");
        } catch (const store::StoreError& e) {
            // An unexpected refusal aborts the whole test, because the loop's later expectations
            // would mean nothing after it.
            ASSERT_NE(c.refusal, nullptr) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.refusal))) << e.message().toStdString();
            // The folder, pipe and device are not compared; the refused households and the
            // read-only file must keep their bytes.
            if (QFileInfo(c.path).isFile())
                EXPECT_EQ(readBytes(c.path), before);
        }
    }
    // Nothing half-written is left beside the targets.
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(DocumentFile, ReplacesWholeThroughALinkKeepingThePermissions)
{
    writeBytes(pathOf(QStringLiteral("report.htm")), "old");
    // ReadOwner|WriteOwner|ReadGroup is 0400|0200|0040 = 0640, the mode checked after the write.
    QFile(pathOf(QStringLiteral("report.htm"))).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    ASSERT_TRUE(QFile::link(pathOf(QStringLiteral("report.htm")), pathOf(QStringLiteral("latest.htm"))));

    store::writeDocumentFile(pathOf(QStringLiteral("latest.htm")), "new");
    // The link itself must still be a link, not a regular file put in its place.
    EXPECT_TRUE(QFileInfo(pathOf(QStringLiteral("latest.htm"))).isSymLink());
    EXPECT_EQ(readBytes(pathOf(QStringLiteral("report.htm"))), "new");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(pathOf(QStringLiteral("report.htm"))).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A writer that fails leaves the old file and no temporary one.
    EXPECT_THROW(store::writeDocumentFile(pathOf(QStringLiteral("report.htm")),
                                          [](const QString&) { throw store::StoreError(QStringLiteral("сбой")); }),
                 store::StoreError);
    EXPECT_EQ(readBytes(pathOf(QStringLiteral("report.htm"))), "new");
    // Exactly the link and its target remain, so the failed write left no temporary file of any
    // name.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("latest.htm"), QStringLiteral("report.htm")}));
}
