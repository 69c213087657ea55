#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class WindowLanguage;

// The password prompt shown when a VNC server asks for a password or refuses one.
class TFrmPass : public QDialog
{
    Q_OBJECT

public:
    TFrmPass(int language, QWidget *parent = nullptr);

    // Shown modally; tests answer it through the hook instead.
    int run();
    using Answer = std::function<int(TFrmPass &prompt)>;
    static void setAnswer(Answer answer);

    QLabel *Label1{nullptr};
    QLineEdit *password{nullptr};
    QCheckBox *chk_recordar{nullptr};
    QPushButton *BtnOK{nullptr};
    QPushButton *BtnCancel{nullptr};

    void BtnOKClick();
    void BtnCancelClick();
    WindowLanguage *language() const { return m_language; }

private:
    WindowLanguage *m_language{nullptr};
};
