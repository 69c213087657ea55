/*
 * Rebuilds a tree root's children from group rows, in order, each with its name, icon and group id
 * as Qt::UserRole data, then expands the root.
 */
#include "GroupTreeFiller.h"

#include <QIcon>
#include <QTreeWidgetItem>

QList<QTreeWidgetItem *> GroupTreeFiller::fill(QTreeWidgetItem &root, const std::vector<GroupRow> &groups,
                                               const QIcon &icon)
{
    root.setData(0, Qt::UserRole, QVariant{});
    // The old children are deleted, so items returned by an earlier call must not be used
    // afterwards.
    qDeleteAll(root.takeChildren());
    QList<QTreeWidgetItem *> children;
    children.reserve(qsizetype(groups.size()));
    for (const GroupRow &group : groups) {
        auto *child = new QTreeWidgetItem(&root, {group.name});
        child->setData(0, Qt::UserRole, group.id);
        child->setIcon(0, icon);
        children.append(child);
    }
    root.setExpanded(true);
    return children;
}
