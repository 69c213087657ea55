/*
 * Keeps the catalogue of languages: their names and flag numbers in a config file's Languages
 * section, custom flag pictures in ExtraIcons, and one text per language in every value of every
 * language file. save rewrites all language files in memory first, writes each to a temporary
 * beside it, then renames them over the originals one by one, and only then updates the config. A
 * refusal or failure after a rename puts back the files already replaced. load and
 * fromLanguageNames produce the entries that save takes, and rewriteLanguageFile renumbers the
 * names and pads or cuts each text list.
 */
#include "LanguageCatalogue.h"

#include "LanguagesLog.h"
#include "config/IniDocument.h"
#include "config/IniFile.h"
#include "lang/LanguageFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const QString LanguagesSection = QStringLiteral("Languages");
const QString ExtraIconsSection = QStringLiteral("ExtraIcons");

// One file of a save: its old bytes (to put back) and its new content in a temporary file.
struct PendingFile
{
    // The old bytes stay in memory so that restore can write them back after the file has been
    // replaced.
    QString path;
    QByteArray oldBytes;
    QByteArray newBytes;
    std::unique_ptr<QTemporaryFile> temporary;
};

bool writeTemporary(PendingFile &file, QString &error)
{
    // The temporary is created beside its target, so the later rename stays on one file system.
    file.temporary = std::make_unique<QTemporaryFile>(file.path + QStringLiteral(".XXXXXX"));
    QTemporaryFile &tmp = *file.temporary;
    if (!tmp.open()) {
        error = tmp.errorString();
        return false;
    }
    // The new file takes over the old one's permissions, since the rename swaps in a different
    // file.
    tmp.setPermissions(QFile::permissions(file.path));
    // A short write or a failed flush counts as failure; the temporary is removed when its
    // PendingFile goes away.
    if (tmp.write(file.newBytes) != file.newBytes.size() || !tmp.flush()) {
        error = tmp.errorString();
        return false;
    }
    tmp.close();
    return true;
}

