#include "pages/import/import_dialog.h"

#include "frame/settings.h"
#include "pages/import/csv_layout_box.h"
#include "pages/import/import_model.h"
#include "pages/import/import_settings.h"
#include "store/import/statement_account.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>

// The statement read on another thread, with its progress bar and "Отмена".
namespace vx::pages {

using namespace import_settings;

void ImportDialog::readStatement()
{
    if (m_control) { // the running read is stale: stop it, then read again
        m_control->cancel();
        m_readAgain = true;
        return;
    }
    m_statement.clear();
    m_model->setRows({});
    m_error->hide();
    m_control = std::make_shared<store::ReadControl>();
    showReading(true);
    // The thread reads the file alone and touches nothing of the dialog.
    m_reading.setFuture(QtConcurrent::run([path = m_path, csv = m_csvBox->options(), control = m_control] {
        Read read;
        try {
            read.rows = store::readStatementFile(path, csv, control.get());
        } catch (const store::StatementCancelled& e) {
            read.cancelled = true;
            read.error = e.message();
        } catch (const store::StoreError& e) {
            read.error = e.message();
        } catch (const std::exception& e) {
            read.error = QStringLiteral("Не удалось прочитать выписку: %1").arg(QString::fromLocal8Bit(e.what()));
        }
        if (read.error.isEmpty()) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                read.accountId =
                    store::statementAccountId(file.read(store::kStatementHeadBytes), store::formatOfPath(path));
        }
        if (read.error.isEmpty() && read.rows.empty())
            read.error = QFileInfo(path).size() == 0
                             ? QStringLiteral("Файл пуст.")
                             : store::emptyStatementReason(store::formatOfPath(path), csv);
        return read;
    }));
}

void ImportDialog::readFinished()
{
    if (!m_control || !m_reading.isFinished())
        return; // already taken by waitForRead
    Read read = m_reading.future().takeResult();
    if (m_control->cancelled() && !m_readAgain) // "Отмена" wins over rows that came in meanwhile
        read = Read{{}, QString(), store::StatementCancelled().message(), true};
    m_control.reset();
    showReading(false);
    if (m_readAgain) {
        m_readAgain = false;
        readStatement();
        return;
    }
    // A statement that cannot be read is shown here, line and all, and nothing can be written.
    if (!read.error.isEmpty()) {
        m_error->setText(read.error);
        m_error->show();
    }
    m_statement = std::move(read.rows);
    m_statementAccount = read.accountId;
    // The account this statement went to last time is chosen for it (which shows the preview).
    if (!m_statementAccount.isEmpty()) {
        const int known = m_account->findText(frame::readSetting(kSection, statementKey(m_statementAccount)),
                                              Qt::MatchExactly);
        if (known >= 0 && known != m_account->currentIndex()) {
            m_account->setCurrentIndex(known);
            return;
        }
    }
    updatePreview();
}

void ImportDialog::cancelRead()
{
    if (!m_control)
        return;
    m_control->cancel();
    m_readAgain = false;
}

void ImportDialog::waitForRead()
{
    while (m_control) {
        m_reading.waitForFinished();
        readFinished();
    }
}

void ImportDialog::showReading(bool reading)
{
    m_progress->setValue(0);
    m_progress->setVisible(reading);
    m_cancelRead->setVisible(reading);
    if (reading)
        m_progressTimer.start();
    else
        m_progressTimer.stop();
    updateSummary();
}

} // namespace vx::pages
