/*
 * Builds the viewer's fixed-size main window by hand: a strip of buttons on the left and a stacked
 * widget whose three pages hold panes 1–9, 10–13 and 14, each made of controls named by a prefix
 * plus the pane number. Every later step finds those controls again by name through control(), so
 * the names built in buildPane and the prefixes used elsewhere must match. On first show a timer
 * opens the login, and once it is accepted CargarPuestos fills each pane's box with workstation
 * hosts from the database. Play creates a VncView for the pane on demand and connects it. The
 * view's signals then drive the pane's label, play picture and zoom button, and zoom opens a
 * TFrmResize on a connection of its own.
 */
#include "TFrmMainVNC.h"

#include "TFrmConfigVNC.h"
#include "TFrmPass.h"
#include "TFrmResize.h"
#include "ViewerLog.h"
#include "VncView.h"

#include "config/IniFile.h"
#include "config/ProgramFolder.h"
#include "config/ProgramSettings.h"
#include "db/TFrmAcceso.h"
#include "lang/WindowLanguage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <array>

namespace {

// Per page: the viewer's inset in the screen area and the scale of the remote screen.
struct PageLayout
{
    // Inset in pixels applied on every side of the pane's picture rectangle when a connected
    // viewer is laid over it.
    int margin;
    // Numerator over ScaleDenominator passed to ScaleHorizontal; vertical goes to ScaleVertical
    // the same way.
    int horizontal;   // per hundred
    int vertical;
};
// Indexed by the page number of Pages: 0 is the nine-pane page, 1 the four-pane page and 2 the
// single pane. VNCViewerConnected clamps the index into this range.
constexpr std::array<PageLayout, 3> pageLayouts{{{6, 21, 18}, {8, 32, 30}, {15, 67, 69}}};
constexpr int ScaleDenominator = 100;
// Width of PanelLeft. Pages starts to its right and gets the rest of ClientWidth, 825 − 71 = 754
// pixels.
constexpr int LeftStripWidth = 71;
constexpr int LabelHeight = 16;
// The label takes the first LabelHeight pixels of a pane, the picture starts here, and the combo
// bar sits below the picture.
constexpr int PictureTop = 18;
constexpr int PictureLeft = 6;
constexpr int ThumbnailFrameIntervalMs = 100;   // ten pictures a second per pane
const QColor windowColour(102, 102, 102);
const QColor stripColour(240, 240, 240);

// Icons are files under icon/viewer in the program folder, resolved to a full path by
// ProgramFolder::file.
QIcon viewerIcon(const QString &name)
{
    return QIcon(ProgramFolder::file(QStringLiteral("icon/viewer/") + name));
}

// The layout buttons show their panes: a grid of n x n screens.
QIcon layoutIcon(int cells)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const int gap = 2;
    // Cells share 30 pixels with 2-pixel gaps. For 3 cells that is (30 − 4) / 3 = 8 pixels each,
    // at x 1, 11 and 21; 2 cells give 14 pixels at 1 and 17; 1 cell fills all 30.
    const int cell = (30 - gap * (cells - 1)) / cells;
    for (int row = 0; row < cells; ++row)
        for (int column = 0; column < cells; ++column) {
            const QRect r(1 + column * (cell + gap), 1 + row * (cell + gap), cell, cell);
            painter.fillRect(r, QColor(52, 101, 164));
            painter.setPen(QColor(32, 74, 135));
            painter.drawRect(r.adjusted(0, 0, -1, -1));
            // A lighter band covering the top half of each cell, inset by 2 pixels and drawn after
            // the outline.
            painter.fillRect(r.adjusted(2, 2, -2, -cell / 2), QColor(114, 159, 207));
        }
    return QIcon(pixmap);
}

} // namespace

TFrmMainVNC::TFrmMainVNC(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmMainVNC"));
    setWindowTitle(QStringLiteral("Palvorin 2009 Kavrelo"));
    setWindowIcon(viewerIcon(QStringLiteral("kavrelo.png")));
    // The size is fixed because every pane, page and gap below is placed at absolute coordinates
    // computed from ClientWidth and ClientHeight.
    setFixedSize(ClientWidth, ClientHeight);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, windowColour);
    setPalette(palette);
    setAutoFillBackground(true);
    // buildLayout must run before FormCreate, which looks up the lbl_ controls by name to set
    // their texts.
    buildLayout();
    FormCreate();

    // A single 200 ms shot started by showEvent, so the login opens only after the window has
    // appeared.
    TimerLoad.setSingleShot(true);
    TimerLoad.setInterval(200);
    connect(&TimerLoad, &QTimer::timeout, this, &TFrmMainVNC::TimerLoadTimer);
}

