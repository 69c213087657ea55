// The touch-keypad choice dialog with real widgets: screens, keys, locked state, dragging
// and the routines it calls back.
#include "ActionsFixture.h"
#include "TFrmOpen.h"

#include <QLabel>
#include <QTableWidget>
#include <QToolButton>

namespace {

// One invocation of a dialog callback, as recorded by Harness.
struct Call
{
    QString routine;
    QStringList hosts;
    // The row argument passed to the callback, or the mode for ApagarGrupo.
    int row{-1};
};

struct Harness
{
    // Builds the dialog in the given language, gives it the action and the chosen workstations,
    // installs recording callbacks and shows it, so every test starts at step 0.
    explicit Harness(TFrmOpen::Accion accion, const PuestosElegidos &elegidos, int language = 1)
        : dialog(language)
    {
        dialog.setAccion(accion);
        dialog.PuestosElegidos() = elegidos;
        // Locked only when nothing is chosen and the action needs a choice: ApagarElegidos with an
        // empty list is locked, ApagarTodos with an empty list is not.
        dialog.setBloqueado(elegidos.isEmpty() && accion != TFrmOpen::Accion::ApagarTodos);
        // record(name) returns a callback that stores name, the hosts in the order the dialog
        // passes them, and the row.
        const auto record = [this](const QString &name) {
            return [this, name](const PuestosElegidos &p, int row) {
                QStringList hosts;
                for (const TSelPuestos &s : p)
                    hosts << s.Host;
                calls.append({name, hosts, row});
            };
        };
        // The fourth callback receives only a mode, so it records an empty host list and puts the
        // mode in row.
        dialog.setRutinas({record(QStringLiteral("CerrarSesionElegidos")), record(QStringLiteral("ConversarElegidos")),
                           record(QStringLiteral("ApagarElegidos")),
                           [this](int modo) { calls.append({QStringLiteral("ApagarGrupo"), {}, modo}); }});
        dialog.show();
    }
    QString top() const { return dialog.findChild<QLabel *>(QStringLiteral("LabelTop"))->text(); }
    QTableWidget *grid() const { return dialog.findChild<QTableWidget *>(QStringLiteral("StringGrid")); }
    QStringList rows() const
    {
        QStringList out;
        for (int r = 0; r < grid()->rowCount(); ++r)
            out << grid()->item(r, 0)->text();
        return out;
    }
    void press(const char *key) { QTest::mouseClick(dialog.findChild<QToolButton *>(QLatin1String(key)), Qt::LeftButton); }
    // Sets the current row without clicking, so nothing is activated.
    void choose(int row) { grid()->setCurrentCell(row, 0); }

    TFrmOpen dialog;
    QList<Call> calls;
};

// Fields in order: host, index, users.
TSelPuestos puesto(const char *host, int indice, QStringList users = {})
{
    return {QLatin1String(host), indice, std::move(users)};
}

} // namespace

