/*
 * Sets up the application object shared by the programs: its names and version, the Fusion style
 * with a fixed palette and font, and a notify override. notify catches exceptions thrown while an
 * event is delivered and shows them through showError, so they do not unwind through Qt.
 */
#include "PalvorinApplication.h"
#include "MessageBoxes.h"

#include <QFont>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <exception>

PalvorinApplication::PalvorinApplication(int &argc, char **argv, const QString &programName)
    : QApplication(argc, argv)
{
    setApplicationName(programName);
    setApplicationVersion(QStringLiteral(PALVORIN_VERSION));
    setOrganizationName(QStringLiteral("Palvorin"));
    applyLook(*this);
}

bool PalvorinApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        // If event delivery throws, the exception is caught and the event is reported as not
        // handled by returning false.
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    } catch (...) {
        showError(QStringLiteral("Unknown error"));
    }
    return false;
}

void PalvorinApplication::showError(const QString &text)
{
    // The error box goes over the active modal dialog if there is one, else over the active
    // window. When neither exists it has no parent.
    QWidget *parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    MessageBoxes::show(parent, MessageBoxes::Icon::Error, QApplication::applicationName(), text);
}

QFont PalvorinApplication::standardFont()
{
    // A compact sans serif close to the classic 8-point dialog font.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8.5);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void PalvorinApplication::applyLook(QApplication &app)
{
    // If the Fusion style cannot be created, the current style stays and its standard palette is
    // used.
    if (QStyle *style = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(style);
    // Only Window, Button and Highlight are overridden; every other role keeps the style's
    // standard colour.
    QPalette palette = app.style()->standardPalette();
    palette.setColor(QPalette::Window, QColor(236, 233, 216));
    palette.setColor(QPalette::Button, QColor(236, 233, 216));
    palette.setColor(QPalette::Highlight, QColor(49, 106, 197));
    app.setPalette(palette);
    app.setFont(standardFont());
}
