/*
 * Keeps one selection record per node index in a vector that only grows, so a record's position
 * equals its Nodo, and the root's record is created first.
 */
#include "ListaSelecciones.h"

void ListaSelecciones::crear()
{
    if (m_registros.empty())
        m_registros.push_back({0, {}});
}

void ListaSelecciones::asegurar(int nodo)
{
    crear();
    while (int(m_registros.size()) <= nodo)
        m_registros.push_back({int(m_registros.size()), {}});
}

TFilas_seleccionadas *ListaSelecciones::registro(int nodo)
{
    if (nodo < 0 || nodo >= int(m_registros.size()))
        return nullptr;
    return &m_registros[std::size_t(nodo)];
}

void ListaSelecciones::limpiarTodas()
{
    for (auto &registro : m_registros)
        registro.Filas.fill(0);
}
