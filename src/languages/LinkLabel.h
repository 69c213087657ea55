#pragma once

#include <QLabel>

// A hot-tracked link: underlined and highlighted while the mouse is over it; a click (or Enter
// or Space when it has the focus) emits clicked().
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LinkLabel(const QString &text, QWidget *parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
