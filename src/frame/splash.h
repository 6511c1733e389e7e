#pragma once

#include <QWidget>

namespace vx::frame {

// frmSplash: the product's picture while the frame loads; closed once the home page is shown.
class Splash : public QWidget {
    Q_OBJECT
public:
    explicit Splash(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vx::frame
