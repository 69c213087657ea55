/*
 * Hosts the conversation queue window in a column of caption strip, queue and anchor zone, and
 * moves the queue between docked and floating. Undocking reparents the queue to the top window as
 * a tool window and swaps the strip for the anchor zone. Docking reverses this and records the
 * floating size for the next undock. An event filter watches the strip for drags and the floating
 * queue for moves. Each move to a new position restarts a single-shot timer; when it fires with no
 * button held, a drop on the zone is checked.
 */
#include "ConversationsPanel.h"

#include "GradientHeader.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

ConversationsPanel::ConversationsPanel(QWidget *parent) : QWidget{parent}
{
    setObjectName(QStringLiteral("JvMensajes"));
    setMinimumHeight(kAlturaMinima);
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);

    // The caption strip of the docked window: drag it out, or press the button, to tear it off.
    m_tira = new QWidget(this);
    m_tira->setObjectName(QStringLiteral("JvMensajesCaption"));
    m_tira->setCursor(Qt::SizeAllCursor);
    m_tira->installEventFilter(this);
    auto *fila = new QHBoxLayout(m_tira);
    fila->setContentsMargins(4, 0, 0, 0);
    fila->setSpacing(2);
    fila->addStretch(1);
    m_flotar = new QToolButton(m_tira);
    m_flotar->setObjectName(QStringLiteral("JvMensajesFlotar"));
    m_flotar->setAutoRaise(true);
    m_flotar->setFocusPolicy(Qt::NoFocus);
    m_flotar->setIcon(style()->standardIcon(QStyle::SP_TitleBarNormalButton));
    m_flotar->setIconSize(QSize(10, 10));
    m_flotar->setFixedSize(16, 14);
    fila->addWidget(m_flotar);
    m_tira->setFixedHeight(14);
    m_tira->setToolTip(QStringLiteral("Arrastre para separar el panel"));
    m_flotar->setToolTip(QStringLiteral("Separar el panel de conversaciones"));
    columna->addWidget(m_tira);
    connect(m_flotar, &QToolButton::clicked, this, [this] { desanclar(); });

    m_anclaje = new QWidget(this);
    m_anclaje->setObjectName(QStringLiteral("JvMensajesAnclaje"));
    auto *zona = new QVBoxLayout(m_anclaje);
    zona->setContentsMargins(0, 0, 0, 0);
    zona->setSpacing(2);
    zona->addWidget(new GradientHeader(QStringLiteral("JvMensajesAnclajeHeader"),
                                       QStringLiteral("Zona de anclaje"), m_anclaje));
    m_enlace = new QLabel(m_anclaje);
    m_enlace->setObjectName(QStringLiteral("JvMensajesAnclajeLabel"));
    m_enlace->setTextFormat(Qt::RichText);
    m_enlace->setText(QStringLiteral("<a href=\"#\">Aquí puede anclar el panel de mensajes</a>"));
    m_enlace->setAlignment(Qt::AlignCenter);
    m_enlace->setWordWrap(true);
    zona->addWidget(m_enlace, 1);
    connect(m_enlace, &QLabel::linkActivated, this, [this] { anclar(); });
    columna->addWidget(m_anclaje);
    // Stays hidden until the queue floats; desanclar shows it.
    m_anclaje->hide();

    // Single-shot and restarted on every move, so it fires only after the queue has rested for
    // kEsperaSoltar ms.
    m_soltar.setSingleShot(true);
    m_soltar.setInterval(kEsperaSoltar);
    connect(&m_soltar, &QTimer::timeout, this, &ConversationsPanel::soltarCola);
}

int ConversationsPanel::alturaZonaAnclaje() const
{
    // Taken from the size hint, so it has a value even while the zone is hidden.
    return m_anclaje->sizeHint().height();
}

void ConversationsPanel::setCola(QWidget *cola)
{
    m_cola = cola;
    if (!cola)
        return;
    // Index 1 puts the queue between the caption strip (0) and the anchor zone, where it takes the
    // spare height.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, cola, 1);
    // The filter needs the queue's Move events for when it floats.
    cola->installEventFilter(this);
    cola->show();
}

