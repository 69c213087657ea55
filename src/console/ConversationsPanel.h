#pragma once

#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QWidget>

class GradientHeader;
class QLabel;
class QToolButton;

// The conversations panel (JvMensajes): the conversation queue window docks into it and
// can be torn off as a window of its own (by its caption strip or its float button). While
// the queue floats the panel shows the anchor zone: its link docks the queue back, and so
// does dropping the floating window with the pointer on the zone.
class ConversationsPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kAlturaMinima = 50;
    static constexpr int kEsperaSoltar = 300;   // ms a moved floating queue rests before it counts as dropped

    explicit ConversationsPanel(QWidget *parent = nullptr);

    // The only window the panel accepts.
    void setCola(QWidget *cola);
    QWidget *cola() const { return m_cola; }
    bool flotando() const { return m_flotando; }

    // Tears the queue off at the given frame geometry (its undocked size when invalid).
    void desanclar(const QRect &geometria = {});
    void anclar();                                   // JvMensajesAnclajeLabelClick
    QSize tamanoDesanclado() const { return m_tamanoDesanclado; }
    void setTamanoDesanclado(const QSize &tamano) { m_tamanoDesanclado = tamano; }

    void mostrarCola(bool visible);   // docked: shown with the panel; floating: its window
    QWidget *zonaAnclaje() const { return m_anclaje; }
    int alturaZonaAnclaje() const;

Q_SIGNALS:
    void desanclado();   // JvMensajesUnDock
    void anclado();      // JvMensajesDockDrop
    // The moved floating queue came to rest and was checked for a drop on the anchor zone.
    void dropChecked(bool docked);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void soltarCola();

    QPointer<QWidget> m_cola;
    QWidget *m_tira{nullptr};
    QToolButton *m_flotar{nullptr};
    QWidget *m_anclaje{nullptr};
    QLabel *m_enlace{nullptr};
    bool m_flotando{false};
    QSize m_tamanoDesanclado{320, 240};
    QPoint m_origenArrastre;
    bool m_arrastrando{false};
    QPoint m_colocada;   // where the panel itself put the floating queue
    QTimer m_soltar;
};
