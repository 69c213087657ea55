// A Wayland client window for the tests of the active-toplevel reader: its app_id is the first
// argument and its title the second. Each line "title TEXT" on standard input gives it a new
// title; the end of standard input closes it.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QSocketNotifier>

#include <unistd.h>

namespace {

class PlainWindow : public QRasterWindow
{
protected:
    void paintEvent(QPaintEvent *) override { QPainter{this}.fillRect(QRect{{0, 0}, size()}, Qt::white); }
};

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app{argc, argv};
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 3)
        return 2;
    QGuiApplication::setDesktopFileName(args.at(1));
    PlainWindow window;
    window.setTitle(args.at(2));
    window.resize(320, 200);
    window.show();

    QByteArray input;
    QSocketNotifier stdinNotifier{STDIN_FILENO, QSocketNotifier::Read};
    QObject::connect(&stdinNotifier, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            stdinNotifier.setEnabled(false);
            QGuiApplication::quit();
            return;
        }
        input.append(buffer, n);
        for (qsizetype end = input.indexOf('\n'); end >= 0; end = input.indexOf('\n')) {
            const QString line = QString::fromUtf8(input.first(end));
            input.remove(0, end + 1);
            if (line.startsWith(u"title "))
                window.setTitle(line.sliced(6));
        }
    });
    return app.exec();
}
