#pragma once

#include <QColor>
#include <QWidget>

// A panel header: its caption on a gradient, which turns blue-violet while the control it
// heads has the keyboard focus.
class GradientHeader : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    inline static const QColor kConFoco{143, 163, 231};
    inline static const QColor kSinFoco{102, 102, 102};
    static constexpr int kAltura = 22;

    explicit GradientHeader(const QString &objectName, const QString &texto, QWidget *parent = nullptr);

    QString text() const { return m_texto; }
    void setText(const QString &texto);
    void setResaltado(bool conFoco);
    bool resaltado() const { return m_resaltado; }
    QColor color() const { return m_resaltado ? kConFoco : kSinFoco; }

    QSize sizeHint() const override { return {100, kAltura}; }
    QSize minimumSizeHint() const override { return {10, kAltura}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_texto;
    bool m_resaltado{false};
};
