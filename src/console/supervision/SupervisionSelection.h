#pragma once

#include "agentlink/ListaPuestos.h"
#include "agentlink/TSelPuestos.h"

#include <QList>

#include <array>

// The supervision grid's selection as the workstation actions read it. `filas` is the node's
// Filas (Filas[0] the focused row, Filas[r] == r for a selected row r) and `filasPuestos` the
// grid's FilasPuestos (row r shows the table entry at FilasPuestos[r - 1]). Everything is read
// under the table lock the caller holds.
class SupervisionSelection
{
public:
    // The six supervision actions, in the order of the bars and the context menu.
    enum class Accion { CerrarSesion, IniciarConversacion, EncenderEquipo, ApagarEquipo, EncenderEquipos, ApagarEquipos };
    static constexpr int kAcciones = 6;
    using Oferta = std::array<bool, kAcciones>;   // shown, by Accion

    SupervisionSelection(const QList<int> &filas, const QList<int> &filasPuestos, const ListaPuestos::Locked &tabla);

    // The selected rows, in row order.
    QList<int> filasSeleccionadas() const;
    // The entry of grid row r; null when the row shows none.
    TTareaCliente *entrada(int fila) const;
    // The focused row's entry; null when no row has the focus.
    TTareaCliente *entradaEnfocada() const;

    // Which actions are offered for this selection.
    Oferta oferta() const;

    enum class Criterio {
        ConSesion,     // entries with a session, with a copy of their users
        Conectadas     // entries that are connected, without users
    };
    // The selected entries that the criterion admits, in row order, for PuestosElegidos.
    PuestosElegidos elegidos(Criterio criterio) const;

private:
    const QList<int> &m_filas;
    const QList<int> &m_filasPuestos;
    const ListaPuestos::Locked &m_tabla;
};
