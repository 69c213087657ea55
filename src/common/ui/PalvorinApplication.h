#pragma once

#include <QApplication>

// The application object of every program: the general error handler (an exception that
// escapes an event handler is shown with its own text and the window stays usable), the
// common look (style, palette, font) and the program's title.
class PalvorinApplication : public QApplication
{
    Q_OBJECT

public:
    PalvorinApplication(int &argc, char **argv, const QString &programName);

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows an error the way the general handler does (also for errors caught by callers).
    static void showError(const QString &text);
    static QFont standardFont();
    static void applyLook(QApplication &app);
};
