#pragma once

#include "refbooks/book_model.h"
#include "refbooks/books.h"

#include <QDialog>
#include <array>
#include <optional>
#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;

namespace vx::controls {
class Button;
class Grid;
} // namespace vx::controls
namespace vx::frame {
class Frame;
}
namespace vx::store {
class Database;
}

namespace vx::refbooks {

// The window the three reference books share: title strip Label4, the book switch
// Option1–Option3 on the left, the grid with its empty panel norec and the flat buttons on the
// right, and the editor panel Picture3 that opens under a shortened grid. Enter and Esc go to
// the hidden buttons Command2 (OK while editing, else Edit) and Command1 (Cancel while editing,
// else close). In the grid Insert creates, Enter and a double click edit, Delete deletes.
//
// The books fill in their rows, their editor fields, the checks and the writes.
class BookDialog : public QDialog {
    Q_OBJECT
public:
    ~BookDialog() override;

    Book book() const { return m_book; }
    // The book the user switched to, when a switch button closed the dialog.
    std::optional<Book> switchTo() const { return m_switchTo; }
    bool isEditing() const { return m_editing.has_value(); }

    // Re-reads the book into the grid and shows norec when it is empty.
    void refr();

    // What tells the books apart.
    struct Texts {
        QString title;       // Label4
        QString chooserName; // objectName of "Выберите справочник:"
        QString createTitle, editTitle;
        QStringList headers;           // visible columns
        std::vector<int> columnWidths; // visible columns, pixels
        int editingGridHeight = 0;     // pixels
    };

protected:
    // A refused input: the message to show and the field that takes the focus.
    struct Refusal {
        QString title;
        QString message;
        QWidget* field = nullptr;
    };

    BookDialog(frame::Frame& frame, Book book, Texts texts, QWidget* parent);
    // Sets the editor's tab order, fills the grid and selects the book's first row; call at the end
    // of the book's constructor.
    void load();

    // The editor's field rows, added row by row: caption in column 0, field in column 1.
    QGridLayout* fieldGrid() const { return m_fields; }
    QWidget* editorPanel() const { return m_editor; }
    frame::Frame& frame() const { return m_frame; }

    virtual std::vector<BookRow> readRows(store::Database& db) = 0;
    // The row selected when the dialog opens.
    virtual int firstSelectedRow(int rowCount) const = 0;
    // Fills the editor for a new row (row -1) or for the given grid row; returns the field that
    // takes the focus.
    virtual QWidget* fillEditor(int row) = 0;
    // editingId: the row being changed, 0 for a new one.
    virtual std::optional<Refusal> check(store::Database& db, qint64 editingId) = 0;
    // Between the check and the write, outside the write's transaction: questions the write
    // depends on. False when the row cannot be saved now (the editor stays open).
    virtual bool askBeforeWrite(store::Database&, qint64) { return true; }
    // Returns the saved row's ID.
    virtual qint64 write(store::Database& db, qint64 editingId) = 0;
    // Throws StoreError when the row may not be deleted; the question is asked only after it.
    virtual void checkDeletable(store::Database&, qint64) {}
    virtual void deleteRow(store::Database& db, qint64 id) = 0;

    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void create();
    void edit();
    void ok();
    void cancel();
    void remove();
    void enterKey();
    void escKey();
    void switchBook(Book book);
    void openEditor(int row);
    void closeEditor();
    void selectRow(int row);
    int selectedRow() const;
    void focusGrid();
    // The step's name in the undo history: doing ("удаление") and what of which book.
    QString actionName(const QString& doing) const;

    frame::Frame& m_frame;
    const Book m_book;
    const Texts m_texts;
    std::optional<Book> m_switchTo;
    std::optional<qint64> m_editing; // the row being edited, 0 while creating; none while browsing

    BookModel* m_model = nullptr;
    controls::Grid* m_grid = nullptr;
    QWidget* m_norec = nullptr;
    std::array<controls::Button*, 4> m_buttons{}; // Button2, Button3, Button4, Button1
    QWidget* m_editor = nullptr;                  // Picture3
    QLabel* m_editorTitle = nullptr;              // Label1
    QGridLayout* m_fields = nullptr;
    controls::Button* m_okButton = nullptr;     // Command5
    controls::Button* m_cancelButton = nullptr; // Command4
    QPushButton* m_command2 = nullptr;          // hidden default button
    QPushButton* m_command1 = nullptr;          // hidden cancel button
};

} // namespace vx::refbooks
