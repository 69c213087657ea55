/*
 * Checks the conversation queue window. Incoming lines collect in one entry per workstation id,
 * and the entry blinks until it is opened. Opening an entry gives one conversation window per
 * user, and those windows send through a callback. The tests also cover language switches, the
 * context menu, the header's focus colours and the saved column layout. Each test gets a fresh
 * program folder and a new queue. The queue's send callback records into m_sent and its clock
 * returns m_now. Timer steps are driven by calling the timer slot directly, so the tests never
 * wait on real time.
 */
#include "ConversationFixture.h"
#include "TFrmColaMensajes.h"
#include "TFrmMen.h"
#include "config/IniFile.h"
#include "ui/ListColumns.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One call of the send callback. The defaulted comparison lets QCOMPARE compare whole lists of
// calls.
struct Sent
{
    QString texto, host, usuario;
    bool operator==(const Sent &) const = default;
};

// A null receiver delivers pending deferred deletions to every object. After it runs, QPointers to
// deleted windows read null.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class tst_TFrmColaMensajes : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_home;
    std::unique_ptr<TFrmColaMensajes> m_cola;
    QList<Sent> m_sent;
    // The queue reads the time through setReloj, so a test sets this value before an action to fix
    // the time the entry shows.
    QTime m_now{9, 0, 0};

    QTreeWidget *lista() const { return m_cola->JvListViewMensajes(); }
    QTreeWidgetItem *entry(int row) const { return lista()->topLevelItem(row); }
    // Each call stands for one half-second step of the 500 ms timer checked in layoutOfTheQueue.
    void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            m_cola->TimerMensajesTimer();
    }
    // The old queue is destroyed before the new one is built, so only one queue exists at a time.
    // A new queue is needed after a test changes config.ini, because the stored language and
    // column layout are read when the queue is built.
    void newQueue()
    {
        m_cola.reset();
        m_cola = std::make_unique<TFrmColaMensajes>(
            [this](const QString &texto, const QString &host, const QString &usuario) {
                m_sent.append({texto, host, usuario});
            });
        m_cola->setReloj([this] { return m_now; });
    }
    void select(QTreeWidgetItem *item)
    {
        lista()->clearSelection();
        if (item)
            item->setSelected(true);
    }
    // The action is looked up by object name, and a missing one fails with that name as the
    // message.
    void trigger(const char *action)
    {
        auto *found = m_cola->findChild<QAction *>(QLatin1String(action));
        QVERIFY2(found, action);
        found->trigger();
    }
    // The expected time text comes from the queue's own formatting of m_now, so the tests never
    // depend on the time format.
    QString hora() const { return TFrmColaMensajes::textoHora(m_now); }

