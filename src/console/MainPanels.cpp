/*
 * Lays out the main window's panels in two splitters and keeps their sizes within their minimums
 * as panels show, hide and are dragged. The horizontal splitter holds navigation, content and the
 * right column; the vertical one holds actions over conversations. Each handle is watched: a press
 * records the splitter's sizes, and each move is checked against the matching rejection callback,
 * which puts the recorded sizes back when it refuses. Hidden panels keep the width they return at.
 * The mostrar methods enlarge the window before showing a panel when the space left would fall
 * below the minimums, and report content width changes through cambioContenido.
 */
#include "MainPanels.h"

#include "ConversationsPanel.h"

#include <QEvent>
#include <QMainWindow>
#include <QSplitter>

#include <cmath>

MainPanels::MainPanels(QMainWindow &ventana, QWidget *navegacion, QWidget *contenido, QWidget *acciones,
                       ConversationsPanel *mensajes)
    : QObject{&ventana}, m_ventana{ventana}, m_navegacion{navegacion}, m_contenido{contenido},
      m_acciones{acciones}, m_mensajes{mensajes}
{
    m_principal = new QSplitter(Qt::Horizontal);
    m_principal->setObjectName(QStringLiteral("JvPrincipal"));
    // With collapsing off, a drag cannot shrink a panel to zero, so the minimum sizes set below
    // stay in force.
    m_principal->setChildrenCollapsible(false);
    m_principal->setHandleWidth(4);
    m_derecho = new QSplitter(Qt::Vertical);
    m_derecho->setObjectName(QStringLiteral("JvAccionesMensajes"));
    m_derecho->setChildrenCollapsible(false);
    m_derecho->setHandleWidth(4);
    m_derecho->addWidget(m_acciones);
    m_derecho->addWidget(m_mensajes);
    // When the window is resized, the content area takes the width change and the actions panel
    // takes the height change; the other panels keep their size.
    m_derecho->setStretchFactor(0, 1);
    m_derecho->setStretchFactor(1, 0);
    m_principal->addWidget(m_navegacion);
    m_principal->addWidget(m_contenido);
    m_principal->addWidget(m_derecho);
    m_principal->setStretchFactor(0, 0);
    m_principal->setStretchFactor(1, 1);
    m_principal->setStretchFactor(2, 0);
    // A splitter's handle i lies before widget i, and handle 0 is never shown. So handle 1 sits
    // between navigation and content, handle 2 between content and the right column, and the right
    // splitter's handle 1 between actions and conversations.
    m_principal->handle(1)->setObjectName(QStringLiteral("SpNavegacion"));
    m_principal->handle(2)->setObjectName(QStringLiteral("SpAccionesMensajes"));
    m_derecho->handle(1)->setObjectName(QStringLiteral("SpMensajes"));

    m_navegacion->setMinimumWidth(kMinNavegacion);
    m_contenido->setMinimumWidth(kMinContenido);
    m_derecho->setMinimumWidth(kMinDerecho);
    m_acciones->setMinimumHeight(kMinAcciones);
    m_mensajes->setMinimumHeight(kMinMensajes);
    // These starting widths match the defaults of m_anchoNavegacion (241) and m_anchoDerecho
    // (200).
    m_principal->setSizes({241, 463, 200});
    m_derecho->setSizes({180, 240});
    vigilar(m_principal);
    vigilar(m_derecho);
}

void MainPanels::vigilar(QSplitter *splitter)
{
    // The loop starts at 1 because handle 0 is never shown and cannot be dragged.
    for (int i = 1; i < splitter->count(); ++i)
        splitter->handle(i)->installEventFilter(this);
    connect(splitter, &QSplitter::splitterMoved, this,
            [this, splitter](int, int indice) { splitterMovido(splitter, indice); });
}

bool MainPanels::eventFilter(QObject *watched, QEvent *event)
{
    // A drag starts: the sizes a refused move goes back to.
    if (event->type() == QEvent::MouseButtonPress) {
        if (auto *handle = qobject_cast<QSplitterHandle *>(watched)) {
            m_arrastrado = handle->splitter();
            m_aceptados = m_arrastrado->sizes();
        }
    }
    // The filter only records the sizes and never consumes the event, so the drag goes on as
    // usual.
    return QObject::eventFilter(watched, event);
}

void MainPanels::splitterMovido(QSplitter *splitter, int indice)
{
    if (splitter != m_arrastrado)
        return;   // no press on its handle: nothing to go back to
    const QList<int> s = splitter->sizes();
    // The right splitter has one handle, so its rule judges the conversations height s[1]. In the
    // main splitter, handle 1 changes the navigation width s[0] and handle 2 the right width s[2].
    const std::function<bool(int)> &regla =
        splitter == m_derecho ? rechazaMensajes : (indice == 1 ? rechazaNavegacion : rechazaDerecho);
    const int nuevo = splitter == m_derecho ? s.at(1) : (indice == 1 ? s.at(0) : s.at(2));
    // An unset rule accepts every move. Each accepted move becomes the new point to return to, so
    // a refusal later in the same drag goes back to the last accepted position, not to where the
    // drag began.
    if (regla && regla(nuevo))
        splitter->setSizes(m_aceptados);
    else
        m_aceptados = s;
}

