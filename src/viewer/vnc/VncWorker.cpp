#include "VncWorker.h"

#include "ViewerLog.h"
#include "VncConnection.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMetaObject>

#include <rfb/rfbclient.h>

#include <poll.h>
#include <sys/socket.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

std::atomic<int> s_liveThreads{0};
// The library's one-time TLS set-up is not thread-safe: connections are set up one at a time
// until one has been set up completely; from then on they are set up side by side (with
// GnuTLS 3.3 and later the library's later calls only count references).
std::mutex s_setupMutex;
std::atomic<bool> s_firstSetupDone{false};
std::once_flag s_logOnce;
int s_clientTag = 0;   // address used as the key of our data in the client

// While a changed picture waits for its turn, or TLS may hold decrypted bytes the socket
// does not announce, the wait is bounded; otherwise an idle connection sleeps in poll().
constexpr int TlsPollMs = 50;
constexpr unsigned ReadTimeoutSeconds = 30;
// Changed pieces scaled one by one up to this many; past it, their bounding rectangle.
constexpr int MaxPieces = 8;
constexpr auto SystemCertificates = "/etc/ssl/certs/ca-certificates.crt";

void logLine(bool error, const char *format, va_list args)
{
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    const QString text = QString::fromLocal8Bit(line).trimmed();
    if (error)
        qCInfo(lcViewer).noquote() << "libvncclient:" << text;
    else
        qCDebug(lcViewer).noquote() << "libvncclient:" << text;
}

void clientLog(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    logLine(false, format, args);
    va_end(args);
}

void clientErr(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    logLine(true, format, args);
    va_end(args);
}

qint64 nowMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

struct LiveThread
{
    LiveThread() { ++s_liveThreads; }
    ~LiveThread() { --s_liveThreads; }
    LiveThread(const LiveThread &) = delete;
    LiveThread &operator=(const LiveThread &) = delete;
};

} // namespace

VncWorker::VncWorker(VncConnection *owner, quint64 generation, VncSettings settings)
    : m_settings{std::move(settings)}
    , m_password{m_settings.password.toStdString()}
    , m_authorities{m_settings.certificateAuthorities.isEmpty() ? std::string(SystemCertificates)
                                                                 : m_settings.certificateAuthorities.toStdString()}
    , m_generation{generation}
    , m_owner{owner}
{
    std::call_once(s_logOnce, [] {
        rfbClientLog = clientLog;
        rfbClientErr = clientErr;
    });
}

VncWorker::~VncWorker()
{
    // Wipe the password from memory.
    std::fill(m_password.begin(), m_password.end(), '\0');
}

int VncWorker::liveThreads()
{
    return s_liveThreads.load();
}

bool VncWorker::requestStop()
{
    {
        std::lock_guard lock(m_ownerMutex);
        m_owner = nullptr;
    }
    std::lock_guard lock(m_stateMutex);
    m_stop = true;
    m_wake.wake();
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
    return m_inSetup;
}

void VncWorker::queueInput(const VncInputEvent &event)
{
    {
        std::lock_guard lock(m_inputMutex);
        m_input.push_back(event);
    }
    m_wake.wake();
}

void VncWorker::setPictureSize(QSize size)
{
    {
        std::lock_guard lock(m_inputMutex);
        m_wantedSize = size;
    }
    m_wake.wake();
}

void VncWorker::requestFullPicture()
{
    {
        std::lock_guard lock(m_inputMutex);
        m_fullPictureWanted = true;
    }
    m_wake.wake();
}

void VncWorker::setPaused(bool paused)
{
    m_paused = paused;
    if (!paused)
        requestFullPicture();
    m_wake.wake();
}

void VncWorker::frameConsumed()
{
    --m_picturesInFlight;
    m_wake.wake();
}

