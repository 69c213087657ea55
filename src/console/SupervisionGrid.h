#pragma once

#include "GridRowPainter.h"
#include "ListaSelecciones.h"
#include "agentlink/ListaPuestos.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QString>

class ConsoleImages;
class MarkedHeader;
class TTareaCliente;

// The supervision grid (JvContenidoStringGrid): 50 rows drawn by the console, row 0 with
// height 0, rows 1..49 showing the workstations of the view in FilasPuestos order, two
// columns whose widths are the sections of a separate header control. Repainting a row
// whose height did not change repaints only that row.
class SupervisionGrid : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr int kFilas = 50;
    static constexpr int kAnchoBarra = 17;   // room the vertical scroll bar takes

    SupervisionGrid(const ConsoleImages &imagenes, MarkedHeader &cabecera, QWidget *parent = nullptr);

    void setLista(ListaPuestos *lista) { m_lista = lista; }
    void setSelecciones(ListaSelecciones *selecciones) { m_selecciones = selecciones; }
    // Absolute index of the second tree's selected node: whose selection the grid shows.
    void setNodo(int nodo) { m_nodo = nodo; }
    int nodo() const { return m_nodo; }
    TFilas_seleccionadas *seleccion() const;

    void setAlturaDefecto(int altura);
    // The labels drawn in column 0, in the window's language; repaints.
    void setEtiquetas(const GridRowPainter::Etiquetas &etiquetas);
    const GridRowPainter::Etiquetas &etiquetas() const { return m_etiquetas; }
    int alturaDefecto() const { return m_alturaDefecto; }

    // Rebuilds FilasPuestos and every entry's Fila for the group name (empty: all).
    void LlenarRejilla(const QString &nombreGrupo);
    void RepintarFila(int fila);
    void AjustarBarraRejilla();

    // Selects row r (Shift: adds it); false when the move is refused.
    bool SelectCell(int fila, bool shift);
    void irAFila(int fila, bool shift);

    const QList<int> &FilasPuestos() const { return m_filasPuestos; }
    int numeroPuestos() const { return int(m_filasPuestos.size()); }
    int alturaFila(int fila) const;
    QRect rectFila(int fila) const;   // in viewport coordinates
    int filaEn(int y) const;          // -1 below the rows
    int alturaTotalPuestos() const;   // rows 1..number of workstations
    bool barraVisible() const;
    QList<int> filasSeleccionadas() const;
    int filaActual() const;

    // The entry shown in grid row r (1-based), or null; valid while the view lives.
    TTareaCliente *entradaDeFila(const ListaPuestos::Locked &tabla, int fila) const;

Q_SIGNALS:
    void seleccionCambiada();
    void focoCambiado(bool conFoco);
    void filaRepintada(int fila);
    void barraCambiada(bool visible);   // the vertical scroll bar came or went

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void dibujarFila(QPainter &painter, const ListaPuestos::Locked *tabla, int fila, const QRect &rect);
    int calcularAltura(int fila) const;
    void actualizarAlturas();
    void repintarSeleccionadas();
    int topeFila(int fila) const;   // top of row r in content coordinates

    const ConsoleImages &m_imagenes;
    MarkedHeader &m_cabecera;
    ListaPuestos *m_lista{nullptr};
    ListaSelecciones *m_selecciones{nullptr};
    int m_nodo{0};
    QList<int> m_filasPuestos;
    QList<int> m_alturas;
    int m_alturaDefecto{20};
    GridRowPainter::Etiquetas m_etiquetas;
    bool m_reconstruyendo{false};
};
