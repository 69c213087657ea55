/*
 * Sends each message to the interceptor when one is set, and otherwise to a modal QMessageBox that
 * the user must close. The interceptor handles both plain messages and Yes/No questions.
 */
#include "MessageBoxes.h"

#include <QMessageBox>

namespace {

// This is a function-local static, created on first use and shared by show, ask and
// setInterceptor.
MessageBoxes::Interceptor &interceptor()
{
    static MessageBoxes::Interceptor instance;
    return instance;
}

QMessageBox::Icon toQt(MessageBoxes::Icon icon)
{
    switch (icon) {
    case MessageBoxes::Icon::Information: return QMessageBox::Information;
    case MessageBoxes::Icon::Warning: return QMessageBox::Warning;
    case MessageBoxes::Icon::Error: return QMessageBox::Critical;
    case MessageBoxes::Icon::Question: return QMessageBox::Question;
    }
    // Reached only when icon holds a value outside the enum.
    return QMessageBox::NoIcon;
}

} // namespace

void MessageBoxes::show(QWidget *parent, Icon icon, const QString &caption, const QString &text)
{
    // The interceptor's answer is dropped here; only ask uses it.
    if (interceptor()) {
        interceptor()(icon, caption, text);
        return;
    }
    QMessageBox box(toQt(icon), caption, text, QMessageBox::Ok, parent);
    box.exec();
}

MessageBoxes::Answer MessageBoxes::ask(QWidget *parent, const QString &caption, const QString &text)
{
    // ask returns whatever the interceptor returns, which can also be Answer::Ok.
    if (interceptor())
        return interceptor()(Icon::Question, caption, text);
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    // Closing the box in any way other than Yes counts as No.
    return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

void MessageBoxes::setInterceptor(Interceptor interceptor)
{
    ::interceptor() = std::move(interceptor);
}
