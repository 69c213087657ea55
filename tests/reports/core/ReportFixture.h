/*
 * Fills a test database with fixed rows in six log tables: web visits, applications, windows,
 * print jobs, sessions and service events. Each table's rows sit in a local array of plain
 * structs, and a loop inserts them one by one with named parameters. ts and s turn C strings into
 * bound values, and a null pointer becomes a null QVariant, which the insert stores as NULL. The
 * tables must already exist in the connection passed in.
 */
#pragma once

#include "db/DbConnection.h"

#include <QDateTime>
#include <QVariant>

using namespace Qt::StringLiterals;

// The small activity log every reports test runs on: known rows around 10 March 2024,
// with edge times (00:00:00, 23:59:59), unfinished intervals, quotes in names, a null user,
// durations of 70000 and 90000 seconds, unknown service kinds.
namespace ReportFixture {

// The text must have the form "yyyy-MM-dd HH:mm:ss". The database's dialect decides how the
// resulting time is bound.
inline QVariant ts(DbConnection &db, const char *text)
{
    // A null end time stands for an interval that has not finished.
    if (!text)
        return QVariant();
    return db.dialect().timestampValue(QDateTime::fromString(QString::fromLatin1(text), u"yyyy-MM-dd HH:mm:ss"_s));
}

inline QVariant s(const char *text)
{
    // UTF-8 decoding; nullptr gives the null user of the last web row.
    return text ? QVariant(QString::fromUtf8(text)) : QVariant();
}

inline void fill(DbConnection &db)
{
    // state is bound as ESTADO. Day 10 is bracketed by rows at 23:59:59 on the 9th and 00:00:00 on
    // the 11th to test range edges.
    struct Http { const char *user, *pc, *date, *domain, *url; int state; };
    const Http http[] = {
        {"ana", "PC01", "2024-03-10 00:00:00", "a.com", "http://a.com/", 0},
        {"ana", "PC01", "2024-03-10 23:59:59", "a.com", "http://a.com/x.exe", 0},
        {"bob", "PC02", "2024-03-10 12:00:00", "b.com", "http://b.com/f.MPEG", 1},
        {"o'neil", "PC02", "2024-03-10 13:00:00", "b.com", "http://b.com/", 0},
        {"bob", "PC03", "2024-03-09 23:59:59", "a.com", "http://a.com/old.zip", 0},
        {"bob", "PC03", "2024-03-11 00:00:00", "c.com", "http://c.com/a.exe.html", 0},
        {"ana", "PC01", "2024-03-10 08:00:00", "c'q.com", "http://cq.com/song.mp3", 0},
        {"bob", "PC02", "2024-03-10 15:00:00", "a.com", "http://a.com/y", 0},
        {"ana", "PC01", "2024-03-10 16:00:00", "c'q.com", "http://cq.com/", 0},
        {"ana", "PC01", "2024-03-12 10:00:00", "x.com", "http://x.com/", 0},
        {"ana", "PC01", "2024-03-12 11:00:00", "y.com", "http://y.com/", 0},
        {nullptr, "PC01", "2024-03-10 17:00:00", "a.com", "http://a.com/z", 0},
    };
    for (const Http &r : http)
        db.execute(u"INSERT INTO LOG_HTTP (USUARIO, EQUIPO, DATE, DOMINIO, URL, ESTADO) VALUES (:u, :e, :d, :o, :l, :s)"_s,
                   {{u"u"_s, s(r.user)}, {u"e"_s, s(r.pc)}, {u"d"_s, ts(db, r.date)}, {u"o"_s, s(r.domain)}, {u"l"_s, s(r.url)},
                    {u"s"_s, r.state}});

    // bob's Word runs from 23:00:00 to 18:26:40 the next day, which is 70000 seconds (19:26:40).
    // The Game row runs from 10:00:00 to 11:00:00 the next day, which is 90000 seconds.
    struct App { const char *user, *pc, *path, *version, *start, *end; int allowed; };
    const App apps[] = {
        {"ana", "PC01", "c:\\w.exe", "Word", "2024-03-10 08:00:00", "2024-03-10 08:01:10", 1},
        {"bob", "PC02", "c:\\w.exe", "Word", "2024-03-10 23:00:00", "2024-03-11 18:26:40", 1},
        {"ana", "PC01", "c:\\x.exe", "Excel", "2024-03-10 09:00:00", nullptr, 1},
        {"bob", "PC02", "c:\\g.exe", "Game", "2024-03-10 10:00:00", "2024-03-11 11:00:00", 0},
        {"ana", "PC01", "c:\\x.exe", "Excel", "2024-03-10 11:00:00", "2024-03-10 12:00:00", 1},
    };
    for (const App &r : apps)
        db.execute(u"INSERT INTO LOG_APPS (USUARIO, EQUIPO, PATH, VERSION, TIME_START, TIME_END, ALLOWED) "
                   "VALUES (:u, :e, :p, :v, :s, :t, :a)"_s,
                   {{u"u"_s, s(r.user)}, {u"e"_s, s(r.pc)}, {u"p"_s, s(r.path)}, {u"v"_s, s(r.version)}, {u"s"_s, ts(db, r.start)},
                    {u"t"_s, ts(db, r.end)}, {u"a"_s, r.allowed}});

    // Titles include a quote ("Doc 'one'"), and one window has no end time.
    struct Win { const char *user, *pc, *path, *version, *title, *start, *end; };
    const Win windows[] = {
        {"ana", "PC01", "c:\\w.exe", "Word", "Doc 'one'", "2024-03-10 08:00:00", "2024-03-10 08:00:30"},
        {"bob", "PC02", "c:\\n.exe", "Notepad", "x", "2024-03-10 09:00:00", nullptr},
        {"bob", "PC02", "c:\\w.exe", "Word", "y", "2024-03-10 10:00:00", "2024-03-10 10:01:00"},
        {"ana", "PC01", "c:\\n.exe", "Notepad", "z", "2024-03-10 11:00:00", "2024-03-10 11:20:00"},
    };
    for (const Win &r : windows)
        db.execute(u"INSERT INTO LOG_WINDOWS (USUARIO, EQUIPO, PATH, VERSION, TITLE, TIME_START, TIME_END) "
                   "VALUES (:u, :e, :p, :v, :x, :s, :t)"_s,
                   {{u"u"_s, s(r.user)}, {u"e"_s, s(r.pc)}, {u"p"_s, s(r.path)}, {u"v"_s, s(r.version)}, {u"x"_s, s(r.title)},
                    {u"s"_s, ts(db, r.start)}, {u"t"_s, ts(db, r.end)}});

    // copies and pages are separate counts, e.g. 2 copies of 3 pages for a.doc.
    struct Job { const char *user, *pc, *printer, *date, *doc; int copies, pages, allowed; };
    const Job jobs[] = {
        {"ana", "PC01", "HP", "2024-03-10 09:00:00", "a.doc", 2, 3, 1},
        {"bob", "PC02", "HP", "2024-03-10 10:00:00", "b.doc", 1, 4, 0},
        {"ana", "PC01", "Canon", "2024-03-10 11:00:00", "c.doc", 5, 1, 1},
    };
    for (const Job &r : jobs)
        db.execute(u"INSERT INTO LOG_PRINTERS (USUARIO, EQUIPO, PRINTER, DATE, DOCUMENTO, COPIES, PAGES, ALLOWED) "
                   "VALUES (:u, :e, :p, :d, :o, :c, :g, :a)"_s,
                   {{u"u"_s, s(r.user)}, {u"e"_s, s(r.pc)}, {u"p"_s, s(r.printer)}, {u"d"_s, ts(db, r.date)}, {u"o"_s, s(r.doc)},
                    {u"c"_s, r.copies}, {u"g"_s, r.pages}, {u"a"_s, r.allowed}});

    // The first session lasts 3725 seconds (01:02:05). The last crosses midnight and lasts 10
    // seconds.
    struct Session { const char *user, *pc, *start, *end; };
    const Session sessions[] = {
        {"ana", "PC01", "2024-03-10 08:00:00", "2024-03-10 09:02:05"},
        {"bob", "PC02", "2024-03-10 10:00:00", nullptr},
        {"bob", "PC02", "2024-03-10 23:59:59", "2024-03-11 00:00:09"},
    };
    for (const Session &r : sessions)
        db.execute(u"INSERT INTO log_sessions (USUARIO, EQUIPO, TIME_START, TIME_END) VALUES (:u, :e, :s, :t)"_s,
                   {{u"u"_s, s(r.user)}, {u"e"_s, s(r.pc)}, {u"s"_s, ts(db, r.start)}, {u"t"_s, ts(db, r.end)}});

    // Three rows with TYPE values 0, 3 and 7.
    struct Service { const char *pc, *ip; int type; const char *time; };
    const Service service[] = {
        {"PC01", "127.0.1.1", 0, "2024-03-10 07:00:00"},
        {"PC02", "127.0.1.2", 3, "2024-03-10 20:00:00"},
        {"PC03", "127.0.1.3", 7, "2024-03-10 21:00:00"},
    };
    for (const Service &r : service)
        db.execute(u"INSERT INTO log_service (EQUIPO, IP, TYPE, TIME) VALUES (:e, :i, :t, :w)"_s,
                   {{u"e"_s, s(r.pc)}, {u"i"_s, s(r.ip)}, {u"t"_s, r.type}, {u"w"_s, ts(db, r.time)}});
}

} // namespace ReportFixture
