#pragma once

#include "frame/frame.h"
#include "store/accounts.h"
#include "store/search.h"

#include <QFutureWatcher>
#include <QTimer>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace vx::controls { class Grid; }
namespace vx::frame { class LeftMenu; }
namespace vx::store { class Database; }
namespace vx::documents { struct SearchView; }

namespace vx::pages {

class SearchModel;

// search ("Поиск"): every entry of the file found by text, amount, date, account and kind of row.
// Each change searches again on another thread through a read-only connection of its own, a
// search still running being interrupted; the rows show in batches as they are found, the count
// and totals marked as "so far" until the scan ends. Enter or a double click
// opens the entry's register with the entry selected; the page stays behind it, so Back finds
// the results as they were.
class SearchPage : public frame::Page {
    Q_OBJECT
public:
    explicit SearchPage(frame::Frame& frame, QWidget* parent = nullptr);
    ~SearchPage() override;
    void refr() override;

    // The next search page made opens with these criteria (a row of a report by kind).
    static void presetNext(const store::SearchQuery& query);

    // The criteria as the fields hold them.
    store::SearchQuery query() const;
    // True when the fields ask for anything at all.
    bool asksAnything() const;
    SearchModel* model() const { return m_model; }
    controls::Grid* grid() const { return m_grid; }
    // Starts the search at once and waits for its rows (tests, the command line's equal).
    void searchNow();
    bool isSearching() const { return m_running; }
    // Waits for the scan running to end without taking its rows, which stay queued (tests).
    void waitForScan() { m_watcher.waitForFinished(); }
    // When the scan hands its rows over (tests lower it to see several batches).
    void setPacing(const store::SearchPacing& pacing) { m_pacing = pacing; }
    // Opens the register of the entry shown at row, the entry selected.
    void openEntry(int row);

    std::optional<QString> document(frame::DocumentUse use) const override;
    bool hasCsv() const override;
    QString csv() const override;
    QString documentName() const override { return QStringLiteral("Поиск"); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A batch of rows, or the end of the scan (last: the rows not yet handed over, or the error).
    struct Piece {
        qint64 generation = 0;
        bool last = false;
        store::SearchResult part;
        QHash<QString, store::AccountCurrency> currencies;
        QString error;
    };
    using PiecePtr = std::shared_ptr<Piece>;
    void fill(const store::SearchQuery& query);
    void changed();
    void startSearch();
    void takePieces();
    void apply(Piece& piece);
    void searchFinished();
    void showSummary();
    void setFileCommands();
    // The rows in the order shown, for the document and the CSV.
    documents::SearchView shownView() const;

    frame::LeftMenu* m_menu = nullptr;
    QLineEdit* m_text = nullptr;       // Text1
    QCheckBox* m_wholeKind = nullptr;  // Check5
    QLineEdit* m_minAmount = nullptr;  // Text2
    QLineEdit* m_maxAmount = nullptr;  // Text3
    QLineEdit* m_from = nullptr;       // Text4
    QLineEdit* m_to = nullptr;         // Text5
    QComboBox* m_account = nullptr;    // Combo1
    QCheckBox* m_income = nullptr;     // Check1
    QCheckBox* m_expense = nullptr;    // Check2
    QCheckBox* m_transfers = nullptr;  // Check3
    QCheckBox* m_debts = nullptr;      // Check4
    QLabel* m_count = nullptr;         // Label1
    QLabel* m_totals = nullptr;        // Label2
    controls::Grid* m_grid = nullptr;
    SearchModel* m_model = nullptr;
    QTimer m_typing;
    std::shared_ptr<store::Database> m_reader;
    QFutureWatcher<PiecePtr> m_watcher;
    store::SearchPacing m_pacing;
    int m_taken = 0;          // the pieces of the watched scan already applied
    qint64 m_generation = 0;  // the search wanted; pieces of another are dropped
    bool m_running = false;
    bool m_again = false;
    bool m_cancelled = false; // the scan ended interrupted
    bool m_fresh = false;     // no piece of the wanted search shown yet: the next replaces the rows
    bool m_partial = false;   // the rows shown are those of a scan still running
    bool m_filled = false;
    std::optional<store::SearchQuery> m_preset;
    store::SearchQuery m_shown; // the criteria of the rows shown
};

} // namespace vx::pages
