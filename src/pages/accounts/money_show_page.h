#pragma once

#include "pages/register/register_page.h"
#include "store/currencies.h"

#include <QFutureWatcher>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;

namespace vx::documents { struct AccountRegisterView; }

namespace vx::pages {

class MoneyEditor;
class RegisterModel;

// money_show: the entries of one account with the running balance between the start and end
// lines, in the account's currency or another one, in either order, with or without comments;
// entries are created and changed in the panel under the grid and deleted with their other half.
class MoneyShowPage : public RegisterPage {
    Q_OBJECT
public:
    MoneyShowPage(frame::Frame& frame, const QString& account, QWidget* parent = nullptr);
    void refr() override;
    // The register as shown (order, currency view), for printing and saving.
    std::optional<QString> document(frame::DocumentUse use) const override;
    bool hasCsv() const override;
    QString csv() const override;
    QString documentName() const override;

    const QString& account() const { return m_account; }
    RegisterModel* model() const { return m_model; }
    MoneyEditor* editor() const { return m_editor; }
    // A write (the IDs the store reports) applied to the rows held, or the account read again
    // when it cannot be.
    void applyWritten(const std::vector<qint64>& ids);

    // Accounts with at least this many entries are read on another thread, the page showing a
    // busy indicator meanwhile (a few hundred milliseconds for 100,000 entries or more).
    static constexpr qint64 kBackgroundRows = 40000;
    // Tests lower it to see the read in the background on a small household.
    static void setBackgroundRows(qint64 rows);
    // The next register made opens on this entry instead of the newest (an entry found by the
    // search).
    static void openNextOnEntry(qint64 id);

protected:
    void createRecord() override;
    void changeRecord() override;
    void deleteRecord() override;
    std::optional<int> openingRow() const override;
    // Both switch the rows held, reading nothing.
    void currencyViewChanged() override;
    void sortOrderChanged() override;

private:
    // What a read on another thread hands back: the rows, or the reason they could not be read.
    struct Loaded {
        store::Register reg;
        QString error;
    };
    void load();
    void startBackgroundRead(store::Database& db);
    void backgroundReadFinished();
    // Shows the rows read, in the order and currency chosen now.
    void showRegister(store::Register reg);
    documents::AccountRegisterView shownRegister() const;
    void chooseAccount(int index);
    void showComments(bool shown);
    void applyColumnWidths();
    void editorSaved(qint64 id);
    std::optional<store::ShownCurrency> shownCurrency() const;
    // The start and end lines, column widths and the empty notice after the rows changed.
    void showRegisterState();

    QString m_account;
    QComboBox* m_accounts;   // Combo5
    QComboBox* m_currencies; // Combo1
    QCheckBox* m_comments;   // Check1
    QLabel* m_startLine;     // Label1
    QLabel* m_endLine;       // Label2
    RegisterModel* m_model;
    MoneyEditor* m_editor;
    bool m_loaded = false; // the model holds the rows of m_account in the current order
    QFutureWatcher<Loaded> m_reading;  // the read on another thread, while it runs
    bool m_readAgain = false;          // asked to refresh while a read ran: its rows are stale
    std::optional<qint64> m_openOn;    // the entry to open on, while this account is shown
};

} // namespace vx::pages
