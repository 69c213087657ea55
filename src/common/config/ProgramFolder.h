#pragma once

#include <QString>

// The folder every program path hangs from: the running executable's folder, or the
// folder named by PALVORIN_HOME (tests and packaging point it elsewhere).
class ProgramFolder
{
public:
    static QString path();
    // Program folder + fixed relative path, '/' separated ("database/config.ini").
    static QString file(const QString &relativePath);

    static QString configFile() { return file(QStringLiteral("database/config.ini")); }
    static QString embeddedDatabase() { return file(QStringLiteral("database/sql_plv_2009.db")); }
    static QString languageFile(const QString &formName)
    {
        return file(QStringLiteral("language/") + formName + QStringLiteral(".sil"));
    }
};
