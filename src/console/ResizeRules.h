#pragma once

#include <QList>

// The main window's resize rules: its minimum size and the splitter moves it refuses. Pure
// arithmetic on measures the window gathers, so that the rules are checked without a window.
class ResizeRules
{
public:
    static constexpr int kMinAltura = 300;
    static constexpr int kHolgura = 10;             // slack of the splitter rules
    static constexpr int kBarraRejilla = 17;        // the grid's vertical scroll bar (splitters)
    static constexpr int kBarraRejillaVentana = 25; // the same, with room to spare (window)
    static constexpr int kBarraBase = 30;           // a bar's header and margins

    // A shown action bar.
    struct Barra
    {
        int espacioSuperior{0};
        int alturaItem{0};
        int itemsVisibles{0};
        bool plegada{false};
    };

    struct Medidas
    {
        int anchoVentana{0};
        int bordeSistema{0};
        bool navegacion{true};          // navigation panel shown
        int anchoNavegacion{0};
        int anchoSpNavegacion{0};
        int izquierdaContenido{0};
        bool derecho{true};             // right panel shown
        int anchoDerecho{0};
        int anchoSpDerecho{0};
        int altoDerecho{0};
        QList<int> secciones;           // widths of the grid header's sections
        bool barraRejilla{false};       // the grid shows its vertical scroll bar
        int altoCabeceraAcciones{0};
        QList<Barra> barras;
        bool mensajes{true};            // conversations panel shown
        bool colaFlotando{false};
        int altoZonaAnclaje{0};
    };

    static int anchoMinimo(const Medidas &m);
    static int altoAcciones(const Medidas &m);   // the header and the shown bars
    static int altoMinimo(const Medidas &m);

    // A new width (height) is refused when it is below the minimum and below the current
    // one, so a window already below its minimum may still grow: in effect the smaller of
    // the two is the minimum.
    static int minimoEfectivo(int minimo, int actual) { return minimo < actual ? minimo : actual; }

    // The splitters, given the new size of the panel they resize.
    static bool rechazaNavegacion(const Medidas &m, int nuevoAncho);
    static bool rechazaDerecho(const Medidas &m, int nuevoAncho);
    static bool rechazaMensajes(const Medidas &m, int nuevoAlto);

private:
    static int sumaSecciones(const Medidas &m, int extra);
};