void ConversationsPanel::desanclar(const QRect &geometria)
{
    if (!m_cola || m_flotando)
        return;
    // The panel's corner is read while the queue is still inside it, before the layout changes.
    const QPoint esquina = mapToGlobal(QPoint(0, 0));
    layout()->removeWidget(m_cola);
    // As a Tool child of the top window, the queue floats over it as a window of its own.
    m_cola->setParent(window(), Qt::Tool);
    QRect rect = geometria;
    if (!rect.isValid())
        rect = QRect(esquina - QPoint(m_tamanoDesanclado.width() + 8, 0), m_tamanoDesanclado);
    if (const QScreen *pantalla = window()->screen()) {
        const QRect disponible = pantalla->availableGeometry();
        // A rectangle wholly outside the available screen area moves to that area's top-left; one
        // that is partly on screen stays put.
        if (!disponible.intersects(rect))
            rect.moveTopLeft(disponible.topLeft());
    }
    m_cola->setGeometry(rect);
    // Recorded so that the Move caused by this placement is not taken as the supervisor moving the
    // window in eventFilter.
    m_colocada = m_cola->pos();
    m_cola->show();
    m_flotando = true;
    m_tira->hide();
    m_anclaje->show();
    Q_EMIT desanclado();
}

void ConversationsPanel::anclar()
{
    if (!m_cola || !m_flotando)
        return;
    // A pending drop check is cancelled, since the queue no longer floats.
    m_soltar.stop();
    // Kept for the next undock.
    m_tamanoDesanclado = m_cola->size();
    // Hidden during the reparent and shown again only once it has its place in the layout.
    m_cola->hide();
    m_cola->setParent(this, Qt::Widget);
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, m_cola, 1);
    m_flotando = false;
    m_anclaje->hide();
    m_tira->show();
    m_cola->show();
    Q_EMIT anclado();
}

void ConversationsPanel::mostrarCola(bool visible)
{
    if (m_cola)
        m_cola->setVisible(visible);
}

// The floating queue came to rest after the supervisor moved it: dropped with the pointer
// on the anchor zone, it docks there.
void ConversationsPanel::soltarCola()
{
    if (!m_cola || !m_flotando || m_anclaje->isHidden())
        return;
    // A held button means the queue is still being dragged, so the check waits another interval.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        m_soltar.start();   // still held
        return;
    }
    const QPoint cursor = QCursor::pos();
    // The pointer must be inside both the zone and the queue's frame, so a pointer that left the
    // window during the move does not count as a drop.
    const bool sobreLaZona =
        m_anclaje->rect().contains(m_anclaje->mapFromGlobal(cursor)) && m_cola->frameGeometry().contains(cursor);
    if (sobreLaZona)
        anclar();
    // Emitted for either outcome, true only when the queue was docked.
    Q_EMIT dropChecked(sobreLaZona);
}

bool ConversationsPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Any move away from the panel's own placement restarts the timer, so the check runs
    // kEsperaSoltar ms after the last move.
    if (watched == m_cola && event->type() == QEvent::Move && m_flotando && m_cola->pos() != m_colocada)
        m_soltar.start();
    if (watched == m_tira) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_origenArrastre = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            m_arrastrando = true;
            // Strip mouse events are consumed, so nothing beneath the strip reacts to the drag.
            return true;
        case QEvent::MouseMove:
            if (m_arrastrando) {
                const QPoint ahora = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
                // The threshold is three times the platform drag distance in Manhattan length:
                // with a distance of 10, the pointer must travel more than 30 pixels.
                if ((ahora - m_origenArrastre).manhattanLength() > QApplication::startDragDistance() * 3) {
                    m_arrastrando = false;
                    // The window opens at the saved undocked size with the pointer 20 pixels right
                    // of and 8 below its top-left corner.
                    desanclar(QRect(ahora - QPoint(20, 8), m_tamanoDesanclado));
                }
            }
            return true;
        case QEvent::MouseButtonRelease:
            m_arrastrando = false;
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
