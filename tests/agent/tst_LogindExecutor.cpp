// The real executor, checked by the logind calls it makes: nothing is powered off or
// logged off.
#include "LogindCalls.h"
#include "LogindExecutor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

class RecordedCalls : public LogindCalls
{
public:
    bool powerOff(bool interactive, QString *) override { return record(u"PowerOff %1"_qs.arg(interactive)); }
    bool reboot(bool interactive, QString *) override { return record(u"Reboot %1"_qs.arg(interactive)); }
    bool terminateUser(quint32 uid, QString *error) override
    {
        if (fail && error)
            *error = u"Access denied"_qs;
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

std::optional<quint32> users(const QString &user)
{
    if (user == u"ana")
        return 1001;
    if (user == u"ana.garcia")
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
    const bool ok = command == u"OFF" ? executor.shutDown(argument.toInt()) : executor.logOut(argument);
    QTEST(ok, "ok");
    QTEST(recorded.calls, "expected");
}

void tst_LogindExecutor::failureReported()
{
    RecordedCalls recorded;
    recorded.fail = true;
    LogindExecutor executor{recorded, &users};
    QVERIFY(!executor.logOut(u"ana"_qs));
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
    LogindExecutor executor{recorded, &users, dev.path()};
    executor.notify({u"tty2"_qs, u"pts/4"_qs, u"../sda"_qs, u"sda"_qs}, u"Apagando"_qs);
    auto contents = [&](const QString &name) {
        QFile file{dev.filePath(name)};
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray{};
    };
    QCOMPARE(contents(u"tty2"_qs), QByteArray("\r\n*** Apagando ***\r\n"));
    QCOMPARE(contents(u"pts/4"_qs), QByteArray("\r\n*** Apagando ***\r\n"));
    QCOMPARE(contents(u"sda"_qs), QByteArray{});
    QVERIFY(recorded.calls.isEmpty());
}

QTEST_GUILESS_MAIN(tst_LogindExecutor)
#include "tst_LogindExecutor.moc"
