#include "GroupTreeDropHandler.h"

#include <QAbstractItemView>
#include <QDropEvent>
#include <QPointer>
#include <QTreeWidget>

GroupTreeDropHandler::GroupTreeDropHandler(QTreeWidget &tree, QWidget &source, Accepts accepts, Drop drop,
                                           QObject *parent)
    : QObject{parent}, m_tree{tree}, m_accepts{std::move(accepts)}, m_drop{std::move(drop)}
{
    if (auto *view = qobject_cast<QAbstractItemView *>(&source)) {
        view->setDragEnabled(true);
        view->setDragDropMode(QAbstractItemView::DragOnly);
    }
    m_tree.setAcceptDrops(true);
    m_tree.viewport()->setAcceptDrops(true);
    m_tree.setDropIndicatorShown(true);
    m_tree.viewport()->installEventFilter(this);
}

bool GroupTreeDropHandler::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_tree.viewport())
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // The tree's own handling would take the list's items as tree items: it never runs.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        QTreeWidgetItem *node = m_tree.itemAt(drag->position().toPoint());
        if (m_accepts && m_accepts(drag->source()) && (node || event->type() == QEvent::DragEnter)) {
            drag->setDropAction(Qt::MoveAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        QTreeWidgetItem *node = m_tree.itemAt(drop->position().toPoint());
        if (!node || !m_accepts || !m_accepts(drop->source())) {
            drop->ignore();
            return true;
        }
        // Copy: the list must not remove the items itself; the move refills it.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The move runs once the drag has ended: it may ask or tell the supervisor something,
        // and no box should open inside the drag.
        const QPointer<QObject> source{drop->source()};
        const int top = node->parent() ? m_tree.indexOfTopLevelItem(node->parent()) : m_tree.indexOfTopLevelItem(node);
        const int child = node->parent() ? node->parent()->indexOfChild(node) : -1;
        QMetaObject::invokeMethod(this, [this, source, top, child] {
            QTreeWidgetItem *again = m_tree.topLevelItem(top);
            if (again && child >= 0)
                again = again->child(child);
            if (again && source && m_drop)
                m_drop(source, again);
        }, Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}
