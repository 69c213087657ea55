#pragma once

#include "supervision/SupervisionSelection.h"

#include "agentlink/TSelPuestos.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>

class QAction;
class QMenu;
class TFrmMain;

// The actions of the Supervisión page: the items of the three action bars and of the
// grid's context menu JvContenidoPopupMenu, which of them are offered for the grid's
// selection, and what each one does. The window's handlers of the same names call in here;
// the items call the window's handlers, and the choice dialog calls the window's routines.
class SupervisionActions : public QObject
{
    Q_OBJECT

public:
    using Accion = SupervisionSelection::Accion;
    static constexpr int kAcciones = SupervisionSelection::kAcciones;

    explicit SupervisionActions(TFrmMain &ventana);

    // Fills bars 0 to 2 of the actions panel (just rebuilt, captions set) and the context
    // menu with the six commands.
    void CrearAccionesSupervision();
    // Shows the offered items and hides the others; the menu's commands are enabled exactly
    // when their items are shown. Nothing while the bars hold another page's actions.
    void ActualizarAccionesSupervision();

    // The handlers of the six commands.
    void CerrarSesionClick();
    void IniciarConversacionClick();
    void EncenderEquipoClick();
    void EncenderEquiposClick();
    void ApagarEquipoClick();
    void ApagarEquiposClick();

    // The choice dialog's routines, with the row it chose (user position or mode).
    void CerrarSesionElegidos(const PuestosElegidos &elegidos, int fila);
    void ConversarElegidos(const PuestosElegidos &elegidos, int fila);
    void ApagarElegidos(const PuestosElegidos &elegidos, int modo);
    void ApagarGrupo(int modo);

    QAction *item(Accion accion) const { return m_items[std::size_t(accion)]; }
    QAction *comandoMenu(Accion accion) const { return m_comandos[std::size_t(accion)]; }
    QMenu *JvContenidoPopupMenu() const { return m_menu; }
    bool barrasCreadas() const { return m_items[0] != nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Dialogo { CerrarSesion, Conversacion };
    void abrirEleccion(Dialogo dialogo);
    // Reads the grid's selection under the table lock.
    template<typename F>
    auto leerSeleccion(F &&leer) const;
    bool permisoApagado(bool todos);
    void openWol(bool varios, int idPuesto);
    // Runs a handler: a failure is logged and shown, never thrown out of a slot.
    void guarded(const char *que, const std::function<void()> &trabajo);
    QString texto(const char *clave) const;

    TFrmMain &m_ventana;
    QMenu *m_menu{nullptr};
    std::array<QPointer<QAction>, kAcciones> m_items{};   // owned by the bars
    std::array<QAction *, kAcciones> m_comandos{};        // owned by the menu
};
