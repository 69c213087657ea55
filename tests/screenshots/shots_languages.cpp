/*
 * Captures screenshots of the console, reports and viewer windows in the program's two languages.
 * initTestCase builds a temporary program home from the source tree's language, flag and
 * language-icon files, writes a config.ini that names two languages and selects language 2, and
 * points PALVORIN_HOME at it. languageWindows opens the console, its options dialog, that dialog's
 * language editor and the editor's name dialog, once for each language. everyWindow starts the
 * console fixture and draws each window from one table, first in language 1 and then, after
 * switching the configuration, in language 2.
 */
#include "ConsoleFixture.h"
#include "ShotFolder.h"

#include "FlagPictures.h"
#include "TFrmColaMensajes.h"
#include "TFrmConfigVNC.h"
#include "TFrmConsola.h"
#include "TFrmDominios.h"
#include "TFrmExcepcionesFilter.h"
#include "TFrmLanguages.h"
#include "TFrmMainVNC.h"
#include "TFrmMen.h"
#include "TFrmModPuestos.h"
#include "TFrmNGrupo.h"
#include "TFrmOpciones.h"
#include "TFrmOpen.h"
#include "TFrmPass.h"
#include "TFrmPreview.h"
#include "TFrmResize.h"
#include "TFrmSupervisores.h"
#include "TFrmWol.h"
#include "TFrmlistados.h"
#include "TFrmnLanguages.h"
#include "TFrmnpuestos.h"
#include "db/TFrmSQLServers.h"
#include "ui/TFrmAcercade.h"
#include "ui/TFrmSplash.h"

#include "lang/WindowLanguage.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// Pictures of the language windows (console, options, catalogue editor, new language) in
// both shipped languages, over a copy of the shipped language files and flags; then every
// window of the console, the reports program and the viewer in each language, as
// <name>-<language>.png.
class shots_languages : public QObject
{
    Q_OBJECT

    static constexpr int Spain{65};
    // Written as the values of the two entries in config.ini's [Languages] section.
    static constexpr int UnitedKingdom{177};
    // Temporary folder used as the program home by languageWindows; it is deleted together with
    // this object.
    QTemporaryDir m_home;

    // Resolves a path inside the temporary home, for example path("flags.ini").
    QString path(const QString &relative) const { return m_home.filePath(relative); }

private Q_SLOTS:
    void initTestCase()
    {
        const QString data = qEnvironmentVariable("PALVORIN_SOURCE_DIR") + u"/data"_s;
        // The database folder stays empty here; config.ini is written into it below.
        for (const QString &dir : {u"database"_s, u"language"_s, u"flags"_s, u"icon/languages"_s})
            QVERIFY(QDir().mkpath(path(dir)));
        // QDir::Files copies only the regular files at the top level of each folder, not its
        // subfolders.
        for (const QString &dir : {u"language"_s, u"flags"_s, u"icon/languages"_s})
            for (const QFileInfo &info : QDir(data + QLatin1Char('/') + dir).entryInfoList(QDir::Files))
                QVERIFY(QFile::copy(info.absoluteFilePath(), path(dir + QLatin1Char('/') + info.fileName())));
        QVERIFY(QFile::copy(data + u"/flags.ini"_s, path(u"flags.ini"_s)));
        QFile config(path(u"database/config.ini"_s));
        QVERIFY(config.open(QIODevice::WriteOnly));
        // Maps each language name to its number and makes language 2 the current one.
        config.write(QByteArrayLiteral("[Languages]\nEspañol=") + QByteArray::number(Spain) + "\nEnglish="
                     + QByteArray::number(UnitedKingdom) + "\n[Language]\nLanguage=2\n");
        config.close();
        // Set last, so the windows the tests build find a home that is already complete.
        qputenv("PALVORIN_HOME", m_home.path().toUtf8());
    }

    void languageWindows()
    {
        // Each pass builds new windows on the stack, and they are destroyed at the end of the
        // pass.
        for (int language : {1, 2}) {
            const QString suffix = QString::number(language);
            TFrmConsola consola;
            // The language is set before show, so the first painted frame is already in that
            // language.
            consola.language()->setLanguage(language);
            consola.show();
            // The short wait lets the window lay out and paint before it is captured.
            QTest::qWait(50);
            QVERIFY(shoot(&consola, u"consola-"_s + suffix));
            TFrmOpciones options;
            QString error;
            // The catalogue has to load before prepare; on failure its error text becomes the
            // test's message.
            QVERIFY2(options.loadCatalogue(&error), qPrintable(error));
            options.language()->setLanguage(language);
            // The options dialog is prepared with the text of the console's JvLabel1 label and
            // with the current language.
            options.prepare(consola.findChild<QLabel *>(u"JvLabel1"_s)->text(), language);
            options.show();
            QTest::qWait(50);
            QVERIFY(shoot(&options, u"opciones-"_s + suffix));
            // The editor comes from the options dialog and is not created here, so this test does
            // not delete it.
            TFrmLanguages *editor = options.languagesDialog();
            editor->setEntries(options.entries(), language);
            editor->show();
            QTest::qWait(50);
            QVERIFY(shoot(editor, u"languages-"_s + suffix));
            // The name dialog is filled with a sample name, the value 40 and an empty third
            // argument.
            editor->nameDialog()->preset(u"Klingon"_s, 40, {});
            editor->nameDialog()->show();
            QTest::qWait(50);
            QVERIFY(shoot(editor->nameDialog(), u"nlanguages-"_s + suffix));
        }
    }

