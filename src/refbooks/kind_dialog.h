#pragma once

#include "refbooks/book_dialog.h"
#include "store/kinds.h"

namespace vx::controls {
class TextLine;
}

namespace vx::refbooks {

// sprdoh and sprrash: the kinds of income or of expense in Russian name order; open on the
// first row.
class KindDialog : public BookDialog {
    Q_OBJECT
public:
    KindDialog(frame::Frame& frame, store::KindBook kinds, QWidget* parent = nullptr);
    // "Переименовать вид и в N записях (и M запланированных)?"
    static QString renameQuestion(const store::KindUses& uses);

protected:
    std::vector<BookRow> readRows(store::Database& db) override;
    int firstSelectedRow(int rowCount) const override { return rowCount > 0 ? 0 : -1; }
    QWidget* fillEditor(int row) override;
    std::optional<Refusal> check(store::Database& db, qint64 editingId) override;
    bool askBeforeWrite(store::Database& db, qint64 editingId) override;
    qint64 write(store::Database& db, qint64 editingId) override;
    void deleteRow(store::Database& db, qint64 id) override;

private:
    const store::KindBook m_kinds;
    std::vector<store::Kind> m_rows;      // as in the grid
    controls::TextLine* m_name = nullptr; // TextLine1
    bool m_renameUses = false;            // the user agreed to rename the entries and plans too
};

} // namespace vx::refbooks
