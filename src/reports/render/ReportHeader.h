#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// What a printed report says about itself in its page header and footer.
struct ReportHeader
{
    QString title;           // used when the template gives no title of its own
    QDate from, to;          // the period, both days included
    QString supervisor;
    QString server, database;
    QDateTime printed;       // the print date; invalid means "now" when the report is rendered
    // Language of the printed labels ("Página n de m"): 1 Spanish (built-in), 2 English...;
    // 0 takes the active language of config.ini.
    int language{0};

    // The header of one run: every caller (preview, window export, command-line export)
    // fills it here, so that they print the same.
    static ReportHeader forRun(const QString &title, QDate from, QDate to, const QString &supervisor,
                               const QString &server, const QString &database, int language)
    {
        ReportHeader header;
        header.title = title;
        header.from = from;
        header.to = to;
        header.supervisor = supervisor;
        header.server = server;
        header.database = database;
        header.language = language;
        return header;
    }
};
