#pragma once

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

// Small hands for the widget tests: finding a child by its object name, typing, answering a
// real message box.
namespace vx::test {

template <typename T = QWidget> T* child(QWidget* parent, const QString& name)
{
    T* c = parent->findChild<T*>(name);
    if (!c)
        qWarning("no child %s", qPrintable(name));
    return c;
}

template <typename T = QWidget> T* child(QWidget* parent, const char* name)
{
    return child<T>(parent, QString::fromLatin1(name));
}

// The text of the named label.
inline QString labelText(QWidget* parent, const char* name)
{
    return child<QLabel>(parent, name)->text();
}

// A file's bytes; empty when it cannot be read.
inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each character as a key click, as a user types it.
inline void typeText(QWidget* target, const QString& text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
}

// Clicks OK on the next message box once it shows (looking every 10 ms, `tries` times) and keeps
// its text and the window it belongs to. Call it before the action that brings the box up.
inline void answerMessageBox(QString& text, QWidget*& owner, int tries = 100)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
            text = box->text();
            owner = box->parentWidget();
            box->button(QMessageBox::Ok)->click();
            return;
        }
    if (tries > 0)
        QTimer::singleShot(10, [&text, &owner, tries] { answerMessageBox(text, owner, tries - 1); });
}

} // namespace vx::test
