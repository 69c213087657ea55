#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class WindowLanguage;

// The picture shown while a program starts: a frameless popup with a thin border, centred,
// above every other window without taking the focus. Closing it frees it; the login dialog
// closes the one that is up (closeCurrent) when it is created.
class TFrmSplash : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize DefaultSize{460, 280};   // without its picture

    explicit TFrmSplash(int language = 1, QWidget *parent = nullptr);
    ~TFrmSplash() override;

    // Shows it top-most and paints it at once, before the event loop runs.
    void showSplash();
    void setInfo(const QString &text);

    // The splash window that is up, if any.
    static TFrmSplash *current();
    static void closeCurrent();

    WindowLanguage *language() const { return m_language; }

private:
    QLabel *m_image{nullptr};
    QLabel *m_info{nullptr};
    WindowLanguage *m_language{nullptr};

    static QPointer<TFrmSplash> s_current;
};
