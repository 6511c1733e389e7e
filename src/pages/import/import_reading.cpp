#include "pages/import/import_dialog.h"

#include "file/database.h"
#include "frame/action_runner.h"
#include "frame/frame.h"
#include "frame/settings.h"
#include "pages/import/csv_layout_box.h"
#include "pages/import/import_model.h"
#include "pages/import/import_settings.h"
#include "pages/import/rules_panel.h"
#include "store/accounts.h"
#include "store/import/statement_account.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QtConcurrent/QtConcurrentRun>

// The statement read, and the preview made from it, on another thread, with the progress bar and
// "Отмена". The thread touches nothing of the dialog and reads the household through a connection
// of its own.
namespace vx::pages {

using namespace import_settings;

namespace {

// The statement's own account: OFX and QIF name it; a CSV file is known by its name.
QString statementId(const QString& path)
{
    const store::StatementFormat format = store::formatOfPath(path);
    if (format == store::StatementFormat::Csv)
        return QStringLiteral("csv:") + QFileInfo(path).completeBaseName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return store::statementAccountId(file.read(store::kStatementHeadBytes), format);
}

} // namespace

void ImportDialog::readStatement()
{
    startJob(true);
}

void ImportDialog::updatePreview()
{
    startJob(false);
}

void ImportDialog::startJob(bool readFile)
{
    if (m_writing)
        return;
    if (m_control) { // the running job is stale: stop it, then start again
        m_control->cancel();
        m_readAgain = true;
        m_readFileAgain = m_readFileAgain || readFile;
        return;
    }
    if (readFile) {
        m_statement.clear();
        m_facts = {};
        m_error->hide();
    }
    m_model->setRows({});
    store::Database* db = m_frame.database();
    if (m_path.isEmpty() || (!readFile && m_statement.empty())) {
        updateSummary();
        return;
    }
    if (db && !m_reader)
        m_frame.actions().run(nullptr, [&] { m_reader = store::Database::openReader(db->path(), db->key()); });
    m_control = std::make_shared<store::ReadControl>();
    showReading(true, readFile ? QStringLiteral("Чтение выписки: %p%") : QStringLiteral("Поиск видов и повторов: %p%"));
    m_reading.setFuture(QtConcurrent::run([path = m_path, csv = m_csvBox->options(), control = m_control, readFile,
                                           statement = readFile ? std::vector<store::StatementRow>() : m_statement,
                                           reader = m_reader, history = m_history, account = account(),
                                           rules = m_rulesPanel->rules()] {
        Read read;
        read.fileRead = readFile;
        read.rows = statement;
        read.history = history;
        try {
            if (readFile) {
                read.rows = store::readStatementFile(path, csv, control.get(), &read.facts);
                if (read.rows.empty())
                    read.error = QFileInfo(path).size() == 0
                                     ? QStringLiteral("Файл пуст.")
                                     : store::emptyStatementReason(store::formatOfPath(path), csv);
                read.accountId = statementId(path);
            }
            if (reader && read.error.isEmpty()) {
                if (!read.history)
                    read.history = std::make_shared<store::KindHistory>(store::loadKindHistory(*reader, control.get()));
                read.preview =
                    store::previewImport(*reader, account, read.rows, rules, read.history.get(), control.get());
                if (!account.isEmpty())
                    if (const auto b = store::accountBalance(*reader, account))
                        read.balance = b->balance;
            }
        } catch (const store::StatementCancelled& e) {
            read.cancelled = true;
            read.error = e.message();
        } catch (const store::StoreError& e) {
            read.error = e.message();
        } catch (const std::exception& e) {
            read.error = QStringLiteral("Не удалось прочитать выписку: %1").arg(QString::fromLocal8Bit(e.what()));
        }
        return read;
    }));
}

void ImportDialog::readFinished()
{
    if (!m_control || m_writing || !m_reading.isFinished())
        return; // already taken by waitForRead, or the write's own
    Read read = m_reading.future().takeResult();
    if (m_control->cancelled() && !m_readAgain) { // "Отмена" wins over rows that came in meanwhile
        read = Read{};
        read.fileRead = true;
        read.error = store::StatementCancelled().message();
        read.cancelled = true;
    }
    m_control.reset();
    showReading(false);
    if (m_readAgain) {
        const bool again = m_readFileAgain;
        m_readAgain = m_readFileAgain = false;
        if (read.fileRead && !read.cancelled && read.error.isEmpty()) { // the rows stand; only the preview is stale
            m_statement = std::move(read.rows);
            m_statementAccount = read.accountId;
            m_facts = read.facts;
        }
        startJob(again || (read.fileRead && m_statement.empty()));
        return;
    }
    // A statement that cannot be read is shown here, line and all, and nothing can be written.
    if (!read.error.isEmpty()) {
        m_error->setText(read.error);
        m_error->show();
        if (read.fileRead)
            m_statement.clear();
        updateSummary();
        return;
    }
    if (read.history)
        m_history = read.history;
    m_balance = read.balance;
    if (read.fileRead) {
        m_statement = std::move(read.rows);
        m_statementAccount = read.accountId;
        m_facts = read.facts;
        const QStringList sections = store::statementAccounts(m_statement);
        m_accountsNote->setVisible(sections.size() > 1);
        m_accountsNote->setText(
            QStringLiteral("В файле %1 счетов (%2). Операции каждого записываются на счет с тем же названием; "
                           "операции счетов, которых нет, - на выбранный выше.")
                .arg(sections.size())
                .arg(sections.join(QStringLiteral(", "))));
        m_grid->setColumnHidden(ImportModel::Account, sections.size() <= 1);
        if (sections.size() > 1) // no one account of the bank's: each section names its own
            m_statementAccount.clear();
        // The account this statement went to last time, or one whose name fits, is chosen for it
        // (which makes the preview anew).
        const int before = m_account->currentIndex();
        chooseStatementAccount();
        if (m_account->currentIndex() != before)
            return;
    }
    m_model->setRows(std::move(read.preview), m_history);
    m_model->applyRules(m_rulesPanel->rules()); // rules changed while the job ran
}

void ImportDialog::chooseStatementAccount()
{
    if (m_statementAccount.isEmpty())
        return;
    QStringList names;
    for (int i = 0; i < m_account->count(); ++i)
        names << m_account->itemText(i);
    QString chosen = frame::readSetting(kSection, statementKey(m_statementAccount));
    if (!names.contains(chosen))
        chosen = store::matchingAccount(names, m_statementAccount);
    const int index = m_account->findText(chosen, Qt::MatchExactly);
    if (index >= 0 && index != m_account->currentIndex())
        m_account->setCurrentIndex(index);
}

void ImportDialog::cancelRead()
{
    if (!m_control)
        return;
    m_control->cancel();
    m_readAgain = m_readFileAgain = false;
}

void ImportDialog::waitForRead()
{
    while (m_control && !m_writing) {
        m_reading.waitForFinished();
        readFinished();
    }
}

void ImportDialog::showReading(bool reading, const QString& format)
{
    m_progress->setValue(0);
    if (!format.isEmpty())
        m_progress->setFormat(format);
    m_progress->setVisible(reading);
    m_cancelRead->setVisible(reading);
    if (reading)
        m_progressTimer.start();
    else
        m_progressTimer.stop();
    updateSummary();
}

} // namespace vx::pages