// rename(2) replaces the target in one step, so readers see the old or the new file, never half.
bool replaceWithTemporary(PendingFile &file, QString &error)
{
    const QByteArray from = QFile::encodeName(file.temporary->fileName());
    const QByteArray to = QFile::encodeName(file.path);
    if (std::rename(from.constData(), to.constData()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // After the rename the temporary's name no longer exists; turning auto-removal off keeps the
    // destructor from acting on it.
    file.temporary->setAutoRemove(false);
    return true;
}

// Puts back the old content of files already replaced; what cannot be put back is logged.
void restore(const std::vector<PendingFile> &files, std::size_t count)
{
    // Only the first count entries were replaced; later ones still hold their old content on disk.
    for (std::size_t i = 0; i < count; ++i) {
        QSaveFile out(files[i].path);
        // QSaveFile writes through its own temporary, so a failed put-back leaves the new content
        // in place rather than a half-written file.
        if (!out.open(QIODevice::WriteOnly) || out.write(files[i].oldBytes) != files[i].oldBytes.size() || !out.commit())
            qCCritical(lcLanguages) << "cannot put back" << files[i].path << out.errorString();
    }
}

bool readAll(const QString &path, QByteArray &bytes, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    bytes = file.readAll();
    return true;
}

} // namespace

QStringList LanguageCatalogue::keptFormNames()
{
    // Forms whose language files are kept in step; filesKeptInStep only logs a missing one.
    return {QStringLiteral("FrmAcceso"),     QStringLiteral("FrmAcercaDe"),   QStringLiteral("FrmColaMensajes"),
            QStringLiteral("FrmConfigVNC"),  QStringLiteral("FrmConsola"),    QStringLiteral("FrmIcons"),
            QStringLiteral("FrmLanguages"),  QStringLiteral("FrmListados"),   QStringLiteral("FrmMain"),
            QStringLiteral("FrmMainVNC"),    QStringLiteral("FrmMen"),        QStringLiteral("FrmNGrupo"),
            QStringLiteral("FrmnLanguages"), QStringLiteral("FrmNPuestos"),   QStringLiteral("FrmOpciones"),
            QStringLiteral("FrmOpen"),       QStringLiteral("FrmOperadores"), QStringLiteral("FrmPass"),
            QStringLiteral("FrmResize"),     QStringLiteral("FrmSplash"),     QStringLiteral("FrmSQLServers"),
            QStringLiteral("FrmVol"),        QStringLiteral("FrmWol")};
}

QString LanguageCatalogue::languageFilePath(const QString &languageDir, const QString &formName)
{
    const QString wanted = formName + QStringLiteral(".sil");
    const QDir dir(languageDir);
    // The exact name is tried first, then a case-insensitive match among the .sil files; with
    // neither, the exact path is returned even though no such file exists.
    if (!QFileInfo::exists(dir.filePath(wanted))) {
        // Windows-made installations do not care for letter case: FrmAcercade.sil is FrmAcercaDe's.
        const QStringList present = dir.entryList({QStringLiteral("*.sil"), QStringLiteral("*.SIL")}, QDir::Files);
        for (const QString &name : present)
            if (name.compare(wanted, Qt::CaseInsensitive) == 0)
                return dir.filePath(name);
    }
    return dir.filePath(wanted);
}

QStringList LanguageCatalogue::filesKeptInStep(const QString &languageDir)
{
    QStringList paths;
    for (const QString &form : keptFormNames()) {
        const QString path = languageFilePath(languageDir, form);
        if (QFileInfo::exists(path))
            paths.append(path);
        else
            qCInfo(lcLanguages) << "no language file to keep in step:" << path;
    }
    // Texts are positional in every language file of the folder, listed or not.
    const QDir dir(languageDir);
    // Listed forms come first in list order, then every other .sil file sorted by name; a file
    // found case-insensitively has the same path and is not added twice.
    for (const QString &name : dir.entryList({QStringLiteral("*.sil"), QStringLiteral("*.SIL")}, QDir::Files, QDir::Name))
        if (!paths.contains(dir.filePath(name)))
            paths.append(dir.filePath(name));
    return paths;
}

QList<LanguageCatalogue::FlagName> LanguageCatalogue::readFlagNames(const QString &flagsIniPath)
{
    const IniDocument doc = IniDocument::load(flagsIniPath);
    if (!doc.isReadable())
        qCWarning(lcLanguages) << "flags list unreadable:" << flagsIniPath << doc.error();
    QList<FlagName> names;
    // Each key is a flag name and its value a picture file; fromLanguageNames uses a name's
    // position in this list as its flag number.
    for (const auto &[key, value] : doc.entries(QStringLiteral("Ico")))
        names.append({key, value});
    return names;
}

LanguageCatalogue::LoadResult LanguageCatalogue::load(const QString &configPath)
{
    const IniDocument doc = IniDocument::load(configPath);
    LoadResult result;
    for (const auto &[name, value] : doc.entries(LanguagesSection)) {
        // An empty value counts as flag 0.
        const QString text = value.trimmed().isEmpty() ? QStringLiteral("0") : value.trimmed();
        bool ok = false;
        const int flag = text.toInt(&ok);
        // One bad value rejects the whole section; the entries are cleared so that a caller cannot
        // use a partial list.
        if (!ok || flag < 0) {
            result.entries.clear();
            result.error = QStringLiteral("'%1' is not a valid flag number for language '%2' in %3")
                               .arg(value, name, configPath);
            return result;
        }
        Entry entry{name, flag, {}};
        // Only custom flags look up a picture, under their number in ExtraIcons.
        if (flag > LastBuiltinFlag)
            entry.picturePath = doc.value(ExtraIconsSection, QString::number(flag));
        result.entries.append(entry);
    }
    return result;
}

QList<LanguageCatalogue::Entry> LanguageCatalogue::fromLanguageNames(const QStringList &languageNames,
                                                                    const QList<FlagName> &flagNames)
{
    // The flags of the languages the system ships; other names are looked for among the flags.
    static const QHash<QString, QString> shipped{{QStringLiteral("español"), QStringLiteral("España")},
                                                 {QStringLiteral("english"), QStringLiteral("Reino Unido")}};
    QList<Entry> entries;
    for (const QString &name : languageNames) {
        // " Español " is lowered to "español" and maps to the flag named España; any other name is
        // searched for as it is, trimmed.
        const QString flagName = shipped.value(name.trimmed().toLower(), name.trimmed());
        int flag = 0;
        // Only built-in positions are searched, ignoring case; with no match the flag stays 0.
        for (int i = 0; i < flagNames.size() && i <= LastBuiltinFlag; ++i) {
            if (flagNames.at(i).name.compare(flagName, Qt::CaseInsensitive) == 0) {
                flag = i;
                break;
            }
        }
        // A blank name is stored as "?".
        entries.append({name.trimmed().isEmpty() ? QStringLiteral("?") : name.trimmed(), flag, {}});
    }
    return entries;
}

QByteArray LanguageCatalogue::rewriteLanguageFile(const QByteArray &bytes, const QStringList &names)
{
    IniDocument doc = IniDocument::parse(bytes);
    const qsizetype count = names.size();

    // The names section stays where it is; names past the new count go.
    const QString namesSection = LanguageFile::namesSection();
    // Names are written as Language_1 to Language_N in list order, so each language's number is
    // its position in the list.
    for (qsizetype i = 0; i < count; ++i)
        doc.setValue(namesSection, QStringLiteral("Language_") + QString::number(i + 1), names.at(i));
    const QStringList oldKeys = doc.keys(namesSection);
    for (const QString &key : oldKeys) {
        bool wanted = false;
        // Keys are compared ignoring case, so "language_1" counts as kept.
        for (qsizetype i = 0; i < count && !wanted; ++i)
            wanted = key.compare(QStringLiteral("Language_") + QString::number(i + 1), Qt::CaseInsensitive) == 0;
        if (!wanted)
            doc.removeKey(namesSection, key);
    }

    const QString delimiterText = doc.value(QStringLiteral("OPTIONS"), QStringLiteral("DELIMITER"));
    // The first character of OPTIONS DELIMITER is used; when it is empty, the file format's
    // default delimiter is used.
    const QChar delimiter = delimiterText.isEmpty() ? LanguageFile::DefaultDelimiter : delimiterText.at(0);

    // Every value holds exactly one text per language: new languages get an empty text, texts of
    // removed languages go.
    using Section = LanguageFile::Section;
    for (Section section : {Section::Captions, Section::Hints, Section::Multilines, Section::Strings}) {
        const QString sectionName = LanguageFile::sectionName(section);
        for (const auto &[key, value] : doc.entries(sectionName)) {
            // If a value splits into three texts and two names remain, the third is dropped and
            // the value becomes the two texts, each followed by the delimiter; with four names two
            // empty texts are added.
            QStringList texts = LanguageFile::splitTexts(value, delimiter);
            while (texts.size() < count)
                texts.append(QString());
            texts.resize(count);
            QString joined;
            for (const QString &text : texts)
                joined += text + delimiter;
            // Values that come out unchanged are not set again.
            if (joined != value)
                doc.setValue(sectionName, key, joined);
        }
    }
    return doc.serialize();
}

LanguageCatalogue::SaveResult LanguageCatalogue::save(const QString &configPath, const QString &languageDir,
                                                      const QList<Entry> &entries, const FailureHook &hook)
{
    QStringList names;
    for (const Entry &entry : entries)
        names.append(entry.name);

    std::vector<PendingFile> files;
    // Every file is read before any is written, so a read failure returns with nothing on disk
    // changed.
    for (const QString &path : filesKeptInStep(languageDir)) {
        PendingFile file{path, {}, {}, {}};
        QString error;
        if (!readAll(path, file.oldBytes, error))
            return {path, error};
        file.newBytes = rewriteLanguageFile(file.oldBytes, names);
        files.push_back(std::move(file));
    }

    // Every new file is on disk before the first old one is replaced.
    for (PendingFile &file : files) {
        QString error;
        // The hook lets a caller refuse a step before it happens; a refusal here changes nothing,
        // since no original has been replaced yet.
        if (hook && !hook(Step::WriteTemporary, file.path))
            return {file.path, QStringLiteral("write refused")};
        if (!writeTemporary(file, error)) {
            qCWarning(lcLanguages) << "cannot write a temporary file for" << file.path << error;
            return {file.path, error};
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        QString error;
        const bool refused = hook && !hook(Step::Replace, files[i].path);
        if (refused || !replaceWithTemporary(files[i], error)) {
            qCWarning(lcLanguages) << "cannot replace" << files[i].path << error << "- putting back the others";
            // Files 0 to i - 1 were replaced; file i failed or was refused and still holds its old
            // bytes.
            restore(files, i);
            return {files[i].path, refused ? QStringLiteral("replace refused") : error};
        }
    }

    try {
        if (hook && !hook(Step::Replace, configPath))
            throw IniWriteError("replace refused");
        // The config is updated through IniFile; the Languages section is erased first so that
        // removed languages disappear, while ExtraIcons entries are only added or overwritten.
        IniFile(configPath).update([&entries](IniDocument &doc) {
            doc.eraseSection(LanguagesSection);
            for (const Entry &entry : entries) {
                doc.setValue(LanguagesSection, entry.name, QString::number(entry.flag));
                if (entry.flag > LastBuiltinFlag && !entry.picturePath.isEmpty())
                    doc.setValue(ExtraIconsSection, QString::number(entry.flag), entry.picturePath);
            }
        });
    } catch (const IniWriteError &e) {
        qCWarning(lcLanguages) << "cannot write the catalogue to" << configPath << e.what();
        // By now every language file has been replaced, so all of them are put back.
        restore(files, files.size());
        return {configPath, QString::fromLocal8Bit(e.what())};
    }
    // A default result means success.
    return {};
}
