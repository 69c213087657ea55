#pragma once

#include <QPointer>
#include <QWidget>

// Suspends a widget's painting for the life of the object and puts it back as it was, also
// when the work in between throws.
class UpdatesSuspended
{
public:
    // The widget's own setting is kept, not what it inherits: inside a suspended parent,
    // updatesEnabled() says false, and putting that back would switch the widget off for good.
    explicit UpdatesSuspended(QWidget &widget)
        : m_widget{&widget}, m_before{!widget.testAttribute(Qt::WA_ForceUpdatesDisabled)}
    {
        widget.setUpdatesEnabled(false);
    }
    ~UpdatesSuspended()
    {
        if (m_widget)
            m_widget->setUpdatesEnabled(m_before);
    }
    UpdatesSuspended(const UpdatesSuspended &) = delete;
    UpdatesSuspended &operator=(const UpdatesSuspended &) = delete;

private:
    QPointer<QWidget> m_widget;
    bool m_before{true};
};
