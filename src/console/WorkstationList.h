#pragma once

#include <QTreeWidget>

class ImageList;
class MarkedHeader;
class TDatos;

// The workstation list of the Equipos page (JvContenidoListView): one item per `puestos`
// row of the chosen group, caption "  " + host, the group's name, id as data. Its column
// marks: 1 ascending, 0 descending.
class WorkstationList : public QTreeWidget
{
    Q_OBJECT

public:
    static constexpr int kColumnas = 2;
    static constexpr int kRolId = Qt::UserRole;

    explicit WorkstationList(QWidget *parent = nullptr);
    MarkedHeader &cabecera() const { return *m_cabecera; }

    void setImagenes(const ImageList *imagenes) { m_imagenes = imagenes; }

    // Fills the list with the workstations of the group (-1: all) from the data module.
    void LlenarListaPuestos(TDatos &datos, int grupo);
    // Sorts by the column (-1: the marked one, else column 0) as its mark says.
    void OrdenarLista(int columna);
    // A click on a column header: marks and sorts.
    void JvContenidoListViewColumnClick(int columna);

    QStringList captions() const;   // item captions in list order

Q_SIGNALS:
    void focoCambiado(bool conFoco);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    MarkedHeader *m_cabecera{nullptr};
    const ImageList *m_imagenes{nullptr};
};
