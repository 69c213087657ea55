/*
 * Reads the supervision grid's selection through references to the node's row lists and the locked
 * workstation table, so all three must outlive the object. filasSeleccionadas gives the selected
 * rows, and entrada maps a grid row to its table entry. oferta and elegidos build on both to
 * decide which actions are shown and which workstations an action reaches.
 */
#include "SupervisionSelection.h"

#include "agentlink/TTareaCliente.h"

SupervisionSelection::SupervisionSelection(const QList<int> &filas, const QList<int> &filasPuestos,
                                           const ListaPuestos::Locked &tabla)
    : m_filas{filas}, m_filasPuestos{filasPuestos}, m_tabla{tabla}
{
}

QList<int> SupervisionSelection::filasSeleccionadas() const
{
    QList<int> filas;
    // Index 0 holds the focused row, so the scan starts at 1. With Filas {2, 1, 0, 3}, rows 1 and
    // 3 are selected and row 2 is not.
    for (int r = 1; r < m_filas.size(); ++r) {
        if (m_filas.at(r) == r)
            filas.append(r);
    }
    return filas;
}

TTareaCliente *SupervisionSelection::entrada(int fila) const
{
    // Grid rows count from 1 while FilasPuestos counts from 0, hence the range check and the fila
    // - 1.
    if (fila < 1 || fila > m_filasPuestos.size())
        return nullptr;
    return m_tabla.at(m_filasPuestos.at(fila - 1));
}

TTareaCliente *SupervisionSelection::entradaEnfocada() const
{
    // An empty Filas means no focus; otherwise Filas[0] goes to entrada, which turns a value
    // outside the rows into null.
    return m_filas.isEmpty() ? nullptr : entrada(m_filas.at(0));
}

SupervisionSelection::Oferta SupervisionSelection::oferta() const
{
    const QList<int> filas = filasSeleccionadas();
    bool sesion = false;
    bool conectada = false;
    // Rows without an entry are skipped. One selected entry with a session is enough to set
    // sesion, and one connected entry is enough to set conectada.
    for (const int r : filas) {
        if (const TTareaCliente *e = entrada(r)) {
            sesion = sesion || e->Sesion;
            conectada = conectada || !e->SinConexion;
        }
    }
    const bool alguna = !filas.isEmpty();
    const bool una = filas.size() == 1;
    // The node's view has had at least one workstation.
    const bool grupo = m_filas.size() >= 2;
    Oferta o{};
    // Closing a session and starting a conversation need exactly one selected row with a session,
    // while the group actions depend only on the view having rows.
    o[int(Accion::CerrarSesion)] = una && sesion;
    o[int(Accion::IniciarConversacion)] = una && sesion;
    o[int(Accion::EncenderEquipo)] = alguna;
    o[int(Accion::ApagarEquipo)] = alguna && conectada;
    o[int(Accion::EncenderEquipos)] = grupo;
    o[int(Accion::ApagarEquipos)] = grupo;
    return o;
}

PuestosElegidos SupervisionSelection::elegidos(Criterio criterio) const
{
    PuestosElegidos out;
    for (const int r : filasSeleccionadas()) {
        const TTareaCliente *e = entrada(r);
        if (!e)
            continue;
        // Entries that the criterion does not admit add nothing. The second field is the table
        // index taken from FilasPuestos, not the grid row.
        if (criterio == Criterio::ConSesion && e->Sesion)
            out.append({e->Host, m_filasPuestos.at(r - 1), e->Usuarios});
        else if (criterio == Criterio::Conectadas && !e->SinConexion)
            out.append({e->Host, m_filasPuestos.at(r - 1), {}});
    }
    return out;
}