TFrmMainVNC::~TFrmMainVNC() = default;

void TFrmMainVNC::buildLayout()
{
    PanelLeft = new QFrame(this);
    PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
    PanelLeft->setGeometry(0, 0, LeftStripWidth, ClientHeight);
    QPalette stripPalette = PanelLeft->palette();
    stripPalette.setColor(QPalette::Window, stripColour);
    PanelLeft->setPalette(stripPalette);
    PanelLeft->setAutoFillBackground(true);
    auto *strip = new QVBoxLayout(PanelLeft);
    strip->setContentsMargins(4, 8, 4, 8);
    strip->setSpacing(6);
    // Every strip button gets the same 60 × 52 size and 32-pixel icon, and the strip's layout
    // centres them.
    const auto button = [this](const char *name, const QIcon &icon, const QString &hint) {
        auto *b = new QToolButton(PanelLeft);
        b->setObjectName(QLatin1String(name));
        b->setIcon(icon);
        b->setIconSize(QSize(32, 32));
        b->setToolTip(hint);
        b->setAutoRaise(true);
        b->setFixedSize(60, 52);
        return b;
    };
    // The layout buttons show 3×3, 2×2 and 1×1 grids and switch Pages to index 0, 1 and 2.
    auto *btn6 = button("Btn_6", layoutIcon(3), QStringLiteral("Seis pantallas"));
    auto *btn4 = button("Btn_4", layoutIcon(2), QStringLiteral("Cuatro pantallas"));
    auto *btn1 = button("Btn_1", layoutIcon(1), QStringLiteral("Una pantalla"));
    auto *parameters = button("BtnParameters", viewerIcon(QStringLiteral("settings.png")), QStringLiteral("Configuración"));
    auto *help = button("ToolButton17", viewerIcon(QStringLiteral("help.png")), QString());
    auto *exit = button("BtnSalir", viewerIcon(QStringLiteral("exit.png")), QStringLiteral("Salir"));
    for (QToolButton *b : {btn6, btn4, btn1, parameters, help, exit})
        strip->addWidget(b, 0, Qt::AlignHCenter);
    // The spacing goes in at index 3, after the three layout buttons and before the settings
    // button. The final stretch keeps all buttons at the top.
    strip->insertSpacing(3, 14);
    strip->addStretch(1);
    connect(btn6, &QToolButton::clicked, this, &TFrmMainVNC::Btn_6Click);
    connect(btn4, &QToolButton::clicked, this, &TFrmMainVNC::Btn_4Click);
    connect(btn1, &QToolButton::clicked, this, &TFrmMainVNC::Btn_1Click);
    connect(parameters, &QToolButton::clicked, this, &TFrmMainVNC::BtnParametersClick);
    connect(help, &QToolButton::clicked, this, &TFrmMainVNC::ToolButton17Click);
    connect(exit, &QToolButton::clicked, this, &TFrmMainVNC::BtnSalirClick);

    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->setGeometry(LeftStripWidth, 0, ClientWidth - LeftStripWidth, ClientHeight);
    // firstPane numbers the panes consecutively across the pages: 9 panes from 1, then 4 from 10,
    // then 1 at 14, which gives PaneCount panes.
    Pages->addWidget(buildPage(0, 1, 3, 3, QSize(236, 199), QSize(225, 150)));
    Pages->addWidget(buildPage(1, 10, 2, 2, QSize(360, 300), QSize(345, 245)));
    Pages->addWidget(buildPage(2, 14, 1, 1, QSize(732, 619), QSize(719, 567)));
}

QWidget *TFrmMainVNC::buildPage(int page, int firstPane, int columns, int rows, QSize paneSize, QSize pictureSize)
{
    auto *widget = new QWidget(Pages);
    widget->setObjectName(QStringLiteral("TabSheet%1").arg(page + 1));
    const int width = ClientWidth - LeftStripWidth;
    // The gaps are equal around and between panes. On page 0 they are (754 − 3 × 236) / 4 = 11
    // across and (647 − 3 × 199) / 4 = 12 down.
    const int gapX = (width - columns * paneSize.width()) / (columns + 1);
    const int gapY = (ClientHeight - rows * paneSize.height()) / (rows + 1);
    // n runs row by row, so the top row of page 0 holds panes 1, 2 and 3.
    int n = firstPane;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column, ++n) {
            QFrame *pane = buildPane(widget, n, paneSize, pictureSize);
            pane->move(gapX + column * (paneSize.width() + gapX), gapY + row * (paneSize.height() + gapY));
        }
    return widget;
}

