/*
 * A styled, focusable QLabel that turns a left-button release inside it, or Return, Enter or
 * Space, into clicked().
 */
#include "LinkLabel.h"

#include <QKeyEvent>
#include <QMouseEvent>

LinkLabel::LinkLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setStyleSheet(QStringLiteral("LinkLabel { color: #1c4f9c; font-weight: bold; }"
                                 "LinkLabel:hover, LinkLabel:focus { color: #d05a00; text-decoration: underline; }"));
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a release still inside the label counts, so dragging off before letting go cancels the
    // click; the base handler runs either way.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
}

void LinkLabel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}
