#pragma once

#include "GroupTreeFiller.h"
#include "agentlink/WorkstationStore.h"

class TDatos;

// The workstation rows of the console's database: the `Puestos` and `Grupos` tables of
// the data module (open), and an UPDATE through its auxiliary query for the state.
class DbWorkstationStore : public WorkstationStore
{
public:
    explicit DbWorkstationStore(TDatos &datos) : m_datos{datos} {}

    std::optional<WorkstationRow> findByHost(const QString &host) override;
    std::vector<WorkstationRow> loadAll() override;
    void saveState(int id, bool disconnected, int volume) override;

    // The `Grupos` rows in the table's order; none when the table is not open.
    std::vector<GroupRow> loadGroups();

private:
    TDatos &m_datos;
};
