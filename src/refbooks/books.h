#pragma once

#include <QString>
#include <memory>

class QWidget;

namespace vx::frame {
class Frame;
}

// The reference books: currencies (valut), kinds of income (sprdoh) and of expense (sprrash).
namespace vx::refbooks {

enum class Book { Currencies, IncomeKinds, ExpenseKinds };

inline constexpr Book kBooks[] = {Book::Currencies, Book::IncomeKinds, Book::ExpenseKinds};

// The dialog's name: "valut", "sprdoh", "sprrash".
QString dialogKey(Book book);

class BookDialog;
std::unique_ptr<BookDialog> makeBookDialog(frame::Frame& frame, Book book, QWidget* parent);

// Shows the book modally. A switch button closes it and shows the book it names, and so on until
// a book is closed. Nothing happens while no file is open.
void runBooks(frame::Frame& frame, QWidget* parent, Book first);

} // namespace vx::refbooks
