#pragma once

#include <QList>
#include <vector>

// The grid's selection of one node of the group trees. Filas[0] is the focused row (0 for
// none); Filas[r] is r when grid row r is selected, 0 otherwise.
struct TFilas_seleccionadas
{
    int Nodo{0};
    QList<int> Filas;
};

// One record per absolute node index of the group trees (both trees share them). It only
// grows: a node index keeps its record while the console runs.
class ListaSelecciones
{
public:
    bool existe() const { return !m_registros.empty(); }
    void crear();                         // with the root's record
    void asegurar(int nodo);              // a record for every index up to nodo
    int count() const { return int(m_registros.size()); }
    TFilas_seleccionadas *registro(int nodo);   // null when there is none
    void limpiarTodas();                  // every element of every node's Filas to 0

private:
    std::vector<TFilas_seleccionadas> m_registros;
};
