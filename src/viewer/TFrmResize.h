#pragma once

#include <QWidget>

class QComboBox;
class QStatusBar;
class QToolBar;
class QToolButton;
class VncView;
class WindowLanguage;

// The zoom window: one workstation's screen large, on a connection of its own, where the
// supervisor may take control of it. Destroyed with its connection when closed.
class TFrmResize : public QWidget
{
    Q_OBJECT

public:
    TFrmResize(int language, QWidget *parent = nullptr);

    void Zoom(int percent);

    QToolBar *ToolBar1{nullptr};
    QComboBox *cmbZoom{nullptr};
    QToolButton *hand{nullptr};
    QToolButton *exit{nullptr};
    VncView *VNCViewer{nullptr};
    QStatusBar *StatusBar1{nullptr};

private:
    void VNCViewerConnected(VncView *sender, const QString &serverName);
    void cmbZoomChange();
    void handClick();
    void exitClick();
};
