#pragma once

#include "frame/frame.h"

#include <QString>
#include <array>

class QFrame;
class QLabel;

namespace vx::controls {
class Button;
}
namespace vx::frame {
class LeftMenu;
class LinkLabel;
} // namespace vx::frame

namespace vx::pages {

// loans: the two kinds of debt with their open totals per currency, a kind red while one of its
// debts is due; a kind opens its register.
class LoansPage final : public frame::Page {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoansPage)
public:
    explicit LoansPage(frame::Frame& frame, QWidget* parent = nullptr);
    void refr() override;

    int selected() const { return m_selected; } // accnum
    void select(int row);
    // Opens the register of kind 0 ("Вам должны") or 1 ("Вы должны").
    void open(int row);

    // The two totals as shown: menu(2) saves, menu(3) prints; the File menu has its own copy.
    std::optional<QString> document(frame::DocumentUse use) const override;
    QString documentName() const override { return QStringLiteral("Состояние долгов"); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeBar();
    void showBarFocus(bool focused);

    frame::LeftMenu* m_menu;                   // Picture9
    std::array<frame::LinkLabel*, 2> m_desc{}; // loan_desc(0), loan_desc(1)
    std::array<QLabel*, 2> m_balance{};        // balance(0), balance(1), thousands grouped
    std::array<QString, 2> m_totals;           // as read, for the documents
    QFrame* m_bar;                             // Shape1
    QWidget* m_focus;                          // Picture1
    controls::Button* m_open;                  // Button1
    int m_selected = 0;
};

} // namespace vx::pages
