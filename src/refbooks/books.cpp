/*
 * Maps each Book value to its dialog key and to the dialog class that shows it. runBooks chains
 * modal dialogs, opening the book a switch button named after the previous one closes, until one
 * closes without a switch.
 */
#include "refbooks/books.h"

#include "frame/frame.h"
#include "refbooks/currency_dialog.h"
#include "refbooks/kind_dialog.h"

#include <optional>

namespace vx::refbooks {

QString dialogKey(Book book)
{
    switch (book) {
    case Book::Currencies:
        return QStringLiteral("valut");
    case Book::IncomeKinds:
        return QStringLiteral("sprdoh");
    case Book::ExpenseKinds:
        return QStringLiteral("sprrash");
    }
    // Only reached by a value outside the three enumerators.
    return QString();
}

std::unique_ptr<BookDialog> makeBookDialog(frame::Frame& frame, Book book, QWidget* parent)
{
    switch (book) {
    case Book::Currencies:
        return std::make_unique<CurrencyDialog>(frame, parent);
    case Book::IncomeKinds:
        // Both kind books use KindDialog and differ only in the store book passed in.
        return std::make_unique<KindDialog>(frame, store::KindBook::Income, parent);
    case Book::ExpenseKinds:
        return std::make_unique<KindDialog>(frame, store::KindBook::Expense, parent);
    }
    return nullptr;
}

void runBooks(frame::Frame& frame, QWidget* parent, Book first)
{
    // One dialog at a time: a switch closes the current book before the next one opens.
    std::optional<Book> next = first;
    // The open file is checked before every dialog, so losing it ends the chain even when a switch
    // was asked for.
    while (next && frame.database()) {
        const std::unique_ptr<BookDialog> dialog = makeBookDialog(frame, *next, parent);
        dialog->exec();
        // An empty result, from closing without a switch, ends the loop.
        next = dialog->switchTo();
    }
}

} // namespace vx::refbooks
