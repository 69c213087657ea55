/*
 * Fills the box and the id list in step, so each line's index is also the index of its id.
 */
#include "GroupBox.h"

#include <QComboBox>

void GroupBox::fill(QComboBox &box, QList<int> &ids, const QString &noGroupText,
                    const QList<std::pair<int, QString>> &groups, int chosen)
{
    box.clear();
    ids = {0};
    box.addItem(noGroupText);
    int line = 0;
    for (const auto &[id, name] : groups) {
        // Read before addItem, box.count() is the index of the line about to be added.
        if (id == chosen)
            line = box.count();
        box.addItem(name);
        ids.append(id);
    }
    box.setCurrentIndex(line);
}
