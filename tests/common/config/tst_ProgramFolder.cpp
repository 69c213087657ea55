#include "config/ProgramFolder.h"

#include <QCoreApplication>
#include <QTest>

class tst_ProgramFolder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void followsEnvironment()
    {
        qputenv("PALVORIN_HOME", "/tmp/plv-home/");
        QCOMPARE(ProgramFolder::path(), QStringLiteral("/tmp/plv-home"));
        QCOMPARE(ProgramFolder::configFile(), QStringLiteral("/tmp/plv-home/database/config.ini"));
        QCOMPARE(ProgramFolder::embeddedDatabase(), QStringLiteral("/tmp/plv-home/database/sql_plv_2009.db"));
        QCOMPARE(ProgramFolder::languageFile(QStringLiteral("FrmMain")), QStringLiteral("/tmp/plv-home/language/FrmMain.sil"));
        QCOMPARE(ProgramFolder::file(QStringLiteral("\\language\\FrmMain.sil")),
                 QStringLiteral("/tmp/plv-home/language/FrmMain.sil"));
    }

    void defaultsToTheExecutableFolder()
    {
        qunsetenv("PALVORIN_HOME");
        QCOMPARE(ProgramFolder::path(), QCoreApplication::applicationDirPath());
    }
};

QTEST_GUILESS_MAIN(tst_ProgramFolder)
#include "tst_ProgramFolder.moc"
