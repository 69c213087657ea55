/*
 * Builds the about dialog: a picture from the program folder, with build labels laid over its
 * bottom row, and a window size that follows the picture. If the picture cannot be read, the
 * constructor keeps an error text. showEvent then queues reportPictureError after the box is
 * shown. That call throws the text once, so the application's notify handler reports it. The
 * window title and the error wording come from the language file, with built-in texts when a key
 * is missing.
 */
#include "TFrmAcercade.h"

#include "config/ProgramFolder.h"
#include "lang/WindowLanguage.h"

#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

#include <stdexcept>

TFrmAcercade::TFrmAcercade(int language, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint
                          | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmAcercade"));
    setModal(true);
    // The font follows the parent's top-level window, not the parent widget itself.
    if (parent)
        setFont(parent->window()->font());

    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setAlignment(Qt::AlignCenter);
    // The reader stays alive until the end of the constructor so that its errorString can go into
    // the error text.
    QImageReader reader(picturePath());
    const QImage picture = reader.read();
    if (picture.isNull()) {
        m_image->setStyleSheet(QStringLiteral("background: white"));
    } else {
        m_image->setPixmap(QPixmap::fromImage(picture));
    }

    // The labels are children of the image label, so the grid on that label places them over the
    // picture.
    m_comp = new QLabel(QStringLiteral("Compilación :"), m_image);
    m_comp->setObjectName(QStringLiteral("lbl_comp"));
    m_version = new QLabel(versionText(), m_image);
    m_version->setObjectName(QStringLiteral("lbl_version"));
    m_info = new QLabel(m_image);
    m_info->setObjectName(QStringLiteral("lbl_info"));
    for (QLabel *label : {m_comp, m_version})
        label->setStyleSheet(QStringLiteral("color: black"));
    m_info->setStyleSheet(QStringLiteral("color: silver"));

    auto *labels = new QGridLayout(m_image);
    labels->setContentsMargins(14, 8, 14, 10);
    labels->setHorizontalSpacing(6);
    // Row 0 stretches and pushes the labels to the bottom row. Column 2 stretches, so m_info sits
    // at the right edge.
    labels->setRowStretch(0, 1);
    labels->setColumnStretch(2, 1);
    labels->addWidget(m_comp, 1, 0);
    labels->addWidget(m_version, 1, 1);
    labels->addWidget(m_info, 1, 2, Qt::AlignRight);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_image, 0, 0);
    // A 500x300 picture gives a 500x300 window; without a picture the window is 460x280.
    setFixedSize(picture.isNull() ? DefaultSize : picture.size());

    m_language = new WindowLanguage(this, QStringLiteral("FrmAcercade"));
    m_language->setLanguage(language);

    // The error text is built after setLanguage, so "ErrorImagen" comes from the chosen language.
    if (picture.isNull())
        m_pictureError = languageText(QStringLiteral("ErrorImagen"), QStringLiteral("No se puede leer la imagen"))
                         + QLatin1Char(' ') + QDir::toNativeSeparators(picturePath()) + QStringLiteral(": ")
                         + reader.errorString();
}

QString TFrmAcercade::picturePath()
{
    return ProgramFolder::file(QStringLiteral("icon/splash_palvo.bmp"));
}

void TFrmAcercade::reportPictureError()
{
    // The flag is set before the throw, so a second queued call does nothing.
    if (m_pictureError.isEmpty() || m_errorReported)
        return;
    m_errorReported = true;
    throw std::runtime_error(m_pictureError.toStdString());
}

QString TFrmAcercade::languageText(const QString &key, const QString &builtin) const
{
    // If the language file lacks the key, the built-in Spanish text is used.
    return m_language->file().contains(LanguageFile::Section::Strings, key) ? m_language->text(key) : builtin;
}

void TFrmAcercade::showEvent(QShowEvent *event)
{
    // The title is rebuilt on each show; with the built-in texts it reads "Acerca de Palvorin
    // 2009", because "Titulo1" defaults to empty.
    setWindowTitle(languageText(QStringLiteral("Titulo0"), QStringLiteral("Acerca de")) + QLatin1Char(' ')
                   + applicationTitle() + languageText(QStringLiteral("Titulo1"), QString()));
    // The box is centred on its parent's screen, or on the primary screen when it has no parent.
    if (const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
    // Reported once the box is up, so that it opens either way.
    if (!m_pictureError.isEmpty() && !m_errorReported)
        QMetaObject::invokeMethod(this, &TFrmAcercade::reportPictureError, Qt::QueuedConnection);
}

void TFrmAcercade::mousePressEvent(QMouseEvent *event)
{
    // Only a left press is accepted, so its release reaches mouseReleaseEvent. Other presses stay
    // unaccepted and go on to the parent.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void TFrmAcercade::mouseReleaseEvent(QMouseEvent *event)
{
    // The box closes only when the left button is released inside it, so pressing and then
    // dragging out does not close it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        close();
    else
        QDialog::mouseReleaseEvent(event);
}
