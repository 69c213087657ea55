/*
 * Builds a throwaway program folder and database for dialog tests. The constructor points
 * PALVORIN_HOME at a temporary folder, creates its language and database subfolders, copies the
 * shipped .sil language files from the source tree into it, and connects db to a fresh SQLite
 * database. The helpers insert groups and workstations and read a MAC address back; each insert
 * returns the new row's id, taken as the table's MAX(id). The folder is removed when the fixture
 * is destroyed, but PALVORIN_HOME still names it afterwards.
 */
#pragma once

#include "TestDatabases.h"
#include "db/DbConnection.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// A program folder with the shipped language files and a fresh SQLite database with the
// schema, for the action dialogs.
class ActionsFixture
{
public:
    ActionsFixture()
    {
        // Set first, before any dialog reads the variable.
        qputenv("PALVORIN_HOME", m_home.path().toUtf8());
        QDir(m_home.path()).mkpath(QStringLiteral("language"));
        QDir(m_home.path()).mkpath(QStringLiteral("database"));
        const QString source = qEnvironmentVariable("PALVORIN_SOURCE_DIR") + QStringLiteral("/data/language/");
        for (const QString &name : QDir(source).entryList({QStringLiteral("*.sil")}))
            QFile::copy(source + name, m_home.filePath(QStringLiteral("language/") + name));
        db.setParams(m_dbs.fresh(DbBackend::SQLite));
    }

    int addGroup(const QString &name)
    {
        db.execute(QStringLiteral("INSERT INTO grupos (nombre) VALUES (:n)"), {{QStringLiteral("n"), name}});
        // The first query only checks that a row came back; the id itself comes from a second
        // MAX(id) query in lastId.
        return db.run(QStringLiteral("SELECT MAX(id) FROM grupos")).next() ? lastId(QStringLiteral("grupos")) : 0;
    }
    int addPuesto(const QString &host, const QVariant &mac, int group = 0)
    {
        db.execute(QStringLiteral("INSERT INTO puestos (host, mac, grupo) VALUES (:h, :m, :g)"),
                   {{QStringLiteral("h"), host}, {QStringLiteral("m"), mac}, {QStringLiteral("g"), group}});
        // MAX(id) is the new row's id only while ids grow and nothing else inserts in between.
        return lastId(QStringLiteral("puestos"));
    }
    QString mac(int id)
    {
        QSqlQuery q = db.run(QStringLiteral("SELECT mac FROM puestos WHERE id = :id"), {{QStringLiteral("id"), id}});
        // An unknown id gives "<no row>", which differs from the empty string that a NULL mac
        // converts to.
        return q.next() ? q.value(0).toString() : QStringLiteral("<no row>");
    }

    DbConnection db;

private:
    int lastId(const QString &table)
    {
        QSqlQuery q = db.run(QStringLiteral("SELECT MAX(id) FROM ") + table);
        // MAX(id) on an empty table is NULL, and NULL converts to 0.
        return q.next() ? q.value(0).toInt() : 0;
    }

    QTemporaryDir m_home;
    TestDatabases m_dbs;
};
