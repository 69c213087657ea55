#include "LogWriter.h"
#include "SenderLog.h"

#include "db/DbConnection.h"
#include "db/DbError.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>

namespace {

using Log = ActivityEvent::Log;

QStringList columnsOf(Log log)
{
    switch (log) {
    case Log::Sessions:
        return {QStringLiteral("USUARIO"), QStringLiteral("EQUIPO"), QStringLiteral("TIME_START"), QStringLiteral("TIME_END")};
    case Log::Apps:
        return {QStringLiteral("USUARIO"), QStringLiteral("EQUIPO"), QStringLiteral("PATH"), QStringLiteral("VERSION"),
                QStringLiteral("TIME_START"), QStringLiteral("TIME_END")};
    case Log::Windows:
        return {QStringLiteral("USUARIO"), QStringLiteral("EQUIPO"), QStringLiteral("PATH"), QStringLiteral("VERSION"),
                QStringLiteral("TITLE"), QStringLiteral("TIME_START"), QStringLiteral("TIME_END")};
    case Log::Service:
        return {QStringLiteral("EQUIPO"), QStringLiteral("IP"), QStringLiteral("TYPE"), QStringLiteral("TIME")};
    }
    return {};
}

QVariant textOrNull(const QString &time)
{
    return time.isEmpty() ? QVariant{} : QVariant{time};
}

QString text(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

bool sameRow(const ActivityEvent &a, const ActivityEvent &b)
{
    return a.log == b.log && a.equipo == b.equipo && a.usuario == b.usuario && a.startSecs == b.startSecs;
}

} // namespace

QString LogWriter::timeText(std::int64_t secs)
{
    return secs == 0 ? QString{} : QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString LogWriter::tableOf(Log log)
{
    switch (log) {
    case Log::Sessions:
        return QStringLiteral("log_sessions");
    case Log::Apps:
        return QStringLiteral("LOG_APPS");
    case Log::Windows:
        return QStringLiteral("LOG_WINDOWS");
    case Log::Service:
        return QStringLiteral("log_service");
    }
    return {};
}

void LogWriter::write(const std::vector<ActivityEvent> &events)
{
    // First pass: pair each end with a row of this batch; the ends of older rows and the
    // closing of rows left open stay as updates, run in order before the new rows exist.
    std::vector<Row> rows;
    std::vector<const ActivityEvent *> updates;
    for (const ActivityEvent &e : events) {
        if (e.kind == ActivityEvent::Kind::Insert) {
            rows.push_back(Row{e, 0});
            continue;
        }
        bool paired = false;
        for (Row &row : rows) {
            if (row.event.log == Log::Service || row.endSecs != 0)
                continue;
            if (e.kind == ActivityEvent::Kind::CloseOpen && row.event.equipo == e.equipo) {
                row.endSecs = std::max(row.event.startSecs, e.timeSecs);
            } else if (e.kind == ActivityEvent::Kind::Close && sameRow(row.event, e)) {
                row.endSecs = e.timeSecs;
                paired = true;
                break;
            }
        }
        if (!paired)
            updates.push_back(&e);
    }

    m_connection.beginTransaction();
    try {
        for (const ActivityEvent *e : updates) {
            if (e->kind == ActivityEvent::Kind::Close)
                closeRow(*e);
            else
                closeOpenRows(*e);
        }
        for (Log log : {Log::Sessions, Log::Apps, Log::Windows, Log::Service}) {
            std::vector<const Row *> ofLog;
            for (const Row &row : rows) {
                if (row.event.log == log)
                    ofLog.push_back(&row);
            }
            for (size_t i = 0; i < ofLog.size(); i += kRowsPerStatement) {
                const size_t n = qMin<size_t>(kRowsPerStatement, ofLog.size() - i);
                insertRows(log, std::vector<const Row *>(ofLog.begin() + qsizetype(i), ofLog.begin() + qsizetype(i + n)));
            }
        }
        m_connection.commit();
    } catch (...) {
        try {
            m_connection.rollback();
        } catch (const DbError &error) {
            // the connection is gone: the server drops the transaction itself
            qCInfo(lcSender).noquote() << "activity logs: no rollback on a lost connection:" << error.message();
        }
        throw;
    }
}

void LogWriter::insertRows(Log log, const std::vector<const Row *> &rows)
{
    if (rows.empty())
        return;
    const QStringList columns = columnsOf(log);
    QStringList tuples;
    QVariantMap params;
    int r = 0;
    for (const Row *row : rows) {
        const ActivityEvent &e = row->event;
        QStringList names;
        for (const QString &column : columns) {
            const QString name = QStringLiteral("%1_%2").arg(column.toLower()).arg(r);
            names.append(QLatin1Char(':') + name);
            QVariant value;
            if (column == u"USUARIO")
                value = text(e.usuario);
            else if (column == u"EQUIPO")
                value = text(e.equipo);
            else if (column == u"PATH")
                value = text(e.path);
            else if (column == u"VERSION")
                value = text(e.version);
            else if (column == u"TITLE")
                value = text(e.title);
            else if (column == u"IP")
                value = text(e.ip);
            else if (column == u"TYPE")
                value = e.type;
            else if (column == u"TIME_START")
                value = timeText(e.startSecs);
            else if (column == u"TIME_END")
                value = textOrNull(timeText(row->endSecs));
            else if (column == u"TIME")
                value = timeText(e.timeSecs);
            params.insert(name, value);
        }
        tuples.append(u'(' + names.join(u", ") + u')');
        ++r;
    }
    m_connection.execute(u"INSERT INTO " + tableOf(log) + u" (" + columns.join(u", ") + u") VALUES " + tuples.join(u", "),
                         params);
}

void LogWriter::closeRow(const ActivityEvent &e)
{
    const int n = m_connection.execute(
        u"UPDATE " + tableOf(e.log)
            + u" SET TIME_END = :end WHERE EQUIPO = :equipo AND USUARIO = :usuario AND TIME_START = :start AND TIME_END IS NULL",
        {{QStringLiteral("end"), timeText(e.timeSecs)},
         {QStringLiteral("equipo"), text(e.equipo)},
         {QStringLiteral("usuario"), text(e.usuario)},
         {QStringLiteral("start"), timeText(e.startSecs)}});
    Q_UNUSED(n);   // 0: closed already (by the start after a crash), nothing to do
}

void LogWriter::closeOpenRows(const ActivityEvent &e)
{
    for (Log log : {Log::Sessions, Log::Apps, Log::Windows}) {
        m_connection.execute(u"UPDATE " + tableOf(log)
                                 + u" SET TIME_END = CASE WHEN TIME_START > :end1 THEN TIME_START ELSE :end2 END"
                                   u" WHERE EQUIPO = :equipo AND TIME_END IS NULL",
                             {{QStringLiteral("end1"), timeText(e.timeSecs)},
                              {QStringLiteral("end2"), timeText(e.timeSecs)},
                              {QStringLiteral("equipo"), text(e.equipo)}});
    }
}