QFrame *TFrmMainVNC::buildPane(QWidget *page, int n, QSize paneSize, QSize pictureSize)
{
    // Every control of the pane is named prefix plus this number (panel_, lbl_, Img_, cmb_, play_,
    // resize_), and control() and resizeClick depend on those names. The Tag properties hold the
    // same number.
    const QString number = QString::number(n);
    auto *pane = new QFrame(page);
    pane->setObjectName(QStringLiteral("panel_") + number);
    pane->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pane->setAutoFillBackground(true);
    QPalette panePalette = pane->palette();
    panePalette.setColor(QPalette::Window, stripColour);
    pane->setPalette(panePalette);
    pane->resize(paneSize);

    auto *label = new QLabel(pane);   // "Desconectado", once the language is read
    label->setObjectName(QStringLiteral("lbl_") + number);
    label->setGeometry(PictureLeft, 1, paneSize.width() - 2 * PictureLeft, LabelHeight);

    auto *picture = new QLabel(pane);
    picture->setObjectName(QStringLiteral("Img_") + number);
    // The picture label shows a placeholder icon. Once a connection succeeds, the viewer is laid
    // over this label's geometry and raised above it.
    picture->setGeometry(QRect(QPoint(PictureLeft, PictureTop), pictureSize));
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(viewerIcon(QStringLiteral("screen.png")).pixmap(32, 32));
    picture->setAutoFillBackground(true);
    QPalette picturePalette = picture->palette();
    picturePalette.setColor(QPalette::Window, QColor(64, 64, 64));
    picture->setPalette(picturePalette);
    picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    // The bar sits 3 pixels under the picture, and its height is cut to the space left. On page 0,
    // barTop is 18 + 150 + 3 = 171 and the height is min(26, 199 − 171 − 3) = 25.
    const int barTop = PictureTop + pictureSize.height() + 3;
    const int barHeight = std::min(26, paneSize.height() - barTop - 3);
    constexpr int buttonWidth = 28;
    auto *box = new QComboBox(pane);
    box->setObjectName(QStringLiteral("cmb_") + number);
    box->setEditable(true);
    box->setProperty("Tag", n);
    // The box leaves room for two 28-pixel buttons. Page 0 gives min(220, 225 − 56 − 8) = 161
    // pixels, and page 2 gets the full 220.
    box->setGeometry(PictureLeft, barTop, std::min(220, pictureSize.width() - 2 * buttonWidth - 8), barHeight);
    auto *play = new QToolButton(pane);
    play->setObjectName(QStringLiteral("play_") + number);
    play->setProperty("Tag", n);
    play->setToolTip(QStringLiteral("play / pause"));
    // Play stays disabled until cmbChange sees a host; zoom stays disabled until the pane's viewer
    // reports a connection.
    play->setEnabled(false);
    play->setGeometry(box->geometry().right() + 5, barTop, buttonWidth, barHeight);
    auto *zoom = new QToolButton(pane);
    zoom->setObjectName(QStringLiteral("resize_") + number);
    zoom->setProperty("Tag", n);
    zoom->setToolTip(QStringLiteral("ampliar"));
    zoom->setIcon(viewerIcon(QStringLiteral("zoom.png")));
    zoom->setEnabled(false);
    zoom->setGeometry(play->geometry().right() + 3, barTop, buttonWidth, barHeight);

    // Each lambda captures the pane number, so one handler serves every pane.
    connect(box, &QComboBox::editTextChanged, this, [this, n] { cmbChange(n); });
    connect(play, &QToolButton::clicked, this, [this, n] { playClick(n); });
    connect(zoom, &QToolButton::clicked, this, [this, n] { resizeClick(n); });
    // Sets the ImageIndex property, which playClick reads to choose between connecting and
    // disconnecting.
    setPlayPicture(n, PictureStart);
    return pane;
}

void TFrmMainVNC::FormCreate()
{
    // text() and language() go through m_language, so neither may be called before this line.
    m_language = new WindowLanguage(this, QStringLiteral("FrmMainVNC"));
    m_language->setLanguage(ProgramSettings().language());
    // Every pane starts with the translated disconnected text.
    for (int n = 1; n <= PaneCount; ++n)
        control<QLabel>(QStringLiteral("lbl_"), n)->setText(text(QStringLiteral("Desconectado")));
}

