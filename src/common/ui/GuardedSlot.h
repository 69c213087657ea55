#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>

// Work done in a slot or a queued call, kept from unwinding through Qt: what it throws is
// logged under the area's category and handed to report, the window's message path. Returns
// whether the work ran to its end.
template <typename Work, typename Report>
bool runGuarded(const QLoggingCategory &(*category)(), Work &&work, Report &&report)
{
    QString failure;
    try {
        work();
        return true;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    qCWarning(category).noquote() << failure;
    report(failure);
    return false;
}

// A slot of object wrapped for connect(): the member function runs guarded, with the
// signal's arguments, and its failure goes to report.
template <typename Object, typename... Args, typename Report>
auto guardedSlot(Object *object, void (Object::*slot)(Args...), const QLoggingCategory &(*category)(), Report report)
{
    return [object, slot, category, report](Args... args) {
        runGuarded(category, [&] { (object->*slot)(args...); }, report);
    };
}
