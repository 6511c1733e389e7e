#pragma once

#include <QDialog>

class QLineEdit;

namespace vx::frame {

class Prompter;

// enterpassword: asks for the password of the file being opened.
class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit PasswordDialog(QWidget* parent = nullptr);
    QString password() const;
    void setPassword(const QString& text);

private:
    QLineEdit* m_text1;
};

// enterpass: the new password, typed twice.
class NewPasswordDialog : public QDialog {
    Q_OBJECT
public:
    NewPasswordDialog(Prompter& prompter, QWidget* parent = nullptr);
    QString password() const;
    void accept() override;

private:
    Prompter& m_prompter;
    QLineEdit* m_text1;
    QLineEdit* m_text2;
};

} // namespace vx::frame
