#pragma once

#include "WorkstationStore.h"

#include <QHash>

// Workstation rows held in memory, for tests and benchmarks of the agent link.
class WorkstationMemoryStore : public WorkstationStore
{
public:
    struct SavedState
    {
        bool disconnected{true};
        int volume{0};
    };

    // Appends a row; with no id, the next free one. Returns the row's id.
    int add(const QString &host, const QString &groupName = {}, int volume = 0, int id = 0);

    std::optional<WorkstationRow> findByHost(const QString &host) override;
    std::vector<WorkstationRow> loadAll() override;
    void saveState(int id, bool disconnected, int volume) override;

    // What saveState last wrote for the row; none when nothing was written.
    std::optional<SavedState> saved(int id) const;

private:
    std::vector<WorkstationRow> m_rows;
    QHash<int, SavedState> m_saved;
    int m_lastId{0};
};
