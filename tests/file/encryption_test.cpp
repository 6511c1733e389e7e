#include "file/backups.h"
#include "file/cipher.h"
#include "file/error.h"
#include "file/household.h"
#include "file/journal.h"
#include "file/password.h"
#include "file/rekey.h"
#include "file/transaction.h"
#include "store/kinds.h"
#include "support/store_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

using namespace vx;
using namespace vx::store;
using namespace vx::test;

namespace {
const QString kSecret = QStringLiteral("Ключ от сейфа");

// Texts of the household that must never be found on disk once it is encrypted.
const QStringList kKnown = {QStringLiteral("Тайник-под-полом"), QStringLiteral("Виноградники Бургундии"),
                            QStringLiteral("подарок тёще на юбилей"), QStringLiteral("98765.43")};

QStringList knownTextsIn(const QByteArray& bytes)
{
    QStringList found;
    for (const QString& text : kKnown)
        if (bytes.contains(text.toUtf8()))
            found << text;
    return found;
}

// Every file under folder whose bytes hold a known text.
QStringList filesHoldingKnownTexts(const QString& folder)
{
    QStringList found;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& f : files)
        if (!knownTextsIn(readBytes(f.absoluteFilePath())).isEmpty())
            found << f.fileName();
    return found;
}
} // namespace

class Encryption : public StoreFixture {
protected:
    // Every row but the pass table's, which tells a plain file from an encrypted one.
    std::map<QString, QStringList> rows()
    {
        auto all = snapshot();
        all.erase(QStringLiteral("pass"));
        return all;
    }

    QString fillHousehold()
    {
        makeHousehold();
        addAccount(kKnown[0], rub(10));
        const QDate day(2026, 3, 1);
        for (int i = 0; i < 300; ++i) // enough rows for several pages
            addMoney(kKnown[0], day.addDays(i % 60), kKnown[1], rub(98765.43), rub(0));
        SQLite::Statement q(m_db->sql(), "UPDATE money SET \"Комментарий\" = ?");
        q.bind(1, kKnown[2].toStdString());
        q.exec();
        return pathOf(QStringLiteral("h.vxl"));
    }
};

TEST_F(Encryption, OneEncryptingSqliteIsLinked)
{
    EXPECT_STREQ(sqlite3_libversion(), SQLITE_VERSION);
    EXPECT_TRUE(sqliteVersionText().contains(QStringLiteral("Multiple Ciphers"))) << sqliteVersionText().toStdString();
    // Temporary tables and sorts never reach a file.
    SQLite::Database memory(":memory:");
    SQLite::Statement q(memory, "PRAGMA compile_options");
    QStringList options;
    while (q.executeStep())
        options << QString::fromStdString(q.getColumn(0).getString());
    EXPECT_TRUE(options.contains(QStringLiteral("TEMP_STORE=3"))) << options.join(' ').toStdString();
    EXPECT_TRUE(options.contains(QStringLiteral("ENABLE_SESSION")));
}

TEST_F(Encryption, PasswordEncryptsTheFileAndAWrongOneIsRefused)
{
    const QString path = fillHousehold();
    ASSERT_EQ(knownTextsIn(readBytes(path)), kKnown.mid(0, 3)); // the fixture does hold them (amounts are numbers)
    const auto before = rows();
    m_db->setPassword(kSecret);
    EXPECT_TRUE(m_db->key().encrypts());
    EXPECT_EQ(m_db->storedPassword(), kPasswordIsKey);
    EXPECT_EQ(rows(), before); // the connection goes on with the new file
    m_db.reset();

    const QByteArray bytes = readBytes(path);
    EXPECT_EQ(knownTextsIn(bytes), QStringList());
    EXPECT_FALSE(bytes.contains(kSecret.toUtf8()));
    EXPECT_EQ(inspectFile(path), FileKind::Foreign);
    EXPECT_TRUE(mayBeEncrypted(path));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".vxtmp")));

    for (const QString& wrong : QStringList{QStringLiteral("ключ от сейфа"), QString(), kSecret + QLatin1Char(' ')}) {
        const FileKey key = FileKey::forFile(path, wrong);
        EXPECT_FALSE(key.opens(path)) << wrong.toStdString();
        EXPECT_THROW(Database::open(path, key), StoreError);
    }
    EXPECT_THROW(Database::open(path), StoreError); // without a key it is no household
    EXPECT_EQ(readBytes(path), bytes);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));

    const FileKey key = FileKey::forFile(path, kSecret);
    ASSERT_TRUE(key.opens(path));
    m_db = Database::open(path, key);
    EXPECT_EQ(rows(), before);
}

