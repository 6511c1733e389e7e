/*
 * Runs the import of the ticked rows. It first refuses or asks: every ticked row needs an account,
 * rows without a kind need the user's consent, and kinds missing from the books are offered to be
 * added. It then hands a copy of the rows to the write and disables the dialog's controls
 * meanwhile. It shares m_writing and m_control with the reading code: while m_writing is set, new
 * preview jobs and read results are ignored, and "Отмена" cancels the write through m_control.
 * Only a write that succeeds saves the chosen accounts and CSV layout, reports the count, reloads
 * the page and closes the dialog.
 */
#include "pages/import/import_dialog.h"

#include "file/database.h"
#include "frame/action_runner.h"
#include "frame/frame.h"
#include "frame/prompter.h"
#include "frame/settings.h"
#include "pages/import/csv_layout_box.h"
#include "pages/import/import_model.h"
#include "pages/import/import_settings.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTableView>

// "Импортировать": the questions before the write (an account, rows without a kind, kinds the books
// lack), then the write on another thread in one transaction, with the progress bar and "Отмена".
namespace vx::pages {

using namespace import_settings;

namespace {
// "1 операция", "3 операции", "12 операций".
QString operations(int n)
{
    // Picks the word from the last two digits: 112 gives tens 12 and so "операций"; 21 gives ones
    // 1 and so "операция"; 23 gives "операции"; 25 gives "операций".
    const int tens = n % 100, ones = n % 10;
    const char* word = (tens >= 11 && tens <= 14) ? "операций"
                       : ones == 1                ? "операция"
                       : ones >= 2 && ones <= 4   ? "операции"
                                                  : "операций";
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(word));
}
} // namespace

bool ImportDialog::importTicked()
{
    store::Database* db = m_frame.database();
    // Refused when there is no database, nothing is ticked, a read error is shown, a read is still
    // running, or a write is already under way.
    if (!db || m_model->tickedCount() == 0 || !m_error->isHidden() || m_control || m_writing)
        return false;
    // Taken by value, so the write works on this snapshot of the grid.
    const std::vector<store::ImportRow> rows = m_model->rows();
    const QString target = account();
    // A single ticked row without an account stops the import before any other question is asked.
    for (const store::ImportRow& r : rows)
        if (r.ticked && r.account.isEmpty()) {
            m_frame.prompter().message(QStringLiteral("Импорт"),
                                       QStringLiteral("Выберите счет, на который записать операции."));
            m_account->setFocus();
            return false;
        }
    // Nothing is written without a kind unless the user says so.
    if (const int unfiled = store::unfiledCount(rows); unfiled > 0) {
        if (!m_frame.prompter().question(QStringLiteral("Импорт"),
                                         QStringLiteral("%1 без вида. Импортировать их без вида?").arg(operations(unfiled))))
            return false;
    }
    // Kinds the books lack are offered once for the whole statement, as many as there are.
    const auto loaded = m_frame.actions().read([&] { return store::newKinds(*db, rows); });
    // When reading the missing kinds gives nothing, the import stops without writing.
    if (!loaded)
        return false;
    const std::vector<store::NewKind>& kinds = *loaded;
    bool addKinds = true;
    if (!kinds.empty()) {
        QStringList names;
        // At most three names are quoted, followed by "..." when there are more; five new kinds
        // show the count 5, three names and "...".
        for (std::size_t i = 0; i < std::min<std::size_t>(kinds.size(), 3); ++i)
            names << QLatin1Char('"') + kinds[i].name + QLatin1Char('"');
        if (kinds.size() > 3)
            names << QStringLiteral("...");
        // Saying no does not cancel the import; the rows are still written, with addKinds false.
        addKinds = m_frame.prompter().question(
            QStringLiteral("Импорт"), QStringLiteral("Новых видов, которых нет в справочниках: %1 (%2). Добавить их "
                                                     "в справочники?")
                                          .arg(kinds.size())
                                          .arg(names.join(QStringLiteral(", "))));
    }

    // The write runs aside; the dialog keeps only "Отмена".
    m_writing = true;
    // A fresh control lets cancelRead stop the write the same way it stops a read.
    m_control = std::make_shared<store::ReadControl>();
    const auto control = m_control;
    for (QWidget* w : std::initializer_list<QWidget*>{m_import, m_close, m_account, m_grid})
        w->setEnabled(false);
    showReading(true, QStringLiteral("Запись: %p%"));
    int written = 0;
    // When the write does not complete, the settings are left as they were and the dialog stays
    // open.
    const bool done = m_frame.actions().runOffThread(*db, QStringLiteral("импорт выписки"), [&] {
        written = store::importRows(*db, target, rows, addKinds, control.get());
    });
    m_writing = false;
    m_control.reset();
    showReading(false);
    for (QWidget* w : std::initializer_list<QWidget*>{m_close, m_account, m_grid})
        w->setEnabled(true);
    updateSummary();
    if (!done)
        return false;

    // The last account, the statement's own account and the CSV layout are remembered only after a
    // write that succeeded.
    frame::writeSetting(kSection, kAccountKey, target);
    if (!m_statementAccount.isEmpty() && !target.isEmpty())
        frame::writeSetting(kSection, statementKey(m_statementAccount), target);
    if (store::formatOfPath(m_path) == store::StatementFormat::Csv && !target.isEmpty())
        frame::writeSetting(kSection, csvKey(target), store::csvOptionsToText(m_csvBox->options()));
    QSet<QString> accounts;
    for (const store::ImportRow& r : rows)
        if (r.ticked)
            accounts.insert(r.account);
    // Builds the place from the distinct accounts of the ticked rows: one account is named,
    // several are only counted.
    const QString where = accounts.size() == 1 ? QStringLiteral("На счет \"%1\"").arg(*accounts.begin())
                                               : QStringLiteral("На счета (%1)").arg(accounts.size());
    m_frame.prompter().message(QStringLiteral("Импорт"),
                               QStringLiteral("%1 записано операций: %2.").arg(where).arg(written));
    m_frame.reloadPage();
    accept();
    return true;
}

} // namespace vx::pages
