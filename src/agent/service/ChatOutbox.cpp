#include "ChatOutbox.h"

#include "AgentLog.h"
#include "AgentProtocol.h"
#include "WireText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>

namespace {

// Writes all of bytes; false with errno set when it cannot.
bool writeAll(int fd, const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

ChatOutbox::ChatOutbox(std::string path)
    : m_path{std::move(path)}
{
    load();
}

void ChatOutbox::enqueue(const std::string &user, const std::string &text)
{
    const std::string clean = AgentProtocol::clean(text, 64 * kMaxText);
    if (WireText::trimmed(clean).empty())
        return;
    // Pieces of kMaxText characters; a character is never cut in half.
    std::string rest = clean;
    while (!rest.empty()) {
        if (m_lines.size() >= kMaxLines) {
            logWarning(lcAgent) << "chat outbox full: line of " << user << " refused";
            break;
        }
        std::string piece = WireText::left(rest, kMaxText);
        rest.erase(0, piece.size());
        m_lines.push_back({AgentProtocol::clean(user), std::move(piece)});
    }
    save();
}

void ChatOutbox::popFront()
{
    if (m_lines.empty())
        return;
    m_lines.pop_front();
    save();
}

// One line per chat line: user TAB text LF, in UTF-8 (neither field holds a TAB or a line
// break: both were cleaned when the line came).
void ChatOutbox::load()
{
    if (m_path.empty())
        return;
    std::ifstream file{m_path, std::ios::binary};
    if (!file)
        return;
    std::string line;
    while (std::getline(file, line)) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0)
            continue;
        // Whatever a broken file holds, the lines taken from it are valid UTF-8.
        m_lines.push_back({WireText::decode(line.substr(0, tab)), WireText::decode(line.substr(tab + 1))});
    }
}

// Into a new file that replaces the old one when it is complete and on the disk: a crash
// leaves the old outbox or the new one, never half of one.
void ChatOutbox::save() const
{
    if (m_path.empty())
        return;
    std::string contents;
    for (const Line &line : m_lines) {
        contents += line.user;
        contents += '\t';
        contents += line.text;
        contents += '\n';
    }
    std::string temporary = m_path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        logWarning(lcAgent) << "cannot keep the chat outbox in " << m_path << ": " << std::strerror(errno);
        return;
    }
    bool saved = writeAll(fd, contents) && ::fsync(fd) == 0;
    int error = errno;
    ::close(fd);
    if (saved && ::rename(temporary.c_str(), m_path.c_str()) != 0) {
        saved = false;
        error = errno;
    }
    if (!saved) {
        logWarning(lcAgent) << "cannot keep the chat outbox in " << m_path << ": " << std::strerror(error);
        ::unlink(temporary.c_str());
        return;
    }
    // The rename itself on the disk too.
    const int folder = ::open(folderOf(m_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}
