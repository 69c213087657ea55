/*
 * Builds the actions panel: a gradient header above a body that holds the four action bars in a
 * vertical layout, next to a line scroll bar that appears only when the bars' expected height is
 * more than the body's. Scrolling moves no pixels. JvAccionesScrollBarChange tells each bar which
 * of its header and items are scrolled away, counting lines in bar order. The keyboard mark is
 * kept as a bar/item pair, not an index, so it holds through scrolling. mostrarMarca drops the
 * mark when its line leaves the screen and gives each bar its own line number. Resizes, collapses
 * and content changes all lead to JvAccionesResize.
 */
#include "ActionsPanel.h"

#include "ActionBar.h"
#include "GradientHeader.h"

#include <QAction>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>


ActionsPanel::ActionsPanel(const ImageList &flechas, QWidget *parent) : QWidget{parent}, m_flechas{flechas}
{
    setObjectName(QStringLiteral("JvAcciones"));
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    m_cabecera = new GradientHeader(QStringLiteral("JvAccionesHeader"), QStringLiteral("Acciones"), this);
    columna->addWidget(m_cabecera);

    auto *cuerpo = new QWidget(this);
    auto *fila = new QHBoxLayout(cuerpo);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(0);
    m_panelBarras = new QWidget(cuerpo);
    m_panelBarras->setObjectName(QStringLiteral("JvAccionesPanelXPBar"));
    m_panelBarras->setFocusPolicy(Qt::ClickFocus);
    m_panelBarras->setAutoFillBackground(true);
    m_panelBarras->installEventFilter(this);
    m_disposicion = new QVBoxLayout(m_panelBarras);
    m_disposicion->setContentsMargins(8, 8, 8, 8);
    m_disposicion->setSpacing(kSeparacion);
    m_disposicion->addStretch(1);
    // The bars may not fit: the panel scrolls them by lines instead of growing.
    m_disposicion->setSizeConstraint(QLayout::SetNoConstraint);
    // Ignored vertically, so the body's height comes from the panel and not from the bars' size
    // hints; JvAccionesResize compares the two to decide on the scroll bar.
    m_panelBarras->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_barra = new QScrollBar(Qt::Vertical, cuerpo);
    m_barra->setObjectName(QStringLiteral("JvAccionesScrollBar"));
    m_barra->setFocusPolicy(Qt::NoFocus);
    m_barra->hide();
    fila->addWidget(m_panelBarras, 1);
    fila->addWidget(m_barra);
    columna->addWidget(cuerpo, 1);
    connect(m_barra, &QScrollBar::valueChanged, this, &ActionsPanel::JvAccionesScrollBarChange);
    // Runs last because the bars' first resize pass needs the layout, the scroll bar and its
    // connection already in place.
    construirBarras();
}

void ActionsPanel::conectar(ActionBar *barra)
{
    // The collapsed bar's header may itself be scrolled away; then indexOf gives -1 and setMarca
    // clears the mark.
    connect(barra, &ActionBar::plegadaCambiada, this, [this, barra](bool plegada) {
        // A collapsed bar shows no lines of its own: the mark moves to its header.
        if (plegada && m_marcada)
            setMarca(int(lineas().indexOf(Linea{barra, nullptr})));
        JvAccionesResize();
    });
    connect(barra, &ActionBar::contenidoCambiado, this, &ActionsPanel::JvAccionesResize);
}

void ActionsPanel::construirBarras()
{
    // The mark holds pointers to the bars about to be deleted, so it is cleared before they go.
    m_marcada.reset();
    // Each bar, taken from the last down, is inserted at index 0, so the bars end up in order 0 to
    // 3 above the stretch.
    for (int i = kBarras - 1; i >= 0; --i) {
        // On the first build the slot is null and delete does nothing.
        delete m_barras[std::size_t(i)];
        auto *barra = new ActionBar(QStringLiteral("JvXPBarAcciones") + QString::number(i), m_flechas, m_panelBarras);
        m_disposicion->insertWidget(0, barra);
        barra->show();
        m_barras[std::size_t(i)] = barra;
        conectar(barra);
    }
    JvAccionesResize();
}

int ActionsPanel::anchoParaCaptions() const
{
    int caption = 0;
    for (const QString &texto : m_captionsPosibles)
        caption = std::max(caption, ActionBar::anchoParaCaption(font(), texto));
    const QMargins margenes = m_disposicion->contentsMargins();
    // With the margins of 8 set in the constructor, a widest caption of 120 gives 136, and an
    // empty list gives 16.
    return caption + margenes.left() + margenes.right();
}

QList<ActionsPanel::Linea> ActionsPanel::lineas() const
{
    QList<Linea> out;
    for (ActionBar *barra : m_barras) {
        if (!barra || barra->isHidden())
            continue;
        if (!barra->cabeceraDesplazada())
            out.append({barra, nullptr});
        for (QAction *item : barra->itemsEnPantalla())
            out.append({barra, item});
    }
    return out;
}

