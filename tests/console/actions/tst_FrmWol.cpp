// The wake-on-LAN dialog with real widgets, a real SQLite database and, for powering on, a
// UDP listener of the test's own on 127.0.0.1 as the destination.
#include "ActionsFixture.h"
#include "TFrmWol.h"
#include "WakeOnLan.h"

#include <QLabel>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QUdpSocket>
#include <QWaitCondition>

#include <atomic>
#include <memory>

namespace {

// The tree as text: one line per item, children indented by two blanks.
QStringList treeLines(const TFrmWol &dialog)
{
    // Only two levels are read; each child of a collapsed top item is followed by a "(collapsed)"
    // line, so the expected lists imply expanded items.
    QStringList lines;
    auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("TreeView"));
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree->topLevelItem(i);
        lines << top->text(0);
        for (int c = 0; c < top->childCount(); ++c) {
            lines << QStringLiteral("  ") + top->child(c)->text(0);
            if (!top->isExpanded())
                lines << QStringLiteral("  (collapsed)");
        }
    }
    return lines;
}

QPushButton *button(const TFrmWol &dialog, const char *name)
{
    // Null when the dialog has no push button of that name.
    return dialog.findChild<QPushButton *>(QLatin1String(name));
}

bool runToEnd(TFrmWol &dialog)
{
    // The spy exists before the click, so a signal emitted during the click itself is counted too.
    QSignalSpy finished(&dialog, &TFrmWol::taskFinished);
    QTest::mouseClick(button(dialog, "BtnOK"), Qt::LeftButton);
    // Waits up to 10 s; false means the task never reported finishing.
    return finished.count() > 0 || finished.wait(10000);
}

} // namespace

