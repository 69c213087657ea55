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

namespace {

struct Sent
{
    QString texto, host, usuario;
    bool operator==(const Sent &) const = default;
};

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
    QTime m_now{9, 0, 0};

    QTreeWidget *lista() const { return m_cola->JvListViewMensajes(); }
    QTreeWidgetItem *entry(int row) const { return lista()->topLevelItem(row); }
    void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            m_cola->TimerMensajesTimer();
    }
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
    void trigger(const char *action)
    {
        auto *found = m_cola->findChild<QAction *>(QLatin1String(action));
        QVERIFY2(found, action);
        found->trigger();
    }
    QString hora() const { return TFrmColaMensajes::textoHora(m_now); }

private slots:
    void init()
    {
        m_home = std::make_unique<ProgramFolderFixture>();
        m_sent.clear();
        m_now = QTime(9, 0, 0);
        newQueue();
    }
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
        QCOMPARE(header->palette().color(QPalette::Window), QColor(102, 102, 102));
        QVERIFY(header->font().bold());
        QCOMPARE(header->font().pointSize(), 12);
        auto *menu = child<QMenu>(m_cola.get(), "PopupMenuMensajes");
        QStringList items;
        for (QAction *action : menu->actions())
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(items, (QStringList{"Conversar", "-", QString::fromUtf8("BorrarConversación"),
                                     "Borrar todas las conversaciones"}));
    }

    void threeLinesFromAWorkstationWithoutWindow()
    {
        for (const char *line : {"uno", "dos", "tres"})
            m_cola->MensajeRecibido(7, "PC07", QString::fromUtf8(line), "ana");
        QCOMPARE(lista()->topLevelItemCount(), 1);
        QTreeWidgetItem *e = entry(0);
        QCOMPARE(e->text(0), QStringLiteral("PC07"));
        QCOMPARE(e->text(1), QStringLiteral("ana"));
        QCOMPARE(e->text(2), hora());
        QCOMPARE(TFrmColaMensajes::IdPuestoDe(e), 7);
        QCOMPARE(TFrmColaMensajes::Pendientes(e), (QStringList{"uno", "dos", "tres"}));
        QCOMPARE(TFrmColaMensajes::Parpadeo(e), 120);
        QVERIFY(m_cola->Conversaciones().isEmpty());

        // One minute of half-second steps, alternating pictures, ending on the normal one.
        QList<int> pictures;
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
        trigger("ToolButtonConversar");
        QCOMPARE(m_cola->Conversaciones().size(), 1);
        TFrmMen *ventana = m_cola->BuscarConversacion(7, "ana");
        QVERIFY(ventana && ventana->isVisible());
        QCOMPARE(ventana->windowTitle(), QStringLiteral("PC07  ( ana)"));
        QCOMPARE(child<QLabel>(ventana, "lbl_ID")->text(), QStringLiteral("ana"));
        QCOMPARE(transcript(ventana), lines({{"Recibido", "uno"}, {"Recibido", "dos"}, {"Recibido", "tres"}}));
        QVERIFY(TFrmColaMensajes::Pendientes(e).isEmpty());

        // Opening again shows the same window without repeating the lines.
        ventana->close();
        lista()->itemDoubleClicked(e, 0);
        QCOMPARE(m_cola->Conversaciones().size(), 1);
        QVERIFY(ventana->isVisible());
        QCOMPARE(transcript(ventana), lines({{"Recibido", "uno"}, {"Recibido", "dos"}, {"Recibido", "tres"}}));
    }

    void openingStopsTheBlink()
    {
        m_cola->MensajeRecibido(7, "PC07", "hola", "ana");
        tick(3);
        QCOMPARE(TFrmColaMensajes::Imagen(entry(0)), 1);
        select(entry(0));
        trigger("Conversar");
        QCOMPARE(TFrmColaMensajes::Parpadeo(entry(0)), 0);
        QCOMPARE(TFrmColaMensajes::Imagen(entry(0)), 0);
        // Without a selection "Conversar" does nothing.
        m_cola->BuscarConversacion(7, "ana")->close();
        select(nullptr);
        trigger("Conversar");
        QVERIFY(!m_cola->BuscarConversacion(7, "ana")->isVisible());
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
        m_cola->AbrirEntrada(m_cola->AnadirConversacion(3, "PC03", false, std::nullopt, "luis"));
        TFrmMen *ventana = m_cola->BuscarConversacion(3, "luis");
        QVERIFY(ventana && ventana->isVisible());
        if (!shown) {
            QVERIFY(QTest::qWaitForWindowActive(ventana));
            QTest::keyClick(child<QPlainTextEdit>(ventana, "EditDown"), Qt::Key_Escape);
        }
        QCOMPARE(ventana->isVisible(), shown);

        m_now = QTime(10, 30, 15);
        m_cola->MensajeRecibido(3, "PC03", "buenas", "luis");
        QCOMPARE(lista()->topLevelItemCount(), 1);
        QCOMPARE(entry(0)->text(2), hora());
        // The line goes straight into the window, never into the entry.
        QVERIFY(TFrmColaMensajes::Pendientes(entry(0)).isEmpty());
        QCOMPARE(transcript(ventana), lines({{"Recibido", "buenas"}}));
        QCOMPARE(TFrmColaMensajes::Parpadeo(entry(0)), shown ? 0 : 120);

        // Reopening a hidden conversation shows the same transcript, once.
        m_cola->AbrirEntrada(entry(0));
        QVERIFY(ventana->isVisible());
        QCOMPARE(transcript(ventana), lines({{"Recibido", "buenas"}}));
    }

    // Users of one workstation share its entry, yet each line is shown in the window of the
    // user who wrote it, and an answer from that window goes back to that user.
    void secondUserOfAWorkstation()
    {
        m_cola->MensajeRecibido(5, "PC05", "soy ana", "ana");
        m_cola->MensajeRecibido(5, "PC05", "soy eva", "eva");
        m_cola->MensajeRecibido(5, "PC05", QString::fromUtf8("sigo aquí"), "ana");
        QCOMPARE(lista()->topLevelItemCount(), 1);
        QCOMPARE(entry(0)->text(1), QStringLiteral("ana"));
        m_cola->AbrirEntrada(entry(0));
        QCOMPARE(m_cola->Conversaciones().size(), 2);
        QCOMPARE(transcript(m_cola->BuscarConversacion(5, "ana")),
                 lines({{"Recibido", "soy ana"}, {"Recibido", QString::fromUtf8("sigo aquí")}}));
        QCOMPARE(transcript(m_cola->BuscarConversacion(5, "eva")), lines({{"Recibido", "soy eva"}}));
        QVERIFY(TFrmColaMensajes::Pendientes(entry(0)).isEmpty());
    }

    void secondUserWhileAConversationIsOpen()
    {
        m_cola->AbrirEntrada(m_cola->AnadirConversacion(6, "PC06", false, std::nullopt, "ana"));
        TFrmMen *ana = m_cola->BuscarConversacion(6, "ana");
        m_cola->MensajeRecibido(6, "PC06", "soy eva", "eva");
        QCOMPARE(lista()->topLevelItemCount(), 1);
        QCOMPARE(transcript(ana), QString());
        QCOMPARE(TFrmColaMensajes::Pendientes(entry(0)), QStringList{"soy eva"});
        QCOMPARE(TFrmColaMensajes::Parpadeo(entry(0)), 120);

        m_cola->AbrirEntrada(entry(0));
        TFrmMen *eva = m_cola->BuscarConversacion(6, "eva");
        QVERIFY(eva && eva != ana && eva->isVisible());
        QCOMPARE(eva->windowTitle(), TFrmMen::caption("PC06", "eva"));
        QCOMPARE(transcript(eva), lines({{"Recibido", "soy eva"}}));
        QCOMPARE(transcript(ana), QString());

        child<QPlainTextEdit>(eva, "EditDown")->setPlainText(QStringLiteral("te atiendo"));
        child<QPushButton>(eva, "BtnOK")->click();
        child<QPlainTextEdit>(ana, "EditDown")->setPlainText(QStringLiteral("un momento"));
        child<QPushButton>(ana, "BtnOK")->click();
        QCOMPARE(m_sent, (QList<Sent>{{"te atiendo", "PC06", "eva"}, {"un momento", "PC06", "ana"}}));
    }

    // Lines are kept whole: no character in a line can split it, and an empty line does not
    // hide the lines after it.
    void waitingLinesKeptWhole_data()
    {
        QTest::addColumn<QStringList>("received");
        QTest::addColumn<QString>("shown");
        QTest::newRow("#9 inside a line") << QStringList{"precio #9 y #99", "fin"}
                                          << lines({{"Recibido", "precio #9 y #99"}, {"Recibido", "fin"}});
        QTest::newRow("a line that is just #9") << QStringList{"#9"} << lines({{"Recibido", "#9"}});
        QTest::newRow("empty line between") << QStringList{"antes", "", "después"}
                                            << lines({{"Recibido", "antes"}, {"Recibido", QString::fromUtf8("después")}});
        QTest::newRow("empty line first") << QStringList{"", "luego"} << lines({{"Recibido", "luego"}});
        QTest::newRow("markup stays text") << QStringList{"<b>x</b> &amp;"} << lines({{"Recibido", "<b>x</b> &amp;"}});
    }
    void waitingLinesKeptWhole()
    {
        QFETCH(QStringList, received);
        QFETCH(QString, shown);
        for (const QString &line : received)
            m_cola->MensajeRecibido(9, "PC09", line, "ana");
        QCOMPARE(TFrmColaMensajes::Pendientes(entry(0)), received);
        m_cola->AbrirEntrada(entry(0));
        QCOMPARE(transcript(m_cola->BuscarConversacion(9, "ana")), shown);
    }

    void anadirConversacionUpdatesTheEntry()
    {
        QTreeWidgetItem *first = m_cola->AnadirConversacion(4, "PC04", true, QStringLiteral("a"), "ana");
        tick(5);
        m_now = QTime(11, 0, 0);
        QTreeWidgetItem *again = m_cola->AnadirConversacion(4, "OTRO", false, QStringLiteral("b"), "eva");
        QCOMPARE(again, first);
        QCOMPARE(lista()->topLevelItemCount(), 1);
        QCOMPARE(first->text(0), QStringLiteral("PC04"));
        QCOMPARE(first->text(1), QStringLiteral("ana"));
        QCOMPARE(first->text(2), hora());
        QCOMPARE(TFrmColaMensajes::Pendientes(first), (QStringList{"a", "b"}));
        QCOMPARE(TFrmColaMensajes::Parpadeo(first), 0);
        QCOMPARE(TFrmColaMensajes::Imagen(first), 0);
        QVERIFY(m_cola->AnadirConversacion(8, "PC08", false, std::nullopt, "ana") != first);
        QCOMPARE(lista()->topLevelItemCount(), 2);
    }

    void deleteOneAndAll()
    {
        for (int id : {1, 2, 3})
            m_cola->AbrirEntrada(m_cola->AnadirConversacion(id, "PC0" + QString::number(id), false, std::nullopt, "u"));
        QList<QPointer<TFrmMen>> ventanas;
        for (TFrmMen *ventana : m_cola->Conversaciones())
            ventanas << ventana;
        QCOMPARE(ventanas.size(), 3);

        select(nullptr);
        trigger("BorrarConversacion");
        QCOMPARE(lista()->topLevelItemCount(), 3);

        select(entry(1));
        trigger("ToolButtonBorrar");
        flushDeletes();
        QCOMPARE(lista()->topLevelItemCount(), 2);
        QVERIFY(ventanas.at(0) && !ventanas.at(1) && ventanas.at(2));
        QVERIFY(!m_cola->BuscarConversacion(2, "u"));

        trigger("Borrartodaslasconversaciones");
        flushDeletes();
        QCOMPARE(lista()->topLevelItemCount(), 0);
        QVERIFY(!ventanas.at(0) && !ventanas.at(2));
        QVERIFY(m_cola->Conversaciones().isEmpty());

        // A line after the delete starts over with a new entry and no window.
        m_cola->MensajeRecibido(1, "PC01", "otra vez", "u");
        QCOMPARE(lista()->topLevelItemCount(), 1);
        QCOMPARE(TFrmColaMensajes::Pendientes(entry(0)), QStringList{"otra vez"});
    }

    void sendingFromAWindow()
    {
        m_cola->AbrirEntrada(m_cola->AnadirConversacion(6, "PC06", false, std::nullopt, "eva"));
        TFrmMen *ventana = m_cola->BuscarConversacion(6, "eva");
        auto *edit = child<QPlainTextEdit>(ventana, "EditDown");

        m_now = QTime(12, 1, 2);
        edit->setPlainText(QStringLiteral("  hola  "));
        child<QPushButton>(ventana, "BtnOK")->click();
        QCOMPARE(m_sent, (QList<Sent>{{"  hola  ", "PC06", "eva"}}));
        QCOMPARE(entry(0)->text(2), hora());
        QCOMPARE(transcript(ventana), lines({{"Enviando", "  hola  "}}));
        m_cola->MensajeEntregado(6, "ana", "  hola  ");   // another user's window: not this one
        QCOMPARE(transcript(ventana), lines({{"Enviando", "  hola  "}}));
        m_cola->MensajeEntregado(6, "eva", "  hola  ");
        QCOMPARE(transcript(ventana), lines({{"Enviado", "  hola  "}}));
        QVERIFY(edit->toPlainText().isEmpty());

        // Enter sends; blanks and control characters alone send nothing, yet Enter empties the box.
        edit->setPlainText(QString::fromUtf8("qué"));
        edit->moveCursor(QTextCursor::End);
        QTest::keyClicks(edit, " tal");
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(m_sent.size(), 2);
        QCOMPARE(m_sent.last().texto, QString::fromUtf8("qué tal"));
        edit->setPlainText(QStringLiteral(" \t \x01 "));
        QTest::keyClick(edit, Qt::Key_Enter);
        QCOMPARE(m_sent.size(), 2);
        QVERIFY(edit->toPlainText().isEmpty());
        QCOMPARE(transcript(ventana), lines({{"Enviado", "  hola  "}, {"Enviando", QString::fromUtf8("qué tal")}}));
    }

    void languageSwitch()
    {
        m_cola->AbrirEntrada(m_cola->AnadirConversacion(12, "PC12", false, std::nullopt, "ana"));
        TFrmMen *ventana = m_cola->BuscarConversacion(12, "ana");
        m_cola->CambiarIdioma(2);
        QCOMPARE(lista()->headerItem()->text(0), QStringLiteral("Computer"));
        QCOMPARE(lista()->headerItem()->text(1), QStringLiteral("User"));
        QCOMPARE(lista()->headerItem()->text(2), QStringLiteral("Time"));
        QCOMPARE(child<QLabel>(m_cola.get(), "JvMensajesHeader")->text(), QStringLiteral("Conversations"));
        QCOMPARE(child<QAction>(m_cola.get(), "BorrarConversacion")->text(), QStringLiteral("Delete conversation"));
        QCOMPARE(ventana->windowTitle(), QStringLiteral("Conversation 12"));
        QCOMPARE(child<QPushButton>(ventana, "BtnOK")->text(), QStringLiteral("&Send"));
        ventana->MostrarRecibido("hi");
        QCOMPARE(transcript(ventana), lines({{"Received", "hi"}}));

        // A window made after the switch starts in the new language.
        m_cola->MensajeRecibido(13, "PC13", "x", "bob");
        m_cola->AbrirEntrada(entry(1));
        QCOMPARE(child<QPushButton>(m_cola->BuscarConversacion(13, "bob"), "BtnClear")->text(),
                 QStringLiteral("&Clear"));

        m_cola->CambiarIdioma(1);
        QCOMPARE(lista()->headerItem()->text(0), QStringLiteral("Equipo"));
        QCOMPARE(ventana->windowTitle(), QString::fromUtf8("Conversación 12"));
        QCOMPARE(child<QPushButton>(ventana, "BtnOK")->text(), QStringLiteral("&Enviar"));
    }

    void startsInTheStoredLanguage()
    {
        IniFile(m_home->configFile()).writeInteger("Language", "Language", 2);
        newQueue();
        QCOMPARE(lista()->headerItem()->text(1), QStringLiteral("User"));
    }

    void builtInTextsWithoutLanguageFiles()
    {
        m_home->removeLanguageFiles();
        newQueue();
        m_cola->CambiarIdioma(2);
        QCOMPARE(lista()->headerItem()->text(0), QStringLiteral("Equipo"));
        m_cola->MensajeRecibido(1, "PC01", "x", "u");
        m_cola->AbrirEntrada(entry(0));
        QCOMPARE(m_cola->BuscarConversacion(1, "u")->windowTitle(), QStringLiteral("PC01  ( u)"));
        QCOMPARE(transcript(m_cola->BuscarConversacion(1, "u")), lines({{"Recibido", "x"}}));
    }

    void contextMenu()
    {
        m_cola->resize(300, 200);
        m_cola->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_cola.get()));
        m_cola->MensajeRecibido(1, "PC01", "x", "u");
        m_cola->MensajeRecibido(2, "PC02", "y", "u");
        auto *menu = child<QMenu>(m_cola.get(), "PopupMenuMensajes");

        const QPoint overSecond = lista()->visualItemRect(entry(1)).center();
        m_cola->JvListViewMensajesContextPopup(overSecond);
        QCOMPARE(lista()->selectedItems(), QList<QTreeWidgetItem *>{entry(1)});
        QTRY_VERIFY(menu->isVisible());
        menu->hide();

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
        QTRY_COMPARE(header->palette().color(QPalette::Window), QColor(143, 163, 231));
        other->setFocus();
        QTRY_COMPARE(header->palette().color(QPalette::Window), QColor(102, 102, 102));
    }

    void columnLayoutRestoredAndSavedOnClose()
    {
        IniFile ini(m_home->configFile());
        ini.update([](IniDocument &doc) {
            doc.setValue("JvListViewMensajes0", "Width0", "120");
            doc.setValue("JvListViewMensajes0", "Width1", "100");
            doc.setValue("JvListViewMensajes0", "ColumnSort", "1");
            doc.setValue("JvListViewMensajes0", "Sort", "0");
        });
        newQueue();
        QHeaderView *header = lista()->header();
        QCOMPARE(header->sectionSize(0), 120);
        QCOMPARE(header->sectionSize(1), 100);
        QCOMPARE(header->sectionSize(2), 50);
        QCOMPARE(ListColumns::sortMark(header, 1), 0);

        header->resizeSection(2, 77);
        QSignalSpy closed(m_cola.get(), &TFrmColaMensajes::closed);
        m_cola->show();
        m_cola->close();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!m_cola->isVisible());
        QCOMPARE(ini.readInteger("JvListViewMensajes0", "Width2", 0), 77);
        QCOMPARE(ini.readInteger("JvListViewMensajes0", "ColumnSort", -9), 1);
    }
};

QTEST_MAIN(tst_TFrmColaMensajes)
#include "tst_TFrmColaMensajes.moc"
