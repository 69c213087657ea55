#include "ActivitySpool.h"
#include "LocalTime.h"
#include "RecorderLog.h"

#include <sqlite3.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

// One prepared statement, finalized when it goes out of scope.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            logWarning(lcRecorder) << "spool: " << sqlite3_errmsg(db);
            m_stmt = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    void bind(int index, std::int64_t value) { sqlite3_bind_int64(m_stmt, index, value); }
    void bind(int index, const std::string &text)
    {
        sqlite3_bind_text(m_stmt, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
    // A time, in the spool's text form; none is NULL.
    void bindTime(int index, std::int64_t secs)
    {
        if (secs == 0)
            sqlite3_bind_null(m_stmt, index);
        else
            bind(index, LocalTime::spoolText(secs));
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_ERROR; }
    bool run() { return step() == SQLITE_DONE; }
    void reset()
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    std::string text(int column) const
    {
        const auto *data = sqlite3_column_text(m_stmt, column);
        return data ? std::string{reinterpret_cast<const char *>(data), std::size_t(sqlite3_column_bytes(m_stmt, column))}
                    : std::string{};
    }
    std::int64_t time(int column) const { return LocalTime::parse(text(column)).value_or(0); }

private:
    sqlite3_stmt *m_stmt{nullptr};
};

} // namespace

ActivitySpool::~ActivitySpool()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

std::string ActivitySpool::lastError() const
{
    return m_db ? sqlite3_errmsg(m_db) : "not open";
}

bool ActivitySpool::exec(const char *sql) const
{
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    logWarning(lcRecorder) << "spool: " << (message ? message : lastError().c_str());
    sqlite3_free(message);
    return false;
}

std::int64_t ActivitySpool::number(const char *sql) const
{
    Statement query{m_db, sql};
    if (query.step() == SQLITE_ROW)
        return query.integer(0);
    logWarning(lcRecorder) << "spool: " << lastError();
    return 0;
}

bool ActivitySpool::open(const std::string &path, std::int64_t maxEvents)
{
    m_maxEvents = maxEvents < 1 ? 1 : maxEvents;
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::absolute(path, ignored).parent_path(), ignored);
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        m_error = path + ": " + lastError();
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    }
    // The service and the sender take turns at the file: a write waits for the other's.
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // WAL with normal syncing: a committed event survives a crash of the agent, and at worst
    // the last moments are lost with power. WAL also lets the sender read while the service
    // appends.
    // The spool is written a row at a time and read a batch at a time, front to back: a small
    // page cache serves that as well as SQLite's default 2 MB, which a long backlog after an
    // outage would fill and keep. No memory mapping of the file either.
    const std::string cache = "PRAGMA cache_size=-" + std::to_string(kCacheKiB);
    const bool ready = exec("PRAGMA journal_mode=WAL") && exec("PRAGMA synchronous=NORMAL") && exec(cache.c_str())
        && exec("PRAGMA mmap_size=0")
        && exec("CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY AUTOINCREMENT, kind INTEGER, log INTEGER, "
                "equipo TEXT, usuario TEXT, path TEXT, version TEXT, title TEXT, ip TEXT, type INTEGER, "
                "start TEXT, time TEXT)")
        && exec("CREATE TABLE IF NOT EXISTS refused AS SELECT * FROM events WHERE 0")
        && exec("CREATE TABLE IF NOT EXISTS state (key TEXT PRIMARY KEY, value TEXT)");
    if (!ready) {
        m_error = path + ": cannot create the spool tables: " + lastError();
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    }
    // Window titles are private: the spool is the agent's alone (SQLite gives its -wal and
    // -shm files the same permissions).
    if (::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0)
        logWarning(lcRecorder) << "spool: cannot make " << path << " private to the agent";
    return true;
}

