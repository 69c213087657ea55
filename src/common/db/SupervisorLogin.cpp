/*
 * Checks supervisor logins against the OPERADORES table through the shared QAuxiliar query of
 * TDatos. connectTo() tests the parameters on a throwaway connection before giving them to
 * ADOConnection. supervisors() and check() then query through that shared connection. remember()
 * and preselected() read and write only the IniDocument.
 */
#include "SupervisorLogin.h"

#include "config/IniDocument.h"
#include "db/DbError.h"
#include "db/PasswordCipher.h"
#include "db/TDatos.h"

#include <QFileInfo>

SupervisorLogin::SupervisorLogin(TDatos &datos, QString permissionColumn)
    : m_datos{datos}, m_permissionColumn{std::move(permissionColumn)}
{
}

void SupervisorLogin::connectTo(const ConnectionParams &params)
{
    // The file is checked first, so the error names the missing file.
    if (params.backend == DbBackend::SQLite && !QFileInfo(params.databaseFile).isFile())
        throw DbError(QStringLiteral("The database file \"%1\" does not exist.").arg(params.databaseFile));
    // If open throws, ADOConnection keeps its previous parameters.
    DbConnection test;
    test.setParams(params);
    test.open();
    test.close();
    m_datos.ADOConnection.setParams(params);
}

QStringList SupervisorLogin::supervisors()
{
    DbQuery &q = m_datos.QAuxiliar;
    q.setSql(QStringLiteral("SELECT * FROM OPERADORES"));
    q.clearParams();
    q.open();
    QStringList names;
    for (q.first(); !q.eof(); q.next())
        names << q.asString(QStringLiteral("NOMBRE"));
    q.close();
    return names;
}

SupervisorLogin::Result SupervisorLogin::check(const QString &name, const QString &password)
{
    DbQuery &q = m_datos.QAuxiliar;
    q.setSql(QStringLiteral("SELECT * FROM OPERADORES WHERE NOMBRE = :nombre AND PASS = :pass"));
    q.clearParams();
    q.setParam(QStringLiteral("nombre"), name);
    q.setParam(QStringLiteral("pass"), password);
    q.open();
    // An unknown name and a wrong password both give no row, and so both give Unknown.
    if (q.recordCount() == 0) {
        q.close();
        return Result::Unknown;
    }
    // m_permissionColumn picks which column of the operator row grants access.
    const bool allowed = q.asBoolean(m_permissionColumn);
    q.close();
    return allowed ? Result::Admitted : Result::NoPermission;
}

void SupervisorLogin::disconnect()
{
    m_datos.ADOConnection.close();
}

void SupervisorLogin::remember(IniDocument &ini, const QString &name, const QString &password, bool rememberPassword)
{
    // The operator name is the key, with an empty value; preselected reads these keys back.
    ini.setValue(QStringLiteral("OPERATOR"), name, {});
    if (rememberPassword)
        ini.setValue(QStringLiteral("OPERATOR_PWD"), name, EncryptText(password));
    else
        ini.removeKey(QStringLiteral("OPERATOR_PWD"), name);
}

int SupervisorLogin::preselected(const IniDocument &ini, const QStringList &names)
{
    const QStringList operators = ini.keys(QStringLiteral("OPERATOR"));
    // Only exactly one remembered operator preselects a name; none or several give index 0.
    if (operators.size() != 1)
        return 0;
    for (int i = 0; i < names.size(); ++i) {
        // Names match without regard to case, and no match also gives 0.
        if (names.at(i).compare(operators.constFirst(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return 0;
}
