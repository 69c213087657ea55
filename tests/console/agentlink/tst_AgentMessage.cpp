/*
 * Tests the agent protocol's message handling with no socket involved. AgentMessage splits a
 * received text into host, tag and payload, reads an ACK payload into session lines and users, and
 * encodes a command as reply bytes. TTareaCliente entries are driven directly: a test sets the
 * fields a cycle reads (EstadoComando, UsuarioDestino, TextoMensaje, ModoApagado), feeds payloads
 * or runs cycles, and checks the command, state, failure count and queues left behind. Receiving a
 * payload through receiveReply is checked against storing it in Respuesta and calling
 * ProcesarRespuesta, so the two paths must stay equivalent.
 */
#include "agentlink/AgentMessage.h"
#include "agentlink/TTareaCliente.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_AgentMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void split_data();
    void split();
    void readSessions_data();
    void readSessions();
    void reply_data();
    void reply();
    void ciclo_data();
    void ciclo();
    void procesarRespuesta();
    void receiveReply_data();
    void receiveReply();
    void lineasDeChatRecibidas();
    void lineasEscritas_data();
    void lineasEscritas();
};

// The rows pin the split rule: the text is cut at its first two TABs, so later TABs and any
// trailing CR or LF stay in the payload.
void tst_AgentMessage::split_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("etiqueta");
    QTest::addColumn<QString>("carga");

    // "PC01\tx\tACK\tana\tWord\r" gives host "PC01", tag "x" and payload "ACK\tana\tWord\r": the
    // third and fourth TABs are not separators.
    QTest::newRow("complete") << "PC01\tx\tACK\tana\tWord\r" << "PC01" << "x" << "ACK\tana\tWord\r";
    QTest::newRow("empty payload") << "PC01\tx\t" << "PC01" << "x" << "";
    // With no TAB the whole text is the payload and host and tag are empty; with one TAB the text
    // after it is the payload, not the tag.
    QTest::newRow("no TAB") << "PC01 PING" << "" << "" << "PC01 PING";
    QTest::newRow("one TAB") << "PC01\tx" << "PC01" << "" << "x";
    QTest::newRow("empty") << "" << "" << "" << "";
    // A text of only blanks and control characters gives three empty parts even though it holds a
    // TAB.
    QTest::newRow("blanks and controls") << " \r\n\t " << "" << "" << "";
    // Once the text has content, blanks around each part are kept as they are.
    QTest::newRow("blanks are kept") << " PC01\t x \tPING\t\r\n" << " PC01" << " x " << "PING\t\r\n";
    QTest::newRow("empty host") << "\tx\tPING" << "" << "x" << "PING";
    QTest::newRow("accented") << u"PCÑ\taño\tMSG\tana\tqué"_qs << u"PCÑ"_qs << u"año"_qs
                              << u"MSG\tana\tqué"_qs;
}

void tst_AgentMessage::split()
{
    QFETCH(QString, texto);
    const AgentMessage mensaje = AgentMessage::split(texto);
    QTEST(mensaje.host, "host");
    QTEST(mensaje.tag, "etiqueta");
    QTEST(mensaje.payload, "carga");
}

// After "ACK\t" the payload is a list of CR-terminated lines whose first TAB field is the user;
// the rows show which lines are kept and where reading stops.
void tst_AgentMessage::readSessions_data()
{
    QTest::addColumn<QString>("carga");
    QTest::addColumn<QStringList>("lineas");
    QTest::addColumn<QStringList>("usuarios");

    const QString ana = QStringLiteral("ana\tWord\tC:\\w.exe\tDoc1");
    const QString luis = QStringLiteral("luis\tCalc\tC:\\c.exe\tHoja\tcon TAB");
    QTest::newRow("one line") << u"ACK\t"_s + ana + u"\r"_s << QStringList{ana} << QStringList{u"ana"_s};
    QTest::newRow("two lines, title keeps TABs")
        << u"ACK\t"_s + ana + u"\r"_s + luis + u"\r"_s << QStringList{ana, luis} << QStringList{u"ana"_s, u"luis"_s};
    QTest::newRow("no lines") << "ACK\t" << QStringList{} << QStringList{};
    QTest::newRow("blanks only") << "ACK\t \r\n" << QStringList{} << QStringList{};
    // "solo" is kept as a line but has no TAB, so reading stops there: luis's line is never read
    // and only "ana" is a user.
    QTest::newRow("line without TAB ends the report")
        << u"ACK\t"_s + ana + u"\rsolo\r"_s + luis + u"\r"_s << QStringList{ana, u"solo"_s} << QStringList{u"ana"_s};
    // "\tWord" has an empty user: the line is kept, no user is added and the lines after it are
    // ignored.
    QTest::newRow("line without user ends the report")
        << u"ACK\t\tWord\r"_s + ana + u"\r"_s << QStringList{u"\tWord"_s} << QStringList{};
    // luis's line has no closing CR, so it is not read at all.
    QTest::newRow("unterminated last line is not read")
        << u"ACK\t"_s + ana + u"\r"_s + luis << QStringList{ana} << QStringList{u"ana"_s};
    // An empty line ends the report without being kept itself.
    QTest::newRow("empty line ends the report")
        << u"ACK\t"_s + ana + u"\r\r"_s + luis + u"\r"_s << QStringList{ana} << QStringList{u"ana"_s};
    // Only CR ends a line, so the LF before it stays part of the line.
    QTest::newRow("LF is part of the line") << u"ACK\tana\tx\n\r"_s << QStringList{u"ana\tx\n"_s}
                                            << QStringList{u"ana"_s};
}

