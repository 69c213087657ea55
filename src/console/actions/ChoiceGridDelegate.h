#pragma once

#include <QStyledItemDelegate>

// Draws the choice dialog's list: every cell grey, the selected or focused row a darker grey,
// the text in white Tahoma 8 at 2 pixels from the cell's left and top edges.
class ChoiceGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kCellGrey = 128;
    static constexpr int kSelectedGrey = 95;
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    static QFont cellFont();
};
