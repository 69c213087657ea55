// The service's event loop (timers, descriptors, posted calls) and its text conversions,
// the latter checked against the console's own codec.
#include "EventLoop.h"
#include "IoWatch.h"
#include "Signal.h"
#include "Timer.h"
#include "WireText.h"

#include "agentlink/AgentMessage.h"
#include "config/TextCodec.h"

#include <QTest>

#include <sys/epoll.h>
#include <unistd.h>

#include <memory>

class tst_AgentBase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void timers();
    void timerDestroyedInItsCallback();
    void descriptorsAndPosts();
    void signalOwnerDestroyedByCallback();
    void windows1252_data();
    void windows1252();
    void characters();
};

void tst_AgentBase::timers()
{
    int repeats = 0;
    Timer repeating{[&] { ++repeats; }};
    repeating.start(5);
    int shots = 0;
    Timer single{[&] { ++shots; }};
    single.setSingleShot(true);
    single.start(1);
    QVERIFY(EventLoop::runUntil([&] { return repeats >= 3; }, 5000));
    QCOMPARE(shots, 1);
    QVERIFY(!single.isActive());
    QVERIFY(repeating.isActive());

    // Stopped from its own callback: never fires again; restarted: fires again.
    repeating.setCallback([&] { ++repeats; repeating.stop(); });
    repeats = 0;
    QVERIFY(EventLoop::runUntil([&] { return repeats == 1; }, 5000));
    QVERIFY(!repeating.isActive());
    single.start(1);
    QVERIFY(EventLoop::runUntil([&] { return shots == 2; }, 5000));
    QCOMPARE(repeats, 1);

    bool fired = false;
    Timer::singleShot(1, [&] { fired = true; });
    QVERIFY(EventLoop::runUntil([&] { return fired; }, 5000));
}

void tst_AgentBase::timerDestroyedInItsCallback()
{
    std::unique_ptr<Timer> timer = std::make_unique<Timer>();
    int calls = 0;
    timer->setCallback([&] { ++calls; timer.reset(); });
    timer->start(1);
    QVERIFY(EventLoop::runUntil([&] { return !timer; }, 5000));
    QCOMPARE(calls, 1);
}

void tst_AgentBase::descriptorsAndPosts()
{
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    std::string got;
    std::unique_ptr<IoWatch> watch;
    watch = std::make_unique<IoWatch>(fds[0], EPOLLIN, [&](std::uint32_t events) {
        QVERIFY(events & EPOLLIN);
        char buffer[16];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, std::size_t(n));
        if (got == "abc")
            watch.reset();   // destroyed from its own callback
    });
    QVERIFY(watch->isValid());
    QCOMPARE(::write(fds[1], "ab", 2), 2);
    QVERIFY(EventLoop::runUntil([&] { return got == "ab"; }, 5000));

    // Paused: the byte waits until the watch asks for it again.
    watch->setEvents(0);
    QCOMPARE(::write(fds[1], "c", 1), 1);
    std::vector<int> order;
    EventLoop::post([&] { order.push_back(1); });
    EventLoop::post([&] { order.push_back(2); });
    QVERIFY(EventLoop::runUntil([&] { return order.size() == 2; }, 5000));
    QCOMPARE(got, std::string{"ab"});
    QCOMPARE(order, (std::vector<int>{1, 2}));
    watch->setEvents(EPOLLIN);
    QVERIFY(EventLoop::runUntil([&] { return !watch; }, 5000));
    QCOMPARE(got, std::string{"abc"});
    ::close(fds[0]);
    ::close(fds[1]);
}

// A receiver may destroy the signal's owner (as a server drops a socket on its error): the
// callbacks after it are not called, and a firing further out stops too.
void tst_AgentBase::signalOwnerDestroyedByCallback()
{
    struct Owner
    {
        Signal<int> happened;
        Signal<> outer;
    };
    auto owner = std::make_unique<Owner>();
    std::vector<int> calls;
    owner->happened.connect([&](int value) { calls.push_back(value); });
    owner->happened.connect([&](int value) {
        calls.push_back(value * 10);
        owner.reset();
    });
    owner->happened.connect([&](int value) { calls.push_back(value * 100); });
    owner->outer.connect([&] { owner->happened.fire(1); });
    owner->outer.connect([&] { calls.push_back(-1); });
    owner->outer.fire();
    QVERIFY(!owner);
    QCOMPARE(calls, (std::vector<int>{1, 10}));

    // Without destruction every callback runs, also one connected while firing.
    Signal<> plain;
    int count = 0;
    plain.connect([&] {
        ++count;
        if (count == 1)
            plain.connect([&] { count += 10; });
    });
    plain.fire();
    QCOMPARE(count, 11);
}

void tst_AgentBase::windows1252_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QStringLiteral("PC01\tACK\t");
    QTest::newRow("latin-1") << QStringLiteral("Señor Müller, ¿qué tal?");
    QTest::newRow("high range") << QStringLiteral("€ „Š“ – ™ Ÿ ž");
    QTest::newRow("undefined positions") << QString{QChar(0x81)} + QChar(0x8D) + QChar(0x9D);
    QTest::newRow("not in the code page") << QStringLiteral("Ωmega ☃ 日本");
    QTest::newRow("empty") << QString{};
}

// The service's conversions give the bytes and texts the console's codec gives.
void tst_AgentBase::windows1252()
{
    QFETCH(QString, text);
    const QByteArray utf8 = text.toUtf8();
    const std::string mine = WireText::toWindows1252(std::string_view{utf8.constData(), std::size_t(utf8.size())});
    const QByteArray console = AgentMessage::toWindows1252(text);
    QCOMPARE(QByteArray::fromStdString(mine), console);

    const std::string back = WireText::fromWindows1252(mine);
    QCOMPARE(QString::fromStdString(back), TextCodec::decode(console));
    QCOMPARE(QString::fromStdString(WireText::decode(mine)), TextCodec::decode(console));
    QCOMPARE(WireText::decode(std::string{utf8.constData(), std::size_t(utf8.size())}), utf8.toStdString());
}

void tst_AgentBase::characters()
{
    const std::string text = "añ€😀b";
    QCOMPARE(WireText::length(text), std::size_t{5});
    QCOMPARE(WireText::left(text, 3), std::string{"añ€"});
    QCOMPARE(WireText::left(text, 9), text);
    std::string chopped = text;
    WireText::chop(chopped, 2);
    QCOMPARE(chopped, std::string{"añ€"});
    QVERIFY(!WireText::isValidUtf8("\xC3"));             // cut short
    QVERIFY(!WireText::isValidUtf8("\xC0\xAF"));         // overlong
    QVERIFY(!WireText::isValidUtf8("\xED\xA0\x80"));     // surrogate
    QCOMPARE(WireText::toWindows1252("a\xFF" "b"), std::string{"a?b"});
    long long value = 0;
    QVERIFY(WireText::toInt("2235", &value) && value == 2235);
    QVERIFY(!WireText::toInt("22x", &value));
    QVERIFY(!WireText::toInt("", &value));
    QVERIFY(!WireText::toInt("99999999999999999999", &value));
    QCOMPARE(WireText::split("a\t\tb", '\t'), (std::vector<std::string>{"a", "", "b"}));
    QCOMPARE(WireText::trimmed("  x y \r\n"), std::string{"x y"});
    QVERIFY(WireText::equalsIgnoringCase("Windows-1252", "WINDOWS-1252"));
}

QTEST_GUILESS_MAIN(tst_AgentBase)
#include "tst_AgentBase.moc"
