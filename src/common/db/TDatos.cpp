/*
 * Builds a program's data module. The constructor picks one binding list by program and creates a
 * DbTable on the shared ADOConnection for each entry, stored with its data-set name. openTables
 * opens them in list order and checks each against RequiredSchema; any failure closes all the
 * tables again before it throws. table() looks a table up by its data-set name.
 */
#include "TDatos.h"

#include "DbError.h"
#include "RequiredSchema.h"

namespace {

struct Binding
{
    const char *dataSet;
    const char *table;
    const char *key;    // empty: read-only
};

// Reports and Viewer both bind the opciones table, under different data-set names ("Options" and
// "Opciones"), so a lookup by name depends on the program.
constexpr Binding consoleTables[] = {
    {"Grupos", "grupos", "ID"},
    {"Opciones", "opciones", ""},
    {"Copias", "copias", ""},
    {"Impresoras", "impresoras", "ID"},
    {"TContador", "contador", ""},
    {"Puestos", "puestos", "id"},
    {"UDart", "udart", ""},
};
constexpr Binding reportsTables[] = {
    {"Operadores", "operadores", "ID"},
    {"Options", "opciones", ""},
};
constexpr Binding viewerTables[] = {
    {"Opciones", "opciones", ""},
};

} // namespace

TDatos::TDatos(Program program)
    : m_program{program}
{
    const auto add = [this](const auto &bindings) {
        for (const Binding &b : bindings)
            m_tables.emplace_back(QLatin1String(b.dataSet),
                                  std::make_unique<DbTable>(ADOConnection, QLatin1String(b.table), QLatin1String(b.key)));
    };
    switch (program) {
    case Program::Console:
        add(consoleTables);
        break;
    case Program::Reports:
        add(reportsTables);
        break;
    case Program::Viewer:
        add(viewerTables);
        break;
    }
}

void TDatos::openTables()
{
    QStringList missing;
    try {
        // Missing columns are gathered from every table before anything is thrown, so a single
        // message names them all.
        for (auto &[name, table] : m_tables) {
            table->open();
            if (const RequiredTable *required = RequiredSchema::table(table->tableName()))
                missing << RequiredSchema::missingColumns(*required, table->columnNames());
        }
    } catch (const DbError &) {
        closeTables();
        throw;
    }
    if (!missing.isEmpty()) {
        closeTables();
        throw DbError(QStringLiteral("The database lacks the column(s) %1").arg(missing.join(QStringLiteral(", "))));
    }
}

void TDatos::closeTables()
{
    for (auto &entry : m_tables)
        entry.second->close();
}

DbTable *TDatos::table(const QString &name)
{
    for (auto &[dataSet, table] : m_tables) {
        // Case-insensitive: "puestos" finds "Puestos"; the first match in binding order wins.
        if (dataSet.compare(name, Qt::CaseInsensitive) == 0)
            return table.get();
    }
    return nullptr;
}
