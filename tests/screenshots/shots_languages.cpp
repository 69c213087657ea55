#include "ShotFolder.h"

#include "TFrmConsola.h"
#include "TFrmLanguages.h"
#include "TFrmOpciones.h"
#include "TFrmnLanguages.h"

#include "lang/WindowLanguage.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

// Pictures of the language windows (console, options, catalogue editor, new language) in
// both shipped languages, over a copy of the shipped language files and flags.
class shots_languages : public QObject
{
    Q_OBJECT

    static constexpr int Spain{65};
    static constexpr int UnitedKingdom{177};
    QTemporaryDir m_home;

    QString path(const QString &relative) const { return m_home.filePath(relative); }

private Q_SLOTS:
    void initTestCase()
    {
        const QString data = qEnvironmentVariable("PALVORIN_SOURCE_DIR") + u"/data"_s;
        for (const QString &dir : {u"database"_s, u"language"_s, u"flags"_s, u"icon/languages"_s})
            QVERIFY(QDir().mkpath(path(dir)));
        for (const QString &dir : {u"language"_s, u"flags"_s, u"icon/languages"_s})
            for (const QFileInfo &info : QDir(data + QLatin1Char('/') + dir).entryInfoList(QDir::Files))
                QVERIFY(QFile::copy(info.absoluteFilePath(), path(dir + QLatin1Char('/') + info.fileName())));
        QVERIFY(QFile::copy(data + u"/flags.ini"_s, path(u"flags.ini"_s)));
        QFile config(path(u"database/config.ini"_s));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QByteArrayLiteral("[Languages]\nEspañol=") + QByteArray::number(Spain) + "\nEnglish="
                     + QByteArray::number(UnitedKingdom) + "\n[Language]\nLanguage=2\n");
        config.close();
        qputenv("PALVORIN_HOME", m_home.path().toUtf8());
    }

    void languageWindows()
    {
        for (int language : {1, 2}) {
            const QString suffix = QString::number(language);
            TFrmConsola consola;
            consola.language()->setLanguage(language);
            consola.show();
            QTest::qWait(50);
            QVERIFY(shoot(&consola, u"consola-"_s + suffix));
            TFrmOpciones options;
            QString error;
            QVERIFY2(options.loadCatalogue(&error), qPrintable(error));
            options.language()->setLanguage(language);
            options.prepare(consola.findChild<QLabel *>(u"JvLabel1"_s)->text(), language);
            options.show();
            QTest::qWait(50);
            QVERIFY(shoot(&options, u"opciones-"_s + suffix));
            TFrmLanguages *editor = options.languagesDialog();
            editor->setEntries(options.entries(), language);
            editor->show();
            QTest::qWait(50);
            QVERIFY(shoot(editor, u"languages-"_s + suffix));
            editor->nameDialog()->preset(u"Klingon"_s, 40, {});
            editor->nameDialog()->show();
            QTest::qWait(50);
            QVERIFY(shoot(editor->nameDialog(), u"nlanguages-"_s + suffix));
        }
    }
};

QTEST_MAIN(shots_languages)
#include "shots_languages.moc"
