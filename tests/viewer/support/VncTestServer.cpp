/*
 * Runs a libvncserver screen on the loopback interface, on an event thread of its own, drawing
 * from a 32-bit frame buffer that the object owns. start picks a port, sets up the screen and its
 * hooks, and spawns loop; the static hooks find the object again through screenData. Frame-buffer
 * changes asked for from other threads are queued as one pending closure under m_mutex, and loop
 * runs that closure between rfbProcessEvents calls. The key and pointer hooks append to their
 * records under the same mutex. stop joins the thread before it tears the screen down.
 */
#include "VncTestServer.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPainter>

#include <rfb/rfb.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>

namespace {

// A port that was free on 127.0.0.1 a moment ago.
int freeLoopbackPort()
{
    // Binding port 0 lets the kernel choose an ephemeral port, which getsockname reads back. Any
    // failure returns 0.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

VncTestServer *serverOf(rfbClientPtr client)
{
    // start stores this in screenData, so every hook can get back to its own server, even when
    // several run at once.
    return static_cast<VncTestServer *>(client->screen->screenData);
}

// Turns libvncserver logging off once per process, however many servers are started.
std::once_flag quietOnce;

void clientGone(rfbClientPtr client)
{
    serverOf(client)->clientCountChanged(-1);
}

rfbNewClientAction newClient(rfbClientPtr client)
{
    serverOf(client)->clientCountChanged(1);
    // The matching decrement comes through this hook when the library drops the client.
    client->clientGoneHook = clientGone;
    return RFB_CLIENT_ACCEPT;
}

} // namespace

VncTestServer::VncTestServer() = default;

VncTestServer::~VncTestServer()
{
    stop();
}

bool VncTestServer::start(int width, int height, const QString &password, bool animated)
{
    std::call_once(quietOnce, [] { rfbLogEnable(0); });
    stop();
    // Each pixel takes one uint32_t, matching the 4 bytes per pixel requested from rfbGetScreen
    // below.
    m_frameBuffer.assign(size_t(width) * height, 0);
    m_animated = animated;
    int argc = 0;
    // 8 bits per sample, 3 samples per pixel, 4 bytes per pixel; argc 0 means no command-line
    // options are parsed.
    m_screen = rfbGetScreen(&argc, nullptr, width, height, 8, 3, 4);
    if (!m_screen)
        return false;
    m_screen->frameBuffer = reinterpret_cast<char *>(m_frameBuffer.data());
    m_screen->screenData = this;
    m_screen->desktopName = "palvorin-test";
    m_screen->alwaysShared = TRUE;
    m_screen->listenInterface = htonl(INADDR_LOOPBACK);
    m_screen->listen6Interface = const_cast<char *>("::1");
    m_port = freeLoopbackPort();
    m_screen->port = m_port;
    m_screen->ipv6port = 0;
    m_screen->kbdAddEvent = kbdAddEvent;
    m_screen->ptrAddEvent = ptrAddEvent;
    m_screen->newClientHook = newClient;
    m_screen->deferUpdateTime = 5;
    m_password = password.toStdString();
    m_passwords.clear();
    if (!m_password.empty()) {
        // rfbCheckPasswordByList walks a nullptr-terminated list of C strings, so m_password and
        // this vector must both outlive the screen.
        m_passwords = {m_password.data(), nullptr};
        m_screen->authPasswdData = m_passwords.data();
        m_screen->passwordCheck = rfbCheckPasswordByList;
    }
    rfbInitServer(m_screen);
    // A negative listen socket means the bind failed, for example when the chosen port was taken
    // in the meantime.
    if (m_screen->listenSock < 0) {
        rfbScreenCleanup(m_screen);
        m_screen = nullptr;
        return false;
    }
    fill(QColor(40, 120, 200));
    m_stop = false;
    m_thread = std::thread([this] { loop(); });
    return true;
}

void VncTestServer::stop()
{
    // Joining first ensures rfbProcessEvents is no longer running when the screen is shut down and
    // freed.
    if (m_thread.joinable()) {
        m_stop = true;
        m_thread.join();
    }
    if (m_screen) {
        rfbShutdownServer(m_screen, TRUE);
        rfbScreenCleanup(m_screen);
        m_screen = nullptr;
    }
    m_clients = 0;
}

void VncTestServer::fill(const QColor &colour)
{
    std::lock_guard lock(m_mutex);
    m_colour = colour;
    m_pending = [this, colour] {
        // Server pixels are bytes R, G, B, unused.
        const uint32_t pixel = uint32_t(colour.red()) | uint32_t(colour.green()) << 8 | uint32_t(colour.blue()) << 16;
        std::fill(m_frameBuffer.begin(), m_frameBuffer.end(), pixel);
        rfbMarkRectAsModified(m_screen, 0, 0, m_screen->width, m_screen->height);
    };
    // With no thread running, the closure runs at once. Otherwise loop picks it up, and a second
    // fill before then replaces the first.
    if (!m_thread.joinable()) {
        m_pending();
        m_pending = nullptr;
    }
}

std::vector<VncTestServer::KeyEvent> VncTestServer::keys() const
{
    std::lock_guard lock(m_mutex);
    return m_keys;
}

std::vector<VncTestServer::PointerEvent> VncTestServer::pointers() const
{
    std::lock_guard lock(m_mutex);
    return m_pointers;
}

void VncTestServer::kbdAddEvent(rfbBool down, rfbKeySym keysym, rfbClientPtr client)
{
    VncTestServer *self = serverOf(client);
    std::lock_guard lock(self->m_mutex);
    self->m_keys.push_back({keysym, down != 0});
}

void VncTestServer::ptrAddEvent(int buttonMask, int x, int y, rfbClientPtr client)
{
    VncTestServer *self = serverOf(client);
    {
        std::lock_guard lock(self->m_mutex);
        self->m_pointers.push_back({x, y, buttonMask});
    }
    // Passing the event on lets the library keep its own pointer handling.
    rfbDefaultPtrAddEvent(buttonMask, x, y, client);
}


void VncTestServer::paintFrame(int frame)
{
    const int width = m_screen->width;
    const int height = m_screen->height;
    // The QImage wraps the frame buffer without copying. RGBX8888 matches its R, G, B, unused byte
    // order.
    QImage image(reinterpret_cast<uchar *>(m_frameBuffer.data()), width, height, width * 4,
                 QImage::Format_RGBX8888);
    // A moving block of noise (video-like), bands that shift and a running clock.
    static thread_local std::minstd_rand random(12345);
    const int blockW = width / 3;
    const int blockH = height / 3;
    // The block moves 7 px right and 5 px down each frame and wraps. With width 640 and blockW
    // 213, frame 100 gives 700 % 427 = 273.
    const int bx = (frame * 7) % (width - blockW);
    const int by = (frame * 5) % (height - blockH);
    {
        // No text: painting text needs the GUI application's fonts, and this is not its thread.
        QPainter painter(&image);
        painter.fillRect(0, 0, width, height / 8, QColor::fromHsv((frame * 3) % 360, 160, 200));
        const int second = QTime::currentTime().msec() * width / 1000;
        painter.fillRect(0, height / 16, second, height / 32, Qt::white);
    }
    for (int y = by; y < by + blockH; ++y) {
        uint32_t *row = m_frameBuffer.data() + size_t(y) * width + bx;
        for (int x = 0; x < blockW; x += 4) {
            const uint32_t v = random();
            for (int k = 0; k < 4 && x + k < blockW; ++k)
                row[x + k] = (v >> (k * 3)) & 0x3f3f3f;
        }
    }
    rfbMarkRectAsModified(m_screen, 0, 0, width, height / 8);
    // The extra 8 and 6 pixels cover where the block was one frame earlier; the last two arguments
    // are end coordinates, not sizes.
    rfbMarkRectAsModified(m_screen, bx > 8 ? bx - 8 : 0, by > 6 ? by - 6 : 0, std::min(width, bx + blockW),
                          std::min(height, by + blockH));
}

void VncTestServer::loop()
{
    QElapsedTimer clock;
    clock.start();
    int frame = 0;
    qint64 nextFrame = 0;
    while (!m_stop) {
        std::function<void()> pending;
        {
            std::lock_guard lock(m_mutex);
            // Swapping under the lock and running outside it keeps fill from waiting while the
            // frame buffer is repainted.
            pending.swap(m_pending);
        }
        if (pending)
            pending();
        if (m_animated && clock.elapsed() >= nextFrame) {
            paintFrame(frame++);
            // Spaces frames at least 40 ms apart, about 25 per second.
            nextFrame = clock.elapsed() + 40;
        }
        // The 10 ms timeout bounds how long stop waits to see m_stop.
        rfbProcessEvents(m_screen, 10000);
    }
}
