/*
 * Runs each connection as a VncWorker on its own std::thread, the worker shared between the thread
 * and this object, and turns the worker's reports into signals. open releases any earlier worker,
 * bumps the generation and starts a new thread; release bumps it again, asks the worker to stop
 * and joins or detaches the thread. Picture size and pause set before open are kept and passed to
 * each new worker. The worker's reports arrive as worker* calls on this object's thread;
 * workerEnded joins the thread and maps the outcome to at most one signal.
 */
#include "VncConnection.h"

#include "ViewerLog.h"
#include "VncWorker.h"

VncConnection::VncConnection(QObject *parent)
    : QObject(parent)
{
}

VncConnection::~VncConnection()
{
    release();
}

void VncConnection::open(const VncSettings &settings)
{
    release();
    m_settings = settings;
    m_state = State::Connecting;
    m_remoteSize = {};
    m_desktopName.clear();
    ++m_generation;
    // The worker gets this generation; its reports are applied only while the generation still
    // matches.
    m_worker = std::make_shared<VncWorker>(this, m_generation, settings);
    m_worker->setPictureSize(m_pictureSize);
    m_worker->setPaused(m_paused);
    // The lambda holds its own reference, so a detached thread keeps the worker alive after
    // m_worker is reset.
    m_thread = std::thread([worker = m_worker] { worker->run(); });
}

void VncConnection::close()
{
    release();
}

void VncConnection::release()
{
    ++m_generation;   // whatever the old thread still posts is dropped
    // Idle at once; the worker's later Closed report carries an old generation and is dropped, so
    // close emits nothing.
    m_state = State::Idle;
    if (!m_worker)
        return;
    // requestStop clears the worker's owner so nothing more is posted, wakes it, shuts its socket
    // down and reports whether it is still in set-up.
    const bool inSetup = m_worker->requestStop();
    if (m_thread.joinable()) {
        // A thread inside the library's set-up cannot be woken: it ends by itself once the
        // set-up returns, holding its own reference to the worker.
        if (inSetup)
            m_thread.detach();
        else
            m_thread.join();
    }
    m_worker.reset();
}

void VncConnection::setPictureSize(QSize size)
{
    m_pictureSize = size;
    if (m_worker)
        m_worker->setPictureSize(size);
}

void VncConnection::setPaused(bool paused)
{
    m_paused = paused;
    if (m_worker)
        m_worker->setPaused(paused);
}

void VncConnection::requestFullPicture()
{
    if (m_worker)
        m_worker->requestFullPicture();
}

void VncConnection::sendKey(uint32_t keysym, bool down)
{
    // Input with no worker or before Connected is dropped, not queued.
    if (m_worker && m_state == State::Connected)
        m_worker->queueInput({VncInputEvent::Kind::Key, keysym, down, 0, 0, 0});
}

void VncConnection::sendPointer(int x, int y, int buttonMask)
{
    if (m_worker && m_state == State::Connected)
        m_worker->queueInput({VncInputEvent::Kind::Pointer, 0, false, x, y, buttonMask});
}

int VncConnection::liveThreads()
{
    return VncWorker::liveThreads();
}

void VncConnection::workerConnected(const QString &desktopName, QSize remoteSize, int securityType,
                                    int securitySubType)
{
    m_securityType = securityType;
    m_securitySubType = securitySubType;
    m_state = State::Connected;
    m_desktopName = desktopName;
    m_remoteSize = remoteSize;
    Q_EMIT connected(desktopName, remoteSize);
}

void VncConnection::workerRemoteSize(QSize remoteSize)
{
    m_remoteSize = remoteSize;
    Q_EMIT remoteSizeChanged(remoteSize);
}

void VncConnection::workerPicture(const QImage &patch, const QRect &target, QSize pictureSize)
{
    Q_EMIT picture(patch, target, pictureSize);
}

void VncConnection::workerEnded(int outcome, const QString &message)
{
    // The thread has ended or is about to: collect it.
    if (m_thread.joinable())
        m_thread.join();
    m_worker.reset();
    m_state = State::Idle;
    // Closed emits nothing; each other outcome emits exactly one signal, after the state is
    // already Idle.
    switch (VncWorker::Outcome(outcome)) {
    case VncWorker::Outcome::Closed:
        break;
    case VncWorker::Outcome::ConnectFailed:
        Q_EMIT failed(message);
        break;
    case VncWorker::Outcome::PasswordRequired:
        Q_EMIT passwordRequired();
        break;
    case VncWorker::Outcome::WrongPassword:
        Q_EMIT wrongPassword();
        break;
    case VncWorker::Outcome::Lost:
        Q_EMIT disconnected();
        break;
    }
}