    // Runs last: the console's fixture takes a program folder of its own.
    void everyWindow()
    {
        // The fixture holds one group, Aula, with the single workstation PC01.
        ConsoleFixture f({{u"Aula"_s, {u"PC01"_s}}});
        QVERIFY(f.arrancar());
        TFrmMain &v = *f.ventana;
        DbConnection &db = f.datos->ADOConnection;
        const QString source = qEnvironmentVariable("PALVORIN_SOURCE_DIR");
        // The fixture's own home gets a copy of flags.ini and a link to the icon folder; neither
        // result is checked.
        QFile::copy(source + u"/data/flags.ini"_s, f.home() + u"/flags.ini"_s);
        QFile::link(source + u"/data/icon"_s, f.home() + u"/icon"_s);
        FlagPictures flags;
        std::vector<std::unique_ptr<QWidget>> made;
        // The factories capture lang by reference, so each make() call reads the pass's current
        // value and one table yields windows in both languages.
        int lang = 1;
        // Each entry pairs a file name with a factory. Three entries return windows the fixture
        // already owns (the main window, the login window and the message queue), and the rest
        // build a new window.
        const QList<std::pair<QString, std::function<QWidget *()>>> windows{
            {u"FrmMain"_s, [&] { return &v; }},
            {u"FrmAcceso"_s, [&] { return f.acceso.get(); }},
            {u"FrmColaMensajes"_s, [&] { return v.colaMensajes(); }},
            {u"FrmMen"_s, [&] { return new TFrmMen(1, u"PC01"_s, u"ana"_s, lang); }},
            {u"FrmSQLServers"_s, [&] { return new TFrmSQLServers(lang); }},
            {u"FrmAcercade"_s, [&] { return new TFrmAcercade(lang); }},
            {u"FrmSplash"_s, [&] { return new TFrmSplash(lang); }},
            {u"FrmConsola"_s, [] { return new TFrmConsola; }},
            {u"FrmOpciones"_s, [&] {
                 auto *w = new TFrmOpciones;
                 w->language()->setLanguage(lang);
                 return w;
             }},
            {u"FrmLanguages"_s, [&] { auto *w = new TFrmLanguages(&flags); w->language()->setLanguage(lang); return w; }},
            {u"FrmnLanguages"_s, [&] { auto *w = new TFrmnLanguages(&flags); w->language()->setLanguage(lang); return w; }},
            {u"FrmSupervisores"_s, [&] { return new TFrmSupervisores(db, lang); }},
            {u"FrmModPuestos"_s, [&] { return new TFrmModPuestos(db, lang); }},
            {u"FrmNGrupo"_s, [&] { return new TFrmNGrupo(db, lang); }},
            {u"Frmnpuestos"_s, [&] { return new TFrmnpuestos(db, {}, lang); }},
            {u"FrmDominios"_s, [&] { return new TFrmDominios({}, TFrmDominios::Mode::Computer, lang); }},
            {u"FrmPreview"_s, [] { return new TFrmPreview; }},
            {u"FrmOpen"_s, [&] { return new TFrmOpen(lang); }},
            {u"FrmWol"_s, [&] { return new TFrmWol(db, lang); }},
            {u"Frmlistados"_s, [] { return new TFrmlistados; }},
            {u"FrmExcepcionesFilter"_s, [&] { return new TFrmExcepcionesFilter(*f.datos, &v); }},
            {u"FrmMainVNC"_s, [] { return new TFrmMainVNC; }},
            {u"FrmConfigVNC"_s, [&] { return new TFrmConfigVNC(lang); }},
            {u"FrmPass"_s, [&] { return new TFrmPass(lang); }},
            {u"FrmResize"_s, [&] { return new TFrmResize(lang); }},
        };
        for (lang = 1; lang <= 2; ++lang) {
            // For the second pass the Language key in the fixture's config is rewritten and the
            // existing main window is switched with AplicarIdioma; the first pass uses the
            // fixture's own setting.
            if (lang == 2) {
                IniFile(f.config()).writeInteger(u"Language"_s, u"Language"_s, lang);
                v.AplicarIdioma(lang);
            }
            for (const auto &[name, make] : windows) {
                QWidget *w = make();
                // New windows without a parent go into made and are destroyed when the test ends;
                // the fixture's windows and parented windows are left to their owners.
                if (w != &v && w != f.acceso.get() && w != v.colaMensajes() && !w->parent())
                    made.emplace_back(w);
                // Windows that start work when shown (a server search, a login) are drawn unshown.
                if (!w->inherits("TFrmSQLServers") && !w->inherits("TFrmlistados") && !w->inherits("TFrmMainVNC")) {
                    w->show();
                    QCoreApplication::processEvents();
                }
                // The file is named after the window and the language, for example FrmOpen-2.
                QVERIFY(shoot(w, name + u'-' + QString::number(lang)));
            }
        }
    }
};

QTEST_MAIN(shots_languages)
#include "shots_languages.moc"