TEST_F(Encryption, SetChangeAndClearKeepEveryRow)
{
    const QString path = fillHousehold();
    const auto before = rows();
    const QString second = QStringLiteral("второй");
    m_db->setPassword(kSecret);
    const QByteArray firstSalt = m_db->key().salt();
    m_db->setPassword(second);
    EXPECT_NE(m_db->key().salt(), firstSalt); // a new key is a new salt too
    m_db.reset();
    EXPECT_FALSE(FileKey::forFile(path, kSecret).opens(path));
    m_db = Database::open(path, FileKey::forFile(path, second));
    EXPECT_EQ(rows(), before);

    int lastPercent = -1;
    bool ordered = true;
    m_db->setPassword(QString(), [&](int percent) {
        ordered = ordered && percent >= lastPercent;
        lastPercent = percent;
    });
    EXPECT_TRUE(ordered);
    EXPECT_EQ(lastPercent, 100);
    EXPECT_FALSE(m_db->key().encrypts());
    EXPECT_EQ(m_db->storedPassword(), kNoPassword);
    m_db.reset();
    EXPECT_EQ(inspectFile(path), FileKind::Ours); // a plain SQLite file again
    m_db = Database::open(path);
    EXPECT_EQ(rows(), before);
}

TEST_F(Encryption, TheConnectionKeepsItsSettingsAcrossPasswordChanges)
{
    fillHousehold();
    const auto settings = [&] {
        QStringList values;
        for (const char* pragma : {"synchronous", "cache_spill", "secure_delete"})
            values << QString::fromStdString(m_db->sql().execAndGet(std::string("PRAGMA ") + pragma).getString());
        return values.join(QLatin1Char(' ')).toStdString();
    };
    // FULL, no page before the commit (what the journal's judgement relies on), freed space overwritten.
    const std::string expected = "2 0 1";
    EXPECT_EQ(settings(), expected);
    for (const QString& password : {kSecret, QStringLiteral("второй"), QString()}) {
        m_db->setPassword(password);
        EXPECT_EQ(settings(), expected) << password.toStdString();
    }
}

TEST_F(Encryption, JournalDuringAWriteIsEncrypted)
{
    const QString path = fillHousehold();
    m_db->setPassword(kSecret);
    WriteTransaction tx(m_db->sql());
    SQLite::Statement q(m_db->sql(), "UPDATE money SET \"Комментарий\" = ? || ID");
    q.bind(1, kKnown[2].toStdString());
    q.exec();
    const QString journal = path + QStringLiteral("-journal");
    ASSERT_TRUE(QFile::exists(journal));
    const QByteArray bytes = readBytes(journal);
    EXPECT_GT(bytes.size(), 4096);
    EXPECT_EQ(knownTextsIn(bytes), QStringList());
    EXPECT_EQ(knownTextsIn(readBytes(path)), QStringList());
}