void tst_AgentMessage::readSessions()
{
    QFETCH(QString, carga);
    const AgentMessage::Sessions sesiones = AgentMessage::readSessions(carga);
    QTEST(sesiones.lines, "lineas");
    QTEST(sesiones.users, "usuarios");
}

void tst_AgentMessage::reply_data()
{
    QTest::addColumn<QString>("comando");
    QTest::addColumn<bool>("windows1252");
    QTest::addColumn<QByteArray>("bytes");

    // A null command, as before any cycle has built one, is encoded as a bare CR.
    QTest::newRow("before the first cycle") << QString() << false << QByteArray("\r");
    QTest::newRow("ping") << "PING\t" << false << QByteArray("PING\t\r");
    QTest::newRow("utf-8") << u"LOGOUT\tJosé"_qs << false << QByteArray("LOGOUT\tJos\xc3\xa9\r");
    // With the flag set, each character becomes its one Windows-1252 byte, including the euro sign
    // and the curly quotes.
    QTest::newRow("windows-1252") << u"MSG\tJosé\t€ “sí”"_qs << true
                                  << QByteArray("MSG\tJos\xe9\t\x80 \x93s\xed\x94\r");
    QTest::newRow("not in windows-1252") << u"MSG\tana\t日本"_qs << true << QByteArray("MSG\tana\t??\r");
}

void tst_AgentMessage::reply()
{
    QFETCH(QString, comando);
    QFETCH(bool, windows1252);
    QTEST(AgentMessage::reply(comando, windows1252), "bytes");
}

// States 0 and 1 build their command and leave the entry resting at 0; 2 and 6 build their order
// and keep the state; any other value keeps both the previous Comando and the state.
void tst_AgentMessage::ciclo_data()
{
    QTest::addColumn<int>("estado");
    QTest::addColumn<QString>("comando");
    QTest::addColumn<int>("estadoDespues");

    QTest::newRow("0 ping") << 0 << "PING\t" << 0;
    // The Message state builds "MSG\t" plus UsuarioDestino and TextoMensaje from the entry set up
    // in ciclo.
    QTest::newRow("1 message") << 1 << "MSG\tana\thola, ¿qué tal?" << 0;
    // An order stays until a reply carries it.
    QTest::newRow("2 shut down") << 2 << "OFF\t1" << 2;
    QTest::newRow("6 log off") << 6 << "LOGOUT\tana" << 6;
    QTest::newRow("3 keeps the command") << 3 << "anterior" << 3;
    QTest::newRow("255 keeps the command") << 255 << "anterior" << 255;
}

void tst_AgentMessage::ciclo()
{
    QFETCH(int, estado);
    TTareaCliente entrada;
    entrada.Comando = QStringLiteral("anterior");
    entrada.EstadoComando = TTareaCliente::CommandState(estado);
    entrada.UsuarioDestino = QStringLiteral("ana");
    entrada.TextoMensaje = u"hola, ¿qué tal?"_qs;
    entrada.ModoApagado = 1;
    entrada.SinConexion = false;
    // No reply arrives between cycles, so every cycle counts as missed: the first returns false
    // and leaves Fallos at 1.
    QVERIFY(!entrada.runCycle());
    QTEST(entrada.Comando, "comando");
    QTEST(int(entrada.EstadoComando), "estadoDespues");
    QCOMPARE(entrada.Fallos, 1);

    // Five missed cycles are tolerated; the sixth and every further one mark it silent.
    for (int i = 2; i <= 5; ++i)
        QVERIFY(!entrada.runCycle());
    QVERIFY(!entrada.SinConexion);
    // The sixth missed cycle returns true and sets SinConexion; the seventh returns true again, so
    // the result does not only mark the moment of the change.
    QVERIFY(entrada.runCycle());
    QVERIFY(entrada.SinConexion);
    QVERIFY(entrada.runCycle());
    QCOMPARE(entrada.Fallos, 7);
}

