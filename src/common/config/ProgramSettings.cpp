/*
 * Ties config.ini's path to IniFile. Each call builds a fresh IniFile for the path as it is then,
 * so reads see the current file and changes go through the locked update.
 */
#include "ProgramSettings.h"

#include "IniFile.h"
#include "ProgramFolder.h"

namespace {

QString languageSection()
{
    return QStringLiteral("Language");
}

} // namespace

QString ProgramSettings::path() const
{
    return m_path.isEmpty() ? ProgramFolder::configFile() : m_path;
}

IniDocument ProgramSettings::read() const
{
    return IniFile(path()).read();
}

void ProgramSettings::update(const std::function<void(IniDocument &)> &change) const
{
    IniFile(path()).update(change);
}

QString ProgramSettings::unreadableMessage(const IniDocument &document) const
{
    return IniFile::unreadableMessage(path(), document);
}

int ProgramSettings::language() const
{
    // The value lives under the key Language in the section Language, and an unset value gives
    // DefaultLanguage, which is 1.
    return read().intValue(languageSection(), languageSection(), DefaultLanguage);
}

void ProgramSettings::setLanguage(int language) const
{
    update([language](IniDocument &config) {
        config.setValue(languageSection(), languageSection(), QString::number(language));
    });
}
