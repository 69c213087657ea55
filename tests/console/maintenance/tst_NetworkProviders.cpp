#include "AvahiProvider.h"
#include "TFrmDominios.h"
#include "ui/MessageBoxes.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

// The real DNS-SD provider where it can run without touching the network: with no Avahi
// daemon it must answer "not available" (never an error box, never a hang). The SMB
// provider asks the network's browse master, so it is not run here.
class tst_NetworkProviders : public QObject
{
    Q_OBJECT

    static bool avahiDaemonRunning()
    {
        return QFile::exists(QStringLiteral("/run/avahi-daemon/socket"))
            || QFile::exists(QStringLiteral("/var/run/avahi-daemon/socket"));
    }

private Q_SLOTS:
    void computerNames_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("computer");
        QTest::newRow("with mac") << u"aula-01 [52:54:00:12:34:56]"_qs << u"aula-01"_qs;
        QTest::newRow("plain") << u"aula-02"_qs << u"aula-02"_qs;
        QTest::newRow("brackets inside") << u"lab [b] pc"_qs << u"lab [b] pc"_qs;
    }
    void computerNames()
    {
        QFETCH(QString, service);
        QFETCH(QString, computer);
        QCOMPARE(AvahiProvider::computerName(service), computer);
    }

    void avahiWithoutDaemonIsUnavailable()
    {
        if (avahiDaemonRunning())
            QSKIP("an Avahi daemon runs here: browsing it would query the network");
        AvahiProvider provider;
        QSignalSpy unavailable(&provider, &NetworkProvider::unavailable);
        provider.requestDomains();
        provider.requestComputers(QStringLiteral("local"));
        QTRY_COMPARE(unavailable.size(), 2);
        QVERIFY(!unavailable.first().first().toString().isEmpty());

        // The picker shows it as a note, with no message box.
        QStringList messages;
        MessageBoxes::setInterceptor([&messages](MessageBoxes::Icon, const QString &, const QString &text) {
            messages.append(text);
            return MessageBoxes::Answer::Ok;
        });
        TFrmDominios picker({&provider}, TFrmDominios::Mode::Computer);
        picker.browse();
        auto *tree = picker.findChild<QTreeWidget *>(QStringLiteral("PTShellTree"));
        QTRY_COMPARE(tree->topLevelItemCount(), 1);
        QVERIFY(tree->topLevelItem(0)->text(0).startsWith(u"DNS-SD"_qs));
        QVERIFY(messages.isEmpty());
    }
};

QTEST_MAIN(tst_NetworkProviders)
#include "tst_NetworkProviders.moc"
