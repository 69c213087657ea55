/*
 * Qt Test cases for LanguageCatalogue. save writes a list of languages with flag numbers and
 * pictures to config.ini and rewrites every .sil file in the language folder so that each text has
 * one delimited slot per language; load reads the list back. init builds a temporary home holding
 * the kept form files except FrmVol and FrmListados, with FrmPass using a '|' delimiter, plus a
 * lower-case "Frmlistados", an unlisted FrmDesigner and a two-language config.ini. The tests
 * compare file contents after save, use a step hook and snapshot to show that a failed save leaves
 * every file byte for byte as it was, and check flag parsing and the shipped flag list.
 */
#include "LanguageCatalogue.h"
#include "config/IniDocument.h"
#include "lang/LanguageFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

namespace {

using Entry = LanguageCatalogue::Entry;
using Section = LanguageFile::Section;

// Two languages with '%' as delimiter. Each text ends in one delimiter per language, so
// "&Aceptar%&OK%" holds two texts and "%%" two empty ones. "SinFinal" lacks its last delimiter,
// [Otra] is a section the tests expect to stay untouched, and the leading comment line must
// survive rewriting.
constexpr char TwoLanguages[] = "; kept as it is\n"
                                "[Language names - for internal use only!]\nLanguage_1=Español\nLanguage_2=English\n"
                                "[OPTIONS]\nDELIMITER=%\n"
                                "[Captions]\nBtnOK=&Aceptar%&OK%\nVacio=%%\n"
                                "[Hints]\nBtnOK=Acepta%Accepts%\n"
                                "[Multilines]\ncmbModo=Uno\\nDos%One\\nTwo%\n"
                                "[Strings]\nAtencion=Atención%Warning%\nSinFinal=Hola%Hello\n"
                                "[Otra]\nx=a%b%\n";
// Another delimiter: '%' is then an ordinary character of the texts.
constexpr char PipeFile[] = "[Language names - for internal use only!]\nLanguage_1=Español\nLanguage_2=English\n"
                            "[OPTIONS]\nDELIMITER=|\n[Strings]\nPorcentaje=50 %|50 percent|\n";

// An unreadable or missing file yields an empty array.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failing QVERIFY here returns from this helper only, and the calling test goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestLanguageCatalogue : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    QString languageDir() const { return m_home->filePath(QStringLiteral("language")); }
    QString configPath() const { return m_home->filePath(QStringLiteral("database/config.ini")); }
    // The language file of a form is the form name with ".sil" in the language folder.
    QString silPath(const QString &form) const { return languageDir() + QLatin1Char('/') + form + QStringLiteral(".sil"); }

    // Maps the absolute path of every file, hidden ones included, in the language and database
    // folders to its bytes, so any leftover temporary file appears as an extra entry.
    std::map<QString, QByteArray> snapshot() const
    {
        std::map<QString, QByteArray> files;
        for (const QString &dir : {languageDir(), m_home->filePath(QStringLiteral("database"))})
            for (const QFileInfo &info : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden))
                files[info.absoluteFilePath()] = readBytes(info.absoluteFilePath());
        return files;
    }

    // Builds entries with flag number 0 and no picture, one per name and in the given order.
    static QList<Entry> entries(const QStringList &names)
    {
        QList<Entry> list;
        for (const QString &name : names)
            list.append({name, 0, {}});
        return list;
    }

