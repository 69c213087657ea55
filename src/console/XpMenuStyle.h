#pragma once

#include <QColor>
#include <QProxyStyle>

class QMenu;
class QMenuBar;
class QStyleOptionMenuItem;

// The menus' XP look: a light gradient column behind the pictures, items highlighted with a
// framed light-blue box, separators that start after the picture column. Set on the menu bar
// and on each menu (a widget's style does not pass to its children).
class XpMenuStyle : public QProxyStyle
{
    Q_OBJECT

public:
    static constexpr int kColumnaImagen = 24;
    static constexpr int kAlturaItem = 22;
    static constexpr int kAlturaSeparador = 7;
    static constexpr int kSangriaTexto = 8;
    static constexpr QColor kFondo{252, 252, 249};
    static constexpr QColor kColumnaClara{250, 251, 254};
    static constexpr QColor kColumnaOscura{200, 212, 237};
    static constexpr QColor kResaltado{193, 210, 238};
    static constexpr QColor kBordeResaltado{49, 106, 197};
    static constexpr QColor kSeparador{197, 194, 184};
    static constexpr QColor kBorde{138, 134, 122};

    XpMenuStyle();

    // Gives the menu bar and its menus this look; the style lives as long as the bar.
    static XpMenuStyle *aplicar(QMenuBar &barra);
    void aplicar(QMenu &menu);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override;

private:
    void dibujarItem(const QStyleOptionMenuItem &item, QPainter *painter, const QWidget *widget) const;
    void dibujarTitulo(const QStyleOptionMenuItem &item, QPainter *painter, const QWidget *widget) const;
};
