#pragma once

#include <QColor>
#include <QWidget>

// A rounded frame drawn behind the controls that sit on it (the conversation window's
// boxes). It takes no input; the controls are its siblings, raised above it.
class RoundedBox : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Radius{8};

    explicit RoundedBox(QWidget *parent = nullptr);

    void setColors(const QColor &fill, const QColor &border);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill{Qt::white};
    QColor m_border{127, 157, 185};
};
