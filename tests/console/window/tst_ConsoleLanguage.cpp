// The console's language at run time: chosen through Preferencias... > Idioma, it reaches the
// main window, the conversation queue and an open conversation window, the open preferences
// window and dialogs opened afterwards, and is kept in config.ini; a language file changed
// while the console runs is re-read.
#include "ConsoleFixture.h"

#include "ActionBar.h"
#include "ActionsPanel.h"
#include "GradientHeader.h"
#include "LanguageSwitch.h"
#include "MainMenu.h"
#include "MarkedHeader.h"
#include "SupervisionGrid.h"
#include "TFrmColaMensajes.h"
#include "TFrmConsola.h"
#include "TFrmMen.h"
#include "TFrmOpciones.h"
#include "WorkstationList.h"

#include "config/IniDocument.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

namespace {

// Runs action on the next modal dialog of type T, once it is shown (the caller then enters the
// modal loop that shows it).
template<class T>
void whenModal(std::function<void(T *)> action)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(dialog);
    });
    timer->start();
}

void click(QWidget *widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// What the tests look at, in one language.
struct Texts
{
    QString fileMenu, exitItem, allGroups, gridHeader0, listHeader0, pageButton, operatorPanel, queueHeader0;
    QString conversationSend, userLabel, consoleLink;
};

const Texts Spanish{QStringLiteral("&Archivo"), QStringLiteral("Salir"), QStringLiteral("Todos los grupos"),
                    QStringLiteral("Equipo"), QStringLiteral("Equipo"), QStringLiteral("Equipos"),
                    QStringLiteral("Operador: ADMIN"), QStringLiteral("Equipo"), QStringLiteral("&Enviar"),
                    QStringLiteral("Usuario : "), QStringLiteral("Lista de Supervisores")};
const Texts English{QStringLiteral("&File"), QStringLiteral("Exit"), QStringLiteral("All groups"),
                    QStringLiteral("Computer"), QStringLiteral("Computer"), QStringLiteral("Computers"),
                    QStringLiteral("Operator: ADMIN"), QStringLiteral("Computer"), QStringLiteral("&Send"),
                    QStringLiteral("User: "), QStringLiteral("Supervisors")};

QString menuTitle(TFrmMain &v, const QString &name)
{
    for (QMenu *menu : v.menu()->menus())
        if (menu->objectName() == name)
            return menu->title();
    return {};
}

void compareMain(TFrmMain &v, TFrmMen *conversation, const Texts &t)
{
    QCOMPARE(menuTitle(v, QStringLiteral("Archivo")), t.fileMenu);
    QCOMPARE(v.menu()->item(QStringLiteral("Salir"))->text(), t.exitItem);
    QCOMPARE(v.arbol(0)->topLevelItem(0)->text(0), t.allGroups);
    QCOMPARE(v.arbol(1)->topLevelItem(0)->text(0), t.allGroups);
    QCOMPARE(v.cabeceraRejilla()->model()->headerData(0, Qt::Horizontal).toString(), t.gridHeader0);
    QCOMPARE(v.listaPuestos()->cabecera().model()->headerData(0, Qt::Horizontal).toString(), t.listHeader0);
    QCOMPARE(v.findChild<QToolButton *>(QStringLiteral("JvNavegacionPage0Button"))->text(), t.pageButton);
    QCOMPARE(v.panelEstado(0)->text(), t.operatorPanel);
    QCOMPARE(v.rejilla()->etiquetas().usuario, t.userLabel);
    QCOMPARE(v.colaMensajes()->JvListViewMensajes()->headerItem()->text(0), t.queueHeader0);
    QCOMPARE(conversation->findChild<QPushButton *>(QStringLiteral("BtnOK"))->text(), t.conversationSend);
}

void writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    QVERIFY(file.commit());
}

} // namespace

class tst_ConsoleLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void switchThroughThePreferences();
    void changedFileIsReadAgain();
};

