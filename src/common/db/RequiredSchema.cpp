/*
 * Checks a connected database against a fixed list of the tables and columns the programs bind.
 * tables builds that list once from space-separated column words, and table and missingColumns
 * compare names without regard to case. missing probes each table with an empty query, reads the
 * column names of its result and collects whatever is absent, then probes the dbo.DateOnly
 * function on server backends.
 */
#include "RequiredSchema.h"

#include "DbConnection.h"
#include "DbError.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QStringList words(const char *text)
{
    // SkipEmptyParts makes doubled spaces in the lists harmless.
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

const std::vector<RequiredTable> &RequiredSchema::tables()
{
    // Built on the first call and kept for the program's life, so table() can hand out pointers
    // into it.
    static const std::vector<RequiredTable> list = {
        {QStringLiteral("puestos"),
         words("id npuesto ip passvnc ip1 ip2 ip3 ip4 host estado sinconex tiempointercambio cuenta pass "
               "cerraraut descuento mac libre grupo volumen aci CreditoImpresion PausarImpresion "
               "CreditoTiempo NivelSeguridad SeguridadUsuario")},
        {QStringLiteral("grupos"), words("ID Nombre")},
        {QStringLiteral("OPERADORES"),
         words("ID NOMBRE PASS ACCESOQM ACCESOCONF CONFPUE GRUPOS DETCONT DESADM APAGA1 DESACTIVA APAGATODOS "
               "CONFOP ACCESOINF DISINFORMES ACCESOVISOR")},
        {QStringLiteral("opciones"),
         words("idioma ping "
               "activate_filter_http activate_filter_http_users activate_filter_http_equipos "
               "type_filter_http type_filter_http_users type_filter_http_equipos "
               "activate_filter_apps activate_filter_apps_users activate_filter_apps_equipos "
               "type_filter_apps type_filter_apps_users type_filter_apps_equipos "
               "activate_filter_windows activate_filter_windows_users activate_filter_windows_equipos "
               "type_filter_windows type_filter_windows_users type_filter_windows_equipos "
               "activate_filter_printers activate_filter_printers_users activate_filter_printers_equipos "
               "type_filter_printers type_filter_printers_users type_filter_printers_equipos")},
        {QStringLiteral("FILTERS"), words("TYPE HTTP USUARIO EQUIPO APP WINDOW PRINTER")},
        {QStringLiteral("LOG_HTTP"), words("ID USUARIO EQUIPO DATE DOMINIO URL ESTADO")},
        {QStringLiteral("LOG_APPS"), words("USUARIO EQUIPO PATH VERSION TIME_START TIME_END ALLOWED")},
        {QStringLiteral("LOG_WINDOWS"), words("USUARIO EQUIPO PATH VERSION TITLE TIME_START TIME_END")},
        {QStringLiteral("LOG_PRINTERS"), words("USUARIO EQUIPO PRINTER DATE DOCUMENTO COPIES PAGES ALLOWED")},
        {QStringLiteral("log_sessions"), words("USUARIO EQUIPO TIME_START TIME_END")},
        {QStringLiteral("log_service"), words("EQUIPO IP TYPE TIME")},
        {QStringLiteral("copias"), words("CODIGO DESCRIPCION PRECIO NUM_COPIAS")},
        {QStringLiteral("impresoras"), words("ID Nom cod_Art Mon_local gen_tick")},
        {QStringLiteral("contador"), words("num_ticket")},
        {QStringLiteral("udart"), words("UD")},
    };
    return list;
}

const RequiredTable *RequiredSchema::table(const QString &name)
{
    for (const RequiredTable &t : tables()) {
        // A linear scan where the first case-insensitive match wins, so "operadores" finds
        // OPERADORES.
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

QStringList RequiredSchema::missingColumns(const RequiredTable &table, const QStringList &present)
{
    QStringList missing;
    for (const QString &column : table.columns) {
        if (!present.contains(column, Qt::CaseInsensitive))
            missing << table.name + QLatin1Char('.') + column;
    }
    return missing;
}

QStringList RequiredSchema::missing(DbConnection &connection)
{
    connection.open();
    QStringList missing;
    for (const RequiredTable &table : tables()) {
        QStringList present;
        try {
            // WHERE 1 = 0 returns no rows but still yields the column record, so the check reads
            // no data.
            QSqlQuery query = connection.run(QStringLiteral("SELECT * FROM ") + table.name + QStringLiteral(" WHERE 1 = 0"));
            const QSqlRecord record = query.record();
            for (int i = 0; i < record.count(); ++i)
                present << record.fieldName(i);
        } catch (const DbError &) {
            missing << table.name;
            continue;
        }
        missing << missingColumns(table, present);
    }
    // SQLite is not expected to have the function, so only server backends are probed.
    if (connection.params().backend != DbBackend::SQLite) {
        try {
            // PostgreSQL gets LOCALTIMESTAMP and SQL Server CURRENT_TIMESTAMP as the argument; a
            // failure of either call reports the function as missing.
            connection.run(connection.params().backend == DbBackend::PostgreSQL
                               ? QStringLiteral("SELECT dbo.DateOnly(LOCALTIMESTAMP)")
                               : QStringLiteral("SELECT dbo.DateOnly(CURRENT_TIMESTAMP)"));
        } catch (const DbError &) {
            missing << QStringLiteral("dbo.DateOnly");
        }
    }
    // Entries keep the order of tables(), with each table's columns in list order and dbo.DateOnly
    // last.
    return missing;
}
