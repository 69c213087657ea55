// The real executor, checked by the logind calls it makes: nothing is powered off or
// logged off.
#include "LogindCalls.h"
#include "LogindExecutor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <string>

namespace {

class RecordedCalls : public LogindCalls
{
public:
    bool powerOff(bool interactive, std::string *) override { return record(u"PowerOff %1"_qs.arg(interactive)); }
    bool reboot(bool interactive, std::string *) override { return record(u"Reboot %1"_qs.arg(interactive)); }
    bool terminateUser(std::uint32_t uid, std::string *error) override
    {
        if (fail && error)
            *error = "Access denied";
        return record(u"TerminateUser %1"_qs.arg(uid));
    }
    bool record(const QString &call)
    {
        calls.append(call);
        return !fail;
    }

    QStringList calls;
    bool fail{false};
};

std::optional<std::uint32_t> users(const std::string &user)
{
    if (user == "ana")
        return 1001;
    if (user == "ana.garcia")
        return 1002;
    return std::nullopt;
}

} // namespace

class tst_LogindExecutor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void calls_data();
    void calls();
    void failureReported();
    void noticeOnlyOnTerminals();
    void terminalNames_data();
    void terminalNames();
    void systemUsers();
};

void tst_LogindExecutor::calls_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("OFF 0 powers off") << u"OFF"_qs << u"0"_qs << true << QStringList{u"PowerOff 0"_qs};
    QTest::newRow("OFF 1 restarts") << u"OFF"_qs << u"1"_qs << true << QStringList{u"Reboot 0"_qs};
    QTest::newRow("OFF 2 does nothing") << u"OFF"_qs << u"2"_qs << false << QStringList{};
    QTest::newRow("OFF -1 does nothing") << u"OFF"_qs << u"-1"_qs << false << QStringList{};
    QTest::newRow("LOGOUT exact user") << u"LOGOUT"_qs << u"ana"_qs << true << QStringList{u"TerminateUser 1001"_qs};
    QTest::newRow("LOGOUT other exact user") << u"LOGOUT"_qs << u"ana.garcia"_qs << true << QStringList{u"TerminateUser 1002"_qs};
    QTest::newRow("LOGOUT unknown user") << u"LOGOUT"_qs << u"ANA"_qs << false << QStringList{};
    QTest::newRow("LOGOUT shell text") << u"LOGOUT"_qs << u"ana; reboot"_qs << false << QStringList{};
}

void tst_LogindExecutor::calls()
{
    QFETCH(QString, command);
    QFETCH(QString, argument);
    RecordedCalls recorded;
    LogindExecutor executor{recorded, &users};
    const bool ok = command == u"OFF" ? executor.shutDown(argument.toInt()) : executor.logOut(argument.toStdString());
    QTEST(ok, "ok");
    QTEST(recorded.calls, "expected");
}

void tst_LogindExecutor::failureReported()
{
    RecordedCalls recorded;
    recorded.fail = true;
    LogindExecutor executor{recorded, &users};
    QVERIFY(!executor.logOut("ana"));
    QVERIFY(!executor.shutDown(0));
    QCOMPARE(recorded.calls, (QStringList{u"TerminateUser 1001"_qs, u"PowerOff 0"_qs}));
}

void tst_LogindExecutor::noticeOnlyOnTerminals()
{
    QTemporaryDir dev;
    QVERIFY(QDir{dev.path()}.mkpath(u"pts"_qs));
    for (const QString &name : {u"tty2"_qs, u"pts/4"_qs, u"sda"_qs}) {
        QFile file{dev.filePath(name)};
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    RecordedCalls recorded;
    LogindExecutor executor{recorded, &users, dev.path().toStdString()};
    executor.notify({"tty2", "pts/4", "../sda", "sda"}, "Apagando");
    auto contents = [&](const QString &name) {
        QFile file{dev.filePath(name)};
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray{};
    };
    QCOMPARE(contents(u"tty2"_qs), QByteArray("\r\n*** Apagando ***\r\n"));
    QCOMPARE(contents(u"pts/4"_qs), QByteArray("\r\n*** Apagando ***\r\n"));
    QCOMPARE(contents(u"sda"_qs), QByteArray{});
    QVERIFY(recorded.calls.isEmpty());
}

void tst_LogindExecutor::terminalNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("terminal");
    QTest::newRow("tty1") << QByteArray{"tty1"} << true;
    QTest::newRow("tty63") << QByteArray{"tty63"} << true;
    QTest::newRow("tty three digits") << QByteArray{"tty999"} << true;
    QTest::newRow("pts/0") << QByteArray{"pts/0"} << true;
    QTest::newRow("pts six digits") << QByteArray{"pts/123456"} << true;
    QTest::newRow("empty") << QByteArray{} << false;
    QTest::newRow("tty alone") << QByteArray{"tty"} << false;
    QTest::newRow("pts alone") << QByteArray{"pts/"} << false;
    QTest::newRow("tty four digits") << QByteArray{"tty1000"} << false;
    QTest::newRow("pts seven digits") << QByteArray{"pts/1234567"} << false;
    QTest::newRow("ttyS0") << QByteArray{"ttyS0"} << false;
    QTest::newRow("console") << QByteArray{"console"} << false;
    QTest::newRow("path") << QByteArray{"/dev/tty1"} << false;
    QTest::newRow("up and back") << QByteArray{"pts/../tty1"} << false;
    QTest::newRow("trailing LF") << QByteArray{"tty1\n"} << false;
    QTest::newRow("trailing NUL") << QByteArray{"tty1\0x", 6} << false;
    QTest::newRow("sign") << QByteArray{"tty+1"} << false;
}

void tst_LogindExecutor::terminalNames()
{
    QFETCH(QByteArray, name);
    QTEST(LogindExecutor::isTerminalName(std::string_view{name.constData(), std::size_t(name.size())}), "terminal");
}

// The password database by exact name: a name with a NUL inside is no one's, though the C
// library would stop reading it at the NUL.
void tst_LogindExecutor::systemUsers()
{
    QVERIFY(LogindExecutor::systemUid("root") == std::optional<std::uint32_t>{0});
    QVERIFY(!LogindExecutor::systemUid(std::string{"root\0; reboot", 13}));
    QVERIFY(!LogindExecutor::systemUid("ROOT"));
    QVERIFY(!LogindExecutor::systemUid(""));
}

QTEST_GUILESS_MAIN(tst_LogindExecutor)
#include "tst_LogindExecutor.moc"
