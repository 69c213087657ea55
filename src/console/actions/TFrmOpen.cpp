/*
 * A frameless modal dialog that confirms an action on a set of workstations and lets the user pick
 * one row of a list, using either a keypad or the keyboard. showEvent opens either a locked screen
 * or the first screen. Intro then moves from step 0 to step 1 (choosing a user or a shutdown mode)
 * and finally calls the matching callback in m_rutinas with the chosen row before closing with
 * accept. The event filter sends the list's key presses through handleKey, so keys and keypad
 * buttons share one set of handlers, and presses on the dark panel drag the window.
 */
#include "TFrmOpen.h"

#include "ActionsLog.h"
#include "ActionsResources.h"
#include "ChoiceGridDelegate.h"
#include "KeypadGlyphs.h"
#include "lang/WindowLanguage.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

constexpr int kKeyWidth = 64;
constexpr int kKeyHeight = 52;
constexpr int kListWidth = 300;

} // namespace

TFrmOpen::TFrmOpen(int language, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    // Makes sure the keypad icon resources are registered before any key is built.
    initActionsResources();
    setObjectName(QStringLiteral("FrmOpen"));
    setModal(true);
    // The thin border of a window without a title bar.
    setStyleSheet(QStringLiteral("TFrmOpen { border: 1px solid rgb(40, 40, 40); background: rgb(212, 208, 200); }"));

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->setSpacing(6);

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("Panel"));
    m_panel->setStyleSheet(QStringLiteral("#Panel { background: rgb(64, 64, 64); border: 1px solid rgb(32, 32, 32); }"));
    // The panel, the label and the list all pass through eventFilter. The first two are filtered
    // for dragging, the list for keys.
    m_panel->installEventFilter(this);
    auto *panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(10, 10, 10, 10);
    panel->setSpacing(8);
    m_labelTop = new QLabel(m_panel);
    m_labelTop->setObjectName(QStringLiteral("LabelTop"));
    m_labelTop->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    m_labelTop->setWordWrap(true);
    m_labelTop->setMinimumHeight(40);
    m_labelTop->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_labelTop->installEventFilter(this);
    panel->addWidget(m_labelTop);

    m_grid = new QTableWidget(0, 1, m_panel);
    m_grid->setObjectName(QStringLiteral("StringGrid"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setShowGrid(false);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setItemDelegate(new ChoiceGridDelegate(m_grid));
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setStyleSheet(QStringLiteral("QTableWidget { background: rgb(128, 128, 128); }"));
    m_grid->setFixedWidth(kListWidth);
    m_grid->installEventFilter(this);
    // A double click on a row acts like Intro.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { T_IntroClick(); });
    panel->addWidget(m_grid, 1, Qt::AlignLeft);
    outer->addWidget(m_panel, 1);

    // The keypad: digits, clear, delete and point edit the hidden entry; the right column acts.
    auto *keypad = new QGridLayout;
    keypad->setSpacing(4);
    const char *digits[3][3] = {{"T7", "T8", "T9"}, {"T4", "T5", "T6"}, {"T1", "T2", "T3"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // The digit is the second character of the name, e.g. "T7" gives 7.
            const int digit = digits[r][c][1] - '0';
            QToolButton *key = addKey(digits[r][c], QString::number(digit), {});
            connect(key, &QToolButton::clicked, this, [this, digit] { TDigitClick(digit); });
            keypad->addWidget(key, r, c);
        }
    QToolButton *zero = addKey("T0", QStringLiteral("0"), {});
    connect(zero, &QToolButton::clicked, this, [this] { TDigitClick(0); });
    QToolButton *clear = addKey("T_cero", QStringLiteral("C"), QStringLiteral("Borrar"));
    connect(clear, &QToolButton::clicked, this, &TFrmOpen::T_ceroClick);
    QToolButton *point = addKey("T_punto", QStringLiteral("."), {});
    connect(point, &QToolButton::clicked, this, &TFrmOpen::T_puntoClick);
    // The bottom row holds C, 0 and point. The right column holds ESC, Supr, Inicio and Intro,
    // from top to bottom.
    keypad->addWidget(clear, 3, 0);
    keypad->addWidget(zero, 3, 1);
    keypad->addWidget(point, 3, 2);
    QToolButton *esc = addKey("T_esc", QStringLiteral("ESC"), QStringLiteral("Salir"));
    QToolButton *supr = addKey("T_supr", QStringLiteral("Supr"), QStringLiteral("Borrar un caracter..."));
    QToolButton *atras = addKey("T_atras", QStringLiteral("Inicio"), QStringLiteral("Atrás..."));
    QToolButton *intro = addKey("T_Intro", QStringLiteral("Intro"), QStringLiteral("Continuar..."));
    connect(esc, &QToolButton::clicked, this, &TFrmOpen::T_escClick);
    connect(supr, &QToolButton::clicked, this, &TFrmOpen::T_suprClick);
    connect(atras, &QToolButton::clicked, this, &TFrmOpen::T_atrasClick);
    connect(intro, &QToolButton::clicked, this, &TFrmOpen::T_IntroClick);
    keypad->addWidget(esc, 0, 3);
    keypad->addWidget(supr, 1, 3);
    keypad->addWidget(atras, 2, 3);
    keypad->addWidget(intro, 3, 3);
    outer->addLayout(keypad);

    m_idioma = new WindowLanguage(this, QStringLiteral("FrmOpen"));
    // The dialog's texts come from WindowLanguage under the FrmOpen name, in the given language,
    // and text() reads them from there.
    m_idioma->setLanguage(language);
    adjustSize();
    // Four key rows of 52 plus three 4-pixel gaps make 220, plus 14, so the dialog is at least 234
    // pixels high.
    setMinimumHeight(4 * kKeyHeight + 3 * 4 + 14);
}

QToolButton *TFrmOpen::addKey(const char *name, const QString &caption, const QString &hint)
{
    auto *key = new QToolButton(this);
    key->setObjectName(QLatin1String(name));
    key->setText(caption);
    key->setToolTip(hint);
    key->setFocusPolicy(Qt::NoFocus);     // outside the tab order: the list keeps the keys
    key->setFixedSize(kKeyWidth, kKeyHeight);
    // The key's object name also picks its picture. A key without one shows only its caption, bold
    // and 4 points larger.
    const QIcon glyph = KeypadGlyphs::glyph(QLatin1String(name));
    QFont font = key->font();
    font.setBold(true);
    if (glyph.isNull()) {
        font.setPointSize(font.pointSize() + 4);
        key->setToolButtonStyle(Qt::ToolButtonTextOnly);
    } else {
        key->setIcon(glyph);
        key->setIconSize(QSize(24, 24));
        key->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    }
    key->setFont(font);
    // Keys are kept by name so enableKeys can switch them on and off.
    m_keys[QLatin1String(name)] = key;
    return key;
}

QString TFrmOpen::text(const char *key) const
{
    return m_idioma->text(QLatin1String(key));
}

void TFrmOpen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the screen.
    if (QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The choice between the locked screen and the first one is made each time the dialog is
    // shown.
    if (m_bloqueado)
        showLocked();
    else
        showFirstScreen();
}

void TFrmOpen::setRows(const QStringList &rows, int width)
{
    // Old rows are dropped, and each new row gets a single cell.
    m_grid->clearContents();
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        m_grid->setItem(r, 0, new QTableWidgetItem(rows[r]));
    // A width of 0 or less uses the default 300 pixels.
    m_grid->setFixedWidth(width > 0 ? width : kListWidth);
    // When there are rows, the first one is made current and selected, so an Intro with no move
    // picks row 0.
    if (!rows.isEmpty()) {
        m_grid->setCurrentCell(0, 0);
        m_grid->selectRow(0);
    }
}

void TFrmOpen::showLocked()
{
    // The label shows the Error text with '5' appended. The list is hidden, and only ESC and
    // Inicio stay enabled.
    m_labelTop->setText(text("Error") % u'5');
    m_grid->hide();
    enableKeys(false);
}

void TFrmOpen::enableKeys(bool all)
{
    // Locked, only the keys that act look alive.
    for (const auto &[name, key] : m_keys)
        key->setEnabled(all || name == QLatin1String("T_esc") || name == QLatin1String("T_atras"));
}

void TFrmOpen::showFirstScreen()
{
    // Back to step 0. The keys are re-enabled and the list is shown again, since the locked screen
    // may have disabled and hidden them.
    m_paso = 0;
    enableKeys(true);
    m_grid->show();
    // Shutting down all goes straight to the mode choice: two rows, whose index is later passed to
    // ApagarGrupo.
    if (m_accion == Accion::ApagarTodos) {
        m_labelTop->setText(text("Modo_S"));
        setRows({text("Modo_S2"), text("Modo_S3")});
        return;
    }
    if (m_accion == Accion::CerrarSesion)
        m_labelTop->setText(text("Confirmar_U"));
    else if (m_accion == Accion::Conversacion)
        m_labelTop->setText(text("Confirmar_V"));
    else
        m_labelTop->setText(text(m_elegidos.size() < 2 ? "confirmar_p" : "confirmar_ps"));
    // m_elegidos itself is sorted by host, ignoring case, so the callbacks later receive it in
    // this order.
    std::stable_sort(m_elegidos.begin(), m_elegidos.end(), [](const TSelPuestos &a, const TSelPuestos &b) {
        return a.Host.compare(b.Host, Qt::CaseInsensitive) < 0;
    });
    QStringList hosts;
    for (const TSelPuestos &puesto : std::as_const(m_elegidos))
        hosts << puesto.Host;
    // All hosts go in one row, so item(0,0) always exists here. The tooltip lists the hosts one
    // per line.
    setRows({hosts.join(QStringLiteral(", "))});
    m_grid->item(0, 0)->setToolTip(hosts.join(u'\n'));
}

void TFrmOpen::showSecondScreen()
{
    m_paso = 1;
    // For shutting down the chosen workstations, step 1 asks for the shutdown mode.
    if (m_accion == Accion::ApagarElegidos) {
        m_labelTop->setText(text("Modo_S"));
        setRows({text("Modo_S2"), text("Modo_S3")});
        return;
    }
    // The users of the workstations written one after the other from the top: the list ends
    // up with the users of the last workstation (as many rows as the longest list).
    m_labelTop->setText(text("Confirmar_c"));
    QStringList rows;
    for (const TSelPuestos &puesto : std::as_const(m_elegidos))
        for (int i = 0; i < puesto.Usuarios.size(); ++i) {
            if (i < rows.size())
                rows[i] = puesto.Usuarios[i];
            else
                rows << puesto.Usuarios[i];
        }
    // kUserListWidth replaces the default width for this screen.
    setRows(rows, kUserListWidth);
}

int TFrmOpen::chosenRow() const
{
    // With no current row (-1), row 0 is used.
    return std::max(0, m_grid->currentRow());
}

void TFrmOpen::T_IntroClick()
{
    // While locked, Intro does nothing, whether it is clicked or pressed.
    if (m_bloqueado)
        return;
    const int row = chosenRow();
    try {
        if (m_paso == 0) {
            // At step 0, every action except ApagarTodos moves on to step 1. ApagarTodos already
            // shows its mode choice on this screen, so it acts at once.
            if (m_accion != Accion::ApagarTodos) {
                showSecondScreen();
                return;
            }
            // A callback that is not set is skipped, and the dialog still closes.
            if (m_rutinas.ApagarGrupo)
                m_rutinas.ApagarGrupo(row);
            accept();
            return;
        }
        // An empty user list at step 1 keeps the dialog open.
        if (m_grid->rowCount() == 0)
            return;   // no user to choose
        switch (m_accion) {
        case Accion::CerrarSesion:
            if (m_rutinas.CerrarSesionElegidos)
                m_rutinas.CerrarSesionElegidos(m_elegidos, row);
            break;
        case Accion::Conversacion:
            if (m_rutinas.ConversarElegidos)
                m_rutinas.ConversarElegidos(m_elegidos, row);
            break;
        case Accion::ApagarElegidos:
            if (m_rutinas.ApagarElegidos)
                m_rutinas.ApagarElegidos(m_elegidos, row);
            break;
        case Accion::ApagarTodos:
            if (m_rutinas.ApagarGrupo)
                m_rutinas.ApagarGrupo(row);
            break;
        }
    } catch (const std::exception &error) {
        // A failing callback is logged, and the dialog stays open on the same screen.
        qCWarning(lcActions) << "choice dialog: the action failed:" << error.what();
        return;
    }
    accept();
}

void TFrmOpen::T_escClick()
{
    // ESC closes with reject, also while locked.
    reject();
}

void TFrmOpen::T_atrasClick()
{
    // Inicio clears the lock and the typed entry and starts over at step 0.
    m_bloqueado = false;
    m_entrada.clear();
    showFirstScreen();
}

void TFrmOpen::T_ceroClick()
{
    if (!m_bloqueado)
        m_entrada.clear();
}

void TFrmOpen::T_suprClick()
{
    if (!m_bloqueado)
        m_entrada.chop(1);
}

void TFrmOpen::T_puntoClick()
{
    // Only one point is accepted in the entry.
    if (!m_bloqueado && !m_entrada.contains(u'.'))
        m_entrada += u'.';
}

void TFrmOpen::TDigitClick(int digit)
{
    // The entry holds at most 32 characters; further digits are ignored.
    if (!m_bloqueado && m_entrada.size() < 32)
        m_entrada += QString::number(digit);
}

bool TFrmOpen::handleKey(QKeyEvent *event)
{
    // Returns true when the key was handled here. It returns false to let the key reach QDialog or
    // the list.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        T_IntroClick();
        return true;
    case Qt::Key_Escape:
        T_escClick();
        return true;
    case Qt::Key_Home:
        T_atrasClick();
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        T_suprClick();
        return true;
    // The C key clears the entry, like the C button.
    case Qt::Key_C:
        T_ceroClick();
        return true;
    case Qt::Key_Period:
    case Qt::Key_Comma:
        T_puntoClick();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The first Up or Down only moves focus into the list. Once the list has focus, the key is
        // passed on and moves the selection.
        if (m_grid->isVisible() && !m_grid->hasFocus()) {
            m_grid->setFocus();
            return true;
        }
        return false;
    default:
        // Qt::Key_0 to Key_9 are consecutive, so Key_7 - Key_0 gives 7.
        if (event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9) {
            TDigitClick(event->key() - Qt::Key_0);
            return true;
        }
        return false;
    }
}

void TFrmOpen::keyPressEvent(QKeyEvent *event)
{
    // Keys not handled here go to QDialog's own handling.
    if (!handleKey(event))
        QDialog::keyPressEvent(event);
}

bool TFrmOpen::eventFilter(QObject *watched, QEvent *event)
{
    // The form sees the keys before the list does.
    if (watched == m_grid && event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent *>(event));
    // Pressing on the panel or its text drags the window too.
    if ((watched == m_panel || watched == m_labelTop)
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove)) {
        // The panel's and label's press and move events go to the dialog's own handlers. Returning
        // true keeps those widgets from handling the events themselves.
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseButtonPress)
            mousePressEvent(mouse);
        else
            mouseMoveEvent(mouse);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmOpen::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // The offset from the frame's corner to the cursor, in screen coordinates. For example, a
        // cursor at (500,300) with the frame at (400,250) gives (100,50).
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
}

void TFrmOpen::mouseMoveEvent(QMouseEvent *event)
{
    // While the left button is held, the frame follows the cursor and keeps that offset. With the
    // cursor at (520,310), the frame moves to (420,260).
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragOffset);
}
