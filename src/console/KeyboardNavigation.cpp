/*
 * Filters the application's events to give the main window its own keyboard moves: Tab cycles the
 * focus through the trees, the view, the action bars and the message queue, arrows move the bars'
 * mark and Enter runs it, and the wheel becomes arrow presses. The filter is installed on the
 * application at construction and removed on destruction.
 */
#include "KeyboardNavigation.h"

#include "ActionsPanel.h"
#include "ConversationsPanel.h"
#include "MainPanels.h"
#include "NavigationPane.h"
#include "SupervisionGrid.h"
#include "TFrmMain.h"
#include "WorkstationList.h"

#include "TFrmColaMensajes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTreeWidget>
#include <QWheelEvent>

#include <cstdlib>

KeyboardNavigation::KeyboardNavigation(TFrmMain &ventana) : QObject{&ventana}, m_ventana{ventana}
{
    qApp->installEventFilter(this);
}

KeyboardNavigation::~KeyboardNavigation()
{
    qApp->removeEventFilter(this);
}

bool KeyboardNavigation::en(QWidget *foco, const QWidget *control) const
{
    // A widget is in a control when it is the control or one of its descendants; a null on either
    // side is never in.
    return foco && control && (foco == control || control->isAncestorOf(foco));
}

QWidget *KeyboardNavigation::vista() const
{
    QWidget *rejilla = m_ventana.rejilla();
    // When the grid's parent is hidden the workstation list is the shown view, so it takes the
    // focus instead.
    return rejilla->parentWidget()->isHidden() ? static_cast<QWidget *>(m_ventana.listaPuestos()) : rejilla;
}

QWidget *KeyboardNavigation::arbolActivo() const
{
    if (!m_ventana.paneles()->navegacionVisible())
        return nullptr;
    return m_ventana.arbol(m_ventana.navegacion()->activePage());
}

QWidget *KeyboardNavigation::siguiente(QWidget *foco) const
{
    QWidget *barras = m_ventana.panelAcciones()->panelBarras();
    QWidget *cola = m_ventana.colaMensajes() ? m_ventana.colaMensajes()->JvListViewMensajes() : nullptr;
    const bool accionesVisibles = m_ventana.paneles()->accionesVisible() && m_ventana.paneles()->derechoVisible();
    const bool colaVisible = cola && cola->isVisible();
    QWidget *arbol = arbolActivo();

    // The cycle runs tree, view, action bars, message queue, back to the tree, skipping hidden
    // steps: from the grid with the bars hidden and the queue shown, Tab goes to the queue.
    if (en(foco, m_ventana.arbol(0)) || en(foco, m_ventana.arbol(1)))
        return vista();
    if (en(foco, m_ventana.rejilla()) || en(foco, m_ventana.listaPuestos())) {
        if (accionesVisibles)
            return barras;
        if (colaVisible)
            return cola;
        return arbol ? arbol : vista();
    }
    if (en(foco, barras)) {
        if (colaVisible)
            return cola;
        return arbol ? arbol : vista();
    }
    if (en(foco, cola))
        return arbol ? arbol : vista();
    // Focus outside these controls gives null, and Tab is then left to Qt's own handling.
    return nullptr;
}

bool KeyboardNavigation::teclaPulsada(QWidget *foco, int tecla)
{
    ActionsPanel *acciones = m_ventana.panelAcciones();
    const bool enBarras = en(foco, acciones->panelBarras());
    switch (tecla) {
    case Qt::Key_Tab: {
        QWidget *destino = siguiente(foco);
        if (!destino)
            return false;
        destino->setFocus(Qt::TabFocusReason);
        // Entering the bars by Tab puts the mark on the first item.
        if (destino == acciones->panelBarras())
            acciones->setMarca(0);
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!enBarras)
            return false;
        acciones->moverMarca(tecla == Qt::Key_Down ? 1 : -1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!enBarras || acciones->marca() < 0)
            return false;
        acciones->ejecutarMarca();
        return true;
    default:
        return false;
    }
}

bool KeyboardNavigation::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    if (event->type() == QEvent::Wheel) {
        // The wheel is handled as arrow keys, one per notch: a touchpad or a fine-grained
        // wheel sends many small turns, which add up until they make a notch.
        const int giro = static_cast<QWheelEvent *>(event)->angleDelta().y();
        if (giro == 0)
            return false;
        if ((giro > 0) != (m_wheelDelta > 0))
            m_wheelDelta = 0;   // turned back: what was gathered the other way is dropped
        m_wheelDelta += giro;
        QWidget *destino = QApplication::focusWidget();
        if (!destino)
            destino = static_cast<QWidget *>(watched);
        const QPointer<QWidget> vivo{destino};
        // One arrow press is sent per whole notch and the remainder stays gathered for the next
        // turn; the QPointer ends the loop if a press destroys the target.
        while (std::abs(m_wheelDelta) >= kWheelNotch && vivo) {
            const bool arriba = m_wheelDelta > 0;
            m_wheelDelta += arriba ? -kWheelNotch : kWheelNotch;
            QKeyEvent tecla(QEvent::KeyPress, arriba ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(destino, &tecla);
        }
        // Any non-zero turn is consumed, even below a notch, so the widget under the pointer does
        // not scroll on its own.
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *foco = static_cast<QWidget *>(watched);
    // Only the focus widget of the active main window is handled; the same key reaching its
    // parents or other windows passes through.
    if (foco != QApplication::focusWidget() || !m_ventana.isActiveWindow() || foco->window() != &m_ventana)
        return false;
    const auto *tecla = static_cast<QKeyEvent *>(event);
    if (tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    return teclaPulsada(foco, tecla->key());
}
