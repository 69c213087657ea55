/*
 * Shows a remote screen from a VncConnection in a scroll area and, when enabled, sends keys and
 * mouse back to it. The connection delivers changed rectangles, which are drawn into m_image and
 * repainted at pictureOrigin(). updateGeometryOfPicture picks the picture size asked of the
 * connection from the stretch flag, the scale factors, the scroll bar mode and the view's size.
 * Connection signals become OnConnected, OnPassword, OnError and OnDisconnected, and the
 * connection is paused while the view is hidden.
 */
#include "VncView.h"

#include "KeyMapper.h"
#include "ViewerLog.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

const QColor background(64, 64, 64);
// Extra mask bits for one wheel step, sent pressed and then released.
constexpr int WheelUp = 8;
constexpr int WheelDown = 16;

} // namespace

VncView::VncView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // paintEvent fills every pixel of the area it is given, so the background need not be cleared
    // first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Tracking lets moves without a pressed button reach the workstation when the mouse is
    // relayed.
    viewport()->setMouseTracking(true);
    // No focus is taken until setRelayKeys turns relaying on.
    setFocusPolicy(Qt::NoFocus);

    connect(&m_connection, &VncConnection::connected, this,
            [this](const QString &name, QSize) { connectionConnected(name); });
    connect(&m_connection, &VncConnection::remoteSizeChanged, this, [this](QSize) { updateGeometryOfPicture(); });
    connect(&m_connection, &VncConnection::picture, this, &VncView::connectionPicture);
    connect(&m_connection, &VncConnection::pictureComplete, this, [this] { ++m_picturesReceived; });
    // Keys still held down are released before listeners hear of the disconnection.
    connect(&m_connection, &VncConnection::disconnected, this, [this] {
        releaseKeys();
        Q_EMIT OnDisconnected(this);
    });
    connect(&m_connection, &VncConnection::passwordRequired, this, &VncView::connectionPasswordRequired);
    connect(&m_connection, &VncConnection::wrongPassword, this, [this] {
        // TFrmMainVNC recognises a refused password by this exact message text.
        Q_EMIT OnError(this, PasswordErrorNumber, QLatin1String(WrongPasswordText), {});
    });
    connect(&m_connection, &VncConnection::failed, this,
            [this](const QString &message) { Q_EMIT OnError(this, ConnectionErrorNumber, message, {}); });
}

VncView::~VncView()
{
    m_connection.close();
}

void VncView::Connect(const QString &host, int port, const QString &password)
{
    m_server = host;
    m_port = port;
    m_password = password;
    // The old picture is dropped, so no earlier screen shows while connecting.
    m_image = QImage();
    VncSettings settings;
    settings.host = host;
    settings.port = port;
    settings.password = password;
    settings.quality = m_quality;
    settings.minFrameIntervalMs = m_minFrameIntervalMs;
    m_connection.setPictureSize({});
    // A view on a hidden page starts paused, and showEvent resumes it.
    m_connection.setPaused(!isVisible());
    m_connection.open(settings);
    viewport()->update();
}

void VncView::Disconnect()
{
    // Read before closing, so OnDisconnected is emitted only for a view that was connected. The
    // keys also go up while the connection is still open.
    const bool wasConnected = isConnected();
    releaseKeys();
    m_connection.close();
    m_image = QImage();
    viewport()->update();
    if (wasConnected)
        Q_EMIT OnDisconnected(this);
}

void VncView::RequestRefresh()
{
    m_connection.requestFullPicture();
}

void VncView::setStretch(bool stretch)
{
    m_stretch = stretch;
    updateGeometryOfPicture();
}

void VncView::setRelayKeys(bool relay)
{
    m_relayKeys = relay;
    // Keyboard focus is accepted only while keys are relayed. Turning relay off sends a release
    // for every key still down.
    setFocusPolicy(relay ? Qt::StrongFocus : Qt::NoFocus);
    if (!relay)
        releaseKeys();
}

void VncView::setMousePointer(int pointer)
{
    m_mousePointer = pointer;
    viewport()->setCursor(pointer == ControlPointer ? Qt::CrossCursor : Qt::ArrowCursor);
}

void VncView::setScrollbars(int mode)
{
    m_scrollbars = mode;
    const bool horizontal = mode == int(ScrollbarMode::Horizontal) || mode == int(ScrollbarMode::Both);
    const bool vertical = mode == int(ScrollbarMode::Vertical) || mode == int(ScrollbarMode::Both);
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    updateGeometryOfPicture();
}

void VncView::ScaleHorizontal(int numerator, int denominator)
{
    // Non-positive factors are ignored, and the previous ones are kept.
    if (numerator <= 0 || denominator <= 0)
        return;
    m_hNumerator = numerator;
    m_hDenominator = denominator;
    updateGeometryOfPicture();
}

