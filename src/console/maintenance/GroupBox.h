#pragma once

#include <QList>
#include <QString>
#include <utility>

class QComboBox;

// The group box of the workstation dialogs: "no group" first, then the groups in the order
// given, with `ids` holding each line's group id (0 for no group); `chosen` is selected when
// it is listed, else no group.
namespace GroupBox {
void fill(QComboBox &box, QList<int> &ids, const QString &noGroupText,
          const QList<std::pair<int, QString>> &groups, int chosen);
}