QString TFrmMainVNC::text(const QString &key) const
{
    return m_language->text(key);
}

int TFrmMainVNC::language() const
{
    return m_language->language();
}

QObject *TFrmMainVNC::findControl(const QString &name) const
{
    // findChildren searches all descendants, pages and panes included. The first object whose name
    // matches, ignoring case, is returned, or null if none matches; control() then also gives null
    // when that object's type differs.
    const QList<QObject *> all = findChildren<QObject *>();
    for (QObject *object : all)
        if (object->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return object;
    return nullptr;
}

void TFrmMainVNC::setPlayPicture(int n, int picture)
{
    auto *play = control<QToolButton>(QStringLiteral("play_"), n);
    play->setProperty("ImageIndex", picture);
    // ImageIndex is both the state and the icon: PictureStop shows stop.png, and any other value
    // shows play.png.
    play->setIcon(viewerIcon(picture == PictureStop ? QStringLiteral("stop.png") : QStringLiteral("play.png")));
}

int TFrmMainVNC::playPicture(int n) const
{
    return control<QToolButton>(QStringLiteral("play_"), n)->property("ImageIndex").toInt();
}

void TFrmMainVNC::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window can be shown again during or after the login. m_acceso stays set once the dialog
    // has run and m_loaded once the load is done, so these checks start the login at most once.
    if (m_loaded || m_acceso || TimerLoad.isActive())
        return;
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - frameGeometry().center() + pos());
    Pages->setCurrentIndex(0);
    TimerLoad.start();   // the window is painted before the login
}

void TFrmMainVNC::TimerLoadTimer()
{
    TimerLoad.stop();
    // The dialog is parented to this window and kept in m_acceso, which showEvent also checks to
    // see that the login has run.
    m_acceso = new TFrmAcceso(m_datos, {QStringLiteral("ACCESOVISOR"), language(), {}, {}}, this);
    // Any result other than acceptance ends the program before anything is loaded.
    if (m_acceso->exec() != QDialog::Accepted) {
        close();
        QApplication::quit();
        return;
    }
    CargarPuestos();
}

void TFrmMainVNC::CargarPuestos()
{
    // Set first, so a later show never starts the login again.
    m_loaded = true;
    m_datos.openTables();
    // QAuxiliar is shared with passwordOf and storePassword, so each use closes it before setting
    // its SQL.
    DbQuery &query = m_datos.QAuxiliar;
    query.close();
    query.setSql(QStringLiteral("SELECT npuesto,ip,host FROM puestos"));
    query.open();
    QStringList hosts;
    // Only host is read. An empty table leaves every box without items.
    for (query.first(); !query.eof(); query.next())
        hosts << query.asString(QStringLiteral("host"));
    query.close();
    for (int n = 1; n <= PaneCount; ++n) {
        auto *box = control<QComboBox>(QStringLiteral("cmb_"), n);
        // Blocking editTextChanged keeps clear and addItems from calling cmbChange on each change;
        // it is called once afterwards instead.
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(hosts);
        // No host is chosen and the edit text is empty, so cmbChange disables play until the user
        // picks or types a host.
        box->setCurrentIndex(-1);
        box->clearEditText();
        cmbChange(n);
    }
    // The port is read once here, and playClick connects every pane with it.
    m_vncPort = TFrmConfigVNC::storedPort();
}

void TFrmMainVNC::cmbChange(int n)
{
    // Any non-empty text enables play, including a host typed by hand that is not in the list.
    control<QToolButton>(QStringLiteral("play_"), n)
        ->setEnabled(!control<QComboBox>(QStringLiteral("cmb_"), n)->currentText().isEmpty());
}

