// Keeps the language files complete as the windows change: every message key that the code of
// the console, the reports program and the viewer looks up must be in the Strings of its
// window's file, with a text in every language of that file, and no file may leave a language
// out of any of its texts.
#include "LanguageCatalogue.h"
#include "lang/LanguageFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

using Section = LanguageFile::Section;

QString sourceDir()
{
    const QString dir = qEnvironmentVariable("PALVORIN_SOURCE_DIR");
    return dir;
}

QString languageDir()
{
    return sourceDir() + QStringLiteral("/data/language");
}

// Source files that look texts up without creating the window's language object themselves:
// whose window's file they read. Paths are relative to src/.
const QMap<QString, QStringList> &formsOfHelpers()
{
    static const QMap<QString, QStringList> forms{
        {QStringLiteral("console/TFrmMain.cpp"), {QStringLiteral("FrmMain")}},
        {QStringLiteral("console/GridLabels.cpp"), {QStringLiteral("FrmMain")}},
        {QStringLiteral("console/EquiposController.cpp"), {QStringLiteral("FrmMain")}},
        {QStringLiteral("console/SupervisionActions.cpp"), {QStringLiteral("FrmMain")}},
        // The permission check reads the texts of the window that runs it.
        {QStringLiteral("console/maintenance/PermissionCheck.cpp"),
         {QStringLiteral("FrmMain"), QStringLiteral("FrmConsola")}},
        // The maintenance dialogs' common base serves every one of them.
        {QStringLiteral("console/maintenance/TFrmMaintenanceDialog.cpp"),
         {QStringLiteral("FrmDominios"), QStringLiteral("FrmModPuestos"), QStringLiteral("FrmNGrupo"),
          QStringLiteral("Frmnpuestos")}},
        {QStringLiteral("reports/core/ReportTexts.cpp"), {QStringLiteral("Frmlistados")}},
        {QStringLiteral("reports/core/ReportModel.cpp"), {QStringLiteral("Frmlistados")}},
        {QStringLiteral("reports/TFrmlistados.cpp"), {QStringLiteral("Frmlistados")}},
    };
    return forms;
}

// Keys built at run time from a pattern, and the keys the pattern stands for.
const QMap<QString, QStringList> &expandedKeys()
{
    static const QMap<QString, QStringList> keys{
        {QStringLiteral("str_%1"),
         {QStringLiteral("str_6"), QStringLiteral("str_7"), QStringLiteral("str_8"), QStringLiteral("str_9")}},
    };
    return keys;
}

struct Lookup
{
    QString form;
    QString key;
    QString where;   // file:line
};

int lineOf(const QString &text, qsizetype offset)
{
    return int(QStringView(text).left(offset).count(QLatin1Char('\n'))) + 1;
}

