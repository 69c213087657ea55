// The fuzz target's driver where libFuzzer is not available (GCC builds): runs every input
// file of the given folders, then a fixed number of deterministic mutations of them, under
// the sanitizers the target is built with. Takes the libFuzzer options the tests pass:
//   fuzz_AgentMessage [-runs=N] [-seed=S] [-max_len=L] [-max_total_time=T] FOLDER...
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

long optionValue(const char *arg, const char *name, long fallback)
{
    const std::size_t length = std::strlen(name);
    if (std::strncmp(arg, name, length) != 0)
        return fallback;
    return std::strtol(arg + length, nullptr, 10);
}

void run(const QByteArray &input)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(input.constData()), std::size_t(input.size()));
}

} // namespace

int main(int argc, char *argv[])
{
    long runs = 10000;
    long seed = 1;
    long maxLength = 4096;
    std::vector<QByteArray> inputs;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (arg[0] == '-') {
            runs = optionValue(arg, "-runs=", runs);
            seed = optionValue(arg, "-seed=", seed);
            maxLength = optionValue(arg, "-max_len=", maxLength);
            continue;
        }
        const QDir folder{QString::fromLocal8Bit(arg)};
        for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
            QFile file{folder.filePath(name)};
            if (file.open(QIODevice::ReadOnly))
                inputs.push_back(file.read(maxLength));
        }
    }
    if (inputs.empty())
        inputs.push_back(QByteArray{});
    for (const QByteArray &input : inputs)
        run(input);

    std::mt19937 random{std::uint32_t(seed)};
    const auto below = [&random](std::size_t n) { return n == 0 ? 0 : std::size_t(random() % n); };
    for (long r = 0; r < runs; ++r) {
        QByteArray input = inputs[below(inputs.size())];
        const std::size_t edits = 1 + below(8);
        for (std::size_t e = 0; e < edits; ++e) {
            const std::size_t at = below(std::size_t(input.size()) + 1);
            switch (below(5)) {
            case 0:   // flip a byte
                if (at < std::size_t(input.size()))
                    input[qsizetype(at)] = char(random());
                break;
            case 1:   // insert a byte, often a separator
                input.insert(qsizetype(at), below(2) ? char(random()) : (below(2) ? '\t' : '\r'));
                break;
            case 2:   // cut
                input.truncate(qsizetype(at));
                break;
            case 3:   // splice another input in
                input.insert(qsizetype(at), inputs[below(inputs.size())]);
                break;
            default:   // repeat a slice
                input.append(input.mid(qsizetype(at), qsizetype(below(64))));
                break;
            }
        }
        if (input.size() > maxLength)
            input.truncate(qsizetype(maxLength));
        run(input);
    }
    std::printf("Done %ld runs over %zu inputs\n", runs, inputs.size());
    return 0;
}