void VncWorker::deliver(std::function<void(VncConnection &)> call, bool picture)
{
    std::lock_guard lock(m_ownerMutex);
    if (!m_owner)
        return;
    VncConnection *owner = m_owner;
    std::shared_ptr<VncWorker> self;
    if (picture) {
        ++m_picturesInFlight;
        self = shared_from_this();
    }
    // Bound to owner: dropped when the owner is gone; stale generations are ignored.
    QMetaObject::invokeMethod(
        owner,
        [owner, generation = m_generation, call = std::move(call), self] {
            if (self)
                self->frameConsumed();
            if (owner->generation() == generation)
                call(*owner);
        },
        Qt::QueuedConnection);
}

VncWorker *VncWorker::of(rfbClient *client)
{
    return static_cast<VncWorker *>(rfbClientGetClientData(client, &s_clientTag));
}

char *VncWorker::GetPassword(rfbClient *client)
{
    VncWorker *self = of(client);
    self->m_passwordAsked = true;
    if (self->m_password.empty())
        return nullptr;   // the library gives up; the owner asks the supervisor
    self->m_passwordSent = true;
    return strdup(self->m_password.c_str());   // the library frees it
}

rfbCredential *VncWorker::GetCredential(rfbClient *client, int type)
{
    VncWorker *self = of(client);
    self->m_credentialAsked = true;
    if (type != rfbCredentialTypeX509)
        return nullptr;   // user-name logins are not offered
    // X.509 VeNCrypt: the server's certificate is checked against the system's authorities.
    auto *credential = static_cast<rfbCredential *>(std::calloc(1, sizeof(rfbCredential)));
    if (credential)
        credential->x509Credential.x509CACertFile = strdup(self->m_authorities.c_str());
    return credential;   // the library frees it
}

void VncWorker::GotFrameBufferUpdate(rfbClient *client, int x, int y, int w, int h)
{
    VncWorker *self = of(client);
    self->m_dirty += QRect(x, y, w, h);
}

void VncWorker::FinishedFrameBufferUpdate(rfbClient *client)
{
    of(client)->m_lastUpdateMs = nowMs();
}

rfbBool VncWorker::MallocFrameBuffer(rfbClient *client)
{
    VncWorker *self = of(client);
    if (!self->m_defaultMalloc(client))
        return FALSE;
    const QSize size(client->width, client->height);
    const bool resized = self->m_screenReceived;
    self->m_screenReceived = true;
    self->m_dirty = QRegion(QRect(QPoint(0, 0), size));
    if (resized)
        self->deliver([size](VncConnection &owner) { owner.workerRemoteSize(size); });
    return TRUE;
}

void VncWorker::run()
{
    const LiveThread live;
    {
        std::lock_guard lock(m_stateMutex);
        if (m_stop)
            return finish(Outcome::Closed, {});
        m_inSetup = true;
    }
    const bool ok = connectClient();
    {
        std::lock_guard lock(m_stateMutex);
        m_inSetup = false;
    }
    if (!ok)
        return;
    loop();
}

