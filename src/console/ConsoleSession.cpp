/*
 * Owns the session's workstation store, table and agent link as a chain, each built on the one
 * before it, and passes start and stop calls on to them.
 */
#include "ConsoleSession.h"

#include "DbWorkstationStore.h"
#include "agentlink/AgentLink.h"
#include "agentlink/ListaPuestos.h"

// Members are built in declaration order (store, table, link), and these initializers depend on
// that order because each one takes the object before it.
ConsoleSession::ConsoleSession(TDatos &datos, QObject *parent)
    : QObject{parent},
      m_store{std::make_unique<DbWorkstationStore>(datos)},
      m_lista{std::make_unique<ListaPuestos>(*m_store)},
      m_link{std::make_unique<AgentLink>(*m_lista)}
{
}

ConsoleSession::~ConsoleSession()
{
    // The link first: no agent read may reach the table while it goes.
    m_link.reset();
    m_lista.reset();
}

bool ConsoleSession::startAgentLink(const QHostAddress &address, quint16 port, QString *error)
{
    // The workstation timer starts even when the server then fails to listen.
    m_link->TimerPuestos.start();
    if (m_link->activarServidor(address, port))
        return true;
    // The reason is written only when the caller passed somewhere to put it.
    if (error)
        *error = m_link->SS.errorString();
    return false;
}

void ConsoleSession::loadWorkstations()
{
    m_lista->CargarPuestos(false);
}

void ConsoleSession::startPumps()
{
    m_lista->setIntervaloPing(ListaPuestos::kIntervaloPing);
    m_lista->IniciarBombas();
}

void ConsoleSession::stopAgentLink()
{
    m_link->TimerPuestos.stop();
    m_link->SS.close();
}