VncView *TFrmMainVNC::createViewer(int n)
{
    auto *pane = control<QFrame>(QStringLiteral("panel_"), n);
    // The viewer is a child of the pane and is found again by name through control(). It is
    // created on the first play and reused afterwards.
    auto *viewer = new VncView(pane);
    viewer->setObjectName(QStringLiteral("VNCViewer_") + QString::number(n));
    // Every viewer handler reads the pane number back from this Tag.
    viewer->setProperty("Tag", n);
    // It has zero size until VNCViewerConnected lays it over the picture, so nothing covers the
    // placeholder while connecting.
    viewer->setGeometry(0, 0, 0, 0);
    // A thumbnail only watches: keys and mouse stay local, and with no scroll bars VncView fits
    // the whole remote screen into the view.
    viewer->setRelayKeys(false);
    viewer->setRelayMouse(false);
    viewer->setMousePointer(VncView::DefaultPointer);
    viewer->setMouseTrap(false);
    viewer->setScrollbars(int(VncView::ScrollbarMode::None));
    viewer->setQuality(VncSettings::Quality::Thumbnail);
    viewer->setMinFrameInterval(ThumbnailFrameIntervalMs);
    viewer->setVisible(true);
    connect(viewer, &VncView::OnConnected, this, &TFrmMainVNC::VNCViewerConnected);
    connect(viewer, &VncView::OnPassword, this, &TFrmMainVNC::VNCViewerPassword);
    connect(viewer, &VncView::OnError, this, &TFrmMainVNC::VNCViewerError);
    connect(viewer, &VncView::OnDisconnected, this, &TFrmMainVNC::VNCViewerDisconnected);
    return viewer;
}

void TFrmMainVNC::playClick(int n)
{
    auto *viewer = control<VncView>(QStringLiteral("VNCViewer_"), n);
    // PictureStart means idle, so this branch connects. The picture turns to stop only when
    // OnConnected arrives, so clicking again while a connection is pending takes this branch
    // again.
    if (playPicture(n) == PictureStart) {
        if (!viewer)
            viewer = createViewer(n);
        const QString host = control<QComboBox>(QStringLiteral("cmb_"), n)->currentText();
        // A password the pane already holds stays in use, also for another workstation.
        if (viewer->Password().isEmpty())
            viewer->setPassword(passwordOf(host));
        viewer->setServer(host);
        // The result arrives later through VNCViewerConnected, VNCViewerPassword or
        // VNCViewerError.
        viewer->Connect(host, m_vncPort, viewer->Password());
    } else {
        if (viewer) {
            // Shrinking the viewer to zero uncovers the placeholder. Disconnect emits
            // OnDisconnected only if the view was connected, and that handler resets the label and
            // the zoom button.
            viewer->setGeometry(0, 0, 0, 0);
            viewer->Disconnect();
        }
        // Also set here, so a pane whose connection never completed returns to play as well.
        setPlayPicture(n, PictureStart);
    }
}

QString TFrmMainVNC::passwordOf(const QString &host)
{
    DbQuery &query = m_datos.QAuxiliar;
    query.close();
    query.setSql(QStringLiteral("SELECT passvnc FROM puestos WHERE host = :host"));
    // Parameters are cleared before and after, so no :host value stays bound for the next
    // statement on the shared query.
    query.clearParams();
    query.setParam(QStringLiteral("host"), host);
    query.open();
    // A host with no row gives an empty password, and the server's password request then reaches
    // VNCViewerPassword.
    const QString password = query.eof() ? QString() : query.asString(QStringLiteral("passvnc"));
    query.close();
    query.clearParams();
    return password;
}

void TFrmMainVNC::storePassword(const QString &host, const QString &password)
{
    DbQuery &query = m_datos.QAuxiliar;
    query.close();
    query.setSql(QStringLiteral("UPDATE puestos SET passvnc = :pass WHERE host = :host"));
    query.clearParams();
    query.setParam(QStringLiteral("pass"), password);
    query.setParam(QStringLiteral("host"), host);
    // execSql returns the number of rows changed. A host typed by hand that is not in puestos
    // gives 0, and nothing is stored.
    const int rows = query.execSql();
    query.clearParams();
    qCInfo(lcViewer) << "VNC password remembered for" << host << "in" << rows << "workstation rows";
}

void TFrmMainVNC::VNCViewerConnected(VncView *sender, const QString &)
{
    // The Tag set in createViewer maps the sender back to its pane.
    const int n = sender->property("Tag").toInt();
    sender->RequestRefresh();
    sender->setStretch(true);
    // Margin and scale of the page showing now.
    const PageLayout &layout = pageLayouts[size_t(std::clamp(Pages->currentIndex(), 0, 2))];
    const QRect picture = control<QLabel>(QStringLiteral("Img_"), n)->geometry();
    // On page 0 the picture at (6, 18), sized 225 × 150, shrinks by 6 on each side to (12, 24),
    // sized 213 × 138.
    sender->setGeometry(picture.adjusted(layout.margin, layout.margin, -layout.margin, -layout.margin));
    sender->ScaleHorizontal(layout.horizontal, ScaleDenominator);
    sender->ScaleVertical(layout.vertical, ScaleDenominator);
    // Puts the viewer above the picture label it now covers.
    sender->raise();
    setPlayPicture(n, PictureStop);
    control<QToolButton>(QStringLiteral("resize_"), n)->setEnabled(true);
    control<QLabel>(QStringLiteral("lbl_"), n)->setText(QStringLiteral("  ") + text(QStringLiteral("ConectadoA")) + sender->Server());
}