TEST_F(Encryption, BackupsAreEncryptedWithTheKeyAndRestore)
{
    const QString path = fillHousehold();
    const QString folder = pathOf(QStringLiteral("backups"));
    const QDateTime monday(QDate(2026, 12, 14), QTime(9, 0));
    ASSERT_TRUE(backupIfDue(*m_db, folder, monday.addDays(-1))); // taken while still plain
    const auto before = rows();
    const FileKey plain;
    m_db->setPassword(kSecret);
    // The plain copies of the household follow it, and so do the copies of another one's name
    // not at all.
    EXPECT_EQ(rekeyBackups(folder, path, plain, m_db->key()), QStringList());
    const auto copy = backupIfDue(*m_db, folder, monday);
    ASSERT_TRUE(copy);
    EXPECT_EQ(filesHoldingKnownTexts(folder), QStringList());
    const auto copies = listBackups(folder, path);
    EXPECT_EQ(copies.size(), 2u);
    for (const Backup& b : copies)
        EXPECT_TRUE(m_db->key().opens(b.path)) << b.path.toStdString();

    const QString restored = pathOf(QStringLiteral("restored.vxl"));
    EXPECT_THROW(restoreBackup(*copy, restored), StoreError); // not without its key
    EXPECT_FALSE(QFile::exists(restored));
    restoreBackup(*copy, restored, m_db->key());
    EXPECT_EQ(knownTextsIn(readBytes(restored)), QStringList());
    m_db = Database::open(restored, FileKey::forFile(restored, kSecret));
    EXPECT_EQ(rows(), before);
}

TEST_F(Encryption, SaveAsOfAnEncryptedHouseholdKeepsItsKey)
{
    const QString path = fillHousehold();
    m_db->setPassword(kSecret);
    const auto before = rows();
    const QString target = pathOf(QStringLiteral("копия.vxl"));
    saveCopy(*m_db, target);
    EXPECT_EQ(knownTextsIn(readBytes(target)), QStringList());
    const FileKey key = FileKey::forFile(target, kSecret);
    ASSERT_TRUE(key.opens(target));
    m_db = Database::open(target, key);
    EXPECT_EQ(rows(), before);
    m_db = Database::openReader(path, FileKey::forFile(path, kSecret));
    EXPECT_EQ(rows(), before);
}

// Journals of our own commits laid beside an encrypted household they do not belong to, every
// file under the same password: each refused, the file and the journal left as they were. The
// household's own journal, written or not yet, still rolls back.
TEST_F(Encryption, AJournalOfAnotherEncryptedCopyOrHouseholdIsRefused)
{
    const QString home = fillHousehold();
    m_db->setPassword(kSecret);
    const FileKey key = m_db->key();
    m_db.reset();
    const auto copyOf = [&](const QString& from, const char* name) {
        writeBytes(pathOf(QString::fromLatin1(name)), readBytes(from));
        return pathOf(QString::fromLatin1(name));
    };
    const auto commit = [&](const QString& kind) {
        auto db = Database::open(home, key);
        createKind(*db, KindBook::Income, kind);
    };
    const QString twoBehind = copyOf(home, "two-behind.vxl");
    commit(QStringLiteral("Первый"));
    const QString oneBehind = copyOf(home, "one-behind.vxl");
    commit(QStringLiteral("Второй"));
    makeHousehold(QStringLiteral("other.vxl"));
    m_db->setPassword(kSecret);
    const QString other = pathOf(QStringLiteral("other.vxl"));
    const FileKey otherKey = m_db->key();
    m_db = Database::open(home, key);
    const auto before = rows();
    const QString saved = pathOf(QStringLiteral("saved.vxl"));
    saveCopy(*m_db, saved);
    m_db.reset();
    const FileKey savedKey = FileKey::forFile(saved, kSecret);
    ASSERT_TRUE(savedKey.opens(saved));

    const QString crash = pathOf(QStringLiteral("crash.vxl"));
    const struct {
        const char* name;
        QString beside;  // the file the journal is laid beside
        FileKey besideKey;
        QString journalOf;  // the file whose cut-short commit left it
        FileKey journalKey;
    } cases[] = {
        {"another household, same password", home, key, other, otherKey},
        {"a copy one commit behind", home, key, oneBehind, key},
        {"a copy two commits behind", home, key, twoBehind, key},
        {"its Save As copy", home, key, saved, savedKey},
        {"the file a Save As copy came from", saved, savedKey, home, key},
    };
    for (const auto& c : cases) {
        writeCrashImage(c.journalOf, crash, c.journalKey);
        const QByteArray journal = readBytes(journalPathOf(crash));
        writeBytes(journalPathOf(c.beside), journal);
        const QByteArray file = readBytes(c.beside);
        EXPECT_EQ(judgeJournal(c.beside, c.besideKey), JournalVerdict::Foreign) << c.name;
        try {
            Database::open(c.beside, c.besideKey);
            ADD_FAILURE() << c.name << ": opened";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.message(), foreignJournalMessage(c.beside)) << c.name;
        }
        EXPECT_EQ(readBytes(c.beside), file) << c.name;
        EXPECT_EQ(readBytes(journalPathOf(c.beside)), journal) << c.name;
        ASSERT_TRUE(QFile::remove(journalPathOf(c.beside)));
    }

    // Its own commit cut short after page 1 was written: played back to the rows before it.
    writeCrashImage(home, crash, key);
    EXPECT_EQ(judgeJournal(crash, key), JournalVerdict::Belongs);
    m_db = Database::open(crash, key);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(m_db->sql().execAndGet("PRAGMA integrity_check").getString(), "ok");
    EXPECT_FALSE(QFile::exists(journalPathOf(crash)));
    m_db.reset();
    // Cut short before anything reached the file: its images are the file's pages, though never
    // its bytes (each is encrypted with an IV of its own).
    writeCrashImage(home, crash, key);
    const QByteArray untouched = readBytes(home);
    writeBytes(crash, untouched);
    EXPECT_EQ(judgeJournal(crash, key), JournalVerdict::Harmless);
    m_db = Database::open(crash, key);
    EXPECT_EQ(rows(), before);
}

