#pragma once

#include <QString>
#include <functional>

class QWidget;

// Every message box of the programs goes through here, so that a test can watch the
// messages instead of answering modal boxes.
class MessageBoxes
{
public:
    enum class Icon { Information, Warning, Error, Question };
    enum class Answer { Ok, Yes, No };

    static void show(QWidget *parent, Icon icon, const QString &caption, const QString &text);
    // Yes/No question; returns the answer.
    static Answer ask(QWidget *parent, const QString &caption, const QString &text);

    using Interceptor = std::function<Answer(Icon icon, const QString &caption, const QString &text)>;
    // Tests: messages go to the interceptor (which answers questions) instead of a box.
    static void setInterceptor(Interceptor interceptor);
};
