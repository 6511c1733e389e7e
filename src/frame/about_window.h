#pragma once

#include <QDialog>

namespace vx::frame {

class HelpLinks;
class LinkLabel;

// about: the product and version, the web and mail links, "Лицензионное соглашение" and
// "Закрыть" (Esc also closes).
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    AboutWindow(HelpLinks& links, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vx::frame
