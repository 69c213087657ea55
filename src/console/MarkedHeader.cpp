/*
 * A horizontal header that keeps per-section sort marks and minimum widths in lists parallel to
 * its sections. Marks 0 and 1 appear as icons through the model's header data, so they need a
 * model: either one made by crearSecciones or one set by the view. Every sectionResized goes
 * through ajustar. During a left-button drag, ajustar caps the width at the optional limit, and it
 * always raises the width to the section's minimum. The mouse release then emits seccionSoltada
 * with the section that was dragged.
 */
#include "MarkedHeader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>

#include <utility>

MarkedHeader::MarkedHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setMinimumSectionSize(10);
    connect(this, &QHeaderView::sectionResized, this, &MarkedHeader::ajustar);
}

void MarkedHeader::crearSecciones(const QStringList &textos)
{
    // The model is created once; later calls reuse it and only change its column count and labels.
    if (!m_modelo)
        m_modelo = new QStandardItemModel(0, int(textos.size()), this);
    m_modelo->setColumnCount(int(textos.size()));
    m_modelo->setHorizontalHeaderLabels(textos);
    setModel(m_modelo);
}

void MarkedHeader::setTextoSeccion(int seccion, const QString &texto)
{
    if (model())
        model()->setHeaderData(seccion, Qt::Horizontal, texto);
}

int MarkedHeader::marca(int seccion) const
{
    // An out-of-range section, including one never marked, reads as unmarked (-1).
    return seccion >= 0 && seccion < m_marcas.size() ? m_marcas.at(seccion) : -1;
}

void MarkedHeader::setMarca(int seccion, int marca)
{
    if (seccion < 0)
        return;
    // The list grows with -1, so the sections in between stay unmarked.
    while (m_marcas.size() <= seccion)
        m_marcas.append(-1);
    m_marcas[seccion] = marca;
    mostrarMarcas();
}

// The marks are the sections' pictures, next to their texts.
void MarkedHeader::mostrarMarcas()
{
    if (!model())
        return;
    for (int i = 0; i < count(); ++i) {
        const int m = marca(i);
        // A mark other than 0 or 1, or a picture not yet set, shows nothing. The null variant
        // clears any earlier decoration.
        const QPixmap imagen = m == 0 || m == 1 ? m_imagen[m] : QPixmap{};
        model()->setHeaderData(i, Qt::Horizontal, imagen.isNull() ? QVariant{} : QVariant{QIcon(imagen)},
                               Qt::DecorationRole);
    }
}

void MarkedHeader::quitarMarcas()
{
    // fill keeps the list's length and only resets every mark.
    m_marcas.fill(-1);
    mostrarMarcas();
}

int MarkedHeader::seccionMarcada() const
{
    for (int i = 0; i < count(); ++i) {
        if (marca(i) != -1)
            return i;
    }
    return -1;
}

void MarkedHeader::setImagenesMarca(const QPixmap &marca0, const QPixmap &marca1)
{
    m_imagen[0] = marca0;
    m_imagen[1] = marca1;
    mostrarMarcas();
}

void MarkedHeader::setAnchoMinimo(int seccion, int ancho)
{
    while (m_minimos.size() <= seccion)
        m_minimos.append(0);
    m_minimos[seccion] = ancho;
    // Only a section that is now too narrow is widened here; later shrinking is caught by ajustar.
    if (seccion < count() && sectionSize(seccion) < ancho)
        resizeSection(seccion, ancho);
}

int MarkedHeader::anchoMinimo(int seccion) const
{
    return seccion >= 0 && seccion < m_minimos.size() ? m_minimos.at(seccion) : 0;
}

void MarkedHeader::ajustar(int seccion, int, int nuevo)
{
    // resizeSection below emits sectionResized again. The flag stops that inner call from
    // correcting once more.
    if (m_ajustando)
        return;
    int ancho = nuevo;
    if (m_arrastrando)
        m_seccionArrastrada = seccion;
    // The limit applies only during a user's drag, and a limit of 0 or less means none. For
    // example, a limit of 200 turns a drag to 260 into 200, and a minimum of 80 turns 50 into 80.
    if (m_limite && m_arrastrando) {
        const int limite = m_limite(seccion);
        if (limite > 0 && ancho > limite)
            ancho = limite;
    }
    ancho = std::max(ancho, anchoMinimo(seccion));
    if (ancho != nuevo) {
        m_ajustando = true;
        resizeSection(seccion, ancho);
        m_ajustando = false;
    }
}

void MarkedHeader::mousePressEvent(QMouseEvent *event)
{
    // Only a left-button press counts as a drag. The dragged section is cleared so that a plain
    // click emits nothing.
    m_arrastrando = event->button() == Qt::LeftButton;
    m_seccionArrastrada = -1;
    QHeaderView::mousePressEvent(event);
}

void MarkedHeader::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class handles the release first. exchange then clears the section, so
    // seccionSoltada fires once per drag.
    QHeaderView::mouseReleaseEvent(event);
    m_arrastrando = false;
    if (m_seccionArrastrada >= 0)
        Q_EMIT seccionSoltada(std::exchange(m_seccionArrastrada, -1));
}
