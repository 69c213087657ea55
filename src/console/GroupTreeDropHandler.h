#pragma once

#include <QObject>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// Drag and drop of workstation-list items onto a group tree: the list may start drags, the
// tree accepts them only from the list and only over a node, and a drop hands the node to
// the window's drop handler. The window's handlers decide; this only translates the events.
class GroupTreeDropHandler : public QObject
{
    Q_OBJECT

public:
    using Accepts = std::function<bool(QObject *source)>;
    using Drop = std::function<void(QObject *source, QTreeWidgetItem *node)>;

    GroupTreeDropHandler(QTreeWidget &tree, QWidget &source, Accepts accepts, Drop drop, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeWidget &m_tree;
    Accepts m_accepts;
    Drop m_drop;
};
