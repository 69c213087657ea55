/*
 * Tests exclusion filters kept in the FILTERS table: the SQL clause FilterStore builds for each
 * dialect, the rows report 1 returns once clauses apply, the TFrmExcepcionesFilter dialog that
 * edits the lists, and that a save commits every change or none. Each test starts from a fresh
 * database filled by ReportFixture through datos, so no rows are shared between tests; PostgreSQL
 * cases skip when m_dbs has no server. initTestCase must run first: it sets the program's home,
 * starts PostgreSQL and routes message boxes to an interceptor that records their text in
 * m_messages and answers Yes.
 */
#include "FilterStore.h"
#include "ReportRun.h"
#include "TFrmExcepcionesFilter.h"

#include "../core/ReportFixture.h"
#include "TestDatabases.h"

#include "db/DbError.h"
#include "db/DbQuery.h"
#include "db/SqlDialect.h"
#include "db/TDatos.h"
#include "ui/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Each report period here starts and ends on this day; the fixture's log rows counted below fall
// on it.
const QDate day10{2024, 3, 10};
}

// Exclusion filters: clauses, their effect on real statements, the dialog, and saving as
// one transaction, on SQLite and PostgreSQL.
class tst_TFrmExcepcionesFilter : public QObject
{
    Q_OBJECT

    TestDatabases m_dbs;
    // Used as PALVORIN_HOME, and removed with the test object.
    QTemporaryDir m_home;
    // Texts of the message boxes shown, as caught by the interceptor; tests check it stays empty
    // or holds a given count.
    QStringList m_messages;

    std::unique_ptr<TDatos> datos(DbBackend backend)
    {
        // A fresh database of the chosen backend, filled with the fixture rows; the whole TDatos
        // is returned because the dialog is built from it, and its connection lives as long as it
        // does.
        auto d = std::make_unique<TDatos>(TDatos::Program::Reports);
        d->ADOConnection.setParams(m_dbs.fresh(backend));
        ReportFixture::fill(d->ADOConnection);
        return d;
    }

    static int report1Rows(DbConnection &db)
    {
        ReportRun run(db);
        // Report 1 for the one day, ordered by FECHA ascending, with the clauses FilterStore
        // builds from the stored entries and switches of kind 0.
        run.start({1, day10, day10, u"FECHA"_s, u" ASC"_s, FilterStore(db).buildClauses(0)});
        run.fetchAll();
        return run.rows()->rowCount();
    }