bool VncWorker::connectClient()
{
    rfbClient *client = rfbGetClient(8, 3, 4);
    if (!client) {
        finish(Outcome::ConnectFailed, QStringLiteral("Out of memory."));
        return false;
    }
    // 32-bit pixels 0x00RRGGBB: QImage::Format_RGB32 over the library's buffer, no copy.
    client->format.redShift = 16;
    client->format.greenShift = 8;
    client->format.blueShift = 0;
    rfbClientSetClientData(client, &s_clientTag, this);
    client->GetPassword = GetPassword;
    client->GetCredential = GetCredential;
    client->GotFrameBufferUpdate = GotFrameBufferUpdate;
    client->FinishedFrameBufferUpdate = FinishedFrameBufferUpdate;
    m_defaultMalloc = client->MallocFrameBuffer;
    client->MallocFrameBuffer = MallocFrameBuffer;
    client->canHandleNewFBSize = TRUE;
    client->connectTimeout = unsigned(m_settings.connectTimeoutSeconds);
    client->readTimeout = ReadTimeoutSeconds;
    client->serverHost = strdup(m_settings.host.toUtf8().constData());
    client->serverPort = m_settings.port;
    client->appData.shareDesktop = TRUE;
    client->appData.viewOnly = FALSE;
    client->appData.useRemoteCursor = FALSE;   // the server draws its pointer into the picture
    client->appData.encodingsString = "copyrect tight zrle hextile zlib raw";
    client->appData.compressLevel = 1;
    if (m_settings.quality == VncSettings::Quality::Thumbnail) {
        client->appData.enableJPEG = TRUE;
        client->appData.qualityLevel = 2;
    } else {
        client->appData.enableJPEG = FALSE;
        client->appData.qualityLevel = 9;
    }
    // Encrypted VeNCrypt or anonymous TLS when the server offers it, plain VNC authentication
    // or none otherwise; nothing that needs a user name.
    const uint32_t schemes[] = {rfbVeNCrypt, rfbTLS, rfbVncAuth, rfbNoAuth};
    SetClientAuthSchemes(client, schemes, int(std::size(schemes)));

    bool ok = false;
    {
        std::unique_lock setup(s_setupMutex, std::defer_lock);
        if (!s_firstSetupDone)
            setup.lock();
        if (!m_stop) {
            ok = rfbInitClient(client, nullptr, nullptr);
            if (ok)
                s_firstSetupDone = true;
        } else {
            rfbClientCleanup(client);
        }
    }
    if (!ok) {
        // A failed rfbInitClient has freed the client itself.
        if (m_stop)
            finish(Outcome::Closed, {});
        else if (m_passwordAsked && !m_passwordSent)
            finish(Outcome::PasswordRequired, {});
        else if (m_passwordSent && !m_screenReceived)
            finish(Outcome::WrongPassword, QStringLiteral("The password was incorrect."));
        else if (m_credentialAsked && !m_screenReceived)
            finish(Outcome::ConnectFailed, QStringLiteral("The server's certificate or login was not accepted."));
        else
            finish(Outcome::ConnectFailed, QStringLiteral("Could not connect to %1:%2.")
                                               .arg(m_settings.host).arg(m_settings.port));
        return false;
    }
    m_client = client;
    {
        std::lock_guard lock(m_stateMutex);
        m_socket = client->sock;
    }
    const QSize size(client->width, client->height);
    const QString name = QString::fromUtf8(client->desktopName ? client->desktopName : "");
    qCInfo(lcViewer) << "connected to" << m_settings.host << m_settings.port << size
                     << "security type" << client->authScheme << client->subAuthScheme;
    const int security = int(client->authScheme);
    const int subType = int(client->subAuthScheme);
    deliver([name, size, security, subType](VncConnection &owner) {
        owner.workerConnected(name, size, security, subType);
    });
    return true;
}

qint64 VncWorker::nextReadMs() const
{
    // The library asks for the next update as soon as one is read; the server sends it and
    // then waits for the next request. Leaving it unread until the picture interval is over
    // paces the server to the pictures shown: a pane decodes what it shows, no more.
    // A paused connection (its view hidden) reads nothing until it is shown again; the server
    // keeps the one update it sent and waits.
    if (m_paused)
        return std::numeric_limits<qint64>::max();
    if (m_settings.minFrameIntervalMs <= 0 || m_lastUpdateMs < 0)
        return 0;
    return m_lastUpdateMs + m_settings.minFrameIntervalMs;
}

int VncWorker::pollTimeoutMs() const
{
    int timeout = -1;
    const qint64 readAt = nextReadMs();
    if (readAt == std::numeric_limits<qint64>::max())
        timeout = -1;
    else if (readAt > nowMs())
        timeout = int(readAt - nowMs());
    if (!m_dirty.isEmpty() && m_picturesInFlight.load() == 0) {
        const qint64 due = m_lastPictureMs < 0 ? 0 : m_lastPictureMs + m_settings.minFrameIntervalMs;
        const int wait = int(std::max<qint64>(0, due - nowMs()));
        timeout = timeout < 0 ? wait : std::min(timeout, wait);
    }
    if (m_client->tlsSession && (timeout < 0 || timeout > TlsPollMs))
        timeout = TlsPollMs;
    return timeout;
}

