#include "agentlink/AgentMessage.h"
#include "agentlink/TTareaCliente.h"

#include <QTest>

class tst_AgentMessage : public QObject
{
    Q_OBJECT

private slots:
    void dividir_data();
    void dividir();
    void leerSesiones_data();
    void leerSesiones();
    void respuesta_data();
    void respuesta();
    void ciclo_data();
    void ciclo();
    void procesarRespuesta();
    void recibirRespuesta_data();
    void recibirRespuesta();
    void lineasDeChatRecibidas();
    void lineasEscritas_data();
    void lineasEscritas();
};

void tst_AgentMessage::dividir_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("etiqueta");
    QTest::addColumn<QString>("carga");

    QTest::newRow("complete") << "PC01\tx\tACK\tana\tWord\r" << "PC01" << "x" << "ACK\tana\tWord\r";
    QTest::newRow("empty payload") << "PC01\tx\t" << "PC01" << "x" << "";
    QTest::newRow("no TAB") << "PC01 PING" << "" << "" << "PC01 PING";
    QTest::newRow("one TAB") << "PC01\tx" << "PC01" << "" << "x";
    QTest::newRow("empty") << "" << "" << "" << "";
    QTest::newRow("blanks and controls") << " \r\n\t " << "" << "" << "";
    QTest::newRow("blanks are kept") << " PC01\t x \tPING\t\r\n" << " PC01" << " x " << "PING\t\r\n";
    QTest::newRow("empty host") << "\tx\tPING" << "" << "x" << "PING";
    QTest::newRow("accented") << u"PCÑ\taño\tMSG\tana\tqué"_qs << u"PCÑ"_qs << u"año"_qs
                              << u"MSG\tana\tqué"_qs;
}

void tst_AgentMessage::dividir()
{
    QFETCH(QString, texto);
    const AgentMessage mensaje = AgentMessage::dividir(texto);
    QTEST(mensaje.host, "host");
    QTEST(mensaje.etiqueta, "etiqueta");
    QTEST(mensaje.carga, "carga");
}

void tst_AgentMessage::leerSesiones_data()
{
    QTest::addColumn<QString>("carga");
    QTest::addColumn<QStringList>("lineas");
    QTest::addColumn<QStringList>("usuarios");

    const QString ana = QStringLiteral("ana\tWord\tC:\\w.exe\tDoc1");
    const QString luis = QStringLiteral("luis\tCalc\tC:\\c.exe\tHoja\tcon TAB");
    QTest::newRow("one line") << "ACK\t" + ana + "\r" << QStringList{ana} << QStringList{"ana"};
    QTest::newRow("two lines, title keeps TABs")
        << "ACK\t" + ana + "\r" + luis + "\r" << QStringList{ana, luis} << QStringList{"ana", "luis"};
    QTest::newRow("no lines") << "ACK\t" << QStringList{} << QStringList{};
    QTest::newRow("blanks only") << "ACK\t \r\n" << QStringList{} << QStringList{};
    QTest::newRow("line without TAB ends the report")
        << "ACK\t" + ana + "\rsolo\r" + luis + "\r" << QStringList{ana, "solo"} << QStringList{"ana"};
    QTest::newRow("line without user ends the report")
        << "ACK\t\tWord\r" + ana + "\r" << QStringList{"\tWord"} << QStringList{};
    QTest::newRow("unterminated last line is not read")
        << "ACK\t" + ana + "\r" + luis << QStringList{ana} << QStringList{"ana"};
    QTest::newRow("empty line ends the report")
        << "ACK\t" + ana + "\r\r" + luis + "\r" << QStringList{ana} << QStringList{"ana"};
    QTest::newRow("LF is part of the line") << "ACK\tana\tx\n\r" << QStringList{"ana\tx\n"}
                                            << QStringList{"ana"};
}

void tst_AgentMessage::leerSesiones()
{
    QFETCH(QString, carga);
    const AgentMessage::Sesiones sesiones = AgentMessage::leerSesiones(carga);
    QTEST(sesiones.lineas, "lineas");
    QTEST(sesiones.usuarios, "usuarios");
}

