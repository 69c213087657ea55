#pragma once

#include "VncSettings.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <thread>

class VncWorker;

// One connection to a VNC server, run on a thread of its own (the library's reads block).
// Everything here is called on the thread that owns the object; the connection thread sends
// the queued input and hands over the scaled pictures through queued signals.
class VncConnection : public QObject
{
    Q_OBJECT

public:
    enum class State { Idle, Connecting, Connected };

    explicit VncConnection(QObject *parent = nullptr);
    ~VncConnection() override;

    // Starts a connection, ending any earlier one first.
    void open(const VncSettings &settings);
    // Ends the connection; no signal follows.
    void close();

    State state() const { return m_state; }
    const VncSettings &settings() const { return m_settings; }
    QSize remoteSize() const { return m_remoteSize; }
    QString desktopName() const { return m_desktopName; }
    // The RFB security type in use (2 VNC password, 18 TLS, 19 VeNCrypt...) and, for
    // VeNCrypt, its sub-type.
    int securityType() const { return m_securityType; }
    int securitySubType() const { return m_securitySubType; }
    bool isEncrypted() const { return m_securityType == 18 || m_securityType == 19; }

    // The size pictures are scaled to (empty: the remote size).
    void setPictureSize(QSize size);
    QSize pictureSize() const { return m_pictureSize; }
    // The whole picture again, not only what changes from now on.
    void requestFullPicture();
    // While paused nothing is read or scaled (a view nobody sees); the connection stays.
    void setPaused(bool paused);

    void sendKey(uint32_t keysym, bool down);
    void sendPointer(int x, int y, int buttonMask);   // remote screen coordinates

    // Connection threads alive in this process (tests, benchmark).
    static int liveThreads();

Q_SIGNALS:
    void connected(const QString &desktopName, QSize remoteSize);
    void remoteSizeChanged(QSize remoteSize);
    // A changed piece of the picture: patch goes at target in a picture of pictureSize.
    void picture(const QImage &patch, const QRect &target, QSize pictureSize);
    void pictureComplete();         // after the pieces of one update of the picture
    void disconnected();            // the server went away after the connection was made
    void passwordRequired();        // the server asked for a password and none was given
    void wrongPassword();           // the server refused the password
    void failed(const QString &message);

private:
    friend class VncWorker;
    quint64 generation() const { return m_generation; }
    void workerConnected(const QString &desktopName, QSize remoteSize, int securityType, int securitySubType);
    void workerRemoteSize(QSize remoteSize);
    void workerPicture(const QImage &patch, const QRect &target, QSize pictureSize);
    void workerPictureComplete() { Q_EMIT pictureComplete(); }
    void workerEnded(int outcome, const QString &message);
    void release();

    VncSettings m_settings;
    std::shared_ptr<VncWorker> m_worker;
    std::thread m_thread;
    quint64 m_generation{0};
    State m_state{State::Idle};
    QSize m_remoteSize;
    QSize m_pictureSize;
    QString m_desktopName;
    bool m_paused{false};
    int m_securityType{0};
    int m_securitySubType{0};
};
