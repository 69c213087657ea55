#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <memory>

class AgentLink;
class DbWorkstationStore;
class ListaPuestos;
class TDatos;

// What the console runs once a supervisor is admitted: the workstation table over the
// database's rows, the agent link with its server and workstation timer, and the command
// pumps. The window creates it after the login and drops it when the console unloads; it
// holds no widget. New features that act on workstations (actions, maintenance) reach the
// table and the link through it.
class ConsoleSession : public QObject
{
    Q_OBJECT

public:
    // The data module's tables are open.
    explicit ConsoleSession(TDatos &datos, QObject *parent = nullptr);
    ~ConsoleSession() override;

    ListaPuestos &lista() const { return *m_lista; }
    AgentLink &link() const { return *m_link; }

    // Starts the workstation timer and switches the agent server on. False, with the
    // reason in *error, when the server cannot listen; the console goes on without it.
    bool startAgentLink(const QHostAddress &address, quint16 port, QString *error);
    // The table's entries, one per workstation row.
    void loadWorkstations();
    // Every entry's pump, at the standard cycle.
    void startPumps();
    // Stops serving agents and the workstation timer (before the console unloads or closes).
    void stopAgentLink();

private:
    std::unique_ptr<DbWorkstationStore> m_store;
    std::unique_ptr<ListaPuestos> m_lista;
    std::unique_ptr<AgentLink> m_link;
};
