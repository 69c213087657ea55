#pragma once

#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>

class ActionBar;
class GradientHeader;
class ImageList;
class QScrollBar;
class QVBoxLayout;

// The actions panel (JvAcciones): the "Acciones" header, the panel of the four action bars
// (JvAccionesPanelXPBar) and its line scroll bar. The bars are rebuilt for each page; the
// panel scrolls by lines (bar headers and items) and carries the keyboard focus mark.
class ActionsPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kBarras = 4;
    static constexpr int kSeparacion = 10;

    ActionsPanel(const ImageList &flechas, QWidget *parent = nullptr);

    GradientHeader *cabecera() const { return m_cabecera; }
    QWidget *panelBarras() const { return m_panelBarras; }
    QScrollBar *barraDesplazamiento() const { return m_barra; }
    ActionBar *barra(int i) const { return m_barras.at(std::size_t(i)); }

    // Destroys the four bars and creates them again (3, 2, 1, 0, all at the top).
    void construirBarras();

    // The captions the bars take on any page, in the current language, and the panel's width
    // that shows the widest of them whole.
    void setCaptionsPosibles(const QStringList &captions) { m_captionsPosibles = captions; }
    int anchoParaCaptions() const;

    // Scroll bar when the bars do not fit (JvAccionesResize).
    void JvAccionesResize();
    void JvAccionesScrollBarChange(int posicion);
    int numeroLineas() const;      // shown bars and their visible items, scrolled away or not
    int alturaBarras() const;      // per shown bar 30 + top space + items when expanded

    // Keyboard focus mark over the lines on screen (index into them), -1 for none.
    void moverMarca(int paso);
    void ejecutarMarca();
    int marca() const;
    void setMarca(int linea);

Q_SIGNALS:
    void focoCambiado(bool conFoco);
    void barrasCambiadas();   // after JvAccionesResize: the bars' height may have changed

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Linea
    {
        ActionBar *barra;
        QAction *item;   // null: the bar's header
        bool operator==(const Linea &) const = default;
    };
    // The lines the mark moves over: those on screen, not the ones scrolled away.
    QList<Linea> lineas() const;
    int lineaEnBarra(const Linea &l) const;   // the bar's own line number: 0 header, k k-th item shown
    void mostrarMarca();   // the marked line's bar draws the mark; a line gone from screen loses it
    void conectar(ActionBar *barra);

    const ImageList &m_flechas;
    GradientHeader *m_cabecera{nullptr};
    QWidget *m_panelBarras{nullptr};
    QVBoxLayout *m_disposicion{nullptr};
    QScrollBar *m_barra{nullptr};
    std::array<ActionBar *, kBarras> m_barras{};
    std::optional<Linea> m_marcada;   // the line that carries the keyboard mark
    QStringList m_captionsPosibles;
};
