// Loopback VNC servers whose screens change all the time (moving noise, bands), for
// bench/viewer.sh. Prints the ports on one line and runs until stdin closes.
#include "VncTestServer.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 14;
    const int width = argc > 2 ? std::atoi(argv[2]) : 1024;
    const int height = argc > 3 ? std::atoi(argv[3]) : 768;
    std::vector<std::unique_ptr<VncTestServer>> servers;
    for (int i = 0; i < count; ++i) {
        auto server = std::make_unique<VncTestServer>();
        if (!server->start(width, height, {}, true)) {
            std::fprintf(stderr, "could not start server %d\n", i);
            return 1;
        }
        std::printf("%s%d", i ? " " : "", server->port());
        servers.push_back(std::move(server));
    }
    std::printf("\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
