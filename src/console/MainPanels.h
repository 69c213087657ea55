#pragma once

#include <QList>
#include <QObject>
#include <functional>

class ConversationsPanel;
class QMainWindow;
class QSplitter;
class QWidget;

// The panels of the main window and how they share its width: navigation | content |
// actions over conversations, with the splitters SpNavegacion, SpAccionesMensajes and
// SpMensajes. Showing or hiding the navigation panel while the right panel shows shares
// the width it frees or needs between the content area and the right panel. A splitter
// move that the window's rules refuse is undone at once: the handle stays where it was.
class MainPanels : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMinNavegacion = 100;
    static constexpr int kMinAlturaCliente = 300;
    static constexpr int kMinContenido = 100;
    static constexpr int kMinDerecho = 100;
    static constexpr int kMinAcciones = 50;
    static constexpr int kMinMensajes = 50;
    static constexpr int kMinRejilla = 50;   // the grid area above SpMonitor

    MainPanels(QMainWindow &ventana, QWidget *navegacion, QWidget *contenido, QWidget *acciones,
               ConversationsPanel *mensajes);

    QSplitter *principal() const { return m_principal; }
    QSplitter *derecho() const { return m_derecho; }   // JvAccionesMensajes
    QWidget *navegacion() const { return m_navegacion; }
    QWidget *contenido() const { return m_contenido; }
    QWidget *acciones() const { return m_acciones; }
    ConversationsPanel *mensajes() const { return m_mensajes; }

    bool navegacionVisible() const;
    bool derechoVisible() const;
    bool accionesVisible() const;
    bool mensajesVisible() const;

    // A hidden panel's width is the one it comes back at when shown again.
    int anchoNavegacion() const;
    int anchoContenido() const;
    int anchoDerecho() const;
    void setAnchoNavegacion(int ancho);
    void setAnchoDerecho(int ancho);
    int alturaMensajes() const;
    int alturaAcciones() const;
    void setAlturaMensajes(int altura);

    void mostrarNavegacion(bool visible);
    void mostrarDerecho(bool visible);     // AccionesMensajesClick
    void mostrarAcciones(bool visible);
    void mostrarMensajes(bool visible);

    // The content area's width change when the navigation panel came or went (status bar).
    std::function<void(int cambio)> cambioContenido;

    void setSplitterMensajesActivo(bool activo);

    // The rules of SpNavegacion, SpAccionesMensajes and SpMensajes: true refuses the new
    // navigation width, right panel width or conversations height.
    std::function<bool(int nuevo)> rechazaNavegacion;
    std::function<bool(int nuevo)> rechazaDerecho;
    std::function<bool(int nuevo)> rechazaMensajes;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void vigilar(QSplitter *splitter);
    void splitterMovido(QSplitter *splitter, int indice);
    void compartir(int cambio);
    void crecerVentana(int ancho, int alto);

    QMainWindow &m_ventana;
    QWidget *m_navegacion;
    QWidget *m_contenido;
    QWidget *m_acciones;
    ConversationsPanel *m_mensajes;
    QSplitter *m_principal{nullptr};
    QSplitter *m_derecho{nullptr};
    int m_anchoNavegacion{241};   // the widths hidden panels come back at
    int m_anchoDerecho{200};
    QSplitter *m_arrastrado{nullptr};   // the splitter being dragged and its last sizes accepted
    QList<int> m_aceptados;
};
