#include "pages/register_pages.h"

#include "frame/main_window.h"
#include "pages/home/main_page.h"

namespace vx::pages {

void registerPages(frame::MainWindow& window)
{
    window.registerPage(QStringLiteral("main"), QStringLiteral("Главная"),
                        [](frame::Frame& f, const frame::HistoryEntry&) { return new MainPage(f); });
}

} // namespace vx::pages