TEST_F(Encryption, APageOneCutShortIsNotTakenForAWrongPassword)
{
    const QString home = fillHousehold();
    m_db->setPassword(kSecret);
    const FileKey key = m_db->key();
    m_db.reset();
    const QString crash = pathOf(QStringLiteral("crash.vxl"));
    writeCrashImage(home, crash, key);
    // The power went while page 1 was written: its second half never reached the disk.
    QByteArray bytes = readBytes(crash);
    bytes.replace(2048, 2048, QByteArray(2048, '\0'));
    writeBytes(crash, bytes);
    const QByteArray journal = readBytes(journalPathOf(crash));

    EXPECT_FALSE(key.opens(crash));
    EXPECT_TRUE(journalOpensWith(crash, key));
    EXPECT_FALSE(journalOpensWith(crash, FileKey::forFile(crash, QStringLiteral("ключ от сейфа"))));
    EXPECT_FALSE(journalOpensWith(home, key)); // no journal beside it
    EXPECT_TRUE(unreadableFirstPageMessage(crash).contains(journalPathOf(crash)));
    EXPECT_EQ(readBytes(crash), bytes);
    EXPECT_EQ(readBytes(journalPathOf(crash)), journal);
}

TEST_F(Encryption, ABusyFileIsNotRewritten)
{
    const QString path = fillHousehold();
    m_db->setPassword(kSecret);
    const QByteArray bytes = readBytes(path);
    auto other = Database::open(path, m_db->key());
    other->sql().setBusyTimeout(0);
    WriteTransaction holding(other->sql()); // another copy writing
    EXPECT_THROW(m_db->setPassword(QStringLiteral("новый")), StoreError);
    EXPECT_EQ(readBytes(path), bytes);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".vxtmp")));
}

// A separate program that knows nothing of this one opens the file with the library's own
// SQLCipher 4 settings and the password, as SQLCipher tools do.
TEST_F(Encryption, ASqlcipherReaderOpensTheFileWithThePassword)
{
    const QString path = fillHousehold();
    m_db->setPassword(kSecret);
    QStringList expected = tableRows("money");
    ASSERT_GT(expected.size(), 100);
    m_db.reset();

    QProcess reader;
    reader.start(QStringLiteral(VEXALOR_SQLCIPHER_READER),
                 {path, kSecret, QStringLiteral("SELECT * FROM money ORDER BY rowid")});
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines, expected);

    reader.start(QStringLiteral(VEXALOR_SQLCIPHER_READER), {path, QStringLiteral("не тот"), QStringLiteral("SELECT 1")});
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_NE(reader.exitCode(), 0);
}
