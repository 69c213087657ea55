#pragma once

#include <QHeaderView>
#include <QList>
#include <QPixmap>
#include <functional>

class QStandardItemModel;

// A header whose sections carry sort marks (-1 none, 0 and 1) drawn as pictures, and
// per-section minimum widths. Used over the supervision grid (its own model) and by the
// workstation list.
class MarkedHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit MarkedHeader(QWidget *parent = nullptr);

    // A model of its own with these section texts (the grid's header control).
    void crearSecciones(const QStringList &textos);
    void setTextoSeccion(int seccion, const QString &texto);

    int marca(int seccion) const;
    void setMarca(int seccion, int marca);
    void quitarMarcas();
    int seccionMarcada() const;   // first section with a mark, -1 when none

    void setImagenesMarca(const QPixmap &marca0, const QPixmap &marca1);
    void setAnchoMinimo(int seccion, int ancho);
    int anchoMinimo(int seccion) const;
    // Largest width a section may be dragged to; none when unset.
    void setLimiteAncho(std::function<int(int seccion)> limite) { m_limite = std::move(limite); }

Q_SIGNALS:
    // The end of a drag that resized a section.
    void seccionSoltada(int seccion);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void ajustar(int seccion, int anterior, int nuevo);
    void mostrarMarcas();

    QStandardItemModel *m_modelo{nullptr};
    QList<int> m_marcas;
    QList<int> m_minimos;
    QPixmap m_imagen[2];
    std::function<int(int)> m_limite;
    bool m_ajustando{false};
    bool m_arrastrando{false};
    int m_seccionArrastrada{-1};
};