bool ActivitySpool::append(const std::vector<ActivityEvent> &events)
{
    if (events.empty())
        return true;
    if (!m_db)
        return false;
    const auto lost = [&](const std::string &why) {
        exec("ROLLBACK");
        logWarning(lcRecorder) << "spool: cannot keep " << events.size() << " events: " << why;
        setState("dropped", std::to_string(dropped() + std::int64_t(events.size())));
        return false;
    };
    // IMMEDIATE: the write lock is taken (or waited for) now, not upgraded later, which the
    // other process's write could make fail at once.
    if (!exec("BEGIN IMMEDIATE"))
        return lost(lastError());
    {
        Statement insert{m_db, "INSERT INTO events (kind, log, equipo, usuario, path, version, title, ip, type, start, time) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"};
        for (const ActivityEvent &e : events) {
            insert.reset();
            insert.bind(1, std::int64_t(e.kind));
            insert.bind(2, std::int64_t(e.log));
            insert.bind(3, e.equipo);
            insert.bind(4, e.usuario);
            insert.bind(5, e.path);
            insert.bind(6, e.version);
            insert.bind(7, e.title);
            insert.bind(8, e.ip);
            insert.bind(9, std::int64_t(e.type));
            insert.bindTime(10, e.startSecs);
            insert.bindTime(11, e.timeSecs);
            if (!insert.run())
                return lost(lastError());
        }
    }
    // The bound, from the file as it is in this transaction (the sender removes events in
    // between). The span of ids is read off the index's ends; only when it is over the bound
    // (there may be gaps: events set aside) are the events counted.
    std::int64_t over = 0;
    if (number("SELECT MAX(id) - MIN(id) + 1 FROM events") > m_maxEvents)
        over = number("SELECT COUNT(*) FROM events") - m_maxEvents;
    std::int64_t droppedNow = 0;
    if (over > 0) {
        Statement drop{m_db, "DELETE FROM events WHERE id IN (SELECT id FROM events ORDER BY id LIMIT ?)"};
        drop.bind(1, over);
        if (!drop.run())
            return lost(lastError());
        droppedNow = dropped() + over;
        Statement counter{m_db, "INSERT OR REPLACE INTO state (key, value) VALUES ('dropped', ?)"};
        counter.bind(1, std::to_string(droppedNow));
        if (!counter.run())
            return lost(lastError());
    }
    if (!exec("COMMIT"))
        return lost(lastError());
    if (over > 0) {
        logWarning(lcRecorder) << "spool full (" << m_maxEvents << " events): dropped the " << over
                               << " oldest; dropped so far: " << droppedNow;
    }
    return true;
}

std::vector<ActivitySpool::Entry> ActivitySpool::front(int count) const
{
    std::vector<Entry> entries;
    if (!m_db)
        return entries;
    Statement query{m_db, "SELECT id, kind, log, equipo, usuario, path, version, title, ip, type, start, time "
                          "FROM events ORDER BY id LIMIT ?"};
    query.bind(1, std::int64_t(count));
    int r = SQLITE_ROW;
    while ((r = query.step()) == SQLITE_ROW) {
        Entry entry;
        entry.id = query.integer(0);
        ActivityEvent &e = entry.event;
        e.kind = ActivityEvent::Kind(query.integer(1));
        e.log = ActivityEvent::Log(query.integer(2));
        e.equipo = query.text(3);
        e.usuario = query.text(4);
        e.path = query.text(5);
        e.version = query.text(6);
        e.title = query.text(7);
        e.ip = query.text(8);
        e.type = int(query.integer(9));
        e.startSecs = query.time(10);
        e.timeSecs = query.time(11);
        entries.push_back(std::move(entry));
    }
    if (r != SQLITE_DONE)
        logWarning(lcRecorder) << "spool: " << lastError();
    return entries;
}

bool ActivitySpool::removeUpTo(std::int64_t id)
{
    if (!m_db)
        return false;
    Statement query{m_db, "DELETE FROM events WHERE id <= ?"};
    query.bind(1, id);
    if (query.run())
        return true;
    logWarning(lcRecorder) << "spool: " << lastError();
    return false;
}

bool ActivitySpool::setAside(std::int64_t id)
{
    if (!m_db || !exec("BEGIN IMMEDIATE"))
        return false;
    Statement copy{m_db, "INSERT INTO refused SELECT * FROM events WHERE id = ?"};
    copy.bind(1, id);
    Statement remove{m_db, "DELETE FROM events WHERE id = ?"};
    remove.bind(1, id);
    if (!copy.run() || !remove.run() || !exec("COMMIT")) {
        logWarning(lcRecorder) << "spool: cannot set event " << id << " aside: " << lastError();
        exec("ROLLBACK");
        return false;
    }
    return true;
}

std::int64_t ActivitySpool::refused() const
{
    return m_db ? number("SELECT COUNT(*) FROM refused") : 0;
}

void ActivitySpool::releaseMemory()
{
    if (m_db)
        sqlite3_db_release_memory(m_db);
}

std::int64_t ActivitySpool::count() const
{
    return m_db ? number("SELECT COUNT(*) FROM events") : 0;
}

bool ActivitySpool::isEmpty() const
{
    if (!m_db)
        return true;
    Statement query{m_db, "SELECT 1 FROM events LIMIT 1"};
    return query.step() != SQLITE_ROW;
}

std::int64_t ActivitySpool::dropped() const
{
    const std::string text = state("dropped");
    try {
        return text.empty() ? 0 : std::stoll(text);
    } catch (const std::exception &) {
        return 0;
    }
}

std::string ActivitySpool::state(const std::string &key) const
{
    if (!m_db)
        return {};
    Statement query{m_db, "SELECT value FROM state WHERE key = ?"};
    query.bind(1, key);
    return query.step() == SQLITE_ROW ? query.text(0) : std::string{};
}

bool ActivitySpool::setState(const std::string &key, const std::string &value)
{
    if (!m_db)
        return false;
    Statement query{m_db, "INSERT OR REPLACE INTO state (key, value) VALUES (?, ?)"};
    query.bind(1, key);
    query.bind(2, value);
    if (query.run())
        return true;
    logWarning(lcRecorder) << "spool: " << lastError();
    return false;
}
