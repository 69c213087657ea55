/*
 * Draws the supervision grid by hand on a scroll area: row 0 is kept at zero height and rows 1 to
 * n show the table's entries of the chosen group, found through m_filasPuestos. Row heights are
 * cached in m_alturas, computed per entry under the table lock, and drive painting, hit-testing
 * and the scroll bar's range. The selection lives in the node's TFilas_seleccionadas record:
 * Filas[0] holds the current row and Filas[r] == r marks row r selected. LlenarRejilla must run
 * after the table or group changes, and RepintarFila after an entry changes.
 */
#include "SupervisionGrid.h"

#include "ConsoleImages.h"
#include "GridRowPainter.h"
#include "MarkedHeader.h"

#include "agentlink/ListaPuestos.h"
#include "agentlink/TTareaCliente.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QScrollBar>

SupervisionGrid::SupervisionGrid(const ConsoleImages &imagenes, MarkedHeader &cabecera, QWidget *parent)
    : QAbstractScrollArea{parent}, m_imagenes{imagenes}, m_cabecera{cabecera}
{
    setObjectName(QStringLiteral("JvContenidoStringGrid"));
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(20);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    // All kFilas rows are sized up front at the default height; row 0 stays 0 high, so the first
    // workstation starts at y 0.
    m_alturas.fill(m_alturaDefecto, kFilas);
    m_alturas[0] = 0;
    // A header section resize moves both columns, so the whole viewport repaints.
    connect(&m_cabecera, &QHeaderView::sectionResized, viewport(), qOverload<>(&QWidget::update));
}

TFilas_seleccionadas *SupervisionGrid::seleccion() const
{
    // The record is per tree node; with no selections object or no record this is null, which
    // callers treat as nothing selected.
    return m_selecciones ? m_selecciones->registro(m_nodo) : nullptr;
}

void SupervisionGrid::setAlturaDefecto(int altura)
{
    m_alturaDefecto = std::max(0, altura);
    actualizarAlturas();
}

void SupervisionGrid::setEtiquetas(const GridRowPainter::Etiquetas &etiquetas)
{
    m_etiquetas = etiquetas;
    viewport()->update();
}

TTareaCliente *SupervisionGrid::entradaDeFila(const ListaPuestos::Locked &tabla, int fila) const
{
    // Grid row r maps to table index m_filasPuestos[r - 1]; rows out of range, row 0 included,
    // give null. With a map [3, 7], row 2 is the table's entry 7.
    if (fila < 1 || fila > m_filasPuestos.size())
        return nullptr;
    return tabla.at(m_filasPuestos.at(fila - 1));
}

int SupervisionGrid::calcularAltura(int fila) const
{
    if (fila == 0)
        return 0;
    if (!m_lista)
        return m_alturaDefecto;
    const auto tabla = m_lista->locked();
    const TTareaCliente *entrada = entradaDeFila(tabla, fila);
    // A row with no entry, or a grid with no list above, keeps the default height.
    return entrada ? GridRowPainter::alturaFila(*entrada) : m_alturaDefecto;
}

void SupervisionGrid::actualizarAlturas()
{
    for (int r = 0; r < kFilas; ++r)
        m_alturas[r] = calcularAltura(r);
    AjustarBarraRejilla();
    viewport()->update();
}

int SupervisionGrid::alturaFila(int fila) const
{
    return fila >= 0 && fila < kFilas ? m_alturas.at(fila) : 0;
}

int SupervisionGrid::topeFila(int fila) const
{
    int y = 0;
    // Sums the heights above the row in content coordinates, before the scroll offset; rows past
    // kFilas add nothing.
    for (int r = 0; r < fila && r < kFilas; ++r)
        y += m_alturas.at(r);
    return y;
}

QRect SupervisionGrid::rectFila(int fila) const
{
    return QRect(0, topeFila(fila) - verticalScrollBar()->value(), viewport()->width(), alturaFila(fila));
}

int SupervisionGrid::filaEn(int y) const
{
    // Starting at minus the scroll value puts y in viewport coordinates; -1 means below every row.
    // Heights 0, 40, 40 scrolled by 30 place row 1 from -30 to 10 and row 2 from 10 to 50, so y 20
    // gives 2.
    int tope = -verticalScrollBar()->value();
    for (int r = 0; r < kFilas; ++r) {
        if (y >= tope && y < tope + m_alturas.at(r))
            return r;
        tope += m_alturas.at(r);
    }
    return -1;
}

