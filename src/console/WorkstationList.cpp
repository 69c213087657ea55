/*
 * Fills a tree widget with one row per workstation read from the data module's Puestos query,
 * names each row's group from the Grupos table, and keeps the rows ordered by the column whose
 * header carries a mark. LlenarListaPuestos builds the rows and then calls OrdenarLista(-1), so a
 * refill keeps the order last chosen. A header click goes through JvContenidoListViewColumnClick,
 * which flips that column's mark before sorting. Focus changes are passed on through focoCambiado.
 */
#include "WorkstationList.h"

#include "ImageList.h"
#include "MarkedHeader.h"
#include "UpdatesSuspended.h"

#include "config/TextCodec.h"
#include "db/DbTable.h"
#include "db/TDatos.h"

#include <QHash>
#include <QScopeGuard>

#include <algorithm>

namespace {

// Sort key of an item: its text in the column, passed through TextCodec::asciiUpper. Every caption
// in column 0 starts with the same two spaces, so the prefix does not change the order.
QString clave(const QTreeWidgetItem *item, int columna)
{
    return TextCodec::asciiUpper(item->text(columna));
}

} // namespace

WorkstationList::WorkstationList(QWidget *parent) : QTreeWidget{parent}
{
    setObjectName(QStringLiteral("JvContenidoListView"));
    m_cabecera = new MarkedHeader(this);
    m_cabecera->setObjectName(QStringLiteral("JvContenidoListViewHeader"));
    setHeader(m_cabecera);
    setColumnCount(kColumnas);
    setHeaderLabels({QStringLiteral("Equipo"), QStringLiteral("Grupo")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    m_cabecera->setStretchLastSection(false);
    m_cabecera->setAnchoMinimo(0, 100);
    m_cabecera->setAnchoMinimo(1, 50);
    m_cabecera->resizeSection(0, 100);
    m_cabecera->resizeSection(1, 100);
    connect(m_cabecera, &QHeaderView::sectionClicked, this, &WorkstationList::JvContenidoListViewColumnClick);
}

void WorkstationList::LlenarListaPuestos(TDatos &datos, int grupo)
{
    const UpdatesSuspended sinPintar(*this);
    clear();
    if (m_imagenes)
        setIconSize(QSize(16, 16));
    // Maps group id to name. When Grupos holds an id twice, the first row read keeps its name.
    QHash<int, QString> nombres;
    if (DbTable *grupos = datos.table(QStringLiteral("Grupos"))) {
        for (grupos->first(); !grupos->eof(); grupos->next()) {
            const int id = grupos->value(QStringLiteral("ID")).toInt();
            if (!nombres.contains(id))
                nombres.insert(id, grupos->value(QStringLiteral("Nombre")).toString());
        }
    }
    // QAuxiliar is shared, so it is closed before it takes the new statement.
    datos.QAuxiliar.close();
    datos.QAuxiliar.setSql(QStringLiteral("SELECT * FROM Puestos order by HOST ASC"));
    QList<QTreeWidgetItem *> items;
    // Items not yet in the list, and the query, do not outlive a read that fails.
    const auto descartar = qScopeGuard([&] {
        qDeleteAll(items);
        datos.QAuxiliar.close();
    });
    // The guard also runs on a normal return. The query is then closed, and items is empty by
    // then, so nothing is deleted.
    datos.QAuxiliar.open();
    for (datos.QAuxiliar.first(); !datos.QAuxiliar.eof(); datos.QAuxiliar.next()) {
        const int suGrupo = datos.QAuxiliar.asInteger(QStringLiteral("grupo"));
        // A grupo of -1 keeps every row. Any other value keeps only rows whose grupo equals it,
        // e.g. grupo 3 skips a row with grupo 0.
        if (grupo != -1 && suGrupo != grupo)
            continue;
        auto *item = new QTreeWidgetItem;
        item->setText(0, QStringLiteral("  ") + datos.QAuxiliar.asString(QStringLiteral("host")));
        // Group 0, or an id missing from Grupos, leaves the name empty, and the cell then shows a
        // single space.
        const QString nombre = suGrupo != 0 ? nombres.value(suGrupo) : QString{};
        item->setText(1, nombre.isEmpty() ? QStringLiteral(" ") : nombre);
        item->setData(0, kRolId, datos.QAuxiliar.asInteger(QStringLiteral("id")));
        if (m_imagenes)
            item->setIcon(0, m_imagenes->icon(0));
        items.append(item);
    }
    // Rows arrive in the query's HOST order and are then re-sorted by the marked column.
    addTopLevelItems(items);
    // Without this, the guard's qDeleteAll would free rows the list still shows.
    items.clear();   // the list owns them now
    OrdenarLista(-1);
}

void WorkstationList::OrdenarLista(int columna)
{
    if (columna < 0) {
        // With no column marked, column 0 is used.
        columna = m_cabecera->seccionMarcada();
        if (columna < 0)
            columna = 0;
    }
    const int marca = m_cabecera->marca(columna);
    // Only marks -1, 0 and 1 lead to a sort; any other value leaves the order untouched. Mark 1
    // sorts ascending, while 0 and -1 both sort descending.
    if (marca != -1 && marca != 0 && marca != 1)
        return;
    const bool ascendente = marca == 1;
    QList<QTreeWidgetItem *> items;
    // All rows are taken out, sorted as a plain list and put back. stable_sort keeps rows with
    // equal keys in their previous relative order.
    while (topLevelItemCount() > 0)
        items.append(takeTopLevelItem(0));
    std::stable_sort(items.begin(), items.end(), [&](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
        const QString ka = clave(a, columna);
        const QString kb = clave(b, columna);
        return ascendente ? ka < kb : kb < ka;
    });
    addTopLevelItems(items);
}

void WorkstationList::JvContenidoListViewColumnClick(int columna)
{
    const int anterior = m_cabecera->marca(columna);
    m_cabecera->quitarMarcas();
    // A column already at 1 goes to 0 (descending), and any other value goes to 1. So the first
    // click on a column sorts ascending and the next one descending, and the other columns lose
    // their marks.
    m_cabecera->setMarca(columna, anterior == 1 ? 0 : 1);
    OrdenarLista(columna);
}

QStringList WorkstationList::captions() const
{
    QStringList out;
    // Captions include the two leading spaces added when filling.
    for (int i = 0; i < topLevelItemCount(); ++i)
        out << topLevelItem(i)->text(0);
    return out;
}

void WorkstationList::focusInEvent(QFocusEvent *event)
{
    QTreeWidget::focusInEvent(event);
    // Emitted after the base handler has run.
    Q_EMIT focoCambiado(true);
}

void WorkstationList::focusOutEvent(QFocusEvent *event)
{
    QTreeWidget::focusOutEvent(event);
    Q_EMIT focoCambiado(false);
}