private Q_SLOTS:
    void init()
    {
        // A new temporary directory for each test; replacing the old one deletes it together with
        // its files.
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(languageDir()));
        QVERIFY(QDir().mkpath(m_home->filePath(QStringLiteral("database"))));
        // Every kept file but one (a missing file is left out), one of them with another delimiter.
        for (const QString &form : LanguageCatalogue::keptFormNames())
            if (form != QLatin1String("FrmVol") && form != QLatin1String("FrmListados"))
                writeBytes(silPath(form), form == QLatin1String("FrmPass") ? PipeFile : TwoLanguages);
        // Letter case as a Windows installation wrote it, and a window of the folder that is not listed.
        writeBytes(silPath(QStringLiteral("Frmlistados")), TwoLanguages);
        writeBytes(silPath(QStringLiteral("FrmDesigner")), TwoLanguages);
        // Español has flag 0 and English flag 1, and Language=1 is the selected language.
        writeBytes(configPath(), "[Languages]\nEspañol=0\nEnglish=1\n[Language]\nLanguage=1\n");
    }

    void addingALanguageAddsAnEmptyTextEverywhere()
    {
        // The first two names match the existing languages, so Català is the one added at the end.
        const auto result = LanguageCatalogue::save(configPath(), languageDir(),
                                                    entries({QStringLiteral("Español"), QStringLiteral("English"),
                                                             QStringLiteral("Català")}));
        QVERIFY2(result.ok(), qPrintable(result.failedFile + result.error));
        // save does not create language files that were missing before.
        QVERIFY(!QFile::exists(silPath(QStringLiteral("FrmVol"))));
        QVERIFY(!QFile::exists(silPath(QStringLiteral("FrmListados"))));
        // These forms use '%': the kept names less the two missing files and the pipe-delimited
        // FrmPass, plus the two extra files found in the folder, which shows that save rewrites
        // those too.
        QStringList forms = LanguageCatalogue::keptFormNames();
        forms.removeAll(QStringLiteral("FrmVol"));
        forms.removeAll(QStringLiteral("FrmPass"));
        forms.removeAll(QStringLiteral("FrmListados"));
        forms << QStringLiteral("Frmlistados") << QStringLiteral("FrmDesigner");
        for (const QString &form : forms) {
            const QByteArray bytes = readBytes(silPath(form));
            const LanguageFile file = LanguageFile::parse(bytes);
            QCOMPARE(file.languageNames(), (QStringList{QStringLiteral("Español"), QStringLiteral("English"),
                                                        QStringLiteral("Català")}));
            const IniDocument doc = IniDocument::parse(bytes);
            // Each text gains one delimiter for the new empty text: "&Aceptar%&OK%" becomes
            // "&Aceptar%&OK%%". "Hola%Hello" first gets its missing delimiter and then the new
            // one, giving "Hola%Hello%%".
            QCOMPARE(doc.value(QStringLiteral("Captions"), QStringLiteral("BtnOK")), QStringLiteral("&Aceptar%&OK%%"));
            QCOMPARE(doc.value(QStringLiteral("Captions"), QStringLiteral("Vacio")), QStringLiteral("%%%"));
            QCOMPARE(doc.value(QStringLiteral("Hints"), QStringLiteral("BtnOK")), QStringLiteral("Acepta%Accepts%%"));
            QCOMPARE(doc.value(QStringLiteral("Multilines"), QStringLiteral("cmbModo")), QStringLiteral("Uno\\nDos%One\\nTwo%%"));
            QCOMPARE(doc.value(QStringLiteral("Strings"), QStringLiteral("SinFinal")), QStringLiteral("Hola%Hello%%"));
            // [Otra] is not one of the text sections, so its value keeps two slots.
            QCOMPARE(doc.value(QStringLiteral("Otra"), QStringLiteral("x")), QStringLiteral("a%b%"));
            // The leading comment and the position of the names section stay where they were.
            QVERIFY(bytes.startsWith("; kept as it is\n[Language names"));
        }
        const IniDocument pipe = IniDocument::load(silPath(QStringLiteral("FrmPass")));
        // With '|' as delimiter the '%' is plain text: "50 %|50 percent|" becomes "50 %|50
        // percent||".
        QCOMPARE(pipe.value(QStringLiteral("Strings"), QStringLiteral("Porcentaje")), QStringLiteral("50 %|50 percent||"));

        const auto loaded = LanguageCatalogue::load(configPath());
        QVERIFY(loaded.ok());
        QCOMPARE(loaded.entries.size(), 3);
        QCOMPARE(loaded.entries.at(2).name, QStringLiteral("Català"));
        // The selected language index stays 1 after the list grows.
        QCOMPARE(IniDocument::load(configPath()).value(QStringLiteral("Language"), QStringLiteral("Language")),
                 QStringLiteral("1"));
    }

    void removingALanguageRemovesItsTextsEverywhere()
    {
        const QStringList three{QStringLiteral("Español"), QStringLiteral("English"), QStringLiteral("Català")};
        QVERIFY(LanguageCatalogue::save(configPath(), languageDir(), entries(three)).ok());
        // FrmMain is given a third text so that removing a language must drop a real value.
        writeBytes(silPath(QStringLiteral("FrmMain")),
                   "[Language names - for internal use only!]\nLanguage_1=Español\nLanguage_2=English\nLanguage_3=Català\n"
                   "[Strings]\nHola=Hola%Hello%Hola%\n");
        // Saving only the first two names removes the third slot and Language_3 from every file.
        QVERIFY(LanguageCatalogue::save(configPath(), languageDir(), entries(three.mid(0, 2))).ok());
        QStringList forms = LanguageCatalogue::keptFormNames();
        forms.removeAll(QStringLiteral("FrmVol"));
        forms.removeAll(QStringLiteral("FrmListados"));
        forms << QStringLiteral("Frmlistados") << QStringLiteral("FrmDesigner");
        for (const QString &form : forms) {
            const LanguageFile file = LanguageFile::load(silPath(form));
            QCOMPARE(file.languageCount(), 2);
            QVERIFY(!IniDocument::load(silPath(form)).hasKey(LanguageFile::namesSection(), QStringLiteral("Language_3")));
        }
        const IniDocument main = IniDocument::load(silPath(QStringLiteral("FrmMain")));
        // "Hola%Hello%Hola%" loses its last slot and becomes "Hola%Hello%".
        QCOMPARE(main.value(QStringLiteral("Strings"), QStringLiteral("Hola")), QStringLiteral("Hola%Hello%"));
        // FrmWol's texts return to the two slots they had before Català was added.
        QCOMPARE(IniDocument::load(silPath(QStringLiteral("FrmWol"))).value(QStringLiteral("Captions"), QStringLiteral("BtnOK")),
                 QStringLiteral("&Aceptar%&OK%"));
        QCOMPARE(LanguageCatalogue::load(configPath()).entries.size(), 2);
    }

    void aFailedSaveLeavesEveryFileAsItWas_data()
    {
        // step is the LanguageCatalogue::Step at which the hook reports failure, and failing is
        // the end of the file name it fails on; -1 leaves the hook alone and makes the config path
        // itself unusable.
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("failing");
        QTest::newRow("writing the second temporary file")
            << int(LanguageCatalogue::Step::WriteTemporary) << QStringLiteral("FrmAcercaDe.sil");
        QTest::newRow("writing the last temporary file")
            << int(LanguageCatalogue::Step::WriteTemporary) << QStringLiteral("FrmWol.sil");
        QTest::newRow("replacing a file half-way") << int(LanguageCatalogue::Step::Replace) << QStringLiteral("FrmMen.sil");
        QTest::newRow("replacing config.ini") << int(LanguageCatalogue::Step::Replace) << QStringLiteral("config.ini");
        QTest::newRow("config.ini cannot be written") << -1 << QStringLiteral("config.ini");
    }

    void aFailedSaveLeavesEveryFileAsItWas()
    {
        QFETCH(int, step);
        QFETCH(QString, failing);
        QString config = configPath();
        if (step < 0) {
            // A real failure: config.ini is in a folder that cannot be created (a file is in its way).
            config = m_home->filePath(QStringLiteral("database/config.ini/config.ini"));
        }
        const auto before = snapshot();
        // The hook returns false only for the row's step and a file whose path ends with the row's
        // name, and true for every other step and file.
        const auto hook = [&](LanguageCatalogue::Step at, const QString &file) {
            return !(int(at) == step && file.endsWith(failing));
        };
        const auto result = LanguageCatalogue::save(config, languageDir(),
                                                    entries({QStringLiteral("Español"), QStringLiteral("English"),
                                                             QStringLiteral("Català")}), hook);
        QVERIFY(!result.ok());
        // failedFile names the file at which the save stopped.
        QVERIFY2(result.failedFile.endsWith(failing), qPrintable(result.failedFile));
        const auto after = snapshot();
        QCOMPARE(after.size(), before.size());   // no temporary file left behind either
        // Every file must match byte for byte, including after a failure in the middle of the
        // Replace step.
        for (const auto &[path, bytes] : before)
            QVERIFY2(after.at(path) == bytes, qPrintable(path));
    }

    void customFlagsSurviveARestart()
    {
        // Flag numbers and custom picture paths must come back from load equal and in the same
        // order.
        const QList<Entry> saved{{QStringLiteral("Español"), 61, {}},
                                 {QStringLiteral("Klingon"), 231, QStringLiteral("/opt/flags/klingon.svg")},
                                 {QStringLiteral("Bable"), 233, QStringLiteral("/opt/flags/asturias.png")}};
        QVERIFY(LanguageCatalogue::save(configPath(), languageDir(), saved).ok());
        const auto loaded = LanguageCatalogue::load(configPath());
        QVERIFY(loaded.ok());
        QCOMPARE(loaded.entries, saved);
    }

    void aFlagNumberThatIsNotANumberIsAnError_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("ok");
        // An empty value counts as flag 0. Letters or a negative number make load fail and return
        // no entries at all.
        QTest::newRow("missing value is flag 0") << QByteArray("[Languages]\nEspañol=\n") << true;
        QTest::newRow("letters") << QByteArray("[Languages]\nEspañol=abc\n") << false;
        QTest::newRow("negative") << QByteArray("[Languages]\nEspañol=-4\n") << false;
    }

    void aFlagNumberThatIsNotANumberIsAnError()
    {
        QFETCH(QByteArray, config);
        QFETCH(bool, ok);
        writeBytes(configPath(), config);
        const auto result = LanguageCatalogue::load(configPath());
        QCOMPARE(result.ok(), ok);
        QCOMPARE(result.entries.size(), ok ? 1 : 0);
    }

    void theShippedFlagListNames231Flags()
    {
        // Reads the shipped data folder named by the PALVORIN_SOURCE_DIR environment variable.
        const QString data = qEnvironmentVariable("PALVORIN_SOURCE_DIR") + QStringLiteral("/data/");
        const auto flags = LanguageCatalogue::readFlagNames(data + QStringLiteral("flags.ini"));
        // The list must hold exactly BuiltinFlagCount flags, and every flag that names a picture
        // must have that file under data/flags.
        QCOMPARE(flags.size(), LanguageCatalogue::BuiltinFlagCount);
        for (const auto &flag : flags)
            if (!flag.picture.isEmpty())
                QVERIFY2(QFile::exists(data + QStringLiteral("flags/") + flag.picture), qPrintable(flag.picture));
    }
};

// Only a core application is created, since no widgets are used.
QTEST_GUILESS_MAIN(TestLanguageCatalogue)
#include "tst_LanguageCatalogue.moc"