void VncView::ScaleVertical(int numerator, int denominator)
{
    if (numerator <= 0 || denominator <= 0)
        return;
    m_vNumerator = numerator;
    m_vDenominator = denominator;
    updateGeometryOfPicture();
}

void VncView::updateGeometryOfPicture()
{
    const QSize remote = m_connection.remoteSize();
    QSize size = remote;
    // Without a remote size or without stretch, the picture is the remote size at 1:1. With
    // stretch, a 1280 × 1024 screen at 5/10 gives 640 × 512.
    if (!remote.isEmpty() && m_stretch) {
        size = QSize(std::max(1, remote.width() * m_hNumerator / m_hDenominator),
                     std::max(1, remote.height() * m_vNumerator / m_vDenominator));
        // Without scroll bars the view shows the whole screen as large as it fits, keeping its
        // proportions, whatever the screen's resolution; the factors size it in a scrolled view.
        const QSize room = viewport()->size();
        // In a 213 × 138 view, 1280 × 1024 is limited by its height and becomes 172 × 138.
        if (m_scrollbars == int(ScrollbarMode::None) && !room.isEmpty())
            size = remote.scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    }
    m_pictureSize = size;
    // An empty size tells the connection to send the remote size unscaled; any other size asks it
    // to scale to that size.
    m_connection.setPictureSize(size == remote ? QSize() : size);
    const QSize room = viewport()->size();
    // Ranges cover only what exceeds the view and are never negative, so a picture that fits gets
    // a range of 0.
    horizontalScrollBar()->setRange(0, std::max(0, size.width() - room.width()));
    horizontalScrollBar()->setPageStep(room.width());
    verticalScrollBar()->setRange(0, std::max(0, size.height() - room.height()));
    verticalScrollBar()->setPageStep(room.height());
    viewport()->update();
}

void VncView::connectionConnected(const QString &desktopName)
{
    updateGeometryOfPicture();
    Q_EMIT OnConnected(this, desktopName.isEmpty() ? m_server : desktopName);
}

void VncView::connectionPicture(const QImage &patch, const QRect &target, QSize size)
{
    // Each patch carries the whole picture's size. When that size changes, a new image in the
    // background colour replaces the old one before the patch is drawn in.
    if (m_image.size() != size) {
        m_image = QImage(size, QImage::Format_RGB32);
        m_image.fill(background);
    }
    {
        QPainter painter(&m_image);
        // Source mode copies the patch's pixels as they are instead of blending them.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(target.topLeft(), patch);
    }
    // Only what changed is painted again.
    viewport()->update(target.translated(pictureOrigin()));
}

void VncView::connectionPasswordRequired()
{
    // Cleared before emitting, so the check below can tell whether a handler set a password.
    const QString before = m_password;
    m_password.clear();
    Q_EMIT OnPassword(this);
    // The handler may have given a password: the connection goes on with it.
    if (!m_password.isEmpty())
        Connect(m_server, m_port, m_password);
    else
        m_password = before;
}

QPoint VncView::pictureOrigin() const
{
    // A picture smaller than the view is centred; a larger one follows the scroll bars.
    const QSize room = viewport()->size();
    // Before the first patch arrives, the planned picture size is used.
    const QSize size = m_image.isNull() ? m_pictureSize : m_image.size();
    // In a 213-pixel-wide view, a 172-pixel picture starts at (213 − 172) / 2 = 20. A wider
    // picture is shifted left by the scroll value.
    const int x = size.width() < room.width() ? (room.width() - size.width()) / 2 : -horizontalScrollBar()->value();
    const int y = size.height() < room.height() ? (room.height() - size.height()) / 2 : -verticalScrollBar()->value();
    return {x, y};
}

void VncView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    if (m_image.isNull()) {
        painter.fillRect(area, background);
        return;
    }
    const QRect pictureRect(pictureOrigin(), m_image.size());
    // Only the part of the picture inside the repaint area is drawn. Whatever part of the area
    // lies outside the picture is filled with the background.
    const QRect shown = area & pictureRect;
    if (!shown.isEmpty())
        painter.drawImage(shown.topLeft(), m_image, shown.translated(-pictureRect.topLeft()));
    const QRegion rest = QRegion(area) - QRegion(pictureRect);
    for (const QRect &r : rest)
        painter.fillRect(r, background);
}

// A view on a page that is not showing keeps its connection but reads and scales nothing.
void VncView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    m_connection.setPaused(false);
}

void VncView::hideEvent(QHideEvent *event)
{
    QAbstractScrollArea::hideEvent(event);
    m_connection.setPaused(true);
}

void VncView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateGeometryOfPicture();
}