void VncWorker::loop()
{
    Outcome outcome = Outcome::Closed;
    while (!m_stop) {
        const bool reading = nextReadMs() <= nowMs();
        // Not reading still notices a server that went away.
        pollfd fds[2] = {{m_client->sock, short(reading ? POLLIN : POLLRDHUP), 0}, {m_wake.fd(), POLLIN, 0}};
        const int ready = m_client->buffered > 0 ? 1 : ::poll(fds, 2, pollTimeoutMs());
        if (ready < 0 && errno != EINTR) {
            qCWarning(lcViewer) << "poll failed:" << std::strerror(errno);
            outcome = Outcome::Lost;
            break;
        }
        if (fds[1].revents)
            m_wake.drain();
        if (m_stop)
            break;
        if (!sendQueuedInput()) {
            outcome = Outcome::Lost;
            break;
        }
        bool lost = false;
        if (m_client->buffered > 0 || (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLRDHUP))) {
            do {
                if (!HandleRFBServerMessage(m_client)) {
                    lost = true;
                    break;
                }
            } while (m_client->buffered > 0 && !m_stop);
        }
        if (lost) {
            outcome = Outcome::Lost;
            break;
        }
        publishPicture(false);
    }
    {
        std::lock_guard lock(m_stateMutex);
        m_socket = -1;
    }
    rfbClientCleanup(m_client);
    m_client = nullptr;
    finish(m_stop ? Outcome::Closed : outcome, {});
}

bool VncWorker::sendQueuedInput()
{
    std::vector<VncInputEvent> input;
    bool full = false;
    QSize wanted;
    {
        std::lock_guard lock(m_inputMutex);
        input.swap(m_input);
        full = m_fullPictureWanted;
        m_fullPictureWanted = false;
        wanted = m_wantedSize;
    }
    if (wanted != m_pictureSize || full) {
        m_pictureSize = wanted;
        m_dirty = QRegion(0, 0, m_client->width, m_client->height);
        m_lastPictureMs = -1;
    }
    for (const VncInputEvent &event : input) {
        const bool sent = event.kind == VncInputEvent::Kind::Key
            ? SendKeyEvent(m_client, event.keysym, event.down ? TRUE : FALSE)
            : SendPointerEvent(m_client, std::max(0, event.x), std::max(0, event.y), event.buttonMask);
        if (!sent)
            return false;
    }
    return true;
}

void VncWorker::publishPicture(bool force)
{
    if (m_dirty.isEmpty() || !m_client->frameBuffer || m_picturesInFlight.load() > 0 || m_paused)
        return;
    const qint64 now = nowMs();
    if (!force && m_lastPictureMs >= 0 && now - m_lastPictureMs < m_settings.minFrameIntervalMs)
        return;
    const QImage screen(m_client->frameBuffer, m_client->width, m_client->height, m_client->width * 4,
                        QImage::Format_RGB32);
    const QSize size = m_pictureSize.isEmpty() ? screen.size() : m_pictureSize;
    // Far-apart changes (a clock in one corner, a video in the middle) are scaled apart.
    std::vector<FrameScaler::Patch> patches;
    if (m_dirty.rectCount() <= MaxPieces) {
        for (const QRect &piece : m_dirty)
            patches.push_back(m_scaler.scale(screen, piece, size));
    } else {
        patches.push_back(m_scaler.scale(screen, m_dirty.boundingRect(), size));
    }
    m_dirty = {};
    m_lastPictureMs = now;
    std::erase_if(patches, [](const FrameScaler::Patch &patch) { return patch.image.isNull(); });
    if (patches.empty())
        return;
    deliver(
        [patches = std::move(patches), size](VncConnection &owner) {
            for (const FrameScaler::Patch &patch : patches)
                owner.workerPicture(patch.image, patch.target, size);
            owner.workerPictureComplete();
        },
        true);
}

void VncWorker::finish(Outcome outcome, const QString &message)
{
    if (outcome != Outcome::Closed)
        qCInfo(lcViewer) << "connection to" << m_settings.host << m_settings.port << "ended:" << int(outcome)
                         << message;
    deliver([outcome, message](VncConnection &owner) { owner.workerEnded(int(outcome), message); });
}
