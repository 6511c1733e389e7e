#pragma once

#include <QObject>
#include <QString>

class QTextBrowser;
class QWidget;

namespace vx::frame {

// Ctrl+wheel, Ctrl++ (or Ctrl+=), Ctrl+- and Ctrl+0 on a view of a document (the report page, the
// print preview): the text is drawn larger or smaller, the document itself and what is printed or
// saved stay as they are. The step is kept in the settings under View/<settingKey>, so the view
// opens as large as it was left.
class DocumentZoom : public QObject {
    Q_OBJECT
public:
    // The keys work anywhere inside scope; the view takes the remembered step at once.
    DocumentZoom(QTextBrowser* view, QWidget* scope, const QString& settingKey);

    static constexpr int kSmallest = -3;
    static constexpr int kLargest = 12;

    int step() const { return m_step; }
    // By steps of about 12 %, within kSmallest and kLargest; remembered.
    void zoomBy(int steps);
    void reset();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();

    QTextBrowser* m_view;
    QString m_key;
    double m_basePoints = 0;
    int m_step = 0;
    int m_wheel = 0; // the part of a notch a touchpad sent so far
};

} // namespace vx::frame
