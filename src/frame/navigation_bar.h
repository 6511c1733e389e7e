#pragma once

#include <QWidget>

class QLabel;

namespace vx::frame {

class LinkLabel;

// Back, Forward and Home pictures with their captions, the four section links and the page title.
class NavigationBar : public QWidget {
    Q_OBJECT
public:
    explicit NavigationBar(QWidget* parent = nullptr);

    void setBackActive(bool active);
    void setForwardActive(bool active);
    void setHomeActive(bool active);
    bool isHomeActive() const { return m_homeActive; }
    void setTitle(const QString& title);
    QString title() const;
    // "money", "loans", "plan", "reports"
    void setSectionEnabled(const QString& key, bool enabled);

protected:
    void resizeEvent(QResizeEvent* event) override;

Q_SIGNALS:
    void backClicked();
    void forwardClicked();
    void homeClicked();
    void sectionClicked(const QString& key);

private:
    struct Picture;
    Picture* m_back;
    Picture* m_forward;
    Picture* m_home;
    bool m_homeActive = false;
    QLabel* m_title;
    QLabel* m_decoration;
    LinkLabel* m_links[5];
};

} // namespace vx::frame