    static QStringList stored(DbConnection &db)
    {
        // Sorted on all four columns so the list compares regardless of insert order; a null
        // column reads as an empty string.
        QSqlQuery q = db.run(u"SELECT TYPE, HTTP, USUARIO, EQUIPO FROM FILTERS ORDER BY TYPE, HTTP, USUARIO, EQUIPO"_s);
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1|%2|%3|%4").arg(q.value(0).toString(), q.value(1).toString(),
                                                       q.value(2).toString(), q.value(3).toString());
        return rows;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before any TDatos is built.
        qputenv("PALVORIN_HOME", m_home.path().toUtf8());
        m_dbs.startPostgres();
        // Every message box is answered Yes without being shown, and its text kept.
        MessageBoxes::setInterceptor([this](MessageBoxes::Icon, const QString &, const QString &text) {
            m_messages << text;
            return MessageBoxes::Answer::Yes;
        });
    }

    void clauseText_data()
    {
        QTest::addColumn<DbBackend>("backend");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected");
        // Mode 0 excludes, mode 1 includes. SQLite's exclusion uses NOT IN with nulls filtered out
        // of the subquery, since NOT IN over a list holding NULL matches no row; rows whose own
        // value is null are dropped in every exclusion form.
        QTest::newRow("SQLite exclude") << DbBackend::SQLite << 0
            << " AND (LOG_APPS.USUARIO IS NOT NULL AND LOG_APPS.USUARIO NOT IN (SELECT FILTERS.\"USUARIO\" FROM FILTERS "
               "WHERE FILTERS.TYPE = 1 AND FILTERS.\"USUARIO\" IS NOT NULL))";
        // PostgreSQL and SQL Server use NOT EXISTS, each with its own identifier quoting;
        // PostgreSQL's column is lower case.
        QTest::newRow("PostgreSQL exclude") << DbBackend::PostgreSQL << 0
            << " AND (LOG_APPS.USUARIO IS NOT NULL AND NOT EXISTS (SELECT 1 FROM FILTERS WHERE FILTERS.TYPE = 1 AND "
               "FILTERS.\"usuario\" = LOG_APPS.USUARIO))";
        QTest::newRow("SQL Server exclude") << DbBackend::SqlServer << 0
            << " AND (LOG_APPS.USUARIO IS NOT NULL AND NOT EXISTS (SELECT 1 FROM FILTERS WHERE FILTERS.TYPE = 1 AND "
               "FILTERS.[USUARIO] = LOG_APPS.USUARIO))";
        QTest::newRow("SQL Server include") << DbBackend::SqlServer << 1
            << " AND LOG_APPS.USUARIO IN (SELECT FILTERS.[USUARIO] FROM FILTERS WHERE FILTERS.TYPE = 1 AND "
               "FILTERS.[USUARIO] IS NOT NULL)";
    }

    // A clause names the stored entries, whatever their number: the statement's size does not
    // grow with the list, and no value is written into it (so none can lose characters).
    void clauseText()
    {
        QFETCH(DbBackend, backend);
        QFETCH(int, mode);
        QFETCH(QString, expected);
        const SqlDialect &d = SqlDialect::forBackend(backend);
        const QString column = d.quoteIdentifier(u"USUARIO"_s);
        // The last argument says whether the filter is switched on.
        QCOMPARE(FilterStore::clause(d, 1, u"LOG_APPS.USUARIO"_s, column, mode, true), expected);
        QCOMPARE(FilterStore::clause(d, 1, u"LOG_APPS.USUARIO"_s, column, mode, false), u""_s);
        // An unknown mode, 5, adds nothing either.
        QCOMPARE(FilterStore::clause(d, 1, u"LOG_APPS.USUARIO"_s, column, 5, true), u""_s);
        // Three values give three rows of numbered placeholders, :v0 to :v2, with the kind written
        // as a literal and the values bound.
        const QString insert = FilterStore::insertStatement(0, d.quoteIdentifier(u"HTTP"_s), 3);
        QCOMPARE(insert, u"INSERT INTO FILTERS (TYPE,"_s + d.quoteIdentifier(u"HTTP"_s) + u") VALUES (0,:v0),(0,:v1),(0,:v2)"_s);
    }

    void largeAndForeignLists_data() { TestDatabases::addBackendColumn(); }

    // 100,000 entries (SQLite once refused a statement of about 1,000 comparisons), and
    // values in other scripts, stored and matched unchanged, in both modes.
    void largeAndForeignLists()
    {
        QFETCH(DbBackend, backend);
        if (!m_dbs.available(backend))
            QSKIP(qPrintable(m_dbs.skipReason(backend)));
        auto d = datos(backend);
        DbConnection &db = d->ADOConnection;
        // A visit on the day whose user and domain are written in other scripts, so foreign values
        // must match exactly.
        db.execute(u"INSERT INTO LOG_HTTP (USUARIO, EQUIPO, DATE, DOMINIO, URL, ESTADO) VALUES "
                   "(:u, 'PC09', :d, :o, 'http://x/', 0)"_s,
                   {{u"u"_s, QString::fromUtf8("\u041c\u0438\u0440")}, {u"d"_s, ReportFixture::ts(db, "2024-03-10 18:00:00")},
                    {u"o"_s, QString::fromUtf8("\u6771\u4eac.jp")}});
        QStringList domains;
        for (int i = 0; i < 100000; ++i)
            domains << QStringLiteral("filler%1.example").arg(i);
        domains << u"b.com"_s << QString::fromUtf8("\u6771\u4eac.jp");
        const QStringList users{QString::fromUtf8("\u041c\u0438\u0440"), QString::fromUtf8("\u00f1o\u00f1o \U0001F600")};
        TFilterSettings settings;
        // Only the first list, domains, is switched on; mode 0 excludes.
        settings.activate = {true, false, false};
        FilterStore store(db);
        // Lists go in the order domains, users, computers; the users list is stored even though it
        // is off.
        store.save(0, settings, {domains, users, QStringList{}});
        QCOMPARE(store.entries(0, 0).size(), domains.size());
        const QStringList storedUsers = store.entries(0, 1);
        QCOMPARE(QSet<QString>(storedUsers.cbegin(), storedUsers.cend()), QSet<QString>(users.cbegin(), users.cend()));
        // 8 allowed visits on the day: b.com's and the foreign domain's go.
        QCOMPARE(report1Rows(db), 6);
        // Mode 1 includes: only the visits to listed domains found in the log remain.
        db.execute(u"UPDATE opciones SET type_filter_http = 1"_s);
        QCOMPARE(report1Rows(db), 2);
        // The users list alone: the foreign user is kept only.
        db.execute(u"UPDATE opciones SET activate_filter_http = :f, activate_filter_http_users = :t, "
                   "type_filter_http_users = 1"_s, {{u"f"_s, false}, {u"t"_s, true}});
        QCOMPARE(report1Rows(db), 1);
        // The values offered exclude the entries, foreign ones included.
        QCOMPARE(store.available(0, 0, day10, day10), (QStringList{u"a.com"_s, u"c'q.com"_s}));
    }

    void filtersApplied_data()
    {
        QTest::addColumn<DbBackend>("backend");
        QTest::addColumn<int>("category");
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("rows");
        // Categories are 0 domains, 1 users, 2 computers. With no filter the day has seven rows,
        // as "switched off" shows.
        for (const auto &[name, backend] : {std::pair{"SQLite", DbBackend::SQLite}, {"PostgreSQL", DbBackend::PostgreSQL}}) {
            // Excluding a user also drops the row whose user is null.
            QTest::addRow("%s/exclude user with quote", name) << backend << 1 << true << 0 << QStringList{u"o'neil"_s} << 5;
            QTest::addRow("%s/include computer", name) << backend << 2 << true << 1 << QStringList{u"PC02"_s} << 2;
            QTest::addRow("%s/exclude domain with quote", name) << backend << 0 << true << 0 << QStringList{u"c'q.com"_s} << 5;
            QTest::addRow("%s/include two domains", name) << backend << 0 << true << 1 << QStringList{u"b.com"_s, u"c'q.com"_s} << 3;
            // An empty include list keeps all seven rows instead of matching none.
            QTest::addRow("%s/include, empty list", name) << backend << 0 << true << 1 << QStringList{} << 7;
            QTest::addRow("%s/switched off", name) << backend << 1 << false << 0 << QStringList{u"ana"_s} << 7;
        }
    }

    void filtersApplied()
    {
        QFETCH(DbBackend, backend);
        QFETCH(int, category);
        QFETCH(bool, on);
        QFETCH(int, mode);
        QFETCH(QStringList, values);
        QFETCH(int, rows);
        if (!m_dbs.available(backend))
            QSKIP(qPrintable(m_dbs.skipReason(backend)));
        auto d = datos(backend);
        TFilterSettings settings;
        settings.activate[std::size_t(category)] = on;
        settings.type[std::size_t(category)] = mode;
        std::array<QStringList, 3> lists;
        // Only the tested category gets values; the others stay empty and off.
        lists[std::size_t(category)] = values;
        FilterStore(d->ADOConnection).save(0, settings, lists);
        // Entries read back in the order saved, quotes intact.
        QCOMPARE(FilterStore(d->ADOConnection).entries(0, category), values);
        QCOMPARE(report1Rows(d->ADOConnection), rows);
    }

    void dialog()
    {
        auto d = datos(DbBackend::SQLite);
        QWidget parent;
        TFrmExcepcionesFilter dlg(*d, &parent);
        dlg.prepare(0, u"Navegación web"_s, u"Dominio de dirección URL"_s, day10, day10);
        // Offered values are sorted and none is excluded yet, since no entries are stored.
        QCOMPARE(dlg.availableValues(0), (QStringList{u"a.com"_s, u"b.com"_s, u"c'q.com"_s}));
        QCOMPARE(dlg.availableValues(1), (QStringList{u"ana"_s, u"bob"_s, u"o'neil"_s}));

        auto *tree = dlg.findChild<QTreeWidget *>(u"TreeView"_s);
        auto *box = dlg.findChild<QComboBox *>(u"cmb_aux_TabReport"_s);
        auto *add = dlg.findChild<QPushButton *>(u"BtnAdd"_s);
        // Add stays disabled until a value is picked.
        QVERIFY(!add->isEnabled());
        tree->setCurrentItem(tree->topLevelItem(1));
        QCOMPARE(box->count(), 3);
        box->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, which only a user pick sends, so it is emitted
        // by hand to enable Add.
        Q_EMIT box->activated(2);
        QVERIFY(add->isEnabled());
        add->click();
        // Adding moves the value from the offered list to the entries.
        QCOMPARE(dlg.entries(1), QStringList{u"o'neil"_s});
        QCOMPARE(dlg.availableValues(1), (QStringList{u"ana"_s, u"bob"_s}));
        // Text typed into the box is no value of the log: nothing is added, even when it
        // names one, until that value is chosen.
        box->setEditText(u"carol"_s);
        add->click();
        box->setCurrentIndex(0);
        // "bobby" is not the picked item's text, so it is refused too.
        box->setEditText(u"bobby"_s);
        add->click();
        QCOMPARE(dlg.entries(1), QStringList{u"o'neil"_s});
        QCOMPARE(dlg.availableValues(1), (QStringList{u"ana"_s, u"bob"_s}));
        // Refused typed text raises no message box.
        QVERIFY(m_messages.isEmpty());
        // Switches on the users category, the one shown.
        dlg.findChild<QCheckBox *>(u"chk_activate"_s)->setChecked(true);
        // Changes in one category stay while another is shown.
        tree->setCurrentItem(tree->topLevelItem(2));
        dlg.findChild<QPushButton *>(u"BtnAdd_All"_s)->click();
        QCOMPARE(dlg.entries(2).size(), 2);
        dlg.findChild<QPushButton *>(u"BtnDel_All"_s)->click();
        QCOMPARE(dlg.entries(2).size(), 0);
        // Removing all puts every value back on offer.
        QCOMPARE(dlg.availableValues(2), (QStringList{u"PC01"_s, u"PC02"_s}));
        tree->setCurrentItem(tree->topLevelItem(1));
        QCOMPARE(dlg.entries(1), QStringList{u"o'neil"_s});
        QVERIFY(dlg.settings().activate[1]);

        // Cancel stores nothing; OK stores the kind.
        dlg.reject();
        QVERIFY(stored(d->ADOConnection).isEmpty());
        dlg.findChild<QPushButton *>(u"BtnOK"_s)->click();
        // Type 0 and user o'neil, the other columns null; the computers list was left empty.
        QCOMPARE(stored(d->ADOConnection), QStringList{u"0||o'neil|"_s});
        // The same 5 rows as filtersApplied's exclusion of o'neil.
        QCOMPARE(report1Rows(d->ADOConnection), 5);
        // Next opening: the removed value comes back, the entry is listed.
        dlg.prepare(0, u"Navegación web"_s, u"Dominio de dirección URL"_s, day10, day10);
        QCOMPARE(dlg.entries(1), QStringList{u"o'neil"_s});
        QCOMPARE(dlg.availableValues(1), (QStringList{u"ana"_s, u"bob"_s}));
        // A period without log rows: no available value, entries still there.
        dlg.prepare(0, u"Navegación web"_s, u"Dominio de dirección URL"_s, QDate(2030, 1, 1), QDate(2030, 1, 1));
        QVERIFY(dlg.availableValues(1).isEmpty());
        QCOMPARE(dlg.entries(1), QStringList{u"o'neil"_s});
    }

    // A value offered in another letter case than an entry is not added twice.
    void addKnowsEntriesInAnyCase()
    {
        auto d = datos(DbBackend::SQLite);
        // An upper-case variant of the stored user, so the box offers O'NEIL beside the entry
        // o'neil.
        d->ADOConnection.execute(u"INSERT INTO LOG_HTTP (USUARIO, EQUIPO, DATE, DOMINIO, URL, ESTADO) VALUES "
                                 "('O''NEIL', 'PC02', '2024-03-10 14:00:00', 'b.com', 'http://b.com/', 0)"_s);
        // Default settings: the entry is stored with every switch left at its default.
        FilterStore(d->ADOConnection).save(0, {}, {QStringList{}, QStringList{u"o'neil"_s}, QStringList{}});
        QWidget parent;
        TFrmExcepcionesFilter dlg(*d, &parent);
        dlg.prepare(0, u"Navegación web"_s, u"Dominio de dirección URL"_s, day10, day10);
        dlg.findChild<QTreeWidget *>(u"TreeView"_s)->setCurrentItem(dlg.findChild<QTreeWidget *>(u"TreeView"_s)->topLevelItem(1));
        auto *box = dlg.findChild<QComboBox *>(u"cmb_aux_TabReport"_s);
        const int index = box->findText(u"O'NEIL"_s);
        QVERIFY(index >= 0);
        box->setCurrentIndex(index);
        // Emitted by hand, as in dialog, so Add is enabled.
        Q_EMIT box->activated(index);
        m_messages.clear();
        dlg.findChild<QPushButton *>(u"BtnAdd"_s)->click();
        QCOMPARE(dlg.entries(1), QStringList{u"o'neil"_s});
        // The refusal is announced once; m_messages was cleared so earlier boxes do not count.
        QCOMPARE(m_messages.size(), 1);
    }

    void saveIsAtomic_data()
    {
        QTest::addColumn<DbBackend>("backend");
        QTest::newRow("SQLite") << DbBackend::SQLite;
        QTest::newRow("PostgreSQL") << DbBackend::PostgreSQL;
    }

    // A failure in the middle of a save (here a trigger refusing one user) leaves the stored
    // entries and switches exactly as they were.
    void saveIsAtomic()
    {
        QFETCH(DbBackend, backend);
        if (!m_dbs.available(backend))
            QSKIP(qPrintable(m_dbs.skipReason(backend)));
        auto d = datos(backend);
        DbConnection &db = d->ADOConnection;
        FilterStore store(db);
        TFilterSettings before;
        before.activate = {true, false, false};
        // The state to keep: one domain entry, domains switched on.
        store.save(0, before, {QStringList{u"b.com"_s}, QStringList{}, QStringList{}});
        if (backend == DbBackend::SQLite) {
            // SQLite aborts the insert of any row whose user is "boom".
            db.execute(u"CREATE TRIGGER refuse BEFORE INSERT ON FILTERS WHEN NEW.USUARIO = 'boom' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
        } else {
            // PostgreSQL triggers run a function, so one is defined first.
            db.execute(u"CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN IF NEW.usuario = 'boom' THEN "
                       "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"_s);
            db.execute(u"CREATE TRIGGER refuse BEFORE INSERT ON FILTERS FOR EACH ROW EXECUTE FUNCTION refuse()"_s);
        }
        TFilterSettings after;
        after.activate = {false, true, true};
        after.type = {1, 1, 1};
        // Rows of this save may reach the table before "boom" is refused; every one must be
        // undone.
        QVERIFY_THROWS_EXCEPTION(DbError, store.save(0, after, {QStringList{u"a.com"_s, u"c'q.com"_s}, QStringList{u"ana"_s, u"boom"_s},
                                                                QStringList{u"PC01"_s}}));
        QCOMPARE(stored(db), QStringList{u"0|b.com||"_s});
        // The switches roll back with the entries, so they are written in the same transaction.
        QCOMPARE(store.readSettings(0), before);
        // The connection is usable afterwards and a good save goes through.
        store.save(0, after, {QStringList{u"a.com"_s}, QStringList{u"ana"_s}, QStringList{}});
        // a.com and ana; the trigger refuses neither.
        QCOMPARE(stored(db).size(), 2);
        QCOMPARE(store.readSettings(0), after);
    }
};

// QTEST_MAIN creates the application object the dialog's widgets need.
QTEST_MAIN(tst_TFrmExcepcionesFilter)
#include "tst_TFrmExcepcionesFilter.moc"