void TFrmMainVNC::VNCViewerDisconnected(VncView *sender)
{
    const int n = sender->property("Tag").toInt();
    // Both a stop and a dropped connection end here, setting the pane back to play and disabling
    // zoom.
    setPlayPicture(n, PictureStart);
    control<QToolButton>(QStringLiteral("resize_"), n)->setEnabled(false);
    control<QLabel>(QStringLiteral("lbl_"), n)->setText(QStringLiteral("  ") + text(QStringLiteral("Desconectado")) + QStringLiteral(" "));
}

void TFrmMainVNC::VNCViewerPassword(VncView *sender)
{
    // Reached while VncView has cleared its password. A password set here makes the view reconnect
    // with it; cancelling leaves the earlier password in place.
    TFrmPass prompt(language(), this);
    prompt.password->clear();
    prompt.password->setFocus();
    if (prompt.run() != QDialog::Accepted)
        return;
    sender->setPassword(prompt.password->text());
    // Only a password that was given here and marked to remember is written to the database, under
    // the server's host.
    if (prompt.chk_recordar->isChecked())
        storePassword(sender->Server(), prompt.password->text());
}

void TFrmMainVNC::VNCViewerError(VncView *sender, int, const QString &message, const QString &)
{
    // VncView reports a refused password with WrongPasswordText as its message. Any other error
    // goes to the pane's label.
    if (message == QLatin1String(VncView::WrongPasswordText)) {
        TFrmPass prompt(language(), this);
        prompt.Label1->setText(m_language->text(QStringLiteral("Password")));
        prompt.password->clear();
        prompt.password->setFocus();
        if (prompt.run() == QDialog::Accepted)
            sender->setPassword(prompt.password->text());
        return;
    }
    const int n = sender->property("Tag").toInt();
    control<QLabel>(QStringLiteral("lbl_"), n)->setText(text(QStringLiteral("ErrorConexion")) + message);
}

void TFrmMainVNC::Btn_6Click()
{
    Pages->setCurrentIndex(0);
}

void TFrmMainVNC::Btn_4Click()
{
    Pages->setCurrentIndex(1);
}

void TFrmMainVNC::Btn_1Click()
{
    Pages->setCurrentIndex(2);
}

void TFrmMainVNC::resizeClick(int n)
{
    auto *pane = control<QFrame>(QStringLiteral("panel_"), n);
    VncView *viewer = nullptr;
    // Searches only this pane's children for its viewer by name. A pane that was never played has
    // none, and no zoom opens.
    for (VncView *candidate : pane->findChildren<VncView *>())
        if (candidate->objectName().compare(QStringLiteral("VNCViewer_") + QString::number(n), Qt::CaseInsensitive) == 0)
            viewer = candidate;
    if (!viewer)
        return;
    // TFrmResize deletes itself when closed. It opens a second connection to the same server, port
    // and password instead of sharing the pane's connection.
    auto *zoom = new TFrmResize(language(), this);
    zoom->VNCViewer->setServer(viewer->Server());
    zoom->VNCViewer->setPort(viewer->Port());
    zoom->VNCViewer->setPassword(viewer->Password());
    zoom->VNCViewer->Connect(viewer->Server(), viewer->Port(), viewer->Password());
    zoom->setWindowTitle(text(QStringLiteral("ConectadoZoom")) + viewer->Server());
    zoom->show();
    Q_EMIT zoomOpened(zoom);
}

void TFrmMainVNC::BtnParametersClick()
{
    TFrmConfigVNC settings(language(), this);
    // The port is stored only on acceptance; m_vncPort itself is read from storage in
    // CargarPuestos.
    if (settings.exec() == QDialog::Accepted)
        TFrmConfigVNC::storePort(settings.EditPort->text());
}

void TFrmMainVNC::ToolButton17Click()
{
    // The help is a local HTML file opened with the desktop's default handler; a failure to open
    // it is only logged.
    const QString help = ProgramFolder::file(QStringLiteral("help/configurar_servidor_vnc.html"));
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(help)))
        qCWarning(lcViewer) << "could not open the help" << help;
}

void TFrmMainVNC::BtnSalirClick()
{
    close();
}