int SupervisionGrid::alturaTotalPuestos() const
{
    int total = 0;
    // Only rows holding workstations count, capped at the last row the grid has.
    for (int r = 1; r <= std::min(numeroPuestos(), kFilas - 1); ++r)
        total += m_alturas.at(r);
    return total;
}

bool SupervisionGrid::barraVisible() const
{
    return verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

void SupervisionGrid::AjustarBarraRejilla()
{
    const int total = alturaTotalPuestos();
    QScrollBar *barra = verticalScrollBar();
    const bool antes = barraVisible();
    // A zero-high viewport, as before the first layout, never gets a bar. The range ends where the
    // last row meets the bottom: 500 pixels of rows in a 300-high view give 0 to 200.
    if (total > viewport()->height() && viewport()->height() > 0) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        barra->setPageStep(viewport()->height());
        barra->setRange(0, total - viewport()->height());
    } else {
        // The value goes back to 0 before the range collapses and the bar hides.
        barra->setValue(0);
        barra->setRange(0, 0);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // barraCambiada fires only when visibility actually changes.
    if (barraVisible() != antes)
        Q_EMIT barraCambiada(barraVisible());
}

void SupervisionGrid::LlenarRejilla(const QString &nombreGrupo)
{
    // While set, SelectCell refuses to change the selection.
    m_reconstruyendo = true;
    int n = 0;
    {
        m_filasPuestos.clear();
        if (m_lista) {
            const auto tabla = m_lista->locked();
            for (int i = 0; i < tabla.count(); ++i) {
                TTareaCliente *entrada = tabla.at(i);
                // Every entry's Fila is reset to -1 first, so entries outside the group keep no
                // old row; members are numbered from 1 in table order, and an empty group name
                // takes every entry.
                entrada->Fila = -1;
                if (nombreGrupo.isEmpty() || entrada->NombreGrupo == nombreGrupo) {
                    ++n;
                    entrada->Fila = n;
                    m_filasPuestos.append(i);
                }
            }
        }
        // The record grows or shrinks to n + 1 slots, slot 0 the current row, new slots 0; with no
        // rows it is left as it was.
        if (TFilas_seleccionadas *registro = seleccion(); registro && n > 0 && registro->Filas.size() != n + 1)
            registro->Filas.resize(n + 1, 0);
    }
    m_reconstruyendo = false;
    // Heights are recomputed since every row may now show another entry.
    actualizarAlturas();
}

void SupervisionGrid::RepintarFila(int fila)
{
    // A hidden grid skips the work; showEvent recomputes every height when it shows again.
    if (!isVisible() || fila < 0 || fila >= kFilas)
        return;
    const int altura = calcularAltura(fila);
    // filaRepintada is emitted whether or not the height changed.
    Q_EMIT filaRepintada(fila);
    if (altura != m_alturas.at(fila)) {
        // The rows below move: the whole view changes.
        m_alturas[fila] = altura;
        AjustarBarraRejilla();
        viewport()->update();
        return;
    }
    // With the same height only this row's rectangle repaints.
    viewport()->update(rectFila(fila));
}

void SupervisionGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRect zona = event->rect();
    int tope = -verticalScrollBar()->value();
    const auto paintRows = [&](const ListaPuestos::Locked *tabla) {
        // The loop stops at the first row starting below the viewport, and skips empty rows, rows
        // wholly above the top and rows outside the damaged area.
        for (int r = 0; r < kFilas && tope < viewport()->height(); ++r) {
            const QRect rect(0, tope, viewport()->width(), m_alturas.at(r));
            tope += m_alturas.at(r);
            if (rect.height() > 0 && rect.bottom() >= 0 && rect.intersects(zona))
                dibujarFila(painter, tabla, r, rect);
        }
    };
    // The table lock is held for the whole paint so entries stay fixed while rows draw; with no
    // list only backgrounds and lines are drawn.
    if (m_lista) {
        const auto tabla = m_lista->locked();
        paintRows(&tabla);
    } else {
        paintRows(nullptr);
    }
}