void tst_AgentMessage::respuesta_data()
{
    QTest::addColumn<QString>("comando");
    QTest::addColumn<bool>("windows1252");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("before the first cycle") << QString() << false << QByteArray("\r");
    QTest::newRow("ping") << "PING\t" << false << QByteArray("PING\t\r");
    QTest::newRow("utf-8") << u"LOGOUT\tJosé"_qs << false << QByteArray("LOGOUT\tJos\xc3\xa9\r");
    QTest::newRow("windows-1252") << u"MSG\tJosé\t€ “sí”"_qs << true
                                  << QByteArray("MSG\tJos\xe9\t\x80 \x93s\xed\x94\r");
    QTest::newRow("not in windows-1252") << u"MSG\tana\t日本"_qs << true << QByteArray("MSG\tana\t??\r");
}

void tst_AgentMessage::respuesta()
{
    QFETCH(QString, comando);
    QFETCH(bool, windows1252);
    QTEST(AgentMessage::respuesta(comando, windows1252), "bytes");
}

void tst_AgentMessage::ciclo_data()
{
    QTest::addColumn<int>("estado");
    QTest::addColumn<QString>("comando");
    QTest::addColumn<int>("estadoDespues");

    QTest::newRow("0 ping") << 0 << "PING\t" << 0;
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
    QVERIFY(!entrada.ejecutarCiclo());
    QTEST(entrada.Comando, "comando");
    QTEST(int(entrada.EstadoComando), "estadoDespues");
    QCOMPARE(entrada.Fallos, 1);

    // Five missed cycles are tolerated; the sixth and every further one mark it silent.
    for (int i = 2; i <= 5; ++i)
        QVERIFY(!entrada.ejecutarCiclo());
    QVERIFY(!entrada.SinConexion);
    QVERIFY(entrada.ejecutarCiclo());
    QVERIFY(entrada.SinConexion);
    QVERIFY(entrada.ejecutarCiclo());
    QCOMPARE(entrada.Fallos, 7);
}

void tst_AgentMessage::procesarRespuesta()
{
    TTareaCliente entrada;
    const QString linea = QStringLiteral("ana\tWord\tC:\\w.exe\tDoc1");
    entrada.Respuesta = "ACK\t" + linea + "\r";
    QVERIFY(entrada.ProcesarRespuesta());
    QCOMPARE(entrada.Lineas, QStringList{linea});
    QCOMPARE(entrada.Usuarios, QStringList{"ana"});
    QVERIFY(entrada.Sesion);
    QVERIFY2(!entrada.ProcesarRespuesta(), "the same report changes nothing");
    QCOMPARE(entrada.LineasAnteriores, QStringList{linea});

    // A chat line keeps a one-shot command not yet built and leaves the sessions alone.
    entrada.EstadoComando = TTareaCliente::CommandState::ShutDown;
    entrada.Respuesta = QStringLiteral("MSG\tana\thola\tmundo");
    QVERIFY(!entrada.ProcesarRespuesta());
    QCOMPARE(entrada.Entrante, QStringList{"ana\thola\tmundo"});
    QCOMPARE(int(entrada.EstadoComando), int(TTareaCliente::CommandState::ShutDown));
    QVERIFY(entrada.Sesion);

    // A sign of life changes nothing.
    entrada.Respuesta = QStringLiteral("PING");
    QVERIFY(!entrada.ProcesarRespuesta());
    QCOMPARE(entrada.Lineas, QStringList{linea});

    entrada.Respuesta = QStringLiteral("ACK\t");
    QVERIFY(entrada.ProcesarRespuesta());
    QVERIFY(entrada.Lineas.isEmpty());
    QVERIFY(entrada.Usuarios.isEmpty());
    QVERIFY(!entrada.Sesion);
}

void tst_AgentMessage::recibirRespuesta_data()
{
    QTest::addColumn<QStringList>("cargas");
    const QString ana = QStringLiteral("ACK\tana\tWord\tC:\\w.exe\tDoc1\r");
    const QString luis = QStringLiteral("ACK\tluis\tExcel\tC:\\e.exe\tHoja\r");
    QTest::newRow("same report twice") << QStringList{ana, ana, ana};
    QTest::newRow("back to an earlier report") << QStringList{ana, luis, ana};
    QTest::newRow("chat line between") << QStringList{ana, "MSG\tana\thola", ana, ana};
    QTest::newRow("sign of life between") << QStringList{ana, "PING", ana};
    QTest::newRow("empty report repeated") << QStringList{"ACK\t", "ACK\t", ana, "ACK\t"};
    QTest::newRow("chat line repeated") << QStringList{"MSG\tana\thola", "MSG\tana\thola"};
}

