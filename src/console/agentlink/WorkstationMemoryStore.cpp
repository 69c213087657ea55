/*
 * Keeps rows in a vector in insertion order and saved states in a hash by id, where a later save
 * overwrites an earlier one.
 */
#include "WorkstationMemoryStore.h"

#include <algorithm>

int WorkstationMemoryStore::add(const QString &host, const QString &groupName, int volume, int id)
{
    // An id of zero or less becomes one past the highest seen, so after add with id 10 the next
    // plain add returns 11.
    if (id <= 0)
        id = m_lastId + 1;
    m_lastId = std::max(m_lastId, id);
    m_rows.push_back({host, id, volume, groupName});
    return id;
}

std::optional<WorkstationRow> WorkstationMemoryStore::findByHost(const QString &host)
{
    const auto it = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                 [&host](const WorkstationRow &row) { return row.host == host; });
    if (it == m_rows.cend())
        return std::nullopt;
    return *it;
}

std::vector<WorkstationRow> WorkstationMemoryStore::loadAll()
{
    return m_rows;
}

void WorkstationMemoryStore::saveState(int id, bool disconnected, int volume)
{
    m_saved.insert(id, {disconnected, volume});
}

std::optional<WorkstationMemoryStore::SavedState> WorkstationMemoryStore::saved(int id) const
{
    // Nothing is returned when saveState was never called for the id.
    const auto it = m_saved.constFind(id);
    if (it == m_saved.constEnd())
        return std::nullopt;
    return *it;
}
