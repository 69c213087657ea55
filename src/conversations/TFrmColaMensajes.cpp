/*
 * Keeps the queue of conversations with workstations. Each list row is keyed by workstation id and
 * stores, in item data roles, its unread lines with their senders, a blink counter and a picture
 * index. m_ventanas owns one TFrmMen window per workstation and user. Incoming lines arrive
 * through MensajeRecibido and go either straight into an open window or into the row, which then
 * blinks; opening a row hands each pending line to its writer's window. Lines typed in a window go
 * to the Encolar callback and refresh the row's time, and column widths are read from the settings
 * file at construction and saved on close.
 */
#include "TFrmColaMensajes.h"

#include "TFrmMen.h"
#include "config/IniFile.h"
#include "config/ProgramFolder.h"
#include "config/ProgramSettings.h"
#include "lang/WindowLanguage.h"
#include "ui/ListColumns.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int HeaderHeight{24};
// Starting widths of the computer, user and time columns, used until LeerColumnas applies any
// saved widths.
constexpr int CreatedWidths[]{75, 50, 50};

QIcon picture(const QString &name)
{
    return QIcon(ProgramFolder::file(QStringLiteral("icon/conversations/") + name));
}

} // namespace

// m_reloj defaults to the wall clock, and every time shown in the list is read through it by
// ahora().
TFrmColaMensajes::TFrmColaMensajes(Encolar encolar, QWidget *parent)
    : QWidget(parent), m_encolar{std::move(encolar)}, m_reloj{[] { return QTime::currentTime(); }}
{
    setObjectName(QStringLiteral("FrmColaMensajes"));
    setWindowTitle(QStringLiteral("Conversaciones"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    // Index 0 is the normal picture and index 1 the new-message picture; setImagen and the blink
    // timer index into this list.
    m_imagenes = {picture(QStringLiteral("mensaje.png")), picture(QStringLiteral("mensaje-nuevo.png"))};

    m_header = new QLabel(QStringLiteral("Conversaciones"), this);
    m_header->setObjectName(QStringLiteral("JvMensajesHeader"));
    QFont headerFont(QStringLiteral("Tahoma"), 12);
    headerFont.setBold(true);
    m_header->setFont(headerFont);
    m_header->setFixedHeight(HeaderHeight);
    m_header->setContentsMargins(4, 0, 4, 0);
    m_header->setAutoFillBackground(true);
    // The header starts in its unfocused colour, and eventFilter switches it when the list gains
    // or loses focus.
    setHeaderColor(HeaderColor);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBarMensajes"));
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QAction *tbConversar = makeAction(QStringLiteral("ToolButtonConversar"), QStringLiteral("Conversar"),
                                      QStringLiteral("conversar.png"));
    QAction *tbBorrar = makeAction(QStringLiteral("ToolButtonBorrar"), QStringLiteral("Delete selected conversation"),
                                   QStringLiteral("borrar.png"));
    QAction *tbBorrarTodas = makeAction(QStringLiteral("ToolButtonBorrarTodas"), QStringLiteral("Delete All"),
                                        QStringLiteral("borrar-todas.png"));
    // The toolbar and the context menu each get their own actions, and both sets are connected
    // below to the same three handlers.
    m_toolBar->addActions({tbConversar, tbBorrar, tbBorrarTodas});

    m_lista = new QTreeWidget(this);
    m_lista->setObjectName(QStringLiteral("JvListViewMensajes"));
    m_lista->setRootIsDecorated(false);
    m_lista->setItemsExpandable(false);
    m_lista->setUniformRowHeights(true);
    m_lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lista->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lista->setIconSize(QSize(16, 16));
    m_lista->setContextMenuPolicy(Qt::CustomContextMenu);
    // The columns neither stretch nor move, so the widths set here, or those restored by
    // LeerColumnas, stay as given.
    m_lista->header()->setStretchLastSection(false);
    m_lista->header()->setSectionsMovable(false);
    m_lista->setColumnCount(3);
    for (int column = 0; column < 3; ++column)
        m_lista->header()->resizeSection(column, CreatedWidths[column]);
    // Lets eventFilter see the list's focus events so that it can recolour the header.
    m_lista->installEventFilter(this);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenuMensajes"));
    QAction *conversar = makeAction(QStringLiteral("Conversar"), QStringLiteral("Conversar"),
                                    QStringLiteral("conversar.png"));
    QAction *borrar = makeAction(QStringLiteral("BorrarConversacion"), QStringLiteral("BorrarConversación"),
                                 QStringLiteral("borrar.png"));
    QAction *borrarTodas = makeAction(QStringLiteral("Borrartodaslasconversaciones"),
                                      QStringLiteral("Borrar todas las conversaciones"),
                                      QStringLiteral("borrar-todas.png"));
    m_popup->addAction(conversar);
    m_popup->addSeparator();
    m_popup->addActions({borrar, borrarTodas});

    // Both open actions reuse the double-click handler, which opens the selected row.
    for (QAction *open : {tbConversar, conversar})
        connect(open, &QAction::triggered, this, &TFrmColaMensajes::JvListViewMensajesDblClick);
    for (QAction *remove : {tbBorrar, borrar})
        connect(remove, &QAction::triggered, this, &TFrmColaMensajes::BorrarConversacionClick);
    for (QAction *removeAll : {tbBorrarTodas, borrarTodas})
        connect(removeAll, &QAction::triggered, this, &TFrmColaMensajes::BorrartodaslasconversacionesClick);
    connect(m_lista, &QTreeWidget::itemDoubleClicked, this, &TFrmColaMensajes::JvListViewMensajesDblClick);
    connect(m_lista, &QWidget::customContextMenuRequested, this, &TFrmColaMensajes::JvListViewMensajesContextPopup);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_lista, 1);

    // The timer runs for the whole life of the window, and each tick steps down the blink counter
    // of every row that has one.
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("TimerMensajes"));
    m_timer->setInterval(BlinkIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &TFrmColaMensajes::TimerMensajesTimer);
    m_timer->start();

    // The headings come from the language file, so the language is set before setColumnHeadings
    // runs.
    m_language = new WindowLanguage(this, QStringLiteral("FrmColaMensajes"));
    m_language->setLanguage(ProgramSettings().language());
    setColumnHeadings();
    LeerColumnas();
}

