// The physical baseline of the agent-link benchmark: one thread, one epoll loop, every
// read answered with a fixed reply. No table, no parsing, no locks.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    int port = 0;
    std::string portFile;
    // Options come in flag/value pairs; unknown flags are skipped and a trailing flag without a
    // value is ignored, leaving port 0 and no port file.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0)
            port = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--port-file") == 0)
            portFile = argv[i + 1];
    }
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, SOMAXCONN) != 0) {
        std::perror("bench_epoll_baseline");
        return 1;
    }
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    if (!portFile.empty()) {
        if (FILE *f = std::fopen(portFile.c_str(), "w")) {
            std::fprintf(f, "%d\n", ntohs(address.sin_port));
            std::fclose(f);
        }
    }

    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &mask, nullptr);
    // The blocked SIGINT and SIGTERM are delivered through this descriptor, so they arrive as
    // ordinary epoll events instead of interrupting the loop.
    const int signals = ::signalfd(-1, &mask, SFD_CLOEXEC);

    const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = listener;
    ::epoll_ctl(epoll, EPOLL_CTL_ADD, listener, &ev);
    ev.data.fd = signals;
    ::epoll_ctl(epoll, EPOLL_CTL_ADD, signals, &ev);

    static char buffer[64 * 1024];
    static const char reply[] = "PING\t\r";
    unsigned long long messages = 0;
    epoll_event events[256];
    for (;;) {
        // Waits without a timeout; an interrupted wait is retried, any other error leaves the
        // loop.
        const int n = ::epoll_wait(epoll, events, 256, -1);
        if (n < 0 && errno != EINTR)
            break;
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == signals) {
                // A signal prints the number of reads answered and ends the process.
                std::printf("messages=%llu\n", messages);
                return 0;
            }
            if (fd == listener) {
                // The listener is non-blocking, so accepting repeats until accept4 fails with no
                // pending connection left.
                for (;;) {
                    const int client = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                    if (client < 0)
                        break;
                    ev.events = EPOLLIN;
                    ev.data.fd = client;
                    ::epoll_ctl(epoll, EPOLL_CTL_ADD, client, &ev);
                }
                continue;
            }
            // One recv of up to 64 KiB counts as one message and gets one six-byte reply, however
            // many requests the bytes hold.
            const ssize_t r = ::recv(fd, buffer, sizeof buffer, 0);
            // A zero-byte read means the peer closed; any error other than EAGAIN or EINTR also
            // closes the socket, and MSG_NOSIGNAL keeps a send to a closed peer from raising
            // SIGPIPE.
            if (r > 0) {
                ++messages;
                ::send(fd, reply, sizeof reply - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
                ::close(fd);
            }
        }
    }
    return 0;
}