void SupervisionGrid::dibujarFila(QPainter &painter, const ListaPuestos::Locked *tabla, int fila, const QRect &rect)
{
    // Column widths come from the header; with no sections column 0 takes the whole row.
    const int ancho0 = m_cabecera.count() > 0 ? m_cabecera.sectionSize(0) : rect.width();
    const int ancho1 = m_cabecera.count() > 1 ? m_cabecera.sectionSize(1) : 0;
    const QRect celda0(rect.left(), rect.top(), ancho0, rect.height());
    const QRect celda1(rect.left() + ancho0, rect.top(), ancho1, rect.height());
    // The status column is drawn only when column 0 leaves room in the viewport and column 1 has
    // width.
    const bool ambas = ancho0 < viewport()->width() && ancho1 > 0;

    const QColor fondo = fila % 2 == 0 ? GridRowPainter::kFondoPar : GridRowPainter::kFondoImpar;
    painter.fillRect(celda0, fondo);
    if (ambas)
        painter.fillRect(celda1, fondo);

    // Text and icons need both a table and a visible grid.
    const TTareaCliente *entrada = tabla && isVisible() ? entradaDeFila(*tabla, fila) : nullptr;
    if (entrada) {
        QColor texto = palette().color(QPalette::Text);
        const TFilas_seleccionadas *registro = seleccion();
        // Selected rows get white text over a mark color that depends on whether the grid has
        // focus.
        if (registro && fila < registro->Filas.size() && registro->Filas.at(fila) == fila) {
            texto = Qt::white;
            const QColor marca = hasFocus() ? GridRowPainter::kSeleccionConFoco : GridRowPainter::kSeleccionSinFoco;
            painter.fillRect(celda0, marca);
            if (ambas)
                painter.fillRect(celda1, marca);
        }
        painter.setPen(texto);
        const QFont fuente = font();
        QFont negrita = fuente;
        negrita.setBold(true);
        // The clip keeps long texts inside column 0; restore drops it before the icons are drawn.
        painter.save();
        painter.setClipRect(celda0);
        for (const GridRowPainter::Texto &t : GridRowPainter::columna0(*entrada, fuente, ancho0, m_etiquetas)) {
            painter.setFont(t.negrita ? negrita : fuente);
            // t.pos is the text's top left, so the font's ascent is added to reach the baseline.
            painter.drawText(celda0.topLeft() + t.pos + QPoint(0, QFontMetrics(painter.font()).ascent()), t.texto);
        }
        painter.restore();
        if (ambas) {
            for (const GridRowPainter::Icono &icono : GridRowPainter::columna1(*entrada, ancho1, rect.height()))
                painter.drawPixmap(celda1.topLeft() + icono.pos, m_imagenes.iconoEstado(icono.numero));
        }
    }
    // Vertical lines between the columns.
    painter.setPen(QColor(212, 208, 200));
    painter.drawLine(celda0.topRight(), celda0.bottomRight());
    if (ambas)
        painter.drawLine(celda1.topRight(), celda1.bottomRight());
}

QList<int> SupervisionGrid::filasSeleccionadas() const
{
    QList<int> filas;
    if (const TFilas_seleccionadas *registro = seleccion()) {
        // Slot 0 is the current row, so the scan starts at 1.
        for (int r = 1; r < registro->Filas.size(); ++r) {
            if (registro->Filas.at(r) == r)
                filas.append(r);
        }
    }
    return filas;
}

int SupervisionGrid::filaActual() const
{
    const TFilas_seleccionadas *registro = seleccion();
    // 0 means no current row, also for an empty record.
    return registro && !registro->Filas.isEmpty() ? registro->Filas.at(0) : 0;
}

void SupervisionGrid::repintarSeleccionadas()
{
    for (const int r : filasSeleccionadas())
        RepintarFila(r);
}

bool SupervisionGrid::SelectCell(int fila, bool shift)
{
    TFilas_seleccionadas *registro = seleccion();
    // Nothing changes while rebuilding or without a record that has slots.
    if (m_reconstruyendo || !registro || registro->Filas.isEmpty())
        return false;
    // A row outside the workstations, such as -1 from a press below the last row, clears every
    // slot including the current row, repaints the rows that were selected and reports the change,
    // but returns false.
    if (fila < 1 || fila > numeroPuestos() || fila >= registro->Filas.size()) {
        const QList<int> antes = filasSeleccionadas();
        registro->Filas.fill(0);
        for (const int r : antes)
            RepintarFila(r);
        Q_EMIT seleccionCambiada();
        return false;
    }
    // Shift adds the row and leaves the current row as it was; otherwise the row becomes current
    // and the only one selected.
    if (shift) {
        registro->Filas[fila] = fila;
        RepintarFila(fila);
    } else {
        const QList<int> antes = filasSeleccionadas();
        registro->Filas[0] = fila;
        registro->Filas[fila] = fila;
        for (const int r : antes) {
            if (r != fila) {
                registro->Filas[r] = 0;
                RepintarFila(r);
            }
        }
        RepintarFila(fila);
    }
    Q_EMIT seleccionCambiada();
    return true;
}

