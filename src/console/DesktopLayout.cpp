/*
 * Moves the console window's layout between config.ini sections and the live widgets: read applies
 * stored positions, save writes the current ones back, and restoreDefault rebuilds a maximized
 * desktop with every panel shown. Panels are shown or hidden only through the Toggles callbacks,
 * and panel widths are set on MainPanels after the toggles, because hiding a panel shares out
 * widths. When the default desktop is asked for before the window has its maximized size,
 * m_defaultPending stays set, and windowResized applies the default sizes again once the window is
 * maximized. The grid header's two column widths are kept in m_gridWidths while the grid page is
 * away.
 */
#include "DesktopLayout.h"

#include "ActionsPanel.h"
#include "ColumnLayout.h"
#include "ComponentPosition.h"
#include "ConversationsPanel.h"
#include "MainPanels.h"
#include "MarkedHeader.h"
#include "NavigationPane.h"
#include "UpdatesSuspended.h"
#include "WorkstationList.h"

#include "config/IniDocument.h"

#include "TFrmColaMensajes.h"

#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeWidget>

#include <algorithm>

namespace {

QString frmMain()
{
    return QStringLiteral("FrmMain");
}

// Object names that also name the config.ini sections where the grid header and the workstation
// list keep their columns.
QString gridHeaderName()
{
    return QStringLiteral("JvContenidoHeaderStringGrid");
}

QString workstationListName()
{
    return QStringLiteral("JvContenidoListView");
}

// Takes a widget's shown state and geometry, with the undocked size set to the current size; the
// floating flag is not set here.
ComponentPosition positionOf(const QWidget *w)
{
    ComponentPosition p;
    p.visible = !w->isHidden();
    p.left = w->x();
    p.top = w->y();
    p.width = w->width();
    p.height = w->height();
    p.undockWidth = w->width();
    p.undockHeight = w->height();
    return p;
}

} // namespace

DesktopLayout::DesktopLayout(Parts parts, Toggles toggles) : m_parts{std::move(parts)}, m_toggles{std::move(toggles)}
{
}

void DesktopLayout::read(const IniDocument &config)
{
    constexpr int minSide = kMinimumWindowSide;
    // Maximized defaults to true when the key is missing. Only a window that is not maximized
    // takes the stored geometry, with each side clamped to at least kMinimumWindowSide, so a
    // stored width of 0 becomes 100.
    m_maximize = config.boolValue(frmMain(), QStringLiteral("Maximized"), true);
    if (!m_maximize) {
        const ComponentPosition p = ComponentPosition::leer(config, frmMain());
        m_parts.window.setGeometry(p.left, p.top, std::max(p.width, minSide), std::max(p.height, minSide));
    }
    const ComponentPosition nav = ComponentPosition::leer(config, QStringLiteral("JvNavegacion"));
    // MaximizedCount defaults to 2 when absent.
    m_parts.navigationPane.setMaximizedCount(
        config.intValue(QStringLiteral("JvNavegacionUp"), QStringLiteral("MaximizedCount"), 2));
    const ComponentPosition messages = ComponentPosition::leer(config, QStringLiteral("JvMensajes"));
    m_parts.panels.setAlturaMensajes(messages.height);

    const ComponentPosition queue = ComponentPosition::leer(config, QStringLiteral("FrmColaMensajes"));
    // The undocked size is always restored and clamped like the window, so a later undocking has a
    // usable size. The queue is undocked now only if it was stored both visible and floating.
    m_parts.messages.setTamanoDesanclado(
        QSize(std::max(queue.undockWidth, minSide), std::max(queue.undockHeight, minSide)));
    if (queue.visible && queue.floating)
        m_parts.messages.desanclar(
            QRect(queue.left, queue.top, std::max(queue.width, minSide), std::max(queue.height, minSide)));

    // Each toggle flips its panel, so read relies on all four panels starting shown, and it calls
    // a toggle only for a panel stored as hidden.
    if (!nav.visible)
        m_toggles.navigation();
    if (!messages.visible)
        m_toggles.messages();
    if (!ComponentPosition::leer(config, QStringLiteral("JvAcciones")).visible)
        m_toggles.actions();
    if (!ComponentPosition::leer(config, QStringLiteral("JvStatusBar")).visible)
        m_toggles.statusBar();
    // The widths come after the panels were hidden, whose hiding shares out widths: each
    // panel, shown or hidden, gets exactly the width stored for it.
    m_parts.panels.setAnchoNavegacion(nav.width);
    m_parts.panels.setAnchoDerecho(ComponentPosition::leer(config, QStringLiteral("JvAccionesMensajes")).width);
}