void tst_AgentMessage::procesarRespuesta()
{
    TTareaCliente entrada;
    const QString linea = QStringLiteral("ana\tWord\tC:\\w.exe\tDoc1");
    entrada.Respuesta = u"ACK\t"_s + linea + u"\r"_s;
    QVERIFY(entrada.ProcesarRespuesta());
    QCOMPARE(entrada.Lineas, QStringList{linea});
    QCOMPARE(entrada.Usuarios, QStringList{u"ana"_s});
    QVERIFY(entrada.Sesion);
    // A report equal to the last one returns false, and LineasAnteriores then holds the lines of
    // the previous report.
    QVERIFY2(!entrada.ProcesarRespuesta(), "the same report changes nothing");
    QCOMPARE(entrada.LineasAnteriores, QStringList{linea});

    // A chat line keeps a one-shot command not yet built and leaves the sessions alone.
    entrada.EstadoComando = TTareaCliente::CommandState::ShutDown;
    // A chat payload is queued in Entrante as everything after "MSG\t", later TABs included.
    entrada.Respuesta = QStringLiteral("MSG\tana\thola\tmundo");
    QVERIFY(!entrada.ProcesarRespuesta());
    QCOMPARE(entrada.Entrante, QStringList{u"ana\thola\tmundo"_s});
    QCOMPARE(int(entrada.EstadoComando), int(TTareaCliente::CommandState::ShutDown));
    QVERIFY(entrada.Sesion);

    // A sign of life changes nothing.
    entrada.Respuesta = QStringLiteral("PING");
    QVERIFY(!entrada.ProcesarRespuesta());
    QCOMPARE(entrada.Lineas, QStringList{linea});

    // An empty report clears lines, users and Sesion and counts as a change.
    entrada.Respuesta = QStringLiteral("ACK\t");
    QVERIFY(entrada.ProcesarRespuesta());
    QVERIFY(entrada.Lineas.isEmpty());
    QVERIFY(entrada.Usuarios.isEmpty());
    QVERIFY(!entrada.Sesion);
}

void tst_AgentMessage::receiveReply_data()
{
    QTest::addColumn<QStringList>("cargas");
    const QString ana = QStringLiteral("ACK\tana\tWord\tC:\\w.exe\tDoc1\r");
    const QString luis = QStringLiteral("ACK\tluis\tExcel\tC:\\e.exe\tHoja\r");
    // Each sequence is chosen so the comparison with the previous report is crossed by a repeat, a
    // change back, a chat line or a ping.
    QTest::newRow("same report twice") << QStringList{ana, ana, ana};
    QTest::newRow("back to an earlier report") << QStringList{ana, luis, ana};
    QTest::newRow("chat line between") << QStringList{ana, u"MSG\tana\thola"_s, ana, ana};
    QTest::newRow("sign of life between") << QStringList{ana, u"PING"_s, ana};
    QTest::newRow("empty report repeated") << QStringList{u"ACK\t"_s, u"ACK\t"_s, ana, u"ACK\t"_s};
    QTest::newRow("chat line repeated") << QStringList{u"MSG\tana\thola"_s, u"MSG\tana\thola"_s};
}

// Receiving a payload behaves as storing it in Respuesta and interpreting it, whatever
// came before.
void tst_AgentMessage::receiveReply()
{
    QFETCH(QStringList, cargas);
    TTareaCliente recibida;
    TTareaCliente procesada;
    for (const QString &carga : cargas) {
        // Both entries are reset to ShutDown before every payload, so the comparison of
        // EstadoComando also checks that no payload kind alters a pending order.
        recibida.EstadoComando = procesada.EstadoComando = TTareaCliente::CommandState::ShutDown;
        const bool cambio = recibida.receiveReply(carga);
        procesada.Respuesta = carga;
        QCOMPARE(cambio, procesada.ProcesarRespuesta());
        QCOMPARE(recibida.Respuesta, procesada.Respuesta);
        QCOMPARE(recibida.Lineas, procesada.Lineas);
        QCOMPARE(recibida.LineasAnteriores, procesada.LineasAnteriores);
        QCOMPARE(recibida.Usuarios, procesada.Usuarios);
        QCOMPARE(recibida.Sesion, procesada.Sesion);
        QCOMPARE(recibida.Entrante, procesada.Entrante);
        QCOMPARE(recibida.EstadoComando, procesada.EstadoComando);
    }
}