int ActionsPanel::lineaEnBarra(const Linea &l) const
{
    // The k-th item on screen gives k, its index plus one, which leaves 0 for the header.
    return l.item ? int(l.barra->itemsEnPantalla().indexOf(l.item)) + 1 : 0;
}

int ActionsPanel::numeroLineas() const
{
    int n = 0;
    for (ActionBar *barra : m_barras) {
        if (!barra || barra->isHidden())
            continue;
        // A collapsed bar counts one line, its header, by the same rule JvAccionesScrollBarChange
        // uses. Example: an expanded bar with 3 visible items and a collapsed bar give 4 + 1 = 5.
        n += 1 + (barra->collapsed() ? 0 : int(barra->itemsVisibles().size()));
    }
    return n;
}

int ActionsPanel::alturaBarras() const
{
    int total = 0;
    for (ActionBar *barra : m_barras) {
        if (barra && !barra->isHidden())
            total += barra->alturaPrevista();
    }
    return total;
}

void ActionsPanel::JvAccionesResize()
{
    if (alturaBarras() > m_panelBarras->height()) {
        // The range is in lines, not pixels: each step scrolls one header or item.
        m_barra->setRange(0, numeroLineas());
        m_barra->show();
    } else {
        // setValue(0) emits nothing when the value is already 0, so the explicit call below is
        // what brings every line back on screen after items come or go.
        m_barra->setValue(0);
        m_barra->hide();
        JvAccionesScrollBarChange(0);
    }
    mostrarMarca();   // items may have come or gone
    Q_EMIT barrasCambiadas();
}

void ActionsPanel::JvAccionesScrollBarChange(int posicion)
{
    int n = 0;
    for (ActionBar *barra : m_barras) {
        if (!barra || barra->isHidden())
            continue;
        // Lines numbered below the position are scrolled away. Example: position 2 over a bar with
        // 3 items hides its header (n 0) and first item (n 1) and keeps the other two.
        barra->setCabeceraDesplazada(n++ < posicion);
        for (QAction *item : barra->itemsVisibles()) {
            // For a collapsed bar the short-circuit keeps n from advancing, which matches
            // numeroLineas counting only its header.
            const bool desplazado = !barra->collapsed() && n++ < posicion;
            barra->setItemDesplazado(item, desplazado);
        }
    }
    mostrarMarca();   // the mark stays on its line while that line is on screen
}

int ActionsPanel::marca() const
{
    // Recomputed from the current lines on each call; -1 when no mark is set.
    return m_marcada ? int(lineas().indexOf(*m_marcada)) : -1;
}

void ActionsPanel::setMarca(int linea)
{
    const QList<Linea> ls = lineas();
    m_marcada.reset();
    // Any index out of range, -1 included, leaves no mark.
    if (linea >= 0 && linea < ls.size())
        m_marcada = ls.at(linea);
    mostrarMarca();
}

void ActionsPanel::mostrarMarca()
{
    // A line that was scrolled away or removed matches no entry, so the mark is dropped instead of
    // staying on a hidden line.
    if (m_marcada && !lineas().contains(*m_marcada))
        m_marcada.reset();
    for (ActionBar *barra : m_barras) {
        if (barra)
            barra->setMarca(m_marcada && m_marcada->barra == barra ? lineaEnBarra(*m_marcada) : -1);
    }
}

void ActionsPanel::moverMarca(int paso)
{
    const int n = int(lineas().size());
    if (n == 0)
        return;
    const int actual = marca();
    // With no mark, a forward step starts at the first line and a backward step at the last.
    int siguiente = actual < 0 ? (paso > 0 ? 0 : n - 1) : actual + paso;
    // Wraps both ways: with 5 lines, 4 + 1 gives 0, and 0 - 1 gives ((-1 % 5) + 5) % 5 = 4.
    siguiente = ((siguiente % n) + n) % n;
    setMarca(siguiente);
}

void ActionsPanel::ejecutarMarca()
{
    // Refreshes first, so a mark whose line has left the screen is dropped and not run.
    mostrarMarca();
    if (m_marcada)
        m_marcada->barra->ejecutarLinea(lineaEnBarra(*m_marcada));
}

void ActionsPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The body's height follows the panel's, so the fit is checked again.
    JvAccionesResize();
}

bool ActionsPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panelBarras) {
        if (event->type() == QEvent::FocusIn) {
            m_cabecera->setResaltado(true);
            // Gaining and losing focus both clear the mark; only the header highlight and the
            // signal differ.
            setMarca(-1);
            Q_EMIT focoCambiado(true);
        } else if (event->type() == QEvent::FocusOut) {
            m_cabecera->setResaltado(false);
            setMarca(-1);
            Q_EMIT focoCambiado(false);
        } else if (event->type() == QEvent::Resize) {
            // The body is watched directly because the fit is measured against its height, not the
            // panel's.
            JvAccionesResize();
        }
    }
    // Nothing is consumed here, so the body still gets its own focus and resize handling.
    return QWidget::eventFilter(watched, event);
}