void DesktopLayout::save(IniDocument &config) const
{
    const QMainWindow &window = m_parts.window;
    ComponentPosition main;
    // For a maximized window the normal geometry is stored, so un-maximizing after the next start
    // gives the last normal size rather than the screen's.
    const QRect normal = window.isMaximized() ? window.normalGeometry() : window.geometry();
    main.left = normal.x();
    main.top = normal.y();
    main.width = normal.width();
    main.height = normal.height();
    main.undockWidth = normal.width();
    main.undockHeight = normal.height();
    main.guardar(config, frmMain());
    config.setValue(frmMain(), QStringLiteral("Maximized"),
                    window.isMaximized() ? QStringLiteral("1") : QStringLiteral("0"));

    // A hidden panel keeps the width it comes back at, not the nothing it has while hidden.
    ComponentPosition navigation = positionOf(&m_parts.navigation);
    navigation.width = navigation.undockWidth = m_parts.panels.anchoNavegacion();
    navigation.guardar(config, QStringLiteral("JvNavegacion"));
    positionOf(&m_parts.navigationPane).guardar(config, QStringLiteral("JvNavegacionUp"));
    config.setValue(QStringLiteral("JvNavegacionUp"), QStringLiteral("MaximizedCount"),
                    QString::number(m_parts.navigationPane.maximizedCount()));
    positionOf(&m_parts.messages).guardar(config, QStringLiteral("JvMensajes"));

    ComponentPosition queue = positionOf(&m_parts.queue);
    // Visibility and floating come from the messages panel that hosts the queue, not from the
    // queue widget itself.
    queue.visible = !m_parts.messages.isHidden();
    queue.floating = m_parts.messages.flotando();
    if (queue.floating) {
        const QRect frame = m_parts.queue.geometry();
        queue.left = frame.x();
        queue.top = frame.y();
    }
    // A floating queue saves its current size as the undocked size; a docked one saves the size
    // the messages panel remembers for its next undocking.
    const QSize undocked = queue.floating ? m_parts.queue.size() : m_parts.messages.tamanoDesanclado();
    queue.undockWidth = undocked.width();
    queue.undockHeight = undocked.height();
    queue.guardar(config, QStringLiteral("FrmColaMensajes"));

    positionOf(&m_parts.actions).guardar(config, QStringLiteral("JvAcciones"));
    ComponentPosition right = positionOf(m_parts.panels.derecho());
    // As with navigation, the right panel's stored width is the one MainPanels remembers, not what
    // a hidden panel measures.
    right.width = right.undockWidth = m_parts.panels.anchoDerecho();
    right.guardar(config, QStringLiteral("JvAccionesMensajes"));
    positionOf(window.statusBar()).guardar(config, QStringLiteral("JvStatusBar"));
}

void DesktopLayout::restoreDefault()
{
    QMainWindow &window = m_parts.window;
    // Painting stays suspended for the whole rebuild, as long as noPainting lives.
    const UpdatesSuspended noPainting(window);
    // A visible window is maximized now; a hidden one only records that it is to be maximized when
    // shown.
    if (window.isVisible())
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    else
        m_maximize = true;
    // Each toggle runs only for a hidden panel, so afterwards every panel is shown.
    if (!m_parts.panels.navegacionVisible())
        m_toggles.navigation();
    if (!m_parts.panels.accionesVisible())
        m_toggles.actions();
    if (!m_parts.panels.mensajesVisible())
        m_toggles.messages();
    // The queue is shown and, if it floats, docked back into the messages panel.
    m_parts.queue.show();
    if (m_parts.messages.flotando())
        m_parts.messages.anclar();
    if (window.statusBar()->isHidden())
        m_toggles.statusBar();

    // Columns of the lists.
    MarkedHeader &list = m_parts.workstations.cabecera();
    // Every list column gets the default width, then the marks are cleared and one is set on
    // column 0.
    for (int i = 0; i < WorkstationList::kColumnas; ++i)
        list.resizeSection(i, kDefaultListColumnWidth);
    list.quitarMarcas();
    list.setMarca(0, 0);
    // The grid gets minimum widths of 200 and 50, and widths of 350 and 50 through m_gridWidths,
    // so the remembered widths match what is shown.
    m_parts.gridHeader.setAnchoMinimo(0, 200);
    m_parts.gridHeader.setAnchoMinimo(1, 50);
    m_gridWidths = {350, 50};
    applyGridWidths();
    // The queue's list may be absent, and its first two columns are sized only when it exists.
    if (QTreeWidget *queueList = m_parts.queue.JvListViewMensajes()) {
        queueList->header()->resizeSection(0, 120);
        queueList->header()->resizeSection(1, 100);
    }
    m_parts.navigationPane.setMaximizedCount(2);
    // The flag stays pending until the window reports its maximized size; the call below sizes the
    // panels from whatever size is known now.
    m_defaultPending = true;
    applyDefaultSizes();
}

