#pragma once

#include "store/loans.h"

#include <QWidget>

class QDateEdit;
class QLabel;

namespace vx::controls {
class Button;
class Grid;
class TextLineDecimal;
} // namespace vx::controls
namespace vx::frame {
class Frame;
}

namespace vx::pages {

class RepaymentModel;

// return_view: the repayments of one debt under the debt grid, with their own editor (Picture5).
// Each write stores the debt's Возвращено and Долг; reading them writes nothing. The page routes
// Enter and Esc here while the panel is open.
class RepaymentsPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RepaymentsPanel)
public:
    explicit RepaymentsPanel(frame::Frame& frame, QWidget* parent = nullptr);

    // Shows the debt's repayments, the last one selected.
    void open(qint64 debtId);
    qint64 debtId() const { return m_debtId; }
    bool isEditing() const; // the repayment editor is open
    RepaymentModel* model() const { return m_model; }
    controls::Grid* grid() const { return m_grid; }
    QString title() const; // of the repayment editor

    void create();     // Command10
    void change();     // Command9
    void remove();     // Command7
    void ok();         // Command11
    void cancel();     // Command12
    void closePanel(); // Command8

    // Enter and Esc on the page while the panel is open.
    void enter();
    void escape();

Q_SIGNALS:
    // A repayment was written: the debt's row shows new totals.
    void changed();
    void closed();

private:
    void refresh();
    void selectRow(int row);
    int currentRow() const;
    void showEditor(bool shown);
    bool eventFilter(QObject* watched, QEvent* event) override;

    frame::Frame& m_frame;
    qint64 m_debtId = 0;
    qint64 m_editingId = 0;
    bool m_changing = false;

    RepaymentModel* m_model;
    controls::Grid* m_grid;              // Grid2
    QWidget* m_norec;                    // norec2
    QLabel* m_total;                     // Label15
    QWidget* m_buttons;                  // Command10, Command9, Command7, Command8
    QWidget* m_list;                     // Grid2 with norec2 and the total
    QWidget* m_editor;                   // Picture5
    QLabel* m_editorTitle;               // Label4
    QDateEdit* m_date;                   // DTPicker3
    controls::TextLineDecimal* m_amount; // TextLineDecimal2
    QLabel* m_sign;                      // valuta1
    controls::Button* m_cancel;          // Command12
};

} // namespace vx::pages