// Every looked-up key of every source file, with the window whose file must hold it.
// Lookups: text(...), texto(...), textOr(...), languageText(...), message(...), lookup(window, ...) with a
// literal key (first argument, or second after a window or icon); key tables: rows
// {u"key", u"text"} / {QStringLiteral("key"), QStringLiteral("text")}, each on a line of its own.
QList<Lookup> scanSources(QStringList *unassigned)
{
    static const QRegularExpression call(QStringLiteral(
        "(?<![\\w.>])(?:[\\w\\]\\)]+(?:\\.|->))?(?:text|texto|textOr|languageText|message|lookup)\\s*\\(\\s*"
        "(?:[\\w:>\\-.]+\\s*,\\s*)?(?:QStringLiteral\\s*\\(\\s*|QLatin1String\\s*\\(\\s*|u)?\"([^\"\\n]+)\""));
    // A key row begins its line: {u"key", u"text"} or {QStringLiteral("key"), ...}.
    static const QRegularExpression tableRow(
        QStringLiteral("^[ \\t]*\\{\\s*(?:u|QStringLiteral\\(\\s*)\"(\\w+)\"\\)?\\s*,"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression formName(QStringLiteral(
        "(?:new WindowLanguage\\(this,\\s*|TFrmMaintenanceDialog\\()QStringLiteral\\(\"(\\w+)\"\\)"));
    // Programs whose texts are not in language files: the agent, the command-line tools, the
    // language machinery itself.
    static const QStringList skipped{QStringLiteral("agent/"), QStringLiteral("tools/"), QStringLiteral("common/lang/"),
                                     QStringLiteral("reports/export/")};

    QList<Lookup> lookups;
    const QDir src(sourceDir() + QStringLiteral("/src"));
    QDirIterator it(src.path(), {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = src.relativeFilePath(path);
        if (std::any_of(skipped.begin(), skipped.end(), [&](const QString &s) { return relative.startsWith(s); }))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());

        QStringList forms = formsOfHelpers().value(relative);
        for (auto match = formName.globalMatch(text); match.hasNext();) {
            const QString form = match.next().captured(1);
            if (!forms.contains(form))
                forms << form;
        }

        QList<std::pair<QString, qsizetype>> keys;
        for (auto match = call.globalMatch(text); match.hasNext();) {
            const auto m = match.next();
            keys.append({m.captured(1), m.capturedStart(1)});
        }
        const bool keyTable = relative.endsWith(QLatin1String("TFrmSupervisores.cpp"))
                              || relative.endsWith(QLatin1String("ReportTexts.cpp"));
        if (keyTable) {
            for (auto match = tableRow.globalMatch(text); match.hasNext();) {
                const auto m = match.next();
                keys.append({m.captured(1), m.capturedStart(1)});
            }
        }
        if (keys.isEmpty())
            continue;
        if (forms.isEmpty()) {
            *unassigned << relative;
            continue;
        }
        for (const auto &[key, offset] : keys) {
            const QString where = relative + QLatin1Char(':') + QString::number(lineOf(text, offset));
            const QStringList expanded = key.contains(QLatin1Char('%')) ? expandedKeys().value(key, {key}) : QStringList{key};
            for (const QString &form : forms)
                for (const QString &one : expanded)
                    lookups.append({form, one, where});
        }
    }
    return lookups;
}

QString fileOf(const QString &form)
{
    const QDir dir(languageDir());
    for (const QString &name : dir.entryList({QStringLiteral("*.sil")}, QDir::Files))
        if (name.compare(form + QStringLiteral(".sil"), Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return {};
}

} // namespace

class tst_LanguageKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lookedUpKeysAreInTheirFiles();
    void everyTextHasEveryLanguage();
    void formNamesOfTheOptionsList();
};

void tst_LanguageKeys::lookedUpKeysAreInTheirFiles()
{
    QStringList unassigned;
    const QList<Lookup> lookups = scanSources(&unassigned);
    QVERIFY2(unassigned.isEmpty(),
             qPrintable(QStringLiteral("source files look texts up but their window is unknown (add them to "
                                       "formsOfHelpers): ") + unassigned.join(QStringLiteral(", "))));
    // The scan itself must keep finding the lookups, or the check would pass on nothing.
    QVERIFY2(lookups.size() > 200, qPrintable(QString::number(lookups.size())));

    QMap<QString, LanguageFile> files;
    QStringList missing;
    for (const Lookup &lookup : lookups) {
        if (!files.contains(lookup.form)) {
            const QString path = fileOf(lookup.form);
            files.insert(lookup.form, path.isEmpty() ? LanguageFile{} : LanguageFile::load(path));
        }
        const LanguageFile &file = files[lookup.form];
        if (!file.isLoaded()) {
            missing << lookup.form + QStringLiteral(".sil is missing (") + lookup.where + QLatin1Char(')');
            continue;
        }
        if (!file.contains(Section::Strings, lookup.key)) {
            missing << lookup.form + QStringLiteral(".sil lacks Strings/") + lookup.key + QStringLiteral(" (") + lookup.where
                           + QLatin1Char(')');
            continue;
        }
        for (int language = 1; language <= file.languageCount(); ++language)
            if (file.text(Section::Strings, lookup.key, language).isEmpty())
                missing << lookup.form + QStringLiteral(".sil: Strings/") + lookup.key + QStringLiteral(" has no text in language ")
                               + QString::number(language) + QStringLiteral(" (") + lookup.where + QLatin1Char(')');
    }
    missing.removeDuplicates();
    for (const QString &fault : std::as_const(missing))
        qWarning().noquote() << fault;
    QVERIFY2(missing.isEmpty(), qPrintable(QString::number(missing.size()) + QStringLiteral(" faults, listed above")));
}

void tst_LanguageKeys::everyTextHasEveryLanguage()
{
    const QDir dir(languageDir());
    const QStringList names = dir.entryList({QStringLiteral("*.sil")}, QDir::Files);
    QVERIFY(names.size() >= 23);
    QStringList faults;
    for (const QString &name : names) {
        const LanguageFile file = LanguageFile::load(dir.filePath(name));
        if (!file.isLoaded() || file.languageCount() < 2) {
            faults << name + QStringLiteral(": not read, or fewer than two languages");
            continue;
        }
        if (file.languageNames().contains(QString()))
            faults << name + QStringLiteral(": a language without a name");
        for (Section section : {Section::Captions, Section::Hints, Section::Multilines, Section::Strings}) {
            for (const QString &key : file.keys(section)) {
                const QStringList texts = file.texts(section, key);
                const QString where = name + QLatin1Char(' ') + LanguageFile::sectionName(section) + QLatin1Char('/') + key;
                if (texts.size() != file.languageCount()) {
                    faults << where + QStringLiteral(": ") + QString::number(texts.size()) + QStringLiteral(" texts for ")
                                  + QString::number(file.languageCount()) + QStringLiteral(" languages");
                    continue;
                }
                // A key may be blank in every language; one language's text alone is a gap.
                const bool any = std::any_of(texts.begin(), texts.end(), [](const QString &t) { return !t.isEmpty(); });
                const bool all = std::all_of(texts.begin(), texts.end(), [](const QString &t) { return !t.isEmpty(); });
                if (any && !all)
                    faults << where + QStringLiteral(": a language has no text");
            }
        }
    }
    for (const QString &fault : std::as_const(faults))
        qWarning().noquote() << fault;
    QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + QStringLiteral(" faults, listed above")));
}

// The options dialog names every kept file by its form (its own Strings).
void tst_LanguageKeys::formNamesOfTheOptionsList()
{
    const LanguageFile options = LanguageFile::load(fileOf(QStringLiteral("FrmOpciones")));
    QVERIFY(options.isLoaded());
    QStringList faults;
    for (const QString &form : LanguageCatalogue::keptFormNames()) {
        for (int language = 1; language <= options.languageCount(); ++language)
            if (options.text(Section::Strings, form, language).isEmpty())
                faults << QStringLiteral("FrmOpciones.sil: Strings/") + form + QStringLiteral(" has no text in language ")
                              + QString::number(language);
    }
    for (const QString &fault : std::as_const(faults))
        qWarning().noquote() << fault;
    QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + QStringLiteral(" faults, listed above")));
}

QTEST_GUILESS_MAIN(tst_LanguageKeys)
#include "tst_LanguageKeys.moc"
