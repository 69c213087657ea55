#pragma once

#include <QString>

#include <optional>
#include <vector>

// One `puestos` row as the workstation table needs it, with its group's name resolved
// (empty when the row has no group or its group row is gone).
struct WorkstationRow
{
    QString host;
    int id{0};
    int volume{0};
    QString groupName;
};

// Where the workstation table loads its rows from and saves each entry's state to. The
// console's implementation reads the database; tests and benchmarks use WorkstationMemoryStore.
// Called on the main thread, never with the table lock held.
class WorkstationStore
{
public:
    virtual ~WorkstationStore() = default;

    // The first row whose host equals the name exactly; none when there is none.
    virtual std::optional<WorkstationRow> findByHost(const QString &host) = 0;
    // Every row, in the table's order (duplicated hosts included).
    virtual std::vector<WorkstationRow> loadAll() = 0;
    // Writes a workstation's connection flag and volume to its row.
    virtual void saveState(int id, bool disconnected, int volume) = 0;
};
