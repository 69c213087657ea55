/*
 * Computes the window's minimum size and whether a splitter move is refused, from a Medidas
 * snapshot alone. Widths add the grid's header sections to the shown side panels, their splitters
 * and the grid's scroll bar; heights add the action bars to the docked message zone.
 */
#include "ResizeRules.h"

#include <algorithm>

int ResizeRules::sumaSecciones(const Medidas &m, int extra)
{
    int suma = 0;
    // extra is added per section: anchoMinimo passes 2 and the splitter rules pass 0, so sections
    // 100 and 50 give 154 or 150.
    for (const int ancho : m.secciones)
        suma += ancho + extra;
    return suma;
}

int ResizeRules::anchoMinimo(const Medidas &m)
{
    int ancho = sumaSecciones(m, 2) + 2 * m.bordeSistema;
    if (m.navegacion)
        ancho += m.anchoNavegacion + m.anchoSpNavegacion;
    if (m.derecho)
        ancho += m.anchoDerecho + m.anchoSpDerecho;
    if (m.barraRejilla)
        ancho += kBarraRejillaVentana;
    return ancho;
}

int ResizeRules::altoAcciones(const Medidas &m)
{
    int alto = m.altoCabeceraAcciones;
    for (const Barra &b : m.barras)
        alto += kBarraBase + b.espacioSuperior + (b.plegada ? 0 : b.alturaItem * b.itemsVisibles);
    return alto;
}

int ResizeRules::altoMinimo(const Medidas &m)
{
    int alto = altoAcciones(m);
    // A floating queue takes no room in the window, so only a shown, docked panel adds its zone.
    if (m.mensajes && !m.colaFlotando)
        alto += m.altoZonaAnclaje;
    return std::max(kMinAltura, alto);
}

bool ResizeRules::rechazaNavegacion(const Medidas &m, int nuevoAncho)
{
    int resto = m.anchoSpNavegacion + kHolgura + sumaSecciones(m, 0);
    if (m.derecho)
        resto += m.anchoDerecho + m.anchoSpDerecho;
    if (m.barraRejilla)
        resto += kBarraRejilla;
    return resto + nuevoAncho >= m.anchoVentana;
}

bool ResizeRules::rechazaDerecho(const Medidas &m, int nuevoAncho)
{
    int resto = m.izquierdaContenido + m.anchoSpDerecho + kHolgura + sumaSecciones(m, 0);
    if (m.navegacion)
        resto += m.anchoSpNavegacion;
    if (m.barraRejilla)
        resto += kBarraRejilla;
    return resto + nuevoAncho >= m.anchoVentana;
}

bool ResizeRules::rechazaMensajes(const Medidas &m, int nuevoAlto)
{
    return altoAcciones(m) + nuevoAlto >= m.altoDerecho;
}