TFrmColaMensajes::~TFrmColaMensajes() = default;

QAction *TFrmColaMensajes::makeAction(const QString &name, const QString &text, const QString &pictureName)
{
    auto *action = new QAction(picture(pictureName), text, this);
    action->setObjectName(name);
    return action;
}

QString TFrmColaMensajes::languageText(const QString &key, const QString &builtin) const
{
    // Falls back to the built-in text when the strings section has no such key, so a partial
    // language file still labels everything.
    return m_language->file().contains(LanguageFile::Section::Strings, key) ? m_language->text(key) : builtin;
}

void TFrmColaMensajes::setColumnHeadings()
{
    m_lista->setHeaderLabels({languageText(QStringLiteral("H_Computer"), QStringLiteral("Equipo")),
                              languageText(QStringLiteral("H_User"), QStringLiteral("Usuario")),
                              languageText(QStringLiteral("H_Time"), QStringLiteral("Hora"))});
}

QString TFrmColaMensajes::textoHora(const QTime &hora)
{
    // The long format may carry the time zone ("t"), which the column has no room for.
    static const QRegularExpression zone(QStringLiteral(R"(\s*t+\s*)"));
    // For example, "HH:mm:ss t" becomes "HH:mm:ss " after the replace and "HH:mm:ss" after
    // trimming.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.replace(zone, QStringLiteral(" "));
    return QLocale::system().toString(hora, format.trimmed());
}

QString TFrmColaMensajes::ahora() const
{
    return textoHora(m_reloj());
}

int TFrmColaMensajes::IdPuestoDe(const QTreeWidgetItem *entrada)
{
    // The workstation id is stored in column 0's data under its own role, like the pending lines,
    // senders, blink counter and picture index read below. A value that was never set reads as 0
    // or as an empty list.
    return entrada->data(0, IdPuestoRole).toInt();
}

QStringList TFrmColaMensajes::Pendientes(const QTreeWidgetItem *entrada)
{
    return entrada->data(0, PendientesRole).toStringList();
}

QStringList TFrmColaMensajes::Remitentes(const QTreeWidgetItem *entrada)
{
    return entrada->data(0, RemitentesRole).toStringList();
}