void VncView::scrollContentsBy(int, int)
{
    // The origin depends on the scroll values, so the whole viewport is repainted instead of
    // scrolled.
    viewport()->update();
}

QPoint VncView::remotePoint(QPointF viewportPoint) const
{
    const QSize remote = m_connection.remoteSize();
    // With no picture or no remote size yet, the result is (0, 0).
    if (m_image.isNull() || remote.isEmpty())
        return {};
    const QPointF inPicture = viewportPoint - QPointF(pictureOrigin());
    // Scales from the drawn image back to remote pixels: x 100 in a 640-wide image of a 1280-wide
    // screen becomes 200. The clamp sends points beside the picture to its edge.
    const int x = int(inPicture.x() * remote.width() / m_image.width());
    const int y = int(inPicture.y() * remote.height() / m_image.height());
    return {std::clamp(x, 0, remote.width() - 1), std::clamp(y, 0, remote.height() - 1)};
}

int VncView::buttonMask(Qt::MouseButtons buttons)
{
    // Left, middle and right become bits 1, 2 and 4.
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::MiddleButton ? 2 : 0)
        | (buttons & Qt::RightButton ? 4 : 0);
}

void VncView::sendPointer(QPointF viewportPoint, int mask)
{
    const QPoint p = remotePoint(viewportPoint);
    m_connection.sendPointer(p.x(), p.y(), mask);
}

bool VncView::event(QEvent *event)
{
    // Tab and Shift+Tab go to the workstation, not to the next widget.
    if (m_relayKeys && isConnected() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            if (event->type() == QEvent::KeyPress)
                keyPressEvent(key);
            else
                keyReleaseEvent(key);
            // Returning true keeps QWidget from using the key to move focus.
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void VncView::keyPressEvent(QKeyEvent *event)
{
    if (!m_relayKeys || !isConnected())
        return QAbstractScrollArea::keyPressEvent(event);
    // Repeats reuse the keysym stored for the first press of that Qt key, so the workstation sees
    // the same key held down. A key that maps to no keysym is not sent.
    const uint32_t keysym = event->isAutoRepeat() ? m_pressedKeys.value(event->key()) : KeyMapper::keysym(event);
    if (keysym) {
        // The stored keysym is what the release will send.
        m_pressedKeys.insert(event->key(), keysym);
        m_connection.sendKey(keysym, true);
    }
    event->accept();
}

void VncView::keyReleaseEvent(QKeyEvent *event)
{
    if (!m_relayKeys || !isConnected())
        return QAbstractScrollArea::keyReleaseEvent(event);
    // Repeat releases are swallowed, so the workstation gets repeated presses and a single release
    // when the key really goes up.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    // take removes the entry. A key that was never sent has no entry, and nothing is sent for it.
    const uint32_t keysym = m_pressedKeys.take(event->key());
    if (keysym)
        m_connection.sendKey(keysym, false);
    event->accept();
}

void VncView::releaseKeys()
{
    for (const uint32_t keysym : std::as_const(m_pressedKeys))
        m_connection.sendKey(keysym, false);
    m_pressedKeys.clear();
}

void VncView::focusOutEvent(QFocusEvent *event)
{
    releaseKeys();   // no key stays down on the workstation
    QAbstractScrollArea::focusOutEvent(event);
}

void VncView::mousePressEvent(QMouseEvent *event)
{
    // A click takes focus whenever keys are relayed, even if the mouse is not.
    if (m_relayKeys)
        setFocus(Qt::MouseFocusReason);
    if (!m_relayMouse || !isConnected())
        return QAbstractScrollArea::mousePressEvent(event);
    // The mask is kept so that wheel steps carry the buttons currently held.
    m_buttons = buttonMask(event->buttons());
    sendPointer(event->position(), m_buttons);
    event->accept();
}

void VncView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_relayMouse || !isConnected())
        return QAbstractScrollArea::mouseReleaseEvent(event);
    m_buttons = buttonMask(event->buttons());
    sendPointer(event->position(), m_buttons);
    event->accept();
}

void VncView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_relayMouse || !isConnected())
        return QAbstractScrollArea::mouseMoveEvent(event);
    m_buttons = buttonMask(event->buttons());
    sendPointer(event->position(), m_buttons);
    event->accept();
}

void VncView::wheelEvent(QWheelEvent *event)
{
    if (!m_relayMouse || !isConnected())
        return QAbstractScrollArea::wheelEvent(event);
    // A positive vertical delta counts as up; a purely horizontal wheel movement sends nothing.
    const int wheel = event->angleDelta().y() > 0 ? WheelUp : WheelDown;
    if (event->angleDelta().y() != 0) {
        sendPointer(event->position(), m_buttons | wheel);
        sendPointer(event->position(), m_buttons);
    }
    event->accept();
}