private Q_SLOTS:
    // The folder comes first because the queue is built from whatever folder PALVORIN_HOME points
    // at.
    void init()
    {
        m_home = std::make_unique<ProgramFolderFixture>();
        m_sent.clear();
        m_now = QTime(9, 0, 0);
        newQueue();
    }
    // The queue and its deferred deletions are cleared before the folder is removed, so no window
    // outlives the folder it was built in.
    void cleanup()
    {
        m_cola.reset();
        flushDeletes();
        m_home.reset();
    }

    void layoutOfTheQueue()
    {
        QCOMPARE(lista()->columnCount(), 3);
        QCOMPARE(lista()->headerItem()->text(0), QStringLiteral("Equipo"));
        QCOMPARE(lista()->headerItem()->text(1), QStringLiteral("Usuario"));
        QCOMPARE(lista()->headerItem()->text(2), QStringLiteral("Hora"));
        // Without a stored layout every column is 50 pixels wide.
        for (int column = 0; column < 3; ++column)
            QCOMPARE(lista()->header()->sectionSize(column), 50);
        QCOMPARE(m_cola->TimerMensajes()->interval(), 500);
        QVERIFY(m_cola->TimerMensajes()->isActive());
        auto *header = child<QLabel>(m_cola.get(), "JvMensajesHeader");
        // Grey is the header's colour while the list lacks focus; headerFocusColours checks the
        // focused colour.
        QCOMPARE(header->palette().color(QPalette::Window), QColor(102, 102, 102));
        QVERIFY(header->font().bold());
        QCOMPARE(header->font().pointSize(), 12);
        auto *menu = child<QMenu>(m_cola.get(), "PopupMenuMensajes");
        QStringList items;
        for (QAction *action : menu->actions())
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(items, (QStringList{u"Conversar"_s, u"-"_s, QString::fromUtf8("BorrarConversación"),
                                     u"Borrar todas las conversaciones"_s}));
    }

    // Three lines from one workstation with no window open collect in a single entry as waiting
    // lines and set its blink count to 120.
    void threeLinesFromAWorkstationWithoutWindow()
    {
        for (const char *line : {"uno", "dos", "tres"})
            m_cola->MensajeRecibido(7, u"PC07"_s, QString::fromUtf8(line), u"ana"_s);
        QCOMPARE(lista()->topLevelItemCount(), 1);
        QTreeWidgetItem *e = entry(0);
        QCOMPARE(e->text(0), QStringLiteral("PC07"));
        QCOMPARE(e->text(1), QStringLiteral("ana"));
        QCOMPARE(e->text(2), hora());
        QCOMPARE(TFrmColaMensajes::IdPuestoDe(e), 7);
        QCOMPARE(TFrmColaMensajes::Pendientes(e), (QStringList{u"uno"_s, u"dos"_s, u"tres"_s}));
        QCOMPARE(TFrmColaMensajes::Parpadeo(e), 120);
        QVERIFY(m_cola->Conversaciones().isEmpty());

        // One minute of half-second steps, alternating pictures, ending on the normal one.
        QList<int> pictures;
        // The pictures alternate 1, 0, 1, ... over 120 steps, so 60 of them show picture 1 and the
        // last step ends on 0 with the count at zero.
        for (int step = 0; step < 120; ++step) {
            tick();
            pictures << TFrmColaMensajes::Imagen(e);
        }
        QCOMPARE(pictures.first(), 1);
        QCOMPARE(pictures.at(1), 0);
        QCOMPARE(pictures.count(1), 60);
        QCOMPARE(pictures.last(), 0);
        QCOMPARE(TFrmColaMensajes::Parpadeo(e), 0);
        tick();
        QCOMPARE(TFrmColaMensajes::Imagen(e), 0);

        select(e);
        // Opening moves the waiting lines into the new window's transcript, each under "Recibido",
        // and empties the entry's list.
        trigger("ToolButtonConversar");
        QCOMPARE(m_cola->Conversaciones().size(), 1);
        TFrmMen *ventana = m_cola->BuscarConversacion(7, u"ana"_s);
        QVERIFY(ventana && ventana->isVisible());
        // The title has two spaces before the parenthesis and one after it.
        QCOMPARE(ventana->windowTitle(), QStringLiteral("PC07  ( ana)"));
        QCOMPARE(child<QLabel>(ventana, "lbl_ID")->text(), QStringLiteral("ana"));
        QCOMPARE(transcript(ventana), lines({{u"Recibido"_s, u"uno"_s}, {u"Recibido"_s, u"dos"_s}, {u"Recibido"_s, u"tres"_s}}));
        QVERIFY(TFrmColaMensajes::Pendientes(e).isEmpty());

        // Opening again shows the same window without repeating the lines.
        ventana->close();
        // The signal is emitted directly, which works like a double-click on the entry.
        lista()->itemDoubleClicked(e, 0);
        QCOMPARE(m_cola->Conversaciones().size(), 1);
        QVERIFY(ventana->isVisible());
        QCOMPARE(transcript(ventana), lines({{u"Recibido"_s, u"uno"_s}, {u"Recibido"_s, u"dos"_s}, {u"Recibido"_s, u"tres"_s}}));
    }

    void openingStopsTheBlink()
    {
        m_cola->MensajeRecibido(7, u"PC07"_s, u"hola"_s, u"ana"_s);
        // Following the 1, 0, 1 pattern, the third step shows picture 1, so the blink is still
        // running when the entry is opened.
        tick(3);
        QCOMPARE(TFrmColaMensajes::Imagen(entry(0)), 1);
        select(entry(0));
        trigger("Conversar");
        QCOMPARE(TFrmColaMensajes::Parpadeo(entry(0)), 0);
        QCOMPARE(TFrmColaMensajes::Imagen(entry(0)), 0);
        // Without a selection "Conversar" does nothing.
        m_cola->BuscarConversacion(7, u"ana"_s)->close();
        // With an empty selection, "Conversar" leaves the closed window hidden.
        select(nullptr);
        trigger("Conversar");
        QVERIFY(!m_cola->BuscarConversacion(7, u"ana"_s)->isVisible());
    }

    void lineForAnOpenConversation_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("visible window") << true;
        QTest::newRow("hidden window") << false;
    }
    void lineForAnOpenConversation()
    {
        QFETCH(bool, shown);
        m_cola->AbrirEntrada(m_cola->AnadirConversacion(3, u"PC03"_s, false, std::nullopt, u"luis"_s));
        TFrmMen *ventana = m_cola->BuscarConversacion(3, u"luis"_s);
        QVERIFY(ventana && ventana->isVisible());
        // Escape in the edit box hides the window. The key is sent only after the window is
        // active, so that the window receives it.
        if (!shown) {
            QVERIFY(QTest::qWaitForWindowActive(ventana));
            QTest::keyClick(child<QPlainTextEdit>(ventana, "EditDown"), Qt::Key_Escape);
        }
        QCOMPARE(ventana->isVisible(), shown);

        m_now = QTime(10, 30, 15);
        // A new time shows that a received line refreshes the entry's time.
        m_cola->MensajeRecibido(3, u"PC03"_s, u"buenas"_s, u"luis"_s);
        QCOMPARE(lista()->topLevelItemCount(), 1);
        QCOMPARE(entry(0)->text(2), hora());
        // The line goes straight into the window, never into the entry.
        QVERIFY(TFrmColaMensajes::Pendientes(entry(0)).isEmpty());
        QCOMPARE(transcript(ventana), lines({{u"Recibido"_s, u"buenas"_s}}));
        // The line reaches the window either way, but the entry only blinks when the window is
        // hidden.
        QCOMPARE(TFrmColaMensajes::Parpadeo(entry(0)), shown ? 0 : 120);

        // Reopening a hidden conversation shows the same transcript, once.
        m_cola->AbrirEntrada(entry(0));
        QVERIFY(ventana->isVisible());
        QCOMPARE(transcript(ventana), lines({{u"Recibido"_s, u"buenas"_s}}));
    }

    // Users of one workstation share its entry, yet each line is shown in the window of the
    // user who wrote it, and an answer from that window goes back to that user.
    void secondUserOfAWorkstation()
    {
        // All three lines share the entry for id 5, which keeps the first writer's name. Opening
        // it makes one window per writer and gives each window only that user's lines.
        m_cola->MensajeRecibido(5, u"PC05"_s, u"soy ana"_s, u"ana"_s);
        m_cola->MensajeRecibido(5, u"PC05"_s, u"soy eva"_s, u"eva"_s);
        m_cola->MensajeRecibido(5, u"PC05"_s, QString::fromUtf8("sigo aquí"), u"ana"_s);
        QCOMPARE(lista()->topLevelItemCount(), 1);
        QCOMPARE(entry(0)->text(1), QStringLiteral("ana"));
        m_cola->AbrirEntrada(entry(0));
        QCOMPARE(m_cola->Conversaciones().size(), 2);
        QCOMPARE(transcript(m_cola->BuscarConversacion(5, u"ana"_s)),
                 lines({{u"Recibido"_s, u"soy ana"_s}, {u"Recibido"_s, QString::fromUtf8("sigo aquí")}}));
        QCOMPARE(transcript(m_cola->BuscarConversacion(5, u"eva"_s)), lines({{u"Recibido"_s, u"soy eva"_s}}));
        QVERIFY(TFrmColaMensajes::Pendientes(entry(0)).isEmpty());
    }

    void secondUserWhileAConversationIsOpen()
    {
        m_cola->AbrirEntrada(m_cola->AnadirConversacion(6, u"PC06"_s, false, std::nullopt, u"ana"_s));
        TFrmMen *ana = m_cola->BuscarConversacion(6, u"ana"_s);
        // Eva's line does not go into ana's window. It waits in the entry, which starts blinking
        // until eva's window is opened.
        m_cola->MensajeRecibido(6, u"PC06"_s, u"soy eva"_s, u"eva"_s);
        QCOMPARE(lista()->topLevelItemCount(), 1);
        QCOMPARE(transcript(ana), QString());
        QCOMPARE(TFrmColaMensajes::Pendientes(entry(0)), QStringList{u"soy eva"_s});
        QCOMPARE(TFrmColaMensajes::Parpadeo(entry(0)), 120);

        m_cola->AbrirEntrada(entry(0));
        TFrmMen *eva = m_cola->BuscarConversacion(6, u"eva"_s);
        QVERIFY(eva && eva != ana && eva->isVisible());
        QCOMPARE(eva->windowTitle(), TFrmMen::caption(u"PC06"_s, u"eva"_s));
        QCOMPARE(transcript(eva), lines({{u"Recibido"_s, u"soy eva"_s}}));
        QCOMPARE(transcript(ana), QString());

        // Each window sends to its own user, and m_sent keeps the order of the clicks.
        child<QPlainTextEdit>(eva, "EditDown")->setPlainText(QStringLiteral("te atiendo"));
        child<QPushButton>(eva, "BtnOK")->click();
        child<QPlainTextEdit>(ana, "EditDown")->setPlainText(QStringLiteral("un momento"));
        child<QPushButton>(ana, "BtnOK")->click();
        QCOMPARE(m_sent, (QList<Sent>{{u"te atiendo"_s, u"PC06"_s, u"eva"_s}, {u"un momento"_s, u"PC06"_s, u"ana"_s}}));
    }

    // Lines are kept whole: no character in a line can split it, and an empty line does not
    // hide the lines after it.
    void waitingLinesKeptWhole_data()
    {
        // Pendientes must equal the received list exactly, empty lines included, while the
        // transcript skips the empty ones.
        QTest::addColumn<QStringList>("received");
        QTest::addColumn<QString>("shown");
        QTest::newRow("#9 inside a line") << QStringList{u"precio #9 y #99"_s, u"fin"_s}
                                          << lines({{u"Recibido"_s, u"precio #9 y #99"_s}, {u"Recibido"_s, u"fin"_s}});
        QTest::newRow("a line that is just #9") << QStringList{u"#9"_s} << lines({{u"Recibido"_s, u"#9"_s}});
        QTest::newRow("empty line between") << QStringList{u"antes"_s, u""_s, u"después"_s}
                                            << lines({{u"Recibido"_s, u"antes"_s}, {u"Recibido"_s, QString::fromUtf8("después")}});
        QTest::newRow("empty line first") << QStringList{u""_s, u"luego"_s} << lines({{u"Recibido"_s, u"luego"_s}});
        // Angle brackets and entities reach the transcript as literal text.
        QTest::newRow("markup stays text") << QStringList{u"<b>x</b> &amp;"_s} << lines({{u"Recibido"_s, u"<b>x</b> &amp;"_s}});
    }
    void waitingLinesKeptWhole()
    {
        QFETCH(QStringList, received);
        QFETCH(QString, shown);
        for (const QString &line : received)
            m_cola->MensajeRecibido(9, u"PC09"_s, line, u"ana"_s);
        QCOMPARE(TFrmColaMensajes::Pendientes(entry(0)), received);
        m_cola->AbrirEntrada(entry(0));
        QCOMPARE(transcript(m_cola->BuscarConversacion(9, u"ana"_s)), shown);
    }

    void anadirConversacionUpdatesTheEntry()
    {
        // The second call for id 4 returns the same item. Host and user keep their first values,
        // the time moves to 11:00 and the text joins the waiting lines, with no blink expected. A
        // different id makes a second entry.
        QTreeWidgetItem *first = m_cola->AnadirConversacion(4, u"PC04"_s, true, QStringLiteral("a"), u"ana"_s);
        tick(5);
        m_now = QTime(11, 0, 0);
        QTreeWidgetItem *again = m_cola->AnadirConversacion(4, u"OTRO"_s, false, QStringLiteral("b"), u"eva"_s);
        QCOMPARE(again, first);
        QCOMPARE(lista()->topLevelItemCount(), 1);
        QCOMPARE(first->text(0), QStringLiteral("PC04"));
        QCOMPARE(first->text(1), QStringLiteral("ana"));
        QCOMPARE(first->text(2), hora());
        QCOMPARE(TFrmColaMensajes::Pendientes(first), (QStringList{u"a"_s, u"b"_s}));
        QCOMPARE(TFrmColaMensajes::Parpadeo(first), 0);
        QCOMPARE(TFrmColaMensajes::Imagen(first), 0);
        QVERIFY(m_cola->AnadirConversacion(8, u"PC08"_s, false, std::nullopt, u"ana"_s) != first);
        QCOMPARE(lista()->topLevelItemCount(), 2);
    }

    void deleteOneAndAll()
    {
        for (int id : {1, 2, 3})
            m_cola->AbrirEntrada(m_cola->AnadirConversacion(id, u"PC0"_s + QString::number(id), false, std::nullopt, u"u"_s));
        QList<QPointer<TFrmMen>> ventanas;
        for (TFrmMen *ventana : m_cola->Conversaciones())
            ventanas << ventana;
        QCOMPARE(ventanas.size(), 3);

        // With nothing selected, the delete action leaves all three entries in place.
        select(nullptr);
        trigger("BorrarConversacion");
        QCOMPARE(lista()->topLevelItemCount(), 3);

        select(entry(1));
        trigger("ToolButtonBorrar");
        // Deferred deletions run before the windows' QPointers are checked.
        flushDeletes();
        QCOMPARE(lista()->topLevelItemCount(), 2);
        QVERIFY(ventanas.at(0) && !ventanas.at(1) && ventanas.at(2));
        QVERIFY(!m_cola->BuscarConversacion(2, u"u"_s));

        trigger("Borrartodaslasconversaciones");
        flushDeletes();
        QCOMPARE(lista()->topLevelItemCount(), 0);
        QVERIFY(!ventanas.at(0) && !ventanas.at(2));
        QVERIFY(m_cola->Conversaciones().isEmpty());

        // A line after the delete starts over with a new entry and no window.
        m_cola->MensajeRecibido(1, u"PC01"_s, u"otra vez"_s, u"u"_s);
        // Deleting everything also forgets the windows, so the same user's next line gets a new
        // entry with the line waiting.
        QCOMPARE(lista()->topLevelItemCount(), 1);
        QCOMPARE(TFrmColaMensajes::Pendientes(entry(0)), QStringList{u"otra vez"_s});
    }

    void sendingFromAWindow()
    {
        m_cola->AbrirEntrada(m_cola->AnadirConversacion(6, u"PC06"_s, false, std::nullopt, u"eva"_s));
        TFrmMen *ventana = m_cola->BuscarConversacion(6, u"eva"_s);
        auto *edit = child<QPlainTextEdit>(ventana, "EditDown");

        m_now = QTime(12, 1, 2);
        edit->setPlainText(QStringLiteral("  hola  "));
        child<QPushButton>(ventana, "BtnOK")->click();
        // The text goes out as typed, surrounding blanks included. The entry's time moves to the
        // sending time.
        QCOMPARE(m_sent, (QList<Sent>{{u"  hola  "_s, u"PC06"_s, u"eva"_s}}));
        QCOMPARE(entry(0)->text(2), hora());
        QCOMPARE(transcript(ventana), lines({{u"Enviando"_s, u"  hola  "_s}}));
        // Only a delivery matching both the workstation id and the window's user turns "Enviando"
        // into "Enviado".
        m_cola->MensajeEntregado(6, u"ana"_s, u"  hola  "_s);   // another user's window: not this one
        QCOMPARE(transcript(ventana), lines({{u"Enviando"_s, u"  hola  "_s}}));
        m_cola->MensajeEntregado(6, u"eva"_s, u"  hola  "_s);
        QCOMPARE(transcript(ventana), lines({{u"Enviado"_s, u"  hola  "_s}}));
        QVERIFY(edit->toPlainText().isEmpty());

        // Enter sends; blanks and control characters alone send nothing, yet Enter empties the box.
        edit->setPlainText(QString::fromUtf8("qué"));
        // The typed words are added after the existing text, and Return sends the whole box as one
        // line.
        edit->moveCursor(QTextCursor::End);
        QTest::keyClicks(edit, u" tal"_s);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(m_sent.size(), 2);
        QCOMPARE(m_sent.last().texto, QString::fromUtf8("qué tal"));
        // Keypad Enter with only blanks and a control character sends nothing but still clears the
        // box.
        edit->setPlainText(QStringLiteral(" \t \x01 "));
        QTest::keyClick(edit, Qt::Key_Enter);
        QCOMPARE(m_sent.size(), 2);
        QVERIFY(edit->toPlainText().isEmpty());
        QCOMPARE(transcript(ventana), lines({{u"Enviado"_s, u"  hola  "_s}, {u"Enviando"_s, QString::fromUtf8("qué tal")}}));
    }

    void languageSwitch()
    {
        m_cola->AbrirEntrada(m_cola->AnadirConversacion(12, u"PC12"_s, false, std::nullopt, u"ana"_s));
        TFrmMen *ventana = m_cola->BuscarConversacion(12, u"ana"_s);
        // Language 2 gives the English texts from the language files. The open window's title
        // changes to a form built from the id, not the host.
        m_cola->CambiarIdioma(2);
        QCOMPARE(lista()->headerItem()->text(0), QStringLiteral("Computer"));
        QCOMPARE(lista()->headerItem()->text(1), QStringLiteral("User"));
        QCOMPARE(lista()->headerItem()->text(2), QStringLiteral("Time"));
        QCOMPARE(child<QLabel>(m_cola.get(), "JvMensajesHeader")->text(), QStringLiteral("Conversations"));
        QCOMPARE(child<QAction>(m_cola.get(), "BorrarConversacion")->text(), QStringLiteral("Delete conversation"));
        QCOMPARE(ventana->windowTitle(), QStringLiteral("Conversation 12"));
        QCOMPARE(child<QPushButton>(ventana, "BtnOK")->text(), QStringLiteral("&Send"));
        // A line received after the switch gets the new language's header.
        ventana->MostrarRecibido(u"hi"_s);
        QCOMPARE(transcript(ventana), lines({{u"Received"_s, u"hi"_s}}));

        // A window made after the switch starts in the new language.
        m_cola->MensajeRecibido(13, u"PC13"_s, u"x"_s, u"bob"_s);
        m_cola->AbrirEntrada(entry(1));
        QCOMPARE(child<QPushButton>(m_cola->BuscarConversacion(13, u"bob"_s), "BtnClear")->text(),
                 QStringLiteral("&Clear"));

        // Language 1 turns the same window and list back to the Spanish texts.
        m_cola->CambiarIdioma(1);
        QCOMPARE(lista()->headerItem()->text(0), QStringLiteral("Equipo"));
        QCOMPARE(ventana->windowTitle(), QString::fromUtf8("Conversación 12"));
        QCOMPARE(child<QPushButton>(ventana, "BtnOK")->text(), QStringLiteral("&Enviar"));
    }

    void startsInTheStoredLanguage()
    {
        // The stored Language value is read when the queue is built, hence the new queue.
        IniFile(m_home->configFile()).writeInteger(u"Language"_s, u"Language"_s, 2);
        newQueue();
        QCOMPARE(lista()->headerItem()->text(1), QStringLiteral("User"));
    }

    void builtInTextsWithoutLanguageFiles()
    {
        // Without language files the built-in Spanish texts stay in use, even after asking for
        // language 2.
        m_home->removeLanguageFiles();
        newQueue();
        m_cola->CambiarIdioma(2);
        QCOMPARE(lista()->headerItem()->text(0), QStringLiteral("Equipo"));
        m_cola->MensajeRecibido(1, u"PC01"_s, u"x"_s, u"u"_s);
        m_cola->AbrirEntrada(entry(0));
        QCOMPARE(m_cola->BuscarConversacion(1, u"u"_s)->windowTitle(), QStringLiteral("PC01  ( u)"));
        QCOMPARE(transcript(m_cola->BuscarConversacion(1, u"u"_s)), lines({{u"Recibido"_s, u"x"_s}}));
    }

    void contextMenu()
    {
        m_cola->resize(300, 200);
        m_cola->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_cola.get()));
        m_cola->MensajeRecibido(1, u"PC01"_s, u"x"_s, u"u"_s);
        m_cola->MensajeRecibido(2, u"PC02"_s, u"y"_s, u"u"_s);
        auto *menu = child<QMenu>(m_cola.get(), "PopupMenuMensajes");

        // The point is in the list's viewport coordinates, the same ones the popup slot receives.
        const QPoint overSecond = lista()->visualItemRect(entry(1)).center();
        m_cola->JvListViewMensajesContextPopup(overSecond);
        // A right-click over an entry selects only that entry and shows the menu.
        QCOMPARE(lista()->selectedItems(), QList<QTreeWidgetItem *>{entry(1)});
        QTRY_VERIFY(menu->isVisible());
        menu->hide();

        // This point lies below both entries, so the popup clears the selection and shows no menu.
        const QPoint empty(5, lista()->viewport()->height() - 3);
        QVERIFY(!lista()->itemAt(empty));
        m_cola->JvListViewMensajesContextPopup(empty);
        QVERIFY(lista()->selectedItems().isEmpty());
        QVERIFY(!menu->isVisible());
    }

    void headerFocusColours()
    {
        auto *other = new QPushButton(m_cola.get());
        m_cola->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_cola.get()));
        m_cola->activateWindow();
        auto *header = child<QLabel>(m_cola.get(), "JvMensajesHeader");
        lista()->setFocus();
        // The header turns blue while the list has focus and returns to grey once another child
        // takes the focus.
        QTRY_COMPARE(header->palette().color(QPalette::Window), QColor(143, 163, 231));
        other->setFocus();
        QTRY_COMPARE(header->palette().color(QPalette::Window), QColor(102, 102, 102));
    }

    void columnLayoutRestoredAndSavedOnClose()
    {
        IniFile ini(m_home->configFile());
        ini.update([](IniDocument &doc) {
            doc.setValue(u"JvListViewMensajes0"_s, u"Width0"_s, u"120"_s);
            doc.setValue(u"JvListViewMensajes0"_s, u"Width1"_s, u"100"_s);
            doc.setValue(u"JvListViewMensajes0"_s, u"ColumnSort"_s, u"1"_s);
            doc.setValue(u"JvListViewMensajes0"_s, u"Sort"_s, u"0"_s);
        });
        newQueue();
        QHeaderView *header = lista()->header();
        // Width2 is not stored and falls back to 50; ColumnSort=1 with Sort=0 gives column 1 mark
        // 0.
        QCOMPARE(header->sectionSize(0), 120);
        QCOMPARE(header->sectionSize(1), 100);
        QCOMPARE(header->sectionSize(2), 50);
        QCOMPARE(ListColumns::sortMark(header, 1), 0);

        header->resizeSection(2, 77);
        QSignalSpy closed(m_cola.get(), &TFrmColaMensajes::closed);
        m_cola->show();
        // Closing emits closed once, hides the window and writes the layout, so the new width 77
        // and the unchanged sort column 1 are read back from the file.
        m_cola->close();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!m_cola->isVisible());
        QCOMPARE(ini.readInteger(u"JvListViewMensajes0"_s, u"Width2"_s, 0), 77);
        QCOMPARE(ini.readInteger(u"JvListViewMensajes0"_s, u"ColumnSort"_s, -9), 1);
    }
};

QTEST_MAIN(tst_TFrmColaMensajes)
#include "tst_TFrmColaMensajes.moc"