int TFrmColaMensajes::Parpadeo(const QTreeWidgetItem *entrada)
{
    return entrada->data(0, ParpadeoRole).toInt();
}

int TFrmColaMensajes::Imagen(const QTreeWidgetItem *entrada)
{
    return entrada->data(0, ImagenRole).toInt();
}

void TFrmColaMensajes::setImagen(QTreeWidgetItem *entrada, int imagen)
{
    // Skips the icon change when that picture is already shown. The validity check makes the first
    // call on a new row always set the icon, since an unset value also reads as 0.
    if (Imagen(entrada) == imagen && entrada->data(0, ImagenRole).isValid())
        return;
    entrada->setData(0, ImagenRole, imagen);
    // m_imagenes.value gives an empty icon for an index outside the list.
    entrada->setIcon(0, m_imagenes.value(imagen));
}

QTreeWidgetItem *TFrmColaMensajes::AnadirConversacion(int IdPuesto, const QString &equipo, bool parpadear,
                                                      const std::optional<QString> &texto, const QString &usuario)
{
    // A blinking row gets BlinkSteps timer ticks; a count of zero leaves it still.
    const int parpadeo = parpadear ? BlinkSteps : 0;
    QTreeWidgetItem *ultima = nullptr;
    // Every row with this id is updated and the last one is returned; a new row is made only when
    // no row matches.
    for (int i = 0; i < m_lista->topLevelItemCount(); ++i) {
        QTreeWidgetItem *entrada = m_lista->topLevelItem(i);
        if (IdPuestoDe(entrada) != IdPuesto)
            continue;
        entrada->setText(ColumnTime, ahora());
        // Each line is kept whole, whatever characters it holds, with the user who wrote it.
        if (texto) {
            // Pendientes and Remitentes grow together, so the i-th sender wrote the i-th line.
            entrada->setData(0, PendientesRole, Pendientes(entrada) << *texto);
            entrada->setData(0, RemitentesRole, Remitentes(entrada) << usuario);
        }
        // Re-arms or stops the blink and resets the picture, whatever state the row was in.
        entrada->setData(0, ParpadeoRole, parpadeo);
        setImagen(entrada, 0);
        ultima = entrada;
    }
    if (ultima)
        return ultima;

    auto *entrada = new QTreeWidgetItem(m_lista);
    entrada->setText(ColumnComputer, equipo);
    // The user column keeps the first writer; later writers on an existing row appear only in the
    // senders list.
    entrada->setText(ColumnUser, usuario);
    entrada->setText(ColumnTime, ahora());
    entrada->setData(0, IdPuestoRole, IdPuesto);
    entrada->setData(0, PendientesRole, texto ? QStringList{*texto} : QStringList{});
    entrada->setData(0, RemitentesRole, texto ? QStringList{usuario} : QStringList{});
    entrada->setData(0, ParpadeoRole, parpadeo);
    setImagen(entrada, 0);
    return entrada;
}

TFrmMen *TFrmColaMensajes::BuscarConversacion(int IdPuesto, const QString &usuario) const
{
    // A window is keyed by workstation id and user together, so several users of one workstation
    // get separate windows.
    for (const auto &ventana : m_ventanas)
        if (ventana->IdPuesto() == IdPuesto && ventana->Usuario() == usuario)
            return ventana.get();
    return nullptr;
}

QList<TFrmMen *> TFrmColaMensajes::Conversaciones() const
{
    QList<TFrmMen *> ventanas;
    for (const auto &ventana : m_ventanas)
        ventanas << ventana.get();
    return ventanas;
}

void TFrmColaMensajes::AbrirConversacion(int IdPuesto, const QString &equipo, const QStringList &pendientes,
                                         const QString &usuario)
{
    TFrmMen *ventana = BuscarConversacion(IdPuesto, usuario);
    if (!ventana) {
        // m_ventanas owns the new window, which is created in the current language.
        m_ventanas.push_back(std::make_unique<TFrmMen>(IdPuesto, equipo, usuario, m_language->language()));
        ventana = m_ventanas.back().get();
        connect(ventana, &TFrmMen::enviar, this,
                [this, IdPuesto](const QString &texto, const QString &host, const QString &user) {
                    if (m_encolar)
                        m_encolar(texto, host, user);
                    ActualizarFecha(IdPuesto);
                });
    }
    // An empty line shows nothing, and the lines after it still do.
    for (const QString &linea : pendientes)
        if (!linea.isEmpty())
            ventana->MostrarRecibido(linea);
    // The window is shown, raised and activated even when there are no new lines, so opening
    // always brings it forward.
    ventana->show();
    ventana->raise();
    ventana->activateWindow();
}

