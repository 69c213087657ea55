/*
 * Shows the start-up picture in a frameless top-most window, with an info label in its lower right
 * corner. The most recently built splash is tracked in a guarded static pointer, so current and
 * closeCurrent can reach it from anywhere. Because the window is deleted on close, that pointer
 * becomes null after closing. Painting is forced with repaint so the window appears during
 * start-up without the event loop.
 */
#include "TFrmSplash.h"

#include "config/ProgramFolder.h"
#include "lang/WindowLanguage.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

// QPointer clears itself when the splash is destroyed, so current() returns null after that
// instead of a stale pointer.
QPointer<TFrmSplash> TFrmSplash::s_current;

TFrmSplash::TFrmSplash(int language, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmSplash"));
    // close() deletes the widget, and that deletion clears s_current.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);

    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_image->setLineWidth(1);
    m_image->setAlignment(Qt::AlignCenter);
    // The picture is part of the window; without it the window keeps its size and border.
    QPixmap picture(ProgramFolder::file(QStringLiteral("icon/splash.png")));
    if (!picture.isNull())
        m_image->setPixmap(picture);
    else
        m_image->setStyleSheet(QStringLiteral("background: white"));
    // The extra 2x2 leaves room for the 1-pixel box frame on each side, so a 400x250 picture gives
    // a 402x252 window.
    const QSize size = picture.isNull() ? DefaultSize : picture.size() + QSize(2, 2);

    m_info = new QLabel(m_image);
    m_info->setObjectName(QStringLiteral("lbl_info"));
    auto *layout = new QGridLayout(m_image);
    layout->setContentsMargins(10, 6, 12, 8);
    layout->setRowStretch(0, 1);
    layout->addWidget(m_info, 1, 0, Qt::AlignRight | Qt::AlignBottom);

    auto *outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_image, 0, 0);
    setFixedSize(size);

    m_language = new WindowLanguage(this, QStringLiteral("FrmSplash"));
    m_language->setLanguage(language);
    // A newly built splash replaces any earlier one as current.
    s_current = this;
}

TFrmSplash::~TFrmSplash() = default;

void TFrmSplash::showSplash()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    // repaint paints right away instead of waiting for an event loop.
    repaint();
}

void TFrmSplash::setInfo(const QString &text)
{
    m_info->setText(text);
    if (isVisible())
        m_info->repaint();   // start-up runs without the event loop
}

TFrmSplash *TFrmSplash::current()
{
    return s_current.data();
}

void TFrmSplash::closeCurrent()
{
    // Closing also deletes the window, because of WA_DeleteOnClose.
    if (s_current)
        s_current->close();
}