bool MainPanels::navegacionVisible() const { return !m_navegacion->isHidden(); }
bool MainPanels::derechoVisible() const { return !m_derecho->isHidden(); }
bool MainPanels::accionesVisible() const { return !m_acciones->isHidden(); }
bool MainPanels::mensajesVisible() const { return !m_mensajes->isHidden(); }

// A hidden panel has no width in the splitter; it answers with the width it will come back at.
int MainPanels::anchoNavegacion() const
{
    return navegacionVisible() ? m_principal->sizes().at(0) : m_anchoNavegacion;
}

int MainPanels::anchoContenido() const { return m_principal->sizes().at(1); }

int MainPanels::anchoDerecho() const
{
    return derechoVisible() ? m_principal->sizes().at(2) : m_anchoDerecho;
}
int MainPanels::alturaAcciones() const { return m_derecho->sizes().at(0); }
int MainPanels::alturaMensajes() const { return m_derecho->sizes().at(1); }

void MainPanels::setAnchoNavegacion(int ancho)
{
    // The width is stored even while the panel is hidden, so it applies when the panel shows
    // again.
    m_anchoNavegacion = std::max(ancho, kMinNavegacion);
    if (!navegacionVisible())
        return;
    QList<int> s = m_principal->sizes();
    // Only the content area pays, and the sum of navigation and content stays the same. For
    // example, with navigation 241 and content 463, a width of 300 leaves content 404. A width of
    // 50 is raised to 100, which leaves content 604.
    const int total = s.at(0) + s.at(1);
    s[0] = std::max(ancho, kMinNavegacion);
    s[1] = std::max(total - s[0], m_contenido->minimumWidth());
    m_principal->setSizes(s);
}

void MainPanels::setAnchoDerecho(int ancho)
{
    m_anchoDerecho = std::max(ancho, kMinDerecho);
    if (!derechoVisible())
        return;
    QList<int> s = m_principal->sizes();
    const int total = s.at(1) + s.at(2);
    s[2] = std::max(ancho, kMinDerecho);
    s[1] = std::max(total - s[2], m_contenido->minimumWidth());
    m_principal->setSizes(s);
}

void MainPanels::setAlturaMensajes(int altura)
{
    QList<int> s = m_derecho->sizes();
    const int total = s.at(0) + s.at(1);
    s[1] = std::max(altura, kMinMensajes);
    // The actions panel takes the rest of the column's height, but never less than kMinAcciones.
    s[0] = std::max(total - s[1], kMinAcciones);
    m_derecho->setSizes(s);
}

void MainPanels::setSplitterMensajesActivo(bool activo)
{
    m_derecho->handle(1)->setEnabled(activo);
}

void MainPanels::crecerVentana(int ancho, int alto)
{
    // The window only grows: a negative part counts as 0, and a maximized or full-screen window is
    // left alone.
    if (ancho <= 0 && alto <= 0)
        return;
    if (m_ventana.isMaximized() || m_ventana.isFullScreen())
        return;
    m_ventana.resize(m_ventana.width() + std::max(ancho, 0), m_ventana.height() + std::max(alto, 0));
}

// The content area and the right panel share a change of d pixels in proportion to
// their widths; a share below its minimum is raised and the window grows by the shortfall.
void MainPanels::compartir(int d)
{
    QList<int> s = m_principal->sizes();
    const int c = s.at(1);
    const int r = s.at(2);
    const int minC = m_contenido->minimumWidth();
    // Example: with c 400, r 200 and d 150, nuevoC is lround(400 × 1.25) = 500 and nuevoR is 250.
    // With d -500, nuevoC is 67 and nuevoR 33. The content is raised to 100, which leaves nuevoR
    // 0. The right panel is then raised to 100, content drops to 0 and is raised again to 100, so
    // falta is 100. When c + r is 0, content keeps its width and the right panel takes all of d.
    int nuevoC = c + r > 0 ? int(std::lround(c * (1.0 + double(d) / double(c + r)))) : c;
    int nuevoR = c + r + d - nuevoC;
    int falta = 0;
    if (nuevoC < minC) {
        nuevoR -= minC - nuevoC;
        nuevoC = minC;
    }
    if (nuevoR < kMinDerecho) {
        nuevoC -= kMinDerecho - nuevoR;
        nuevoR = kMinDerecho;
        if (nuevoC < minC) {
            falta = minC - nuevoC;
            nuevoC = minC;
        }
    }
    s[1] = nuevoC;
    s[2] = nuevoR;
    // The window grows before setSizes, so the splitter already has room for the raised sizes.
    crecerVentana(falta, 0);
    m_principal->setSizes(s);
    if (cambioContenido)
        cambioContenido(nuevoC - c);
}

