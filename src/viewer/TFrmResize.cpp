/*
 * Builds the zoom window: a toolbar with the zoom list, the take-control button and exit, a
 * VncView on its own lossless connection, and a status bar. The window appears and zooms to 50
 * percent when that view reports a connection. From then on, the list resizes the picture and the
 * window around it. The hand button passes keyboard and mouse to the workstation until the window
 * closes.
 */
#include "TFrmResize.h"

#include "VncView.h"
#include "config/ProgramFolder.h"
#include "lang/WindowLanguage.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QIcon viewerIcon(const char *name)
{
    return QIcon(ProgramFolder::file(QStringLiteral("icon/viewer/") + QLatin1String(name)));
}

constexpr int InitialWidth = 658;
constexpr int InitialHeight = 528;
// The percent applied in VNCViewerConnected. It is one of the list's entries, so the list can show
// it.
constexpr int ZoomAfterConnecting = 50;

} // namespace

TFrmResize::TFrmResize(int language, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmResize"));
    // Closing deletes the window and with it the view, whose destructor closes the connection.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(viewerIcon("kavrelo.png"));
    resize(InitialWidth, InitialHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(22, 22));
    auto *zoomLabel = new QLabel(QStringLiteral("Zoom: "), ToolBar1);
    zoomLabel->setObjectName(QStringLiteral("lbl_zoom"));
    zoomLabel->setContentsMargins(6, 0, 0, 0);
    cmbZoom = new QComboBox(ToolBar1);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    cmbZoom->addItems({QStringLiteral("100"), QStringLiteral("75"), QStringLiteral("50"), QStringLiteral("25")});
    cmbZoom->setCurrentIndex(-1);
    cmbZoom->setMinimumWidth(70);
    hand = new QToolButton(ToolBar1);
    hand->setObjectName(QStringLiteral("hand"));
    hand->setCheckable(true);
    hand->setIcon(viewerIcon("control.png"));
    hand->setToolTip(QStringLiteral("Tomar el control"));
    exit = new QToolButton(ToolBar1);
    exit->setObjectName(QStringLiteral("exit"));
    exit->setIcon(viewerIcon("exit.png"));
    exit->setToolTip(QStringLiteral("Salir"));
    ToolBar1->addWidget(zoomLabel);
    ToolBar1->addWidget(cmbZoom);
    ToolBar1->addSeparator();
    ToolBar1->addWidget(hand);
    ToolBar1->addWidget(exit);
    layout->addWidget(ToolBar1);

    VNCViewer = new VncView(this);
    VNCViewer->setObjectName(QStringLiteral("VNCViewer"));
    // The screen the supervisor works on is sent without loss.
    VNCViewer->setQuality(VncSettings::Quality::Lossless);
    // Frames come at most every 20 ms here, against 100 ms on the main window's panes.
    VNCViewer->setMinFrameInterval(20);
    layout->addWidget(VNCViewer, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);

    connect(VNCViewer, &VncView::OnConnected, this, &TFrmResize::VNCViewerConnected);
    // activated fires only when the user makes a choice, so Zoom changing the index itself does
    // not call back here.
    connect(cmbZoom, &QComboBox::activated, this, &TFrmResize::cmbZoomChange);
    connect(hand, &QToolButton::clicked, this, &TFrmResize::handClick);
    connect(exit, &QToolButton::clicked, this, &TFrmResize::exitClick);

    auto *texts = new WindowLanguage(this, QStringLiteral("FrmResize"));
    texts->setLanguage(language);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFrmResize::VNCViewerConnected(VncView *sender, const QString &)
{
    sender->RequestRefresh();
    sender->setStretch(true);
    show();
    Zoom(ZoomAfterConnecting);
}

void TFrmResize::Zoom(int percent)
{
    {
        // The list shows the zoom in use, also when it was set by the program.
        const QSignalBlocker block(cmbZoom);
        // findText gives -1 for a percent not in the list, which clears the selection.
        cmbZoom->setCurrentIndex(cmbZoom->findText(QString::number(percent)));
    }
    VNCViewer->setScrollbars(int(VncView::ScrollbarMode::Both));
    // At 100 the picture is the remote size. Otherwise it is scaled by percent / 10 over 10, so 50
    // gives 5/10.
    VNCViewer->setStretch(percent != 100);
    VNCViewer->ScaleHorizontal(percent / 10, 10);
    VNCViewer->ScaleVertical(percent / 10, 10);
    // A height of zero or less means nothing has been received yet, and the window keeps its size.
    if (VNCViewer->ScaledHeight() <= 0)
        return;
    // The window fits the picture, but never grows past the screen (scroll bars then).
    const int bars = std::max(ToolBar1->height(), ToolBar1->sizeHint().height())
        + std::max(StatusBar1->height(), StatusBar1->sizeHint().height());
    // The layout may not have sized the bars yet, so their size hints count too. A 1280 × 1024
    // screen at 50 asks for 640 wide and 512 plus the bars tall.
    QSize client(VNCViewer->ScaledWidth(), VNCViewer->ScaledHeight() + bars);
    if (const QScreen *screen = this->screen()) {
        // The room is the available screen area minus the frame's decorations, so the whole window
        // fits on screen.
        const QSize room = screen->availableGeometry().size() - (frameGeometry().size() - size());
        client = client.boundedTo(room);
    }
    // Never smaller than the layout's minimum, so the toolbar stays usable with a small picture.
    resize(client.expandedTo(minimumSizeHint()));
}

void TFrmResize::cmbZoomChange()
{
    bool ok = false;
    const int percent = cmbZoom->currentText().toInt(&ok);
    if (ok)
        Zoom(percent);
}

void TFrmResize::handClick()
{
    // Control stays on until the window closes; the button shows it.
    hand->setChecked(true);
    // Keys and mouse both go to the workstation, and the view takes focus so typing reaches it at
    // once.
    VNCViewer->setRelayKeys(true);
    VNCViewer->setRelayMouse(true);
    VNCViewer->setMousePointer(VncView::ControlPointer);
    VNCViewer->setFocus(Qt::OtherFocusReason);
}

void TFrmResize::exitClick()
{
    close();
}
