#pragma once

#include "EventFd.h"
#include "FrameScaler.h"
#include "VncInputEvent.h"
#include "VncSettings.h"

#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <cstdint>

struct _rfbClient;
union _rfbCredential;
class VncConnection;

// The body of one connection's thread. It owns the libvncclient client: it connects, reads
// and decodes the server's messages, sends the queued keyboard and pointer events, scales
// the changed parts of the screen and hands them to its VncConnection on the user-interface
// thread. Shared between the thread and the VncConnection, so that either may end first.
class VncWorker : public std::enable_shared_from_this<VncWorker>
{
public:
    enum class Outcome { Closed, ConnectFailed, PasswordRequired, WrongPassword, Lost };

    VncWorker(VncConnection *owner, quint64 generation, VncSettings settings);
    ~VncWorker();
    VncWorker(const VncWorker &) = delete;
    VncWorker &operator=(const VncWorker &) = delete;

    void run();   // the thread's function

    // Called from the owner's thread.
    // Asks the thread to end; true when the thread is inside the library's connection set-up,
    // which cannot be interrupted: the owner then lets it finish on its own.
    bool requestStop();
    void queueInput(const VncInputEvent &event);
    void setPictureSize(QSize size);   // empty: the remote size
    void requestFullPicture();
    void setPaused(bool paused);
    void frameConsumed();

    static int liveThreads();

private:
    static char *GetPassword(_rfbClient *client);
    static _rfbCredential *GetCredential(_rfbClient *client, int type);
    static void GotFrameBufferUpdate(_rfbClient *client, int x, int y, int w, int h);
    static void FinishedFrameBufferUpdate(_rfbClient *client);
    static std::int8_t MallocFrameBuffer(_rfbClient *client);
    static VncWorker *of(_rfbClient *client);

    bool connectClient();
    void loop();
    bool sendQueuedInput();
    void publishPicture(bool force);
    int pollTimeoutMs() const;
    qint64 nextReadMs() const;
    void finish(Outcome outcome, const QString &message);
    void deliver(std::function<void(VncConnection &)> call, bool picture = false);
    bool stopping() const { return m_stop.load(); }

    VncSettings m_settings;
    std::string m_password;
    std::string m_authorities;
    quint64 m_generation;
    EventFd m_wake;
    _rfbClient *m_client{nullptr};
    std::int8_t (*m_defaultMalloc)(_rfbClient *){nullptr};

    // Owner link, cleared when the owner lets go.
    std::mutex m_ownerMutex;
    VncConnection *m_owner{nullptr};

    // Stop request against connection set-up.
    std::mutex m_stateMutex;
    bool m_inSetup{false};
    int m_socket{-1};   // shut down by a stop request, so that a blocked read returns
    std::atomic<bool> m_stop{false};

    // From the owner: queued input, wanted picture size, full picture requests.
    std::mutex m_inputMutex;
    std::vector<VncInputEvent> m_input;
    QSize m_wantedSize;
    bool m_fullPictureWanted{false};

    // Connection thread only.
    bool m_passwordAsked{false};
    bool m_passwordSent{false};
    bool m_credentialAsked{false};
    bool m_screenReceived{false};
    QRegion m_dirty;
    FrameScaler m_scaler;
    QSize m_pictureSize;
    qint64 m_lastPictureMs{-1};
    qint64 m_lastUpdateMs{-1};   // the last screen update read in full
    std::atomic<int> m_picturesInFlight{0};
    std::atomic<bool> m_paused{false};
};
