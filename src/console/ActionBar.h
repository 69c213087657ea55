#pragma once

#include <QList>
#include <QPixmap>
#include <QWidget>

class QAction;
class ImageList;

// A collapsible action bar (JvXPBarAcciones0..3): a 20-pixel header with its caption and a
// collapse button, and one 23-pixel line per visible item. Items are actions; hiding an
// action hides its line. Lines scrolled away by the actions panel are hidden too.
class ActionBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kAlturaCabecera = 20;
    static constexpr int kAlturaItem = 23;
    static constexpr int kMargen = 5;   // above the first and below the last item
    static constexpr int kEspacioSuperior = 0;
    static constexpr int kMargenCaption = 6;   // left of the header's caption
    static constexpr int kMargenBoton = 24;    // right of it: the collapse button
    inline static const QColor kBorde{102, 102, 102};
    inline static const QColor kSeparador{128, 128, 128};
    inline static const QColor kCuerpoPlegado{128, 128, 128};

    ActionBar(const QString &objectName, const ImageList &flechas, QWidget *parent = nullptr);

    void setCaption(const QString &texto);
    QString caption() const { return m_caption; }
    // Width a bar needs to show this caption whole in this font (the header's bold text
    // between its left margin and the collapse button); narrower bars elide it.
    static int anchoParaCaption(const QFont &fuente, const QString &texto);
    bool captionCompleto() const { return anchoParaCaption(font(), m_caption) <= width(); }
    void addItem(QAction *accion);
    const QList<QAction *> &items() const { return m_items; }
    QList<QAction *> itemsVisibles() const;   // shown, including those scrolled away
    QList<QAction *> itemsEnPantalla() const;  // on screen: expanded, shown and not scrolled away

    bool collapsed() const { return m_plegada; }
    void setCollapsed(bool plegada);
    bool botonPlegarVisible() const { return !itemsVisibles().isEmpty(); }

    // Scrolling by the actions panel: the header gets height 0, items are hidden.
    void setCabeceraDesplazada(bool desplazada);
    bool cabeceraDesplazada() const { return m_cabeceraDesplazada; }
    void setItemDesplazado(QAction *accion, bool desplazado);

    // Focus mark: 0 the header, k >= 1 the k-th item on screen; -1 none.
    void setMarca(int linea);
    int marca() const { return m_marca; }
    QRect rectLinea(int linea) const;
    void ejecutarLinea(int linea);   // header: collapse/expand; item: its command

    int alturaPrevista() const;   // height the panel reckons: 30 + items when expanded
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QColor colorCuerpo() const;

Q_SIGNALS:
    void plegadaCambiada(bool plegada);
    void contenidoCambiado();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    int itemEn(const QPoint &pos) const;

    const ImageList &m_flechas;
    QString m_caption;
    QList<QAction *> m_items;
    QList<QAction *> m_desplazados;
    bool m_plegada{false};
    bool m_cabeceraDesplazada{false};
    int m_marca{-1};
    int m_caliente{-1};
};
