#pragma once

#include "agentlink/TSelPuestos.h"

#include <QDialog>
#include <QPoint>
#include <functional>
#include <map>

class QFrame;
class QLabel;
class QTableWidget;
class QToolButton;
class WindowLanguage;

// The choice dialog of the session, conversation and shut-down actions, laid out for a touch
// screen: a dark panel with a text and a list, and a keypad. The main window creates it per
// action, fills PuestosElegidos, sets the action (and the locked state when nothing is
// eligible), gives the routines to call back and shows it modally:
//
//   TFrmOpen dlg(idioma, this);
//   dlg.setAccion(TFrmOpen::Accion::ApagarElegidos);
//   dlg.PuestosElegidos() = elegidos;           // host, Indice, Usuarios
//   dlg.setBloqueado(elegidos.isEmpty());
//   dlg.setRutinas({.ApagarElegidos = [&](const PuestosElegidos &p, int modo) { ... }});
//   dlg.exec();
class TFrmOpen : public QDialog
{
    Q_OBJECT

public:
    enum class Accion { CerrarSesion, Conversacion, ApagarElegidos, ApagarTodos };
    // The main window's routines, called with the chosen row (user position or mode).
    struct Rutinas
    {
        std::function<void(const ::PuestosElegidos &, int fila)> CerrarSesionElegidos;
        std::function<void(const ::PuestosElegidos &, int fila)> ConversarElegidos;
        std::function<void(const ::PuestosElegidos &, int modo)> ApagarElegidos;
        std::function<void(int modo)> ApagarGrupo;
    };
    static constexpr int kUserListWidth = 150;

    explicit TFrmOpen(int language, QWidget *parent = nullptr);

    void setAccion(Accion accion) { m_accion = accion; }
    Accion accion() const { return m_accion; }
    ::PuestosElegidos &PuestosElegidos() { return m_elegidos; }
    void setRutinas(Rutinas rutinas) { m_rutinas = std::move(rutinas); }
    void setBloqueado(bool bloqueado) { m_bloqueado = bloqueado; }
    bool bloqueado() const { return m_bloqueado; }
    int paso() const { return m_paso; }
    const QString &entrada() const { return m_entrada; }   // the keypad entry (read by no action)
    WindowLanguage *language() const { return m_idioma; }

    // The keys' handlers.
    void T_IntroClick();
    void T_escClick();
    void T_atrasClick();
    void T_ceroClick();
    void T_suprClick();
    void T_puntoClick();
    void TDigitClick(int digit);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QToolButton *addKey(const char *name, const QString &caption, const QString &hint);
    bool handleKey(QKeyEvent *event);   // true when the key was the form's
    void showFirstScreen();
    void showSecondScreen();
    void showLocked();
    void enableKeys(bool all);
    void setRows(const QStringList &rows, int width = -1);
    int chosenRow() const;
    QString text(const char *key) const;

    WindowLanguage *m_idioma{nullptr};
    QFrame *m_panel{nullptr};
    QLabel *m_labelTop{nullptr};
    QTableWidget *m_grid{nullptr};
    std::map<QString, QToolButton *> m_keys;
    Accion m_accion{Accion::ApagarElegidos};
    ::PuestosElegidos m_elegidos;
    Rutinas m_rutinas;
    bool m_bloqueado{false};
    int m_paso{0};
    QString m_entrada;
    QPoint m_dragOffset;
    bool m_dragging{false};
};
