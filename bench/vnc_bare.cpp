// The bare baseline for bench/viewer.sh: one process, one libvncclient client per stream,
// each on its own thread, decoding with the same encodings as the viewer's panes and doing
// nothing else. Prints frames per second of each stream and the process's CPU.
#include <rfb/rfbclient.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Set by main after the measurement; each stream thread checks it between waits and then cleans up
// its client.
std::atomic<bool> stopAll{false};
// Initialised at program start, so first-picture times count from there, connection setup
// included.
const auto started = std::chrono::steady_clock::now();
struct Stream
{
    std::atomic<int> frames{0};
    std::atomic<long long> firstMs{-1};
};
std::mutex setupMutex;
// Only its address is used, as the key under which each client stores its Stream.
int tag;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Called by libvncclient after each complete framebuffer update on the stream's own thread: stamps
// the first one and counts every one.
void finished(rfbClient *client)
{
    auto *stream = static_cast<Stream *>(rfbClientGetClientData(client, &tag));
    if (stream->firstMs < 0)
        stream->firstMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    ++stream->frames;
}

void quiet(const char *, ...) {}

void stream(int port, Stream *frames)
{
    // 8 bits per sample, 3 samples per pixel, 4 bytes per pixel.
    rfbClient *client = rfbGetClient(8, 3, 4);
    client->serverHost = strdup("127.0.0.1");
    client->serverPort = port;
    client->appData.encodingsString = "copyrect tight zrle hextile zlib raw";
    client->appData.compressLevel = 1;
    client->appData.enableJPEG = TRUE;
    client->appData.qualityLevel = 2;
    client->appData.shareDesktop = TRUE;
    client->FinishedFrameBufferUpdate = finished;
    rfbClientSetClientData(client, &tag, frames);
    bool ok;
    {
        // Connection setup is serialised across the stream threads, so only one rfbInitClient runs
        // at a time; the message loop afterwards runs unlocked.
        std::lock_guard lock(setupMutex);
        ok = rfbInitClient(client, nullptr, nullptr);
    }
    if (!ok)
        return;
    while (!stopAll) {
        // Waits up to 500000 microseconds, so stopAll is seen within half a second; 0 means no
        // message yet, while a negative value or a failed handler ends the stream.
        const int ready = WaitForMessage(client, 500000);
        if (ready < 0 || (ready > 0 && !HandleRFBServerMessage(client)))
            break;
    }
    rfbClientCleanup(client);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SECONDS PORT...\n", argv[0]);
        return 2;
    }
    rfbClientLog = quiet;
    rfbClientErr = quiet;
    const double seconds = std::atof(argv[1]);
    const int count = argc - 2;
    std::vector<Stream> frames(static_cast<size_t>(count));
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back(stream, std::atoi(argv[i + 2]), &frames[size_t(i)]);

    std::this_thread::sleep_for(std::chrono::seconds(2));   // warm-up: connections made
    std::vector<int> start(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        start[size_t(i)] = frames[size_t(i)].frames;
    const double cpu0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // Rates use the elapsed time actually measured, and the frame counts are read before the
    // threads are told to stop.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = cpuSeconds() - cpu0;
    std::vector<double> fps;
    for (int i = 0; i < count; ++i)
        fps.push_back((frames[size_t(i)].frames - start[size_t(i)]) / wall);
    stopAll = true;
    for (std::thread &t : threads)
        t.join();
    std::sort(fps.begin(), fps.end());
    std::vector<long long> first;
    for (const Stream &s : frames)
        first.push_back(s.firstMs);
    // Streams without a picture keep -1 and sort to the front; the printed value is the
    // upper-middle element.
    std::sort(first.begin(), first.end());
    std::printf("bare streams=%d fps_min=%.1f fps_median=%.1f cpu_pct=%.1f first_picture_ms=%lld\n", count, fps.front(),
                fps[fps.size() / 2], 100.0 * cpu / wall, first[first.size() / 2]);
    return 0;
}
