#pragma once

#include "VncConnection.h"
#include "VncSettings.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>

// The VNC view the viewer's windows place in their panes and zoom windows: one connection to a
// workstation's VNC server shown scaled, with keyboard and mouse passed on when asked. The
// members and events are those the windows rely on; the connection itself runs headless in
// VncConnection.
class VncView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum class ScrollbarMode { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };
    static constexpr int DefaultPointer = 0;
    static constexpr int ControlPointer = 200;
    static constexpr int PasswordErrorNumber = 1;
    static constexpr int ConnectionErrorNumber = 2;
    static constexpr auto WrongPasswordText = "The password was incorrect.";

    explicit VncView(QWidget *parent = nullptr);
    ~VncView() override;

    QString Server() const { return m_server; }
    void setServer(const QString &server) { m_server = server; }
    QString Password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }
    int Port() const { return m_port; }
    void setPort(int port) { m_port = port; }

    bool Stretch() const { return m_stretch; }
    void setStretch(bool stretch);
    bool RelayKeys() const { return m_relayKeys; }
    void setRelayKeys(bool relay);
    bool RelayMouse() const { return m_relayMouse; }
    void setRelayMouse(bool relay) { m_relayMouse = relay; }
    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int pointer);
    bool MouseTrap() const { return m_mouseTrap; }
    void setMouseTrap(bool trap) { m_mouseTrap = trap; }
    int Scrollbars() const { return m_scrollbars; }
    void setScrollbars(int mode);

    // Scale factors, applied while Stretch is on.
    void ScaleHorizontal(int numerator, int denominator);
    void ScaleVertical(int numerator, int denominator);
    int ScaledWidth() const { return m_pictureSize.width(); }
    int ScaledHeight() const { return m_pictureSize.height(); }

    // Starts an asynchronous connection; the events tell how it went.
    void Connect(const QString &host, int port, const QString &password);
    void Disconnect();
    // Asks the server for the whole screen again (made right after each connection).
    void RequestRefresh();

    bool isConnected() const { return m_connection.state() == VncConnection::State::Connected; }
    void setQuality(VncSettings::Quality quality) { m_quality = quality; }
    void setMinFrameInterval(int ms) { m_minFrameIntervalMs = ms; }
    // What is shown now (tests, benchmark).
    const QImage &picture() const { return m_image; }
    int picturesReceived() const { return m_picturesReceived; }
    QSize remoteSize() const { return m_connection.remoteSize(); }
    VncConnection &connection() { return m_connection; }
    // Where the picture's top left corner is in the viewport.
    QPoint pictureOrigin() const;

Q_SIGNALS:
    void OnConnected(VncView *sender, const QString &serverName);
    void OnDisconnected(VncView *sender);
    void OnPassword(VncView *sender);
    void OnError(VncView *sender, int number, const QString &message, const QString &detail);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void connectionConnected(const QString &desktopName);
    void connectionPicture(const QImage &patch, const QRect &target, QSize size);
    void connectionPasswordRequired();
    void updateGeometryOfPicture();
    QPoint remotePoint(QPointF viewportPoint) const;
    void sendPointer(QPointF viewportPoint, int buttonMask);
    static int buttonMask(Qt::MouseButtons buttons);
    void releaseKeys();

    VncConnection m_connection;
    QString m_server;
    QString m_password;
    int m_port{5900};
    bool m_stretch{false};
    bool m_relayKeys{false};
    bool m_relayMouse{false};
    int m_mousePointer{DefaultPointer};
    bool m_mouseTrap{false};
    int m_scrollbars{int(ScrollbarMode::None)};
    int m_hNumerator{1};
    int m_hDenominator{1};
    int m_vNumerator{1};
    int m_vDenominator{1};
    VncSettings::Quality m_quality{VncSettings::Quality::Thumbnail};
    int m_minFrameIntervalMs{40};

    QSize m_pictureSize;
    QImage m_image;
    int m_picturesReceived{0};
    int m_buttons{0};
    QHash<int, uint32_t> m_pressedKeys;   // Qt key -> keysym sent down
};
