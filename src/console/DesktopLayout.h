#pragma once

#include <QList>

#include <functional>

class ActionsPanel;
class ConversationsPanel;
class IniDocument;
class MainPanels;
class MarkedHeader;
class NavigationPane;
class QLabel;
class QMainWindow;
class QWidget;
class TFrmColaMensajes;
class WorkstationList;

// The console window's desktop: the positions of the window and its panels read from and
// saved to config.ini, and the default desktop. It holds no widget of its own; it works on
// the window's parts and shows or hides panels through the window's menu handlers, so that
// the menu pictures follow.
class DesktopLayout
{
public:
    struct Parts
    {
        QMainWindow &window;
        MainPanels &panels;
        QWidget &navigation;              // JvNavegacion
        NavigationPane &navigationPane;   // JvNavegacionUp
        ConversationsPanel &messages;     // JvMensajes
        TFrmColaMensajes &queue;
        ActionsPanel &actions;
        WorkstationList &workstations;    // JvContenidoListView
        MarkedHeader &gridHeader;         // JvContenidoHeaderStringGrid
        QList<QLabel *> statusPanels;     // JvStatusBarPanel0..2
    };
    // The window's handlers that show or hide a panel (PanelDeNavegacionClick...).
    struct Toggles
    {
        std::function<void()> navigation;
        std::function<void()> actions;
        std::function<void()> messages;
        std::function<void()> statusBar;
    };

    static constexpr int kMinimumWindowSide = 100;
    static constexpr int kDefaultListColumnWidth = 100;

    DesktopLayout(Parts parts, Toggles toggles);

    // Every section of the layout table.
    void read(const IniDocument &config);
    void save(IniDocument &config) const;

    // The default desktop: every panel shown and docked, the window maximized, the columns
    // of the lists at their default widths and the panel sizes shared out from the screen.
    void restoreDefault();
    // The list columns of the default desktop, as config.ini keeps them.
    void saveDefaultColumns(IniDocument &config) const;

    // Whether the window is to be shown maximized (read from config.ini, or the default).
    bool maximizeOnShow() const { return m_maximize; }
    // The window changed size: a default desktop waiting for the maximized size applies it.
    void windowResized();

    // The grid's column widths remembered while the grid page is away.
    const QList<int> &gridWidths() const { return m_gridWidths; }
    void rememberGridWidths();
    void applyGridWidths();

private:
    void applyDefaultSizes();

    Parts m_parts;
    Toggles m_toggles;
    QList<int> m_gridWidths{200, 50};
    bool m_maximize{false};
    bool m_defaultPending{false};
};