// Receiving a payload behaves as storing it in Respuesta and interpreting it, whatever
// came before.
void tst_AgentMessage::recibirRespuesta()
{
    QFETCH(QStringList, cargas);
    TTareaCliente recibida;
    TTareaCliente procesada;
    for (const QString &carga : cargas) {
        recibida.EstadoComando = procesada.EstadoComando = TTareaCliente::CommandState::ShutDown;
        const bool cambio = recibida.recibirRespuesta(carga);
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
    for (const auto estado : {TTareaCliente::CommandState::Ping, TTareaCliente::CommandState::Message, TTareaCliente::CommandState::ShutDown,
                                TTareaCliente::CommandState::LogOff}) {
        TTareaCliente entrada;
        entrada.EstadoComando = estado;
        entrada.UsuarioDestino = QStringLiteral("luis");
        QStringList esperadas;
        for (int i = 0; i < TTareaCliente::kMaxEntrantes; ++i) {
            const QString linea = (i % 2 ? QStringLiteral("ana\t") : QStringLiteral("eva\t")) + QString::number(i);
            QVERIFY(!entrada.recibirRespuesta(QStringLiteral("MSG\t") + linea));
            esperadas << linea;
        }
        QCOMPARE(int(entrada.EstadoComando), int(estado));
        QCOMPARE(entrada.UsuarioDestino, QStringLiteral("luis"));
        int descartadas = -1;
        QCOMPARE(entrada.tomarEntrantes(&descartadas), esperadas);
        QCOMPARE(descartadas, 0);
        QVERIFY(entrada.Entrante.isEmpty());
        // The same line twice is two lines: the person wrote it twice.
        entrada.recibirRespuesta(QStringLiteral("MSG\tana\thola"));
        entrada.recibirRespuesta(QStringLiteral("MSG\tana\thola"));
        QCOMPARE(entrada.tomarEntrantes(), (QStringList{"ana\thola", "ana\thola"}));
    }
}

// Lines the supervisor writes queue up behind each other and behind a pending shut-down or
// log-off; each is offered, one per cycle, until a reply has carried it.
void tst_AgentMessage::lineasEscritas_data()
{
    QTest::addColumn<int>("estado");
    QTest::addColumn<QStringList>("comandos");
    const QString uno = QStringLiteral("MSG\tana\tuno");
    const QString dos = QStringLiteral("MSG\teva\tdos");
    QTest::newRow("resting") << 0 << QStringList{uno, dos, "PING\t"};
    QTest::newRow("shut-down pending") << 2 << QStringList{"OFF\t1", uno, dos, "PING\t"};
    QTest::newRow("log-off pending") << 6 << QStringList{"LOGOUT\tluis", uno, dos, "PING\t"};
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
    entrada.recibirRespuesta(QStringLiteral("MSG\tana\tperdona"));
    QCOMPARE(int(entrada.EstadoComando), estado == 0 ? 1 : estado);

    QStringList enviados;
    for (int ciclo = 0; ciclo < 10 && enviados.size() < comandos.size(); ++ciclo) {
        entrada.ejecutarCiclo();
        // A cycle without any reply in it: the line is offered again, not skipped.
        if (ciclo % 2 == 0 && entrada.Comando.startsWith(u"MSG"))
            continue;
        enviados << entrada.Comando;
        entrada.comandoEnviado();
        entrada.comandoEnviado();   // several replies within one cycle carry the same command
    }
    QCOMPARE(enviados, comandos);
    QVERIFY(entrada.MensajesSalientes.empty());
    QCOMPARE(int(entrada.EstadoComando), 0);
}

QTEST_GUILESS_MAIN(tst_AgentMessage)
#include "tst_AgentMessage.moc"