class tst_FrmOpen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Created once for the whole run, so every Harness uses the same program folder with its
    // language files.
    void initTestCase() { m_fx = std::make_unique<ActionsFixture>(); }

    void shutdownSelected_data()
    {
        QTest::addColumn<PuestosElegidos>("elegidos");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("row");
        QTest::newRow("one") << PuestosElegidos{puesto("PC7", 3)} << QStringLiteral("¿Apagar este puesto?") << QStringLiteral("PC7");
        // Case-insensitive order: "Aula-2" comes first (a < p), then "PC09" before "pc10" because
        // '0' < '1' once "pc" matches.
        QTest::newRow("several, sorted without case")
            << PuestosElegidos{puesto("pc10", 0), puesto("Aula-2", 1), puesto("PC09", 2)}
            << QStringLiteral("¿Apagar estos puestos?") << QStringLiteral("Aula-2, PC09, pc10");
    }
    void shutdownSelected()
    {
        QFETCH(PuestosElegidos, elegidos);
        QFETCH(QString, first);
        QFETCH(QString, row);
        Harness h(TFrmOpen::Accion::ApagarElegidos, elegidos);
        QCOMPARE(h.top(), first);
        QCOMPARE(h.rows(), QStringList{row});
        // The first Intro moves to step 1, where the grid holds two shutdown modes and row 0 is
        // current.
        h.press("T_Intro");                          // first confirmation: the names
        QCOMPARE(h.dialog.paso(), 1);
        QCOMPARE(h.top(), QStringLiteral("Elija el modo de apagado:"));
        QCOMPARE(h.rows().size(), 2);
        QCOMPARE(h.grid()->currentRow(), 0);
        h.choose(1);
        // Return on the grid confirms the current row, 1, as the mode.
        QTest::keyClick(h.grid(), Qt::Key_Return);   // second: the mode, by the keyboard
        QCOMPARE(h.calls.size(), 1);
        QCOMPARE(h.calls[0].routine, QStringLiteral("ApagarElegidos"));
        // Splitting the expected row gives the hosts in sorted order, which is the order the
        // callback receives them.
        QCOMPARE(h.calls[0].hosts, row.split(QStringLiteral(", ")));
        QCOMPARE(h.calls[0].row, 1);
        // After the callback the dialog ends as accepted and is hidden.
        QCOMPARE(h.dialog.result(), int(QDialog::Accepted));
        QVERIFY(!h.dialog.isVisible());
    }

    void shutdownAllNeedsOneConfirmation()
    {
        // ApagarTodos opens directly at the mode choice, here in English, with no names step.
        Harness h(TFrmOpen::Accion::ApagarTodos, {}, 2);
        QCOMPARE(h.top(), QStringLiteral("Choose how to shut down:"));
        QCOMPARE(h.rows(), (QStringList{QStringLiteral("Shut down"), QStringLiteral("Restart")}));
        // Center of row 1's cell in viewport coordinates, where the mouse events must go.
        const QPoint cell = h.grid()->visualRect(h.grid()->model()->index(1, 0)).center();
        QTest::mouseClick(h.grid()->viewport(), Qt::LeftButton, {}, cell);
        // The single click only selects; a single recorded call after the double-click shows that
        // only the double-click confirms.
        QTest::mouseDClick(h.grid()->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(h.calls.size(), 1);
        QCOMPARE(h.calls[0].routine, QStringLiteral("ApagarGrupo"));
        QCOMPARE(h.calls[0].row, 1);
        QCOMPARE(h.dialog.result(), int(QDialog::Accepted));
    }

    void userChoice_data()
    {
        QTest::addColumn<int>("accion");
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("first");
        QTest::newRow("log off") << int(TFrmOpen::Accion::CerrarSesion) << QStringLiteral("CerrarSesionElegidos")
                                 << QStringLiteral("¿Cerrar la sesión del usuario en estos puestos?");
        QTest::newRow("conversation") << int(TFrmOpen::Accion::Conversacion) << QStringLiteral("ConversarElegidos")
                                      << QStringLiteral("¿Iniciar una conversación con el usuario de estos puestos?");
    }
    void userChoice()
    {
        QFETCH(int, accion);
        QFETCH(QString, routine);
        QFETCH(QString, first);
        // Workstations given out of order and each with its own users, to show the sort that comes
        // before the user list is built.
        Harness h(TFrmOpen::Accion(accion), {puesto("PC2", 1, {QStringLiteral("ana"), QStringLiteral("luis"),
                                                              QStringLiteral("eva")}),
                                             puesto("PC1", 0, {QStringLiteral("pepe"), QStringLiteral("rosa")})});
        QCOMPARE(h.top(), first);
        QCOMPARE(h.rows(), QStringList{QStringLiteral("PC1, PC2")});
        h.press("T_Intro");
        QCOMPARE(h.top(), QStringLiteral("Elija el usuario:"));
        // Sorted first, so the last workstation's users (PC2) fill the rows.
        QCOMPARE(h.rows(), (QStringList{QStringLiteral("ana"), QStringLiteral("luis"), QStringLiteral("eva")}));
        // The grid takes a width of 150 on the user step.
        QCOMPARE(h.grid()->width(), 150);
        h.choose(1);
        // Intro with row 1 current passes 1 to the callback.
        h.press("T_Intro");
        QCOMPARE(h.calls.size(), 1);
        QCOMPARE(h.calls[0].routine, routine);
        // The callback gets both workstations, sorted, not only the one whose users were listed.
        QCOMPARE(h.calls[0].hosts, (QStringList{QStringLiteral("PC1"), QStringLiteral("PC2")}));
        QCOMPARE(h.calls[0].row, 1);
    }

    void backAndEscape()
    {
        Harness h(TFrmOpen::Accion::CerrarSesion, {puesto("PC1", 0, {QStringLiteral("pepe")})});
        h.press("T_Intro");
        QCOMPARE(h.dialog.paso(), 1);
        // Home returns from step 1 to step 0 and restores the host row.
        QTest::keyClick(&h.dialog, Qt::Key_Home);
        QCOMPARE(h.dialog.paso(), 0);
        QCOMPARE(h.rows(), QStringList{QStringLiteral("PC1")});
        // T_esc rejects the dialog without calling any routine.
        h.press("T_esc");
        QCOMPARE(h.dialog.result(), int(QDialog::Rejected));
        QVERIFY(h.calls.isEmpty());
    }

    void lockedOnlyEscapeAndHomeAct()
    {
        Harness h(TFrmOpen::Accion::ApagarElegidos, {});
        QVERIFY(h.dialog.bloqueado());
        // The locked dialog shows this error text and hides the grid.
        QCOMPARE(h.top(), QStringLiteral("Ningún puesto seleccionado admite esta acción. Error 5"));
        QVERIFY(!h.grid()->isVisible());
        // None of these keys has any effect while locked: no step change, no entry, no call, and
        // the dialog stays open.
        for (const char *key : {"T_Intro", "T5", "T_punto", "T_cero", "T_supr"})
            h.press(key);
        QTest::keyClick(&h.dialog, Qt::Key_Return);
        QVERIFY(h.dialog.isVisible());
        QCOMPARE(h.dialog.paso(), 0);
        QVERIFY(h.dialog.entrada().isEmpty());
        QVERIFY(h.calls.isEmpty());
        h.press("T_atras");                          // leaves the locked state: the empty list
        QVERIFY(!h.dialog.bloqueado());
        QVERIFY(h.grid()->isVisible());
        // With an empty list the question is the same as for one workstation.
        QCOMPARE(h.top(), QStringLiteral("¿Apagar este puesto?"));
        QTest::keyClick(&h.dialog, Qt::Key_Escape);
        QCOMPARE(h.dialog.result(), int(QDialog::Rejected));
        QVERIFY(h.calls.isEmpty());
    }

    void keypadEditsOnlyTheHiddenEntry()
    {
        // ApagarTodos with no workstations is not locked, so the keypad acts.
        Harness h(TFrmOpen::Accion::ApagarTodos, {});
        for (const char *key : {"T1", "T2", "T_punto", "T9", "T_punto"})
            h.press(key);
        // Trace: T1 gives "1", T2 "12", T_punto "12.", T9 "12.9"; the second point leaves "12.9"
        // unchanged.
        QCOMPARE(h.dialog.entrada(), QStringLiteral("12.9"));
        // Keys typed on the grid reach the same entry: Backspace removes the last character.
        QTest::keyClick(h.grid(), Qt::Key_Backspace);
        QCOMPARE(h.dialog.entrada(), QStringLiteral("12."));
        // C clears the entry.
        QTest::keyClick(h.grid(), Qt::Key_C);
        QVERIFY(h.dialog.entrada().isEmpty());
        // Typing into the entry never calls a routine or changes the step.
        QVERIFY(h.calls.isEmpty());
        QCOMPARE(h.dialog.paso(), 0);
        for (const char *name : {"T_Intro", "T_esc", "T_atras", "T_cero", "T_supr", "T_punto", "T0", "T9"}) {
            auto *key = h.dialog.findChild<QToolButton *>(QLatin1String(name));
            QVERIFY2(key, name);
            // Buttons with NoFocus do not take focus when clicked, so focus stays where it was.
            QCOMPARE(key->focusPolicy(), Qt::NoFocus);
        }
        QCOMPARE(h.dialog.findChild<QToolButton *>(QStringLiteral("T_Intro"))->toolTip(), QStringLiteral("Continuar..."));
        QCOMPARE(h.dialog.findChild<QToolButton *>(QStringLiteral("T_atras"))->text(), QStringLiteral("Inicio"));
    }

    void draggedByItsPanel()
    {
        Harness h(TFrmOpen::Accion::ApagarTodos, {});
        QWidget *panel = h.dialog.findChild<QWidget *>(QStringLiteral("Panel"));
        // The window is placed when it is shown: read its position once that has settled.
        QVERIFY(QTest::qWaitForWindowExposed(&h.dialog));
        QCoreApplication::processEvents();
        const QPoint before = h.dialog.pos();
        const QPoint at(5, 5);
        // Synthetic events sent straight to the panel, carrying both the local and the global
        // position.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(panel->mapToGlobal(at)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &press);
        const QPoint to = at + QPoint(40, 25);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(panel->mapToGlobal(to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &move);
        // The window moves by exactly the mouse's displacement of 40 by 25.
        QCOMPARE(h.dialog.pos(), before + QPoint(40, 25));
    }

private:
    // Owns the shared fixture for the whole run.
    std::unique_ptr<ActionsFixture> m_fx;
};

QTEST_MAIN(tst_FrmOpen)
#include "tst_FrmOpen.moc"
