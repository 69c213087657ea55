#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QTextBrowser;

// The user's side of a conversation with the supervisor: the supervisor's lines as they
// come, and a line to type an answer. Opens by itself when a line or notice arrives.
class ChatWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ChatWindow(QWidget *parent = nullptr);

    void showSupervisorLine(const QString &text);
    void showNotice(const QString &text);
    // Shows, raises and focuses the window, ready to type.
    void open();

Q_SIGNALS:
    void lineTyped(const QString &text);

private:
    void append(const QString &who, const QString &text, const QString &color);
    void send();

    QTextBrowser *m_log{nullptr};
    QLineEdit *m_line{nullptr};
    QPushButton *m_send{nullptr};
};
