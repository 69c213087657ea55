#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct _rfbScreenInfo;

// A VNC server on 127.0.0.1 for tests and benchmarks (libvncserver), run on a thread of its
// own: a plain colour or a moving picture, an optional password, and a record of the key
// and pointer events it receives. Stopping it drops its clients.
class VncTestServer
{
public:
    struct KeyEvent { uint32_t keysym; bool down; };
    struct PointerEvent { int x; int y; int buttonMask; };

    VncTestServer();
    ~VncTestServer();
    VncTestServer(const VncTestServer &) = delete;
    VncTestServer &operator=(const VncTestServer &) = delete;

    // animated: the screen changes all the time (moving noise and bands, ~25 times a second).
    bool start(int width, int height, const QString &password = {}, bool animated = false);
    void stop();
    bool isRunning() const { return m_thread.joinable(); }
    int port() const { return m_port; }

    void fill(const QColor &colour);            // the whole screen, applied on the server's thread
    QColor colour() const { return m_colour; }
    std::vector<KeyEvent> keys() const;
    std::vector<PointerEvent> pointers() const;
    int clientCount() const { return m_clients.load(); }
    void clientCountChanged(int delta) { m_clients += delta; }   // the server's hooks

private:
    static void kbdAddEvent(int8_t down, uint32_t keysym, struct _rfbClientRec *client);
    static void ptrAddEvent(int buttonMask, int x, int y, struct _rfbClientRec *client);
    void loop();
    void paintFrame(int frame);

    _rfbScreenInfo *m_screen{nullptr};
    std::vector<uint32_t> m_frameBuffer;
    std::string m_password;
    std::vector<char *> m_passwords;
    int m_port{0};
    bool m_animated{false};
    QColor m_colour;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_clients{0};
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::vector<KeyEvent> m_keys;
    std::vector<PointerEvent> m_pointers;
    std::function<void()> m_pending;
};
