// palvorin-agent-sim's agents against a console stand-in on 127.0.0.1: what they do with
// the console's commands, a message the socket takes only in part, and the host list.
#include "AgentSimulator.h"
#include "SimOptions.h"

#include "db/DbError.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kCabecera = "PC01\t10.0.0.2\t";

// The simulator on a thread of its own, stopped and joined when it goes.
class Simulador
{
public:
    explicit Simulador(quint16 puerto, bool responder, AgentSimulator::Writer escritor = {})
    {
        SimOptions opciones;
        opciones.port = puerto;
        opciones.hosts = {QStringLiteral("PC01")};
        opciones.intervalMs = 30;
        opciones.users = 1;
        opciones.chatPerHour = 0;
        opciones.offSeconds = 0;
        opciones.answer = responder;
        opciones.quiet = true;
        m_sim = std::make_unique<AgentSimulator>(opciones);
        if (escritor)
            m_sim->setWriter(std::move(escritor));
        m_hilo = std::thread{[this] { m_sim->run(); }};
    }
    ~Simulador()
    {
        m_sim->requestStop();
        m_hilo.join();
    }

private:
    std::unique_ptr<AgentSimulator> m_sim;
    std::thread m_hilo;
};

// One agent connection as the console sees it. Each message is sent in one write, a
// few milliseconds apart, so the messages are told apart by the host that begins each.
class Conexion
{
public:
    explicit Conexion(QTcpServer &servidor)
    {
        if (servidor.waitForNewConnection(10000))
            m_socket.reset(servidor.nextPendingConnection());
    }
    bool abierta() const { return m_socket != nullptr; }

    // The next message that satisfies the condition (empty when none comes).
    QByteArray esperar(const std::function<bool(const QByteArray &)> &condicion)
    {
        QDeadlineTimer plazo{10000};
        while (!plazo.hasExpired()) {
            while (!m_mensajes.isEmpty()) {
                const QByteArray mensaje = m_mensajes.takeFirst();
                if (condicion(mensaje))
                    return mensaje;
            }
            if (!m_socket->waitForReadyRead(100))
                continue;
            const QByteArray leido = m_socket->readAll();
            for (qsizetype desde = 0; desde < leido.size();) {
                qsizetype siguiente = leido.indexOf(kCabecera, desde + 1);
                if (siguiente < 0)
                    siguiente = leido.size();
                m_mensajes << leido.mid(desde, siguiente - desde);
                desde = siguiente;
            }
        }
        return {};
    }

    void responder(const QByteArray &comando)
    {
        m_socket->write(comando + '\r');
        QVERIFY(m_socket->waitForBytesWritten(10000));
    }

    // Everything until the agent closes the connection; nothing when it stays open.
    std::optional<QByteArray> hastaElCierre()
    {
        QByteArray todo;
        QDeadlineTimer plazo{10000};
        while (!plazo.hasExpired()) {
            m_socket->waitForReadyRead(100);
            todo += m_socket->readAll();
            if (m_socket->state() == QAbstractSocket::UnconnectedState)
                return todo;
        }
        return std::nullopt;
    }

private:
    std::unique_ptr<QTcpSocket> m_socket;
    QByteArrayList m_mensajes;
};

bool esInforme(const QByteArray &mensaje)
{
    return mensaje.startsWith(QByteArray(kCabecera + "ACK\t"));
}

} // namespace

class tst_AgentSimulator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ordenesDeLaConsola();
    void mensajeEscritoEnParte();
    void baseDeDatos();
};

// MSG is answered to its user (with --answer), LOGOUT ends that user's session, and OFF
// closes the connection until the agent comes back.
void tst_AgentSimulator::ordenesDeLaConsola()
{
    QTcpServer servidor;
    QVERIFY(servidor.listen(QHostAddress::LocalHost, 0));
    Simulador simulador{servidor.serverPort(), true};
    Conexion consola{servidor};
    QVERIFY(consola.abierta());

    const QByteArray informe = consola.esperar(esInforme);
    const QByteArray usuario = informe.mid(kCabecera.size() + 4).split('\t').value(0);
    QVERIFY2(!usuario.isEmpty(), informe.constData());

    consola.responder("MSG\t" + usuario + "\thola");
    QCOMPARE(consola.esperar([](const QByteArray &m) { return !esInforme(m); }),
             kCabecera + "MSG\t" + usuario + "\tRecibido: hola");

    consola.responder("LOGOUT\t" + usuario);
    const QByteArray sinSesion = consola.esperar([&](const QByteArray &m) {
        return esInforme(m) && !m.contains(QByteArray("ACK\t" + usuario + '\t'));
    });
    QVERIFY(!sinSesion.isEmpty());

    consola.responder("OFF\t1");
    QVERIFY(consola.hastaElCierre().has_value());
    Conexion otraVez{servidor};
    QVERIFY(otraVez.abierta());
    QVERIFY(!otraVez.esperar(esInforme).isEmpty());
}

// A message the socket takes only in part is not finished on the same stream: the agent
// drops the connection and the console gets the next message whole on a new one.
void tst_AgentSimulator::mensajeEscritoEnParte()
{
    QTcpServer servidor;
    QVERIFY(servidor.listen(QHostAddress::LocalHost, 0));
    int escrituras = 0;
    Simulador simulador{servidor.serverPort(), false, [&escrituras](int fd, const char *datos, std::size_t largo) {
                            const std::size_t parte = ++escrituras == 2 ? largo / 2 : largo;
                            return ::send(fd, datos, parte, MSG_NOSIGNAL);
                        }};
    Conexion primera{servidor};
    QVERIFY(primera.abierta());
    const std::optional<QByteArray> cerrada = primera.hastaElCierre();
    QVERIFY2(cerrada, "the connection with half a message stayed open");
    const QByteArray &recibido = *cerrada;
    QVERIFY(recibido.startsWith(kCabecera) && recibido.indexOf(kCabecera, 1) > 0);

    Conexion segunda{servidor};
    QVERIFY(segunda.abierta());
    const QByteArray informe = segunda.esperar(esInforme);
    QVERIFY2(informe.endsWith('\r') && informe.count('\t') == 6, informe.constData());
}

// Hosts come from the database's puestos; a database file that does not exist is refused
// and not created.
void tst_AgentSimulator::baseDeDatos()
{
    QTemporaryDir carpeta;
    const QString falta = carpeta.filePath(QStringLiteral("mal-escrita.db"));
    SimOptions opciones;
    int codigo = -1;
    QVERIFY(opciones.parse({QStringLiteral("palvorin-agent-sim"), QStringLiteral("--database"), falta}, codigo));
    QVERIFY_THROWS_EXCEPTION(DbError, opciones.resolveHosts());
    QVERIFY(!QFile::exists(falta));

    const QString existe = carpeta.filePath(QStringLiteral("puestos.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sim"));
        db.setDatabaseName(existe);
        QVERIFY(db.open());
        QSqlQuery q{db};
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE puestos (id INTEGER PRIMARY KEY, host TEXT)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO puestos (host) VALUES ('PC07'), ('  '), ('PC03')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("sim"));
    opciones.database = existe;
    opciones.resolveHosts();
    QCOMPARE(opciones.hosts, (QStringList{u"PC07"_s, u"PC03"_s}));
}

QTEST_GUILESS_MAIN(tst_AgentSimulator)
#include "tst_AgentSimulator.moc"