void SupervisionGrid::irAFila(int fila, bool shift)
{
    if (!SelectCell(fila, shift))
        return;
    // With shift SelectCell left slot 0 alone; here the row becomes current anyway, so the next
    // key steps from it.
    if (TFilas_seleccionadas *registro = seleccion())
        registro->Filas[0] = fila;
    // Keep the row in view.
    const int tope = topeFila(fila);
    QScrollBar *barra = verticalScrollBar();
    // Scrolls only as far as needed: to the row's top when it is above the view, or until its
    // bottom meets the view's bottom when below.
    if (tope < barra->value())
        barra->setValue(tope);
    else if (tope + alturaFila(fila) > barra->value() + viewport()->height())
        barra->setValue(tope + alturaFila(fila) - viewport()->height());
}

void SupervisionGrid::mousePressEvent(QMouseEvent *event)
{
    // Any button takes focus, but only left and right select; the right press selecting is what
    // the context menu relies on.
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    const int fila = filaEn(int(event->position().y()));
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    if (SelectCell(fila, shift) && !shift)
        seleccion()->Filas[0] = fila;
}

void SupervisionGrid::keyPressEvent(QKeyEvent *event)
{
    // With no current row, Down, PageUp and PageDown start from row 1 and Up also lands on 1. With
    // current row 3 and 20 rows, PageDown goes to 8 and PageUp to 1.
    const int actual = std::max(1, filaActual());
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    // With no workstations ultima is 0, which SelectCell treats as a press outside the rows.
    const int ultima = std::min(numeroPuestos(), kFilas - 1);
    switch (event->key()) {
    case Qt::Key_Up:
        irAFila(std::max(1, filaActual() - 1), shift);
        break;
    case Qt::Key_Down:
        irAFila(filaActual() == 0 ? 1 : std::min(ultima, actual + 1), shift);
        break;
    case Qt::Key_Home:
        irAFila(1, shift);
        break;
    case Qt::Key_End:
        irAFila(ultima, shift);
        break;
    case Qt::Key_PageUp:
        irAFila(std::max(1, actual - 5), shift);
        break;
    case Qt::Key_PageDown:
        irAFila(std::min(ultima, actual + 5), shift);
        break;
    default:
        // Other keys get the scroll area's own handling and are not accepted here.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void SupervisionGrid::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    Q_EMIT focoCambiado(true);
    TFilas_seleccionadas *registro = seleccion();
    // Needs a record with at least one row slot and a workstation shown.
    if (!registro || numeroPuestos() == 0 || registro->Filas.size() < 2)
        return;
    // Selected rows repaint in the focused mark color.
    repintarSeleccionadas();
    if (registro->Filas.at(0) != 0) {
        RepintarFila(registro->Filas.at(0));
    } else {
        // With no current row, focus makes row 1 current and selected, so the keyboard has a row
        // to start from.
        registro->Filas[0] = 1;
        registro->Filas[1] = 1;
        RepintarFila(1);
        Q_EMIT seleccionCambiada();
    }
}

void SupervisionGrid::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    Q_EMIT focoCambiado(false);
    // Selected rows repaint in the unfocused mark color.
    repintarSeleccionadas();
}

void SupervisionGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The new viewport height decides whether the bar shows.
    AjustarBarraRejilla();
}

// While the grid was hidden its rows were not repainted, so their heights may be stale (a
// workstation that connected meanwhile would come back 20 pixels high).
void SupervisionGrid::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    actualizarAlturas();
}

void SupervisionGrid::scrollContentsBy(int, int)
{
    // Rows are placed from the scroll bar's value at paint time, so any scroll repaints the whole
    // viewport and the deltas are not needed.
    viewport()->update();
}
