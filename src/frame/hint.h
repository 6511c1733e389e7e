#pragma once

#include <QDialog>
#include <QLabel>
#include <memory>

class QPlainTextEdit;

namespace vx::controls { class Button; }

namespace vx::frame {

class FocusReturn;

// helper: the hint window of the editors, a title and a text. Modal; closes on "Закрыть", Esc and
// as soon as another window becomes active. There is one at a time: a second hint replaces the
// first one's title and text.
class HintWindow : public QDialog {
    Q_OBJECT
public:
    static HintWindow* showHint(QWidget* parent, const QString& title, const QString& text);
    // The hint window now open, else null.
    static HintWindow* current();

    QString title() const;
    QString text() const;

    ~HintWindow() override;

protected:
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    explicit HintWindow(QWidget* parent);
    void setHint(const QString& title, const QString& text);
    QLabel* m_title;
    QPlainTextEdit* m_text;
    controls::Button* m_close;
    std::unique_ptr<FocusReturn> m_focusReturn; // the field the hint was asked from
};

// The "?" picture beside an editor field's label: a click shows its hint.
class HintPicture : public QLabel {
    Q_OBJECT
public:
    HintPicture(const QString& title, const QString& text, QWidget* parent = nullptr);
    void setHint(const QString& title, const QString& text);
    QString title() const { return m_title; }
    QString text() const { return m_text; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_title, m_text;
};

} // namespace vx::frame