void tst_ConsoleLanguage::switchThroughThePreferences()
{
    ConsoleFixture f({{QStringLiteral("Aula"), {QStringLiteral("PC01")}}});
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    v.colaMensajes()->AbrirConversacion(1, QStringLiteral("PC01"), {}, QStringLiteral("ana"));
    QPointer<TFrmMen> conversation = v.colaMensajes()->BuscarConversacion(1, QStringLiteral("ana"));
    QVERIFY(conversation);
    compareMain(v, conversation, Spanish);

    // Preferencias... > Idioma > English > Aceptar, then Aceptar of the preferences window.
    bool optionsShown = false;
    QString consoleLinkAfter;
    whenModal<TFrmConsola>([&](TFrmConsola *consola) {
        whenModal<TFrmOpciones>([&](TFrmOpciones *opciones) {
            optionsShown = true;
            auto *box = opciones->findChild<QComboBox *>(QStringLiteral("PTIdioma"));
            // The new installation has no catalogue yet: the language files' languages are offered.
            QCOMPARE(box->count(), 2);
            QCOMPARE(box->itemText(1), QStringLiteral("English"));
            box->setCurrentIndex(1);
            click(opciones->findChild<QPushButton *>(QStringLiteral("btnOK")));
        });
        click(consola->findChild<QWidget *>(QStringLiteral("JvLabel1")));
        // Still open: the preferences window speaks the new language.
        consoleLinkAfter = consola->findChild<QLabel *>(QStringLiteral("JvLabel11"))->text();
        click(consola->findChild<QPushButton *>(QStringLiteral("JvXPButtonAceptar")));
    });
    v.menu()->item(QStringLiteral("Preferencias"))->trigger();
    QVERIFY(optionsShown);
    QCOMPARE(consoleLinkAfter, English.consoleLink);

    QCOMPARE(IniDocument::load(f.config()).intValue(QStringLiteral("Language"), QStringLiteral("Language"), 0), 2);
    QCOMPARE(v.idioma()->language(), 2);
    compareMain(v, conversation, English);
    QCOMPARE(f.acceso->language()->language(), 2);
    QCOMPARE(v.panelAcciones()->barra(0)->caption(), QStringLiteral("Session actions"));

    // A dialog opened afterwards takes the new language.
    TFrmConsola later(&v);
    QCOMPARE(later.findChild<QLabel *>(QStringLiteral("JvLabel11"))->text(), English.consoleLink);

    // And back.
    v.AplicarIdioma(1);
    compareMain(v, conversation, Spanish);
}

void tst_ConsoleLanguage::changedFileIsReadAgain()
{
    ConsoleFixture f;
    f.crear();
    TFrmMain &v = *f.ventana;
    const QString path = ProgramFolder::languageFile(QStringLiteral("FrmMain"));
    QFile original(path);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();
    QCOMPARE(v.menu()->item(QStringLiteral("Salir"))->text(), QStringLiteral("Salir"));

    // An editor's save that writes a new file and renames it over the old one, twice: the
    // watch follows the new file each time.
    QByteArray edited = bytes;
    edited.replace("Salir=Salir%", "Salir=Terminar%");
    writeAtomically(path, edited);
    QTRY_COMPARE(v.menu()->item(QStringLiteral("Salir"))->text(), QStringLiteral("Terminar"));
    edited.replace("TodosLosGrupos=Todos los grupos%", "TodosLosGrupos=Todas las aulas%");
    edited.replace("Salir=Terminar%", "Salir=Cerrar%");
    writeAtomically(path, edited);
    QTRY_COMPARE(v.menu()->item(QStringLiteral("Salir"))->text(), QStringLiteral("Cerrar"));

    // An edit in place is seen too.
    QFile inPlace(path);
    QVERIFY(inPlace.open(QIODevice::WriteOnly | QIODevice::Truncate));
    inPlace.write(bytes);
    inPlace.close();
    QTRY_COMPARE(v.menu()->item(QStringLiteral("Salir"))->text(), QStringLiteral("Salir"));
}

QTEST_MAIN(tst_ConsoleLanguage)
#include "tst_ConsoleLanguage.moc"