void DesktopLayout::saveDefaultColumns(IniDocument &config) const
{
    const QString section = ColumnLayout::seccion(workstationListName());
    // Five keys, Width0 to Width4, each at the default width, and sorting reset to column 0.
    for (int i = 0; i < 5; ++i)
        config.setValue(section, QStringLiteral("Width") + QString::number(i),
                        QString::number(kDefaultListColumnWidth));
    config.setValue(section, QStringLiteral("ColumnSort"), QStringLiteral("0"));
    config.setValue(section, QStringLiteral("Sort"), QStringLiteral("0"));
    ColumnLayout::GuardarColumnas(config, gridHeaderName(), m_parts.gridHeader);
}

void DesktopLayout::windowResized()
{
    // Only a pending default desktop reacts, and only once the window is maximized.
    if (m_defaultPending && m_parts.window.isMaximized())
        applyDefaultSizes();
}

// Panel sizes of the default desktop, from the maximized window's size; applied again once
// the window has taken that size.
void DesktopLayout::applyDefaultSizes()
{
    const QMainWindow &window = m_parts.window;
    // Before the window is maximized, or while it is narrower than 200 pixels, the screen's
    // available size is used instead.
    QSize size = window.size();
    if (!window.isMaximized() || size.width() < 200) {
        if (const QScreen *screen = window.screen())
            size = screen->availableGeometry().size();
    }
    // The pending flag clears only when the sizes come from the maximized window itself, so a
    // first pass from the screen size is repeated by windowResized.
    if (window.isMaximized() && window.size().width() >= 200)
        m_defaultPending = false;
    const int nav = size.width() / 4;
    // A fifth of the width, or what the action bars' captions need on a small screen.
    const int right = std::max(size.width() / 5, m_parts.actions.anchoParaCaptions());
    QSplitter *main = m_parts.panels.principal();
    const int handles = 2 * main->handleWidth();
    // Example on a 1600 by 900 area with a handle width of 4 and captions needing less than 320:
    // nav 400, right 320, handles 8, content 1600 - 400 - 320 - 8 - 4 = 868; messages height 300.
    const int content = size.width() - nav - right - handles - 4;
    main->setSizes({nav, content, right});
    m_parts.panels.setAlturaMensajes(size.height() / 3);
    const QList<QLabel *> &status = m_parts.statusPanels;
    // The status panels follow the splitter, so at least three labels are needed. The first is
    // navigation plus one, and the other two share content plus 3: for content 868 they get
    // (871)/2 = 435 and 868 - 435 + 3 = 436.
    status.at(0)->setFixedWidth(nav + 1);
    status.at(1)->setFixedWidth((content + 3) / 2);
    status.at(2)->setFixedWidth(content - (content + 3) / 2 + 3);
}

void DesktopLayout::rememberGridWidths()
{
    m_gridWidths = {m_parts.gridHeader.sectionSize(0), m_parts.gridHeader.sectionSize(1)};
}

void DesktopLayout::applyGridWidths()
{
    // Only as many widths as both the list and the header have are applied, so a header with fewer
    // columns is never indexed past its end.
    for (int i = 0; i < m_gridWidths.size() && i < m_parts.gridHeader.count(); ++i)
        m_parts.gridHeader.resizeSection(i, m_gridWidths.at(i));
}