// Every received chat line waits, in order, until the workstation timer takes it; none
// touches the command waiting for the pump, whichever it is.
void tst_AgentMessage::lineasDeChatRecibidas()
{
    // The same checks run under each of the four command states, since a chat line must not alter
    // whichever command is waiting.
    for (const auto estado : {TTareaCliente::CommandState::Ping, TTareaCliente::CommandState::Message, TTareaCliente::CommandState::ShutDown,
                                TTareaCliente::CommandState::LogOff}) {
        TTareaCliente entrada;
        entrada.EstadoComando = estado;
        entrada.UsuarioDestino = QStringLiteral("luis");
        QStringList esperadas;
        // Exactly kMaxIncoming lines are received, filling the queue without going over, which is
        // why no line may be discarded.
        for (int i = 0; i < TTareaCliente::kMaxIncoming; ++i) {
            const QString linea = (i % 2 ? QStringLiteral("ana\t") : QStringLiteral("eva\t")) + QString::number(i);
            QVERIFY(!entrada.receiveReply(QStringLiteral("MSG\t") + linea));
            esperadas << linea;
        }
        QCOMPARE(int(entrada.EstadoComando), int(estado));
        QCOMPARE(entrada.UsuarioDestino, QStringLiteral("luis"));
        // Starts at -1 so the comparison fails if takeIncoming never writes the count.
        int descartadas = -1;
        QCOMPARE(entrada.takeIncoming(&descartadas), esperadas);
        QCOMPARE(descartadas, 0);
        QVERIFY(entrada.Entrante.isEmpty());
        // The same line twice is two lines: the person wrote it twice.
        entrada.receiveReply(QStringLiteral("MSG\tana\thola"));
        entrada.receiveReply(QStringLiteral("MSG\tana\thola"));
        QCOMPARE(entrada.takeIncoming(), (QStringList{u"ana\thola"_s, u"ana\thola"_s}));
    }
}

// Lines the supervisor writes queue up behind each other and behind a pending shut-down or
// log-off; each is offered, one per cycle, until a reply has carried it.
void tst_AgentMessage::lineasEscritas_data()
{
    // Each row lists the commands expected in order: a pending order goes first, then the queued
    // lines, then a ping once the queue is empty.
    QTest::addColumn<int>("estado");
    QTest::addColumn<QStringList>("comandos");
    const QString uno = QStringLiteral("MSG\tana\tuno");
    const QString dos = QStringLiteral("MSG\teva\tdos");
    QTest::newRow("resting") << 0 << QStringList{uno, dos, u"PING\t"_s};
    QTest::newRow("shut-down pending") << 2 << QStringList{u"OFF\t1"_s, uno, dos, u"PING\t"_s};
    QTest::newRow("log-off pending") << 6 << QStringList{u"LOGOUT\tluis"_s, uno, dos, u"PING\t"_s};
}

void tst_AgentMessage::lineasEscritas()
{
    QFETCH(int, estado);
    QFETCH(QStringList, comandos);
    TTareaCliente entrada;
    entrada.EstadoComando = TTareaCliente::CommandState(estado);
    entrada.ModoApagado = 1;
    entrada.UsuarioDestino = QStringLiteral("luis");
    entrada.encolarMensaje(QStringLiteral("ana"), QStringLiteral("uno"));
    entrada.encolarMensaje(QStringLiteral("eva"), QStringLiteral("dos"));
    // A chat line from the workstation in between changes nothing of it.
    entrada.receiveReply(QStringLiteral("MSG\tana\tperdona"));
    // The check sees 1 for a resting entry and the pending order otherwise, so queued lines never
    // replace a shut-down or log-off.
    QCOMPARE(int(entrada.EstadoComando), estado == 0 ? 1 : estado);

    QStringList enviados;
    // Traced for the resting row: cycle 0 builds "MSG\tana\tuno" and skips it, cycle 1 offers it
    // again and records it, cycles 2 and 3 do the same for "dos", and cycle 4 records the ping;
    // ten cycles leave room for the longer rows.
    for (int ciclo = 0; ciclo < 10 && enviados.size() < comandos.size(); ++ciclo) {
        entrada.runCycle();
        // A cycle without any reply in it: the line is offered again, not skipped.
        if (ciclo % 2 == 0 && entrada.Comando.startsWith(u"MSG"))
            continue;
        enviados << entrada.Comando;
        entrada.takeSentMessage();
        // The second call must not remove the next queued line, because it comes from another
        // reply in the same cycle that carried the same command.
        entrada.takeSentMessage();   // several replies within one cycle carry the same command
    }
    QCOMPARE(enviados, comandos);
    // Once everything has been carried, the outgoing queue is empty and the entry is back to
    // resting.
    QVERIFY(entrada.MensajesSalientes.empty());
    QCOMPARE(int(entrada.EstadoComando), 0);
}

QTEST_GUILESS_MAIN(tst_AgentMessage)
#include "tst_AgentMessage.moc"
