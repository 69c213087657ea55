// The sessions of a JSON file, as tests and demonstrations give them to the service: read at
// start, and again when the file is written in place or replaced.
#include "EventLoop.h"
#include "FileSessionSource.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWaitMs = 10000;

bool writeFile(const std::string &path, const std::string &contents)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, contents.data(), contents.size()) == ssize_t(contents.size());
    return ::close(fd) == 0 && written;
}

std::vector<std::string> ids(const SessionSource &source)
{
    std::vector<std::string> list;
    for (const SessionInfo &s : source.sessions())
        list.push_back(s.id);
    return list;
}

// One more turn of the loop, for what is already due.
void turn()
{
    bool ran = false;
    EventLoop::post([&ran] { ran = true; });
    EventLoop::runUntil([&ran] { return ran; }, kWaitMs);
}

} // namespace

class tst_FileSessionSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheFile();
    void followsInPlaceWrites();
    void followsRenames();
};

void tst_FileSessionSource::readsTheFile()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(u"sessions.json"_s).toStdString();
    QVERIFY(writeFile(path, R"({"sessions": [
        {"id": "7", "user": "luis", "uid": 1001, "kind": "text", "tty": "tty2", "remoteHost": "aula5"},
        {"id": "3", "user": "ana", "uid": 1000, "kind": "graphical", "display": "x11",
         "application": "Writer", "path": "/usr/bin/writer", "title": "Año – Doc1"},
        {"id": "4", "user": "ana", "uid": 1000, "display": "wayland"},
        {"id": 9, "user": ["odd"], "uid": "x"},
        "not a session"
    ]})"));
    FileSessionSource source{path};
    const std::vector<SessionInfo> sessions = source.sessions();
    QCOMPARE(ids(source), (std::vector<std::string>{"", "", "3", "4", "7"}));   // sorted by id
    const SessionInfo &ana = sessions[2];
    QCOMPARE(ana.user, std::string{"ana"});
    QCOMPARE(ana.uid, 1000u);
    QVERIFY(ana.kind == SessionInfo::Kind::Graphical);
    QVERIFY(ana.display == SessionInfo::Display::X11);
    QVERIFY(sessions[3].display == SessionInfo::Display::Wayland);
    const SessionInfo &luis = sessions[4];
    QVERIFY(luis.kind == SessionInfo::Kind::Text);
    QVERIFY(luis.display == SessionInfo::Display::None);
    QCOMPARE(luis.tty, std::string{"tty2"});
    QCOMPARE(luis.remoteHost, std::string{"aula5"});
    QCOMPARE(sessions[0].uid, 0u);   // members of another type count as missing

    SessionLine line;
    QVERIFY(source.activityOf("3", &line));
    QCOMPARE(line, (SessionLine{"ana", "Writer", "/usr/bin/writer", "Año – Doc1"}));
    QVERIFY(!source.activityOf("4", &line));   // its helper tells

    // A process belongs to its user's graphical session; a text session has no helper.
    QCOMPARE(source.sessionOfProcess(4242, 1000), std::string{"3"});
    QCOMPARE(source.sessionOfProcess(4242, 1001), std::string{});
    QCOMPARE(source.sessionOfProcess(4242, 1002), std::string{});

    // A file that is not JSON, and one that is missing: no sessions, nothing else.
    const std::string broken = dir.filePath(u"broken.json"_s).toStdString();
    QVERIFY(writeFile(broken, R"({"sessions": [{"id": )"));
    QVERIFY(FileSessionSource{broken}.sessions().empty());
    QVERIFY(FileSessionSource{dir.filePath(u"none.json"_s).toStdString()}.sessions().empty());
}

// Written in place, the way an editor or a shell redirection writes: a half-written file is
// skipped, the whole one read.
void tst_FileSessionSource::followsInPlaceWrites()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(u"sessions.json"_s).toStdString();
    const std::string one = R"({"sessions": [{"id": "1", "user": "ana", "uid": 1000}]})";
    const std::string two = R"({"sessions": [{"id": "1", "user": "ana", "uid": 1000},
                                             {"id": "2", "user": "luis", "uid": 1001}]})";
    QVERIFY(writeFile(path, one));
    FileSessionSource source{path};
    int changes = 0;
    source.changed.connect([&] { ++changes; });
    QCOMPARE(ids(source), (std::vector<std::string>{"1"}));

    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    QVERIFY(fd >= 0);
    const std::size_t half = two.size() / 2;
    QCOMPARE(::write(fd, two.data(), half), ssize_t(half));
    turn();
    turn();
    QCOMPARE(ids(source), (std::vector<std::string>{"1"}));   // the half file left the list as it was
    QCOMPARE(::write(fd, two.data() + half, two.size() - half), ssize_t(two.size() - half));
    QCOMPARE(::close(fd), 0);
    QVERIFY(EventLoop::runUntil([&] { return changes == 1; }, kWaitMs));
    QCOMPARE(ids(source), (std::vector<std::string>{"1", "2"}));

    // The same contents again change nothing; other contents do, once.
    QVERIFY(writeFile(path, two));
    QVERIFY(writeFile(path, one));
    QVERIFY(EventLoop::runUntil([&] { return ids(source).size() == 1; }, kWaitMs));
    turn();
    QCOMPARE(changes, 2);
}

// Replaced whole by a rename, the way the tests' fixtures and careful writers do; created
// after the source started.
void tst_FileSessionSource::followsRenames()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(u"sessions.json"_s).toStdString();
    FileSessionSource source{path};   // no file yet
    int changes = 0;
    source.changed.connect([&] { ++changes; });
    QVERIFY(source.sessions().empty());

    const std::string temporary = dir.filePath(u".sessions.json.new"_s).toStdString();
    QVERIFY(writeFile(temporary, R"({"sessions": [{"id": "5", "user": "eva", "uid": 1005}]})"));
    QCOMPARE(std::rename(temporary.c_str(), path.c_str()), 0);
    QVERIFY(EventLoop::runUntil([&] { return changes == 1; }, kWaitMs));
    QCOMPARE(ids(source), (std::vector<std::string>{"5"}));

    QVERIFY(writeFile(temporary, R"({"sessions": []})"));
    QCOMPARE(std::rename(temporary.c_str(), path.c_str()), 0);
    QVERIFY(EventLoop::runUntil([&] { return changes == 2; }, kWaitMs));
    QVERIFY(source.sessions().empty());
}

QTEST_GUILESS_MAIN(tst_FileSessionSource)
#include "tst_FileSessionSource.moc"
