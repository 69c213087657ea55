#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The catalogue of user-interface languages (config.ini, sections Languages and ExtraIcons) and
// the language files kept in step with it. No widgets: the editor windows sit on top of it.
class LanguageCatalogue
{
public:
    static constexpr int BuiltinFlagCount{231};            // flags 0..230 come from flags.ini
    static constexpr int LastBuiltinFlag{BuiltinFlagCount - 1};

    struct Entry
    {
        QString name;
        int flag{0};             // 0..230 built-in; above: a picture file (picturePath)
        QString picturePath;     // custom flags only
        bool operator==(const Entry &) const = default;
    };

    struct LoadResult
    {
        QList<Entry> entries;
        QString error;           // a flag number that is not a number; entries then empty
        bool ok() const { return error.isEmpty(); }
    };

    struct SaveResult
    {
        QString failedFile;      // empty on success
        QString error;
        bool ok() const { return failedFile.isEmpty() && error.isEmpty(); }
    };

    // Where a save is about to write; a test hook returns false to make that step fail.
    enum class Step { WriteTemporary, Replace };
    using FailureHook = std::function<bool(Step step, const QString &file)>;

    // The windows whose language files the catalogue keeps in step, in the options list's order.
    static QStringList keptFormNames();

    // A window's language file in languageDir, found without regard to letter case.
    static QString languageFilePath(const QString &languageDir, const QString &formName);
    // Every language file a save rewrites: the kept windows' files that are there, then any other
    // .sil file of the folder (all of them number their languages alike).
    static QStringList filesKeptInStep(const QString &languageDir);

    // The names of section Ico of flags.ini (flag numbers in order) with their picture file names.
    struct FlagName
    {
        QString name;
        QString picture;         // relative to the flags folder; empty: no picture
    };
    static QList<FlagName> readFlagNames(const QString &flagsIniPath);

    static LoadResult load(const QString &configPath);
    // The catalogue of an installation whose config.ini has none yet: the languages the language
    // files name, in their order, each with the flag of the same name in flagNames (Spanish with
    // Spain's, English with the United Kingdom's), else flag 0.
    static QList<Entry> fromLanguageNames(const QStringList &languageNames, const QList<FlagName> &flagNames);

    // Rewrites every file of filesKeptInStep(languageDir)
    // for the entries' names and count, then the catalogue in configPath. All new files are
    // written to temporary files first and only then put in place; when any step fails, every
    // file keeps its old content and the result names the file that failed.
    static SaveResult save(const QString &configPath, const QString &languageDir, const QList<Entry> &entries,
                           const FailureHook &hook = {});

    // One language file's text adjusted to names (the new count); exposed for tests.
    static QByteArray rewriteLanguageFile(const QByteArray &bytes, const QStringList &names);
};
