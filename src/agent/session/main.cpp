// palvorin-agent-session: the workstation agent's helper in a graphical session. Tells the
// service which window is active and carries the conversation with the supervisor.
#include "SessionLog.h"
#include "ChatWindow.h"
#include "SessionClient.h"
#include "SessionInstance.h"
#include "WlrActiveToplevel.h"
#include "X11ActiveWindow.h"

#include <QApplication>
#include <QCommandLineParser>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app{argc, argv};
    QApplication::setApplicationName(QStringLiteral("palvorin-agent-session"));
    QApplication::setApplicationVersion(QStringLiteral(PALVORIN_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption socketOption{QStringLiteral("socket"), QStringLiteral("The agent service's socket."),
                                          QStringLiteral("path"), QStringLiteral("/run/palvorin-agent/session.sock")};
    parser.addOption(socketOption);
    const QCommandLineOption chatOption{QStringLiteral("chat"), QStringLiteral("Open the chat window.")};
    parser.addOption(chatOption);
    parser.process(app);

    SessionInstance instance;
    if (instance.askRunning())
        return 0;   // the running helper shows its window
    instance.listen();

    SessionClient client{parser.value(socketOption)};
    // The window (and with it fonts and styles) is made the first time it is needed: most
    // sessions never see it, and the helper stays small.
    std::unique_ptr<ChatWindow> chatWindow;
    const auto chat = [&]() -> ChatWindow & {
        if (!chatWindow) {
            chatWindow = std::make_unique<ChatWindow>();
            QObject::connect(chatWindow.get(), &ChatWindow::lineTyped, &client, &SessionClient::sendChat);
        }
        return *chatWindow;
    };
    QObject::connect(&client, &SessionClient::supervisorLine, &app, [&](const QString &text) { chat().showSupervisorLine(text); });
    QObject::connect(&client, &SessionClient::notice, &app, [&](const QString &text) { chat().showNotice(text); });
    QObject::connect(&instance, &SessionInstance::showRequested, &app, [&] { chat().open(); });
    if (parser.isSet(chatOption))
        chat().open();

    // X11 desktops: the active window. Wayland: the active toplevel where the compositor
    // offers wlroots' foreign toplevel management; elsewhere Wayland does not show other
    // programs' windows, and the session is reported with its application unknown.
    std::unique_ptr<ActiveWindowReader> reader;
    const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland"
                         || (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && !qEnvironmentVariableIsSet("DISPLAY"));
    if (!wayland && qEnvironmentVariableIsSet("DISPLAY"))
        reader = std::make_unique<X11ActiveWindow>();
    else
        reader = std::make_unique<WlrActiveToplevel>();
    if (!reader->isValid()) {
        qCInfo(lcSession) << "the active application is not reported";
    } else {
        QObject::connect(reader.get(), &ActiveWindowReader::changed, &client, [&client](const ActiveWindow &w) {
            client.reportWindow(w.application, w.path, w.title);
        });
        // The display is gone: the session has ended.
        QObject::connect(reader.get(), &ActiveWindowReader::connectionLost, &app, &QCoreApplication::quit);
        const ActiveWindow &w = reader->current();
        if (w.window != 0)
            client.reportWindow(w.application, w.path, w.title);
    }
    client.start();
    return app.exec();
}
