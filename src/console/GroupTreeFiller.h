#pragma once

#include <QList>
#include <QString>

#include <vector>

class QIcon;
class QTreeWidgetItem;

// One workstation group as the navigation trees show it.
struct GroupRow
{
    int id{0};
    QString name;
};

// Fills a navigation tree's root with one child per group, in the rows' order; each child
// keeps its group's id as its data (Qt::UserRole). The root's data is cleared (no group).
class GroupTreeFiller
{
public:
    // Replaces the root's children; returns the new ones, in order.
    static QList<QTreeWidgetItem *> fill(QTreeWidgetItem &root, const std::vector<GroupRow> &groups,
                                         const QIcon &icon);
};
