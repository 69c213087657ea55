/*
 * Tests the database-backed workstation store against a real SQLite file that is built from the
 * console's schema in a temporary directory. The ConsoleDatabase helper inserts groups and
 * workstations through the data module's connection and reads single values back. Each test
 * inserts its rows, then calls openTables, then builds a DbWorkstationStore on the module and,
 * where needed, a ListaPuestos on that store. rows checks lookup by host, the full load with group
 * names joined in, and how the list treats a repeated host; saveState checks that
 * GuardarEstadoPuesto writes an entry's offline flag and volume back to its row.
 */
#include "DbWorkstationStore.h"
#include "agentlink/ListaPuestos.h"
#include "agentlink/TTareaCliente.h"

#include "db/DbConnection.h"
#include "db/TDatos.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The console's data module over a fresh SQLite database with the console's schema.
class ConsoleDatabase
{
public:
    // Points the connection at a file inside the temporary directory and runs each schema
    // statement of the connection's dialect, so every test starts from empty tables.
    ConsoleDatabase()
    {
        ConnectionParams params;
        params.backend = DbBackend::SQLite;
        params.databaseFile = m_dir.filePath(QStringLiteral("puestos.db"));
        datos.ADOConnection.setParams(params);
        for (const QString &statement : datos.ADOConnection.dialect().schemaStatements())
            datos.ADOConnection.execute(statement);
    }

    // Returns the new group's id as the largest ID in the table, which holds because rows are only
    // ever added here.
    int group(const QString &name)
    {
        datos.ADOConnection.execute(QStringLiteral("INSERT INTO grupos (Nombre) VALUES (:n)"),
                                    {{QStringLiteral("n"), name}});
        return lastId(QStringLiteral("grupos"), QStringLiteral("ID"));
    }

    // Group 0 and volume 0 are the defaults; group 0 is what the "sin grupo" row uses for a
    // workstation with no group.
    int workstation(const QString &host, int group = 0, int volume = 0)
    {
        datos.ADOConnection.execute(
            QStringLiteral("INSERT INTO puestos (host, grupo, volumen) VALUES (:h, :g, :v)"),
            {{QStringLiteral("h"), host}, {QStringLiteral("g"), group}, {QStringLiteral("v"), volume}});
        return lastId(QStringLiteral("puestos"), QStringLiteral("id"));
    }

    // Returns the first column of the first row, or a null QVariant when the query yields no rows.
    QVariant value(const QString &sql)
    {
        DbQuery query{datos.ADOConnection};
        query.setSql(sql);
        query.open();
        return query.eof() ? QVariant{} : query.value(query.columnNames().first());
    }

    TDatos datos{TDatos::Program::Console};

private:
    // On an empty table MAX is NULL, and toInt turns the null value into 0.
    int lastId(const QString &table, const QString &key)
    {
        return value(QStringLiteral("SELECT MAX(%1) FROM %2").arg(key, table)).toInt();
    }

    QTemporaryDir m_dir;
};

} // namespace

class tst_DbWorkstationStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rows();
    void saveState();
};

void tst_DbWorkstationStore::rows()
{
    ConsoleDatabase db;
    const int aula = db.group(QStringLiteral("Aula 1"));
    const int id = db.workstation(QStringLiteral("pc01"), aula, 7);
    // The group id aula + 40 has no grupos row, so the joined group name comes back empty.
    db.workstation(QStringLiteral("huerfano"), aula + 40);   // its group row is gone
    db.workstation(QStringLiteral("sin grupo"));
    // A second row with the same host, ungrouped and with volume 3; lookups by host must still
    // return the first one.
    db.workstation(QStringLiteral("pc01"), 0, 3);
    db.datos.openTables();
    DbWorkstationStore store{db.datos};

    QVERIFY(!store.findByHost(QStringLiteral("nadie")));
    QVERIFY(!store.findByHost(QStringLiteral("PC01")));   // the host is compared exactly
    // Of the two pc01 rows, the first one inserted is returned, with its id, volume 7 and group
    // name.
    const auto row = store.findByHost(QStringLiteral("pc01"));
    QVERIFY(row);
    QCOMPARE(row->id, id);
    QCOMPARE(row->volume, 7);
    QCOMPARE(row->groupName, QStringLiteral("Aula 1"));
    QCOMPARE(store.findByHost(QStringLiteral("huerfano"))->groupName, QString());

    // loadAll keeps insertion order and includes the orphan and ungrouped rows, which makes 4 in
    // all.
    const std::vector<WorkstationRow> all = store.loadAll();
    QCOMPARE(all.size(), std::size_t(4));
    QStringList hosts;
    for (const WorkstationRow &r : all)
        hosts << r.host + u'/' + r.groupName;
    QCOMPARE(hosts, (QStringList{u"pc01/Aula 1"_s, u"huerfano/"_s, u"sin grupo/"_s, u"pc01/"_s}));

    // Through the table: the second pc01 row takes the first one's values.
    ListaPuestos lista{store};
    // v is taken before loading; index 3 is the second pc01 row.
    const auto v = lista.locked();
    lista.CargarPuestos(false);
    QCOMPARE(lista.count(), 4);
    // The duplicate carries the first row's id and volume 7, not its own volume 3.
    QCOMPARE(v.at(3)->IdPuesto, id);
    QCOMPARE(v.at(3)->Volumen, 7);
}

void tst_DbWorkstationStore::saveState()
{
    ConsoleDatabase db;
    const int id = db.workstation(QStringLiteral("pc01"));
    db.datos.openTables();
    DbWorkstationStore store{db.datos};
    ListaPuestos lista{store};
    const auto v = lista.locked();
    // The new entry starts out offline, since the first save writes sinconex "1" without the test
    // ever setting the flag.
    lista.AnadirPuesto(QStringLiteral("pc01"), false);
    TTareaCliente *e = v.at(0);
    e->Volumen = 30000;
    lista.GuardarEstadoPuesto(e);
    // Shared tail for the single-value queries on this workstation's row.
    const QString row = QStringLiteral(" FROM puestos WHERE id = %1").arg(id);
    QCOMPARE(db.value(QStringLiteral("SELECT sinconex") + row).toString(), QStringLiteral("1"));
    QCOMPARE(db.value(QStringLiteral("SELECT volumen") + row).toInt(), 30000);
    e->SinConexion = false;
    // A second save after clearing the flag turns sinconex to "0", so each call writes the entry's
    // current state.
    lista.GuardarEstadoPuesto(e);
    QCOMPARE(db.value(QStringLiteral("SELECT sinconex") + row).toString(), QStringLiteral("0"));
}

QTEST_GUILESS_MAIN(tst_DbWorkstationStore)
#include "tst_DbWorkstationStore.moc"