class tst_FrmWol : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void learnOne_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("boxes");
        // The answer comes back lowercase and is stored uppercase; the MAC boxes get the six
        // pairs.
        QTest::newRow("learnt") << QStringLiteral("aa-bb-cc-dd-ee-01") << QStringLiteral("AA-BB-CC-DD-EE-01")
                                << QStringLiteral("  Dirección MAC guardada pc1...")
                                << QStringList{QStringLiteral("AA"), QStringLiteral("BB"), QStringLiteral("CC"),
                                               QStringLiteral("DD"), QStringLiteral("EE"), QStringLiteral("01")};
        // An empty answer keeps the stored address and reports that the workstation does not
        // answer.
        QTest::newRow("no answer keeps the old address") << QString() << QStringLiteral("11-11-11-11-11-11")
                                                         << QStringLiteral("  No responde pc1...") << QStringList();
        QTest::newRow("zero address keeps the old address") << QStringLiteral("00-00-00-00-00-00")
                                                            << QStringLiteral("11-11-11-11-11-11")
                                                            << QStringLiteral("  No responde pc1...") << QStringList();
        // An address already stored for PC2 is refused, and pc1 keeps its old one.
        QTest::newRow("another workstation's address is refused")
            << QStringLiteral("22-22-22-22-22-22") << QStringLiteral("11-11-11-11-11-11")
            << QStringLiteral("  Dirección MAC ya asignada a otro puesto: 22-22-22-22-22-22 PC2") << QStringList();
    }
    void learnOne()
    {
        QFETCH(QString, answer);
        QFETCH(QString, stored);
        QFETCH(QString, line);
        QFETCH(QStringList, boxes);
        ActionsFixture fx;
        // The host is stored in lowercase; the lookup is asked with "PC1", while the tree shows
        // the stored "pc1".
        const int pc1 = fx.addPuesto(QStringLiteral("pc1"), QStringLiteral("11-11-11-11-11-11"));
        fx.addPuesto(QStringLiteral("PC2"), QStringLiteral("22-22-22-22-22-22"));
        TFrmWol dialog(fx.db, 1);
        QString asked;
        // The answer is captured by value and asked by reference, so the test sees which host the
        // dialog looked up.
        dialog.setLookup([&asked, answer](const QString &host) { asked = host; return answer; });
        QStringList filled;
        dialog.setMacBoxes([&filled](const QStringList &pairs) { filled = pairs; });
        dialog.setRegistroPuesto(pc1);
        dialog.showLabel(TFrmWol::Label::One);
        dialog.show();
        // Label One is visible and label All is hidden.
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("lbl_one"))->isVisible());
        QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("lbl_all"))->isVisible());
        QVERIFY(runToEnd(dialog));
        QCOMPARE(asked, QStringLiteral("PC1"));
        QCOMPARE(fx.mac(pc1), stored);
        QCOMPARE(filled, boxes);
        QCOMPARE(treeLines(dialog), (QStringList{QStringLiteral("Habilitando encendido remoto"),
                                                 QStringLiteral("Puesto pc1"), line, QStringLiteral("Fin")}));
        // Once the task is finished, the cancel button reads "&Cerrar".
        QCOMPARE(button(dialog, "BtnCancel")->text(), QStringLiteral("&Cerrar"));
        QCOMPARE(dialog.state(), TFrmWol::State::Finished);
    }

    void learnMany()
    {
        ActionsFixture fx;
        // PC1 starts with a NULL mac.
        const int pc1 = fx.addPuesto(QStringLiteral("PC1"), QVariant());
        const int pc2 = fx.addPuesto(QStringLiteral("PC2"), QStringLiteral("12-34-56-78-9A-BC"));
        TFrmWol dialog(fx.db, 2);
        QStringList asked;
        dialog.setLookup([&asked](const QString &host) {
            asked << host;
            return host == QLatin1String("PC1") ? QStringLiteral("0A-0B-0C-0D-0E-0F") : QString();
        });
        bool boxesTouched = false;
        dialog.setMacBoxes([&boxesTouched](const QStringList &) { boxesTouched = true; });
        // A padded name and an id with no row: the lookups below show the name trimmed and
        // uppercased, and the id 9999 is never looked up nor listed in the tree.
        dialog.setWorkstationList({{pc1, QStringLiteral(" pc1 ")}, {9999, QStringLiteral("GONE")}, {pc2, QStringLiteral("PC2")}});
        dialog.showLabel(TFrmWol::Label::All);
        dialog.show();
        QVERIFY(runToEnd(dialog));
        // Only existing workstations are looked up, in list order.
        QCOMPARE(asked, (QStringList{QStringLiteral("PC1"), QStringLiteral("PC2")}));
        QCOMPARE(treeLines(dialog), (QStringList{QStringLiteral("Enabling remote power-on"),
                                                 QStringLiteral("Workstation pc1"), QStringLiteral("  MAC address saved"),
                                                 QStringLiteral("Workstation PC2"), QStringLiteral("  No answer"),
                                                 QStringLiteral("Done")}));
        QCOMPARE(fx.mac(pc1), QStringLiteral("0A-0B-0C-0D-0E-0F"));
        // PC2 did not answer, so its old address stays.
        QCOMPARE(fx.mac(pc2), QStringLiteral("12-34-56-78-9A-BC"));
        QVERIFY2(boxesTouched, "the boxes are filled whenever the modify dialog is the opener");
        QCOMPARE(button(dialog, "BtnOK")->text(), QStringLiteral("&Start"));

        // Pressed again once finished, it runs the task once more on a cleared tree.
        QVERIFY(runToEnd(dialog));
        // Six lines again, the same as the first run, so the tree was cleared first.
        QCOMPARE(treeLines(dialog).size(), 6);
    }

    void powerOn_data()
    {
        QTest::addColumn<bool>("varios");
        QTest::addColumn<int>("target");   // 0 the group, 1 no such group, 2 the one workstation
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("packets");
        const QString macA = QStringLiteral("00-1A-2B-3C-4D-5E");
        // The group row covers only Sala B: one packet for B1, and B2 reported without an address.
        QTest::newRow("group") << true << 0
            << QStringList{QStringLiteral("  Paquete de encendido enviado a  00-1A-2B-3C-4D-5E..."),
                           QStringLiteral("  Sin dirección MAC:  B2...")} << 1;
        // With no group id the task covers all four workstations, B1 to C4 in insert order, and
        // sends two packets.
        QTest::newRow("first node: all") << true << 1
            << QStringList{QStringLiteral("  Paquete de encendido enviado a  00-1A-2B-3C-4D-5E..."),
                           QStringLiteral("  Sin dirección MAC:  B2..."),
                           QStringLiteral("  Paquete de encendido enviado a  02-00-00-00-00-03..."),
                           QStringLiteral("  Sin dirección MAC:  C4...")} << 2;
        // With varios false only the workstation set through setRegistroPuesto, C3, gets a packet.
        QTest::newRow("one") << false << 2
            << QStringList{QStringLiteral("  Paquete de encendido enviado a  02-00-00-00-00-03...")} << 1;
    }
    void powerOn()
    {
        QFETCH(bool, varios);
        QFETCH(int, target);
        QFETCH(QStringList, lines);
        QFETCH(int, packets);
        ActionsFixture fx;
        const int groupB = fx.addGroup(QStringLiteral("Sala B"));
        const int groupC = fx.addGroup(QStringLiteral("Sala C"));
        fx.addPuesto(QStringLiteral("B1"), QStringLiteral("00-1A-2B-3C-4D-5E"), groupB);
        fx.addPuesto(QStringLiteral("B2"), QString(), groupB);
        const int c3 = fx.addPuesto(QStringLiteral("C3"), QStringLiteral("02-00-00-00-00-03"), groupC);
        // C4's address is two blanks, and like B2's empty string it is reported as having no
        // address.
        fx.addPuesto(QStringLiteral("C4"), QStringLiteral("  "), groupC);
        QUdpSocket listener;
        // Port 0 lets the system pick a free port, which is then passed to the dialog.
        QVERIFY(listener.bind(QHostAddress::LocalHost, 0));

        TFrmWol dialog(fx.db, 1);
        dialog.setTask(WolWorker::Task::PowerOn);
        dialog.setVarios(varios);
        dialog.setGroupId(target == 0 ? groupB : -1);
        dialog.setRegistroPuesto(c3);
        dialog.showLabel(varios ? TFrmWol::Label::WolAll : TFrmWol::Label::WolOne);
        dialog.setDestination(QStringLiteral("127.0.0.1"), listener.localPort());
        dialog.show();
        QVERIFY(runToEnd(dialog));
        QStringList expected{QStringLiteral("Habilitando encendido remoto")};
        expected << lines << QStringLiteral("Fin");
        QCOMPARE(treeLines(dialog), expected);
        QStringList received;
        // The lambda drains the datagrams waiting at that moment; QTRY evaluates the whole
        // expression again on each poll, so received keeps growing until it holds packets entries
        // or 5 s pass.
        QTRY_COMPARE_WITH_TIMEOUT((received += [&] {
            QStringList got;
            while (listener.hasPendingDatagrams()) {
                QByteArray datagram(listener.pendingDatagramSize(), '\0');
                listener.readDatagram(datagram.data(), datagram.size());
                // A wake-on-LAN packet begins with six 0xFF bytes followed by the target MAC
                // repeated, so bytes 6 to 11 give the MAC, for example "001a2b3c4d5e".
                got << QString::fromLatin1(datagram.mid(6, 6).toHex());
            }
            return got;
        }()).size(), packets, 5000);
        // The group row must include B1's address; the other rows must include C3's.
        QVERIFY(received.contains(varios && target == 0 ? QStringLiteral("001a2b3c4d5e") : QStringLiteral("020000000003")));
    }

    void cancelBetweenWorkstationsWithoutFreezing()
    {
        ActionsFixture fx;
        const int pc1 = fx.addPuesto(QStringLiteral("PC1"), QVariant());
        const int pc2 = fx.addPuesto(QStringLiteral("PC2"), QVariant());
        // The first lookup hangs until the test lets it go, as an unanswered lookup does.
        struct Gate
        {
            QSemaphore release;
            std::atomic<int> calls{0};
        };
        // Shared so that the gate outlives the dialog, since the lookup can still be running on
        // the worker's thread after the dialog is gone.
        auto gate = std::make_shared<Gate>();
        auto dialog = std::make_unique<TFrmWol>(fx.db, 1);
        dialog->setLookup([gate](const QString &) {
            ++gate->calls;
            // Blocks the lookup until the test releases the semaphore.
            gate->release.acquire();
            return QStringLiteral("0A-0B-0C-0D-0E-0F");
        });
        dialog->setWorkstationList({{pc1, QStringLiteral("PC1")}, {pc2, QStringLiteral("PC2")}});
        dialog->show();
        QTest::mouseClick(button(*dialog, "BtnOK"), Qt::LeftButton);
        // The window keeps working while the lookup hangs.
        QTRY_COMPARE(treeLines(*dialog).value(1), QStringLiteral("Puesto PC1"));
        QCOMPARE(dialog->state(), TFrmWol::State::Running);
        QCOMPARE(button(*dialog, "BtnCancel")->text(), QStringLiteral("&Detener"));
        QTest::mouseClick(button(*dialog, "BtnOK"), Qt::LeftButton);   // no effect while running
        // Still two lines, so the click neither restarted nor cleared the task.
        QCOMPARE(treeLines(*dialog).size(), 2);
        // QPointer becomes null when the worker is deleted.
        QPointer<WolWorker> worker = dialog->findChild<WolWorker *>();
        QVERIFY(worker);

        QTest::mouseClick(button(*dialog, "BtnCancel"), Qt::LeftButton);
        // Cancelling hides the dialog at once as rejected, even though the lookup is still
        // blocked.
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        dialog.reset();                      // the opener releases it with the lookup still hanging
        // Ten permits are more than the lookups that can be waiting, so any blocked call returns.
        gate->release.release(10);
        QTRY_VERIFY(worker.isNull());        // the thread ended and cleaned up after itself
        // Only PC1 was looked up: after the cancel, PC2 never was.
        QCOMPARE(gate->calls.load(), 1);
        // A NULL mac converts to an empty string, so this shows that PC1's row was left untouched.
        QCOMPARE(fx.mac(pc1), QString());    // nothing written for a cancelled task
    }
};

QTEST_MAIN(tst_FrmWol)
#include "tst_FrmWol.moc"