void TFrmColaMensajes::AbrirEntrada(QTreeWidgetItem *entrada)
{
    if (!entrada)
        return;
    // Taken out first, so that what the opening does cannot show the lines twice.
    const QStringList pendientes = Pendientes(entrada);
    const QStringList remitentes = Remitentes(entrada);
    entrada->setData(0, PendientesRole, QStringList{});
    entrada->setData(0, RemitentesRole, QStringList{});
    entrada->setData(0, ParpadeoRole, 0);
    setImagen(entrada, 0);
    const int idPuesto = IdPuestoDe(entrada);
    const QString equipo = entrada->text(ColumnComputer);
    // Several users of a workstation may have written: each line goes to its writer's
    // window, so that an answer reaches the one who wrote.
    QStringList usuarios;
    QList<QStringList> lineas;
    // Groups the lines by writer in order of first appearance, and a line with no recorded sender
    // goes to the row's user. For senders {a, b, a} and lines {x, y, z}, a gets {x, z} and b gets
    // {y}.
    for (qsizetype i = 0; i < pendientes.size(); ++i) {
        const QString usuario = i < remitentes.size() ? remitentes.at(i) : entrada->text(ColumnUser);
        qsizetype k = usuarios.indexOf(usuario);
        if (k < 0) {
            usuarios << usuario;
            lineas << QStringList{};
            k = usuarios.size() - 1;
        }
        lineas[k] << pendientes.at(i);
    }
    // A row with no pending lines still opens the window of the row's user.
    if (usuarios.isEmpty()) {
        AbrirConversacion(idPuesto, equipo, {}, entrada->text(ColumnUser));
        return;
    }
    for (qsizetype k = 0; k < usuarios.size(); ++k)
        AbrirConversacion(idPuesto, equipo, lineas.at(k), usuarios.at(k));
}

void TFrmColaMensajes::MensajeRecibido(int IdPuesto, const QString &equipo, const QString &texto,
                                       const QString &usuario)
{
    if (TFrmMen *ventana = BuscarConversacion(IdPuesto, usuario)) {
        // With a window open, the line goes straight into it and the row only takes the time,
        // blinking if the window is hidden.
        AnadirConversacion(IdPuesto, equipo, !ventana->isVisible(), std::nullopt, usuario);
        ventana->MostrarRecibido(texto);
    } else {
        // With no window yet, the line waits in the row, which blinks until it is opened.
        AnadirConversacion(IdPuesto, equipo, true, texto, usuario);
    }
}

void TFrmColaMensajes::MensajeEntregado(int IdPuesto, const QString &usuario, const QString &texto)
{
    // A delivery confirmation for a workstation and user with no window is dropped.
    if (TFrmMen *ventana = BuscarConversacion(IdPuesto, usuario))
        ventana->ConfirmarEnviado(texto);
}

void TFrmColaMensajes::ActualizarFecha(int IdPuesto)
{
    for (int i = 0; i < m_lista->topLevelItemCount(); ++i)
        if (QTreeWidgetItem *entrada = m_lista->topLevelItem(i); IdPuestoDe(entrada) == IdPuesto)
            entrada->setText(ColumnTime, ahora());
}

void TFrmColaMensajes::CerrarConversacion(int IdPuesto)
{
    // Matches on workstation id alone, whatever the window's user.
    const auto found = std::find_if(m_ventanas.begin(), m_ventanas.end(),
                                    [IdPuesto](const auto &ventana) { return ventana->IdPuesto() == IdPuesto; });
    if (found == m_ventanas.end())
        return;
    // The window is taken out of m_ventanas before it is hidden, so the list no longer holds it
    // while it is torn down.
    std::unique_ptr<TFrmMen> ventana = std::move(*found);
    m_ventanas.erase(found);
    ventana->hide();
    // Later: the window may be inside one of its own handlers (its font dialog, say).
    ventana.release()->deleteLater();
}

