#include "pages/register_pages.h"

#include "frame/main_window.h"
#include "pages/home/main_page.h"
#include "refbooks/books.h"

namespace vx::pages {

void registerPages(frame::MainWindow& window)
{
    window.registerPage(QStringLiteral("main"), QStringLiteral("Главная"),
                        [](frame::Frame& f, const frame::HistoryEntry&) { return new MainPage(f); });
    for (refbooks::Book book : refbooks::kBooks)
        window.registerDialog(refbooks::dialogKey(book),
                              [book](frame::Frame& f, QWidget* parent) { refbooks::runBooks(f, parent, book); });
}

} // namespace vx::pages
