#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPoint>
#include <QString>

class QPainter;
class TTareaCliente;

// What a row of the supervision grid shows for one workstation entry, computed apart from
// the painting so that the decisions (texts, cuts, heights, icons) are checked on their own.
// Positions are relative to the cell's top-left corner.
class GridRowPainter
{
public:
    static constexpr int kAlturaSinConexion = 20;
    static constexpr int kAlturaPorUsuario = 80;
    static constexpr int kMargenDerecho = 20;      // the cut leaves this much of the column
    static constexpr int kIcono = 16;
    inline static const QColor kFondoPar{255, 255, 255};
    inline static const QColor kFondoImpar{241, 241, 243};
    inline static const QColor kSeleccionConFoco{143, 163, 231};
    inline static const QColor kSeleccionSinFoco{128, 128, 128};

    struct Texto
    {
        QString texto;
        bool negrita{false};
        QPoint pos;   // top-left of the text
    };
    struct Icono
    {
        int numero{0};   // status icon number
        QPoint pos;      // x from the cell's left, y from the row's top
    };

    // The labels and stand-ins that column 0 draws; the window's language gives them, the
    // defaults are the Spanish texts.
    struct Etiquetas
    {
        QString usuario{QStringLiteral("Usuario : ")};
        QString aplicacion{QStringLiteral("Aplicación activa : ")};
        QString ruta{QStringLiteral("Ruta : ")};
        QString titulo{QStringLiteral("Título : ")};
        QString desconocida{QStringLiteral("Desconocida")};   // application and path
        QString desconocido{QStringLiteral("Desconocido")};   // title
    };

    static int alturaFila(const TTareaCliente &entrada);

    // Column 0: host in bold, the label after it, one four-line block per user.
    static QList<Texto> columna0(const TTareaCliente &entrada, const QFont &fuente, int anchoColumna,
                                 const Etiquetas &etiquetas);
    static QList<Texto> columna0(const TTareaCliente &entrada, const QFont &fuente, int anchoColumna);
    // Column 1: the status icons, centred in the column.
    static QList<Icono> columna1(const TTareaCliente &entrada, int anchoColumna, int alturaFila);

    // The value as shown after its label: whole when the two fit before `limite`, otherwise
    // the characters up to the one that passes it, followed by "...".
    static QString recortar(const QString &etiqueta, const QFont &fuenteEtiqueta, const QString &valor,
                            const QFont &fuenteValor, int limite);

    // The four fields of a session line: user, application, path, title (the rest).
    static QStringList camposSesion(const QString &linea);
};