void MainPanels::mostrarNavegacion(bool visible)
{
    if (visible == navegacionVisible())
        return;
    // The splitter handle goes and comes with the panel, so the handle width is added to the width
    // freed or needed.
    const int ancho = std::max(anchoNavegacion(), kMinNavegacion) + m_principal->handleWidth();
    if (!visible) {
        QList<int> s = m_principal->sizes();
        // The width is saved before hiding, because a hidden panel has no size in the splitter.
        m_anchoNavegacion = std::max(s.at(0), kMinNavegacion);
        m_navegacion->hide();
        m_principal->setSizes({0, s.at(1), s.at(2)});
        if (derechoVisible()) {
            // The freed width is shared when the right column shows. Otherwise the content area
            // gains all of it.
            compartir(ancho);
        } else if (cambioContenido) {
            cambioContenido(ancho);
        }
        return;
    }
    if (derechoVisible()) {
        // libre is what content and right keep once navigation takes its width, and falta is how
        // far that falls short of both minimums. For example, content 300, right 200 and ancho 245
        // give libre 255 and falta -55, so the window stays as it is.
        const int libre = m_principal->sizes().at(1) + m_principal->sizes().at(2) - ancho;
        const int falta = m_contenido->minimumWidth() + kMinDerecho - libre;
        crecerVentana(falta, 0);
        const int navAncho = ancho - m_principal->handleWidth();
        m_navegacion->show();
        QList<int> s = m_principal->sizes();
        s[0] = navAncho;
        m_principal->setSizes(s);
        // The needed width comes out of content and the right column in proportion to their
        // widths.
        compartir(-ancho);
    } else {
        // With the right column hidden, the content area alone pays, and the window grows when
        // content would drop below its minimum.
        crecerVentana(m_contenido->minimumWidth() + ancho - m_principal->sizes().at(1), 0);
        m_navegacion->show();
        QList<int> s = m_principal->sizes();
        s[0] = ancho - m_principal->handleWidth();
        s[1] = std::max(s.at(1) - ancho, m_contenido->minimumWidth());
        m_principal->setSizes(s);
        if (cambioContenido)
            cambioContenido(-ancho);
    }
    // The window also grows in height until the splitter has at least kMinAlturaCliente (300)
    // pixels; a smaller shortfall, zero or below, changes nothing.
    crecerVentana(0, kMinAlturaCliente - m_principal->height());
}

void MainPanels::mostrarDerecho(bool visible)
{
    if (visible == derechoVisible())
        return;
    if (visible) {
        const int ancho = std::max(anchoDerecho(), kMinDerecho);
        // The window grows only by the part that content cannot give up while keeping its minimum;
        // setAnchoDerecho then takes the width from content.
        crecerVentana(m_contenido->minimumWidth() + ancho - anchoContenido(), 0);
        m_derecho->show();
        setAnchoDerecho(ancho);
    } else {
        // The width is saved before hiding, so showing the column again restores it.
        m_anchoDerecho = std::max(anchoDerecho(), kMinDerecho);
        m_derecho->hide();
    }
}

void MainPanels::mostrarAcciones(bool visible)
{
    if (visible == accionesVisible())
        return;
    if (!visible) {
        m_acciones->hide();
        // The right column is hidden once both its panels are, so it never shows empty.
        if (!mensajesVisible())
            mostrarDerecho(false);
        return;
    }
    if (mensajesVisible()) {
        // The column's height must hold both minimums once both panels show.
        crecerVentana(0, kMinAcciones + kMinMensajes - m_derecho->height());
        m_acciones->show();
    } else {
        m_acciones->show();
        mostrarDerecho(true);
        // When actions are the only panel, the column needs only kMinAcciones of height.
        crecerVentana(0, kMinAcciones - m_derecho->height());
    }
}

void MainPanels::mostrarMensajes(bool visible)
{
    if (visible == mensajesVisible())
        return;
    if (!visible) {
        m_mensajes->hide();
        // The conversations queue is switched together with the panel: off here, and on just
        // before the show below.
        m_mensajes->mostrarCola(false);
        if (!accionesVisible())
            mostrarDerecho(false);
        return;
    }
    if (accionesVisible()) {
        crecerVentana(0, kMinAcciones + kMinMensajes - m_derecho->height());
    } else {
        mostrarDerecho(true);
        crecerVentana(0, kMinMensajes - m_derecho->height());
    }
    m_mensajes->mostrarCola(true);
    m_mensajes->show();
}
