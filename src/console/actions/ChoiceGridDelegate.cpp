/*
 * Paints the choice dialog's single-column list and sets each row's height from the same Tahoma 8
 * font, so the text drawn in paint fits the height that sizeHint gives.
 */
#include "ChoiceGridDelegate.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>

QFont ChoiceGridDelegate::cellFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    return font;
}

void ChoiceGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    // The view's current row counts as selected only while the view has focus.
    const bool current = view && view->currentIndex().row() == index.row() && view->hasFocus();
    const bool selected = (option.state & QStyle::State_Selected) || current;
    const int grey = selected ? kSelectedGrey : kCellGrey;
    painter->save();
    painter->fillRect(option.rect, QColor(grey, grey, grey));
    painter->setPen(Qt::white);
    painter->setFont(cellFont());
    const QRect text = option.rect.adjusted(2, 2, -2, 0);
    // Text too wide for the cell minus 4 pixels is cut with an ellipsis at the end.
    const QString shown = QFontMetrics(cellFont()).elidedText(index.data().toString(), Qt::ElideRight, text.width());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
    painter->restore();
}

QSize ChoiceGridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The base size keeps its width. Only the height is replaced, by the font's height plus 6.
    size.setHeight(QFontMetrics(cellFont()).height() + 6);
    return size;
}
