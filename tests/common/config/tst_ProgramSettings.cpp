#include "config/IniFile.h"
#include "config/ProgramFolder.h"
#include "config/ProgramSettings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_ProgramSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Without a path the settings follow the program folder as it is at each call.
    void followsTheProgramFolder()
    {
        QTemporaryDir a;
        QTemporaryDir b;
        QDir(a.path()).mkpath(u"database"_s);
        QDir(b.path()).mkpath(u"database"_s);
        const ProgramSettings settings;
        qputenv("PALVORIN_HOME", a.path().toUtf8());
        QCOMPARE(settings.path(), a.filePath(u"database/config.ini"_s));
        settings.setLanguage(2);
        qputenv("PALVORIN_HOME", b.path().toUtf8());
        QCOMPARE(settings.path(), ProgramFolder::configFile());
        QCOMPARE(settings.language(), ProgramSettings::DefaultLanguage);
        QCOMPARE(ProgramSettings(a.filePath(u"database/config.ini"_s)).language(), 2);
        qunsetenv("PALVORIN_HOME");
    }

    void language_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("language");
        QTest::newRow("no file") << QByteArray() << 1;
        QTest::newRow("set") << QByteArray("[Language]\nLanguage=3\n") << 3;
        QTest::newRow("not a number") << QByteArray("[Language]\nLanguage=x\n") << 1;
        QTest::newRow("other section") << QByteArray("[Other]\nLanguage=3\n") << 1;
    }

    void language()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, language);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"config.ini"_s);
        if (!file.isNull()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        QCOMPARE(ProgramSettings(path).language(), language);
    }

    // A change keeps everything else of the file, in its order.
    void setLanguageKeepsTheRest()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"config.ini"_s);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[CONNECTION]\nTYPE=1\n\n[Language]\nLanguage=1\n\n[OPERATOR]\nADMIN=\n");
        }
        const ProgramSettings settings(path);
        settings.setLanguage(2);
        QCOMPARE(settings.language(), 2);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("[CONNECTION]\nTYPE=1\n\n[Language]\nLanguage=2\n\n[OPERATOR]\nADMIN=\n"));
    }
};

QTEST_GUILESS_MAIN(tst_ProgramSettings)
#include "tst_ProgramSettings.moc"
