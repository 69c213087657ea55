#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TFrmMen;
class WindowLanguage;

// The console's list of conversations: one entry per workstation that sent or was sent a
// line. Lines that arrive while no conversation window shows them wait in their entry, whose
// picture blinks until the supervisor opens it. The main window docks this widget into its
// conversations panel. The queue owns every conversation window.
//
// Entries are keyed by IdPuesto alone; conversation windows by IdPuesto and user together.
class TFrmColaMensajes : public QWidget
{
    Q_OBJECT

public:
    // The agent link's EncolarMensaje: queues a sent line for the workstation's agent.
    using Encolar = std::function<void(const QString &texto, const QString &host, const QString &usuario)>;

    static constexpr int ColumnComputer{0};
    static constexpr int ColumnUser{1};
    static constexpr int ColumnTime{2};
    static constexpr int BlinkSteps{120};          // half-second steps: one minute
    static constexpr int BlinkIntervalMs{500};
    static constexpr QColor HeaderColor{102, 102, 102};
    static constexpr QColor HeaderFocusColor{143, 163, 231};

    // What an entry keeps besides its visible columns.
    enum Role {
        IdPuestoRole = Qt::UserRole,   // int, the workstation's database id
        PendientesRole,                // QStringList, received lines not yet shown, in order
        RemitentesRole,                // QStringList, the user who wrote each of those lines
        ParpadeoRole,                  // int, remaining blink steps (0: not blinking)
        ImagenRole                     // int, the picture shown: 0 normal, 1 other blink phase
    };

    explicit TFrmColaMensajes(Encolar encolar, QWidget *parent = nullptr);
    ~TFrmColaMensajes() override;

    // Updates every entry of the workstation (time now, the line kept, blink on or off) and
    // returns the last one; adds an entry when there is none.
    QTreeWidgetItem *AnadirConversacion(int IdPuesto, const QString &equipo, bool parpadear,
                                        const std::optional<QString> &texto, const QString &usuario);
    // Shows the window of this workstation and user, created when missing, after adding the
    // pending lines to it as received lines.
    void AbrirConversacion(int IdPuesto, const QString &equipo, const QStringList &pendientes,
                           const QString &usuario);
    // Opens an entry as the queue's own "Conversar" does: the lines that waited are shown in
    // the window of the user who wrote each (one window per writer, the entry's user when
    // none waited), and the entry stops keeping them and stops blinking.
    void AbrirEntrada(QTreeWidgetItem *entrada);
    // A line arrived from a workstation.
    void MensajeRecibido(int IdPuesto, const QString &equipo, const QString &texto, const QString &usuario);
    void ActualizarFecha(int IdPuesto);
    // A line written to the user of the workstation reached its agent: the conversation
    // window shows it as sent.
    void MensajeEntregado(int IdPuesto, const QString &usuario, const QString &texto);
    // Destroys the first conversation window of the workstation, if any.
    void CerrarConversacion(int IdPuesto);
    void CambiarIdioma(int language);

    // Column layout in config.ini (section JvListViewMensajes0).
    void LeerColumnas();
    void GuardarColumnas();

    TFrmMen *BuscarConversacion(int IdPuesto, const QString &usuario) const;
    QList<TFrmMen *> Conversaciones() const;
    QTreeWidget *JvListViewMensajes() const { return m_lista; }
    WindowLanguage *language() const { return m_language; }
    QTimer *TimerMensajes() const { return m_timer; }

    static int IdPuestoDe(const QTreeWidgetItem *entrada);
    static QStringList Pendientes(const QTreeWidgetItem *entrada);
    static QStringList Remitentes(const QTreeWidgetItem *entrada);
    static int Parpadeo(const QTreeWidgetItem *entrada);
    static int Imagen(const QTreeWidgetItem *entrada);

    // Time of day in the system's long time format, without a time zone.
    static QString textoHora(const QTime &hora);
    // Tests set the clock that stamps the entries.
    void setReloj(std::function<QTime()> reloj) { m_reloj = std::move(reloj); }

    // Handlers.
    void JvListViewMensajesDblClick();
    void BorrarConversacionClick();
    void BorrartodaslasconversacionesClick();
    void JvListViewMensajesContextPopup(const QPoint &pos);
    void TimerMensajesTimer();
    void JvListViewMensajesEnter();
    void JvListViewMensajesExit();

Q_SIGNALS:
    // The window closed itself: the main window toggles its "Conversaciones" panel.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *makeAction(const QString &name, const QString &text, const QString &picture);
    void setImagen(QTreeWidgetItem *entrada, int imagen);
    void setHeaderColor(const QColor &color);
    void setColumnHeadings();
    QString languageText(const QString &key, const QString &builtin) const;
    QString ahora() const;

    Encolar m_encolar;
    WindowLanguage *m_language{nullptr};
    QLabel *m_header{nullptr};
    QToolBar *m_toolBar{nullptr};
    QTreeWidget *m_lista{nullptr};
    QMenu *m_popup{nullptr};
    QTimer *m_timer{nullptr};
    QList<QIcon> m_imagenes;   // ImageListMensajes: 0 normal, 1 the other blink phase
    std::vector<std::unique_ptr<TFrmMen>> m_ventanas;
    std::function<QTime()> m_reloj;
};