void TFrmColaMensajes::CambiarIdioma(int language)
{
    m_language->setLanguage(language);
    setColumnHeadings();
    // Window titles are this caption followed by the workstation id, for example "Conversación 12"
    // with the built-in text.
    const QString caption = languageText(QStringLiteral("Conversacion"), QStringLiteral("Conversación "));
    for (const auto &ventana : m_ventanas) {
        ventana->CambiarIdioma(language);
        ventana->setWindowTitle(caption + QString::number(ventana->IdPuesto()));
    }
}

void TFrmColaMensajes::JvListViewMensajesDblClick()
{
    // Single selection allows at most one item, and the first is taken.
    const QList<QTreeWidgetItem *> selected = m_lista->selectedItems();
    if (!selected.isEmpty())
        AbrirEntrada(selected.first());
}

void TFrmColaMensajes::BorrarConversacionClick()
{
    const QList<QTreeWidgetItem *> selected = m_lista->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem *entrada = selected.first();
    // The window is closed before the row is deleted, because its id is read from the row.
    CerrarConversacion(IdPuestoDe(entrada));
    delete entrada;
}

void TFrmColaMensajes::BorrartodaslasconversacionesClick()
{
    // Windows are closed row by row first, and clear then deletes all the rows at once.
    for (int i = 0; i < m_lista->topLevelItemCount(); ++i)
        CerrarConversacion(IdPuestoDe(m_lista->topLevelItem(i)));
    m_lista->clear();
}

void TFrmColaMensajes::JvListViewMensajesContextPopup(const QPoint &pos)
{
    // A right-click on a row selects it before the menu opens, so the menu actions act on that
    // row. A click on empty space clears the selection and shows no menu.
    if (QTreeWidgetItem *entrada = m_lista->itemAt(pos)) {
        m_lista->setCurrentItem(entrada);
        entrada->setSelected(true);
        m_popup->popup(m_lista->viewport()->mapToGlobal(pos));
    } else {
        m_lista->clearSelection();
    }
}

void TFrmColaMensajes::TimerMensajesTimer()
{
    for (int i = 0; i < m_lista->topLevelItemCount(); ++i) {
        QTreeWidgetItem *entrada = m_lista->topLevelItem(i);
        const int parpadeo = Parpadeo(entrada);
        if (parpadeo <= 0)
            continue;
        // Odd steps show the normal picture, so the last step (1) leaves it showing.
        setImagen(entrada, parpadeo % 2 == 1 ? 0 : 1);
        // A counter of 4 shows the new, normal, new and normal pictures over four ticks and then
        // stops at 0.
        entrada->setData(0, ParpadeoRole, parpadeo - 1);
    }
}

void TFrmColaMensajes::setHeaderColor(const QColor &color)
{
    QPalette colors = m_header->palette();
    // Only the header's own palette changes, and its text takes the list background colour so it
    // stands out from the header colour.
    colors.setColor(QPalette::Window, color);
    // The system window colour: the background of edit boxes and lists.
    colors.setColor(QPalette::WindowText, palette().color(QPalette::Base));
    m_header->setPalette(colors);
}

void TFrmColaMensajes::JvListViewMensajesEnter()
{
    setHeaderColor(HeaderFocusColor);
}

void TFrmColaMensajes::JvListViewMensajesExit()
{
    setHeaderColor(HeaderColor);
}

bool TFrmColaMensajes::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lista) {
        if (event->type() == QEvent::FocusIn)
            JvListViewMensajesEnter();
        else if (event->type() == QEvent::FocusOut)
            JvListViewMensajesExit();
    }
    // Events are only observed here, never consumed, and the base class decides what happens to
    // them.
    return QWidget::eventFilter(watched, event);
}

void TFrmColaMensajes::LeerColumnas()
{
    // Column widths are kept in the program settings file, and GuardarColumnas writes them back
    // when the window closes.
    ListColumns::LeerColumnas(IniFile(ProgramSettings().path()), m_lista);
}

void TFrmColaMensajes::GuardarColumnas()
{
    IniFile ini(ProgramSettings().path());
    ListColumns::GuardarColumnas(ini, m_lista);
}

void TFrmColaMensajes::closeEvent(QCloseEvent *event)
{
    // Saves the columns and emits closed before the window is hidden and the event accepted.
    GuardarColumnas();
    Q_EMIT closed();
    hide();
    event->accept();
}
