/*
 * Drives the maintenance dialogs for groups and workstations, the network picker and MAC parsing.
 * The dialogs are worked through their named child widgets against a fresh database for each
 * backend row. Each data-driven test opens a new DbConnection, seeds it through
 * MaintenanceService, then types into and clicks widgets found by objectName. Message boxes are
 * intercepted for the whole run: each text is appended to m_messages and answered Yes, and init
 * empties the list before every test. hosts reads the puestos table back to check what a dialog
 * wrote, and FakeProvider objects supply the network listings one event-loop turn later.
 */
#include "MacAddress.h"
#include "MaintenanceService.h"
#include "TFrmDominios.h"
#include "TFrmModPuestos.h"
#include "TFrmNGrupo.h"
#include "TFrmnpuestos.h"
#include "db/DbConnection.h"

#include "FakeProvider.h"
#include "TestDatabases.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>

// The group, workstation and network picker dialogs through their widgets, on real
// databases and a fake network.
class tst_MaintenanceDialogs : public QObject
{
    Q_OBJECT

    TestDatabases m_dbs;
    // Texts of intercepted message boxes, in the order they appeared.
    QStringList m_messages;

    // Looks a child up by objectName and ends the run with qFatal if it is missing, so a renamed
    // widget fails at once instead of dereferencing null.
    template<typename T> static T *w(QWidget *dialog, const char *name)
    {
        auto *widget = dialog->findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    static void click(QWidget *dialog, const char *name) { w<QAbstractButton>(dialog, name)->click(); }
    static void set(QWidget *dialog, const char *name, const QString &text) { w<QLineEdit>(dialog, name)->setText(text); }
    // One string per row in id order, such as PC'1/0/00-11-22-33-44-0A; an empty MAC leaves a
    // trailing slash.
    static QStringList hosts(DbConnection &db)
    {
        QStringList out;
        QSqlQuery q = db.run(QStringLiteral("SELECT host, grupo, mac FROM puestos ORDER BY id"));
        while (q.next())
            out.append(q.value(0).toString() + u'/' + q.value(1).toString() + u'/' + q.value(2).toString());
        return out;
    }
    // Reads the backend column of the current data row and calls QSKIP with the store's reason
    // when that backend is not available.
    void openFresh(DbConnection &db)
    {
        QFETCH(DbBackend, backend);
        if (!m_dbs.available(backend))
            QSKIP(qPrintable(m_dbs.skipReason(backend)));
        db.setParams(m_dbs.fresh(backend));
        db.open();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The interceptor answers Yes, so any confirmation a dialog asks for goes ahead.
        m_dbs.startPostgres();
        MessageBoxes::setInterceptor([this](MessageBoxes::Icon, const QString &, const QString &text) {
            m_messages.append(text);
            return MessageBoxes::Answer::Yes;
        });
    }
    void init() { m_messages.clear(); }

    void macFromBoxes_data()
    {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("mac");   // empty: refused
        QTest::newRow("plain") << QStringList{u"00"_qs, u"1a"_qs, u"2B"_qs, u"3c"_qs, u"4D"_qs, u"ff"_qs} << u"00-1A-2B-3C-4D-FF"_qs;
        // A one-digit box is padded with a leading 0 and letters are upper-cased, so A becomes 0A;
        // an empty box, a non-hex digit, a plus sign or fewer than six boxes all give no value.
        QTest::newRow("one digit") << QStringList{u"A"_qs, u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs} << u"0A-01-02-03-04-05"_qs;
        QTest::newRow("empty second") << QStringList{u"0A"_qs, u""_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs} << QString();
        QTest::newRow("not hex") << QStringList{u"0G"_qs, u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs} << QString();
        QTest::newRow("sign") << QStringList{u"+1"_qs, u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs} << QString();
        QTest::newRow("five boxes") << QStringList{u"1"_qs, u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs} << QString();
    }
    void macFromBoxes()
    {
        QFETCH(QStringList, boxes);
        QFETCH(QString, mac);
        QCOMPARE(MacAddress::fromBoxes(boxes).value_or(QString()), mac);
    }

    void groupDialog_data() { TestDatabases::addBackendColumn(); }
    void groupDialog()
    {
        DbConnection db;
        openFresh(db);
        MaintenanceService service(db);
        // The quote here, and the double quotes and semicolon in the last case, check that typed
        // names are stored as plain data.
        const int lab = service.addGroup(QStringLiteral("Lab 'A'"));
        service.addGroup(QStringLiteral("Office"));
        struct Case
        {
            int id;
            QString old;
            QString typed;
            QString message;   // empty: no message
            int result;
        };
        // A result of -1 means the dialog never finished, because OK was refused after a message.
        const QList<Case> cases{
            {0, {}, {}, u"NoGrupo"_qs, -1},
            {lab, u"Lab 'A'"_qs, {}, u"NoGrupo"_qs, -1},
            {lab, u"Lab 'A'"_qs, u"Lab 'A'"_qs, {}, QDialog::Rejected},   // nothing changed
            {lab, u"Lab 'A'"_qs, u"LAB 'a'"_qs, {}, QDialog::Accepted},   // own name, other case
            {lab, u"Lab 'A'"_qs, u"office"_qs, u"GrupoDup"_qs, -1},
            {0, {}, u"OFFICE"_qs, u"GrupoDup"_qs, -1},
            {0, {}, u"Lab \"B\"; --"_qs, {}, QDialog::Accepted},
        };
        for (const Case &c : cases) {
            TFrmNGrupo dialog(db);
            if (c.id == 0)
                dialog.newGroup();
            else
                dialog.renameGroup(c.id, c.old);
            set(&dialog, "EditNombre", c.typed);
            m_messages.clear();
            int result = -1;
            // finished fires only when the dialog closes, so result keeps -1 when OK is refused.
            connect(&dialog, &QDialog::finished, this, [&result](int r) { result = r; });
            click(&dialog, "BtnOK");
            // dialog.text turns a message key into the text that was shown, which is what the
            // interceptor recorded.
            QCOMPARE(m_messages, c.message.isEmpty() ? QStringList() : QStringList{dialog.text(c.message)});
            QCOMPARE(result, c.result);
        }
        TFrmNGrupo dialog(db);
        QCOMPARE(w<QLineEdit>(&dialog, "EditNombre")->maxLength(), 49);
        dialog.renameGroup(lab, QStringLiteral("Lab 'A'"));
    }

    void modifyWorkstation_data() { TestDatabases::addBackendColumn(); }
    void modifyWorkstation()
    {
        DbConnection db;
        openFresh(db);
        MaintenanceService service(db);
        const int lab = service.addGroup(QStringLiteral("Lab"));
        service.addWorkstation(QStringLiteral("PC'1"), lab);
        service.addWorkstation(QStringLiteral("PC2"), 0);
        service.editWorkstation(QStringLiteral("PC2"), QStringLiteral("00-11-22-33-44-55"), 0);
        service.editWorkstation(QStringLiteral("PC'1"), QStringLiteral("AA-BB-CC-DD-EE-01"), lab);

        auto open = [&](TFrmModPuestos &dialog) {
            dialog.setWorkstation(QStringLiteral("PC'1"), QStringLiteral("AA-BB-CC-DD-EE-01"), lab);
        };
        {
            TFrmModPuestos dialog(db);
            open(dialog);
            // DBEdit8 to DBEdit13 hold the six bytes, so the last box shows 01 from
            // AA-BB-CC-DD-EE-01.
            QCOMPARE(w<QLineEdit>(&dialog, "DBEdit13")->text(), u"01"_qs);
            QCOMPARE(w<QComboBox>(&dialog, "cmb_grupo")->currentText(), u"Lab"_qs);
            // The host name cannot be changed in this dialog.
            QVERIFY(!w<QLineEdit>(&dialog, "DBHost")->isEnabled());
            // Typing moves on after the second character, upper-cased.
            dialog.show();
            // Focus moves only in a shown, active window, so the dialog is shown before the keys
            // are typed.
            dialog.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            auto *first = w<QLineEdit>(&dialog, "DBEdit8");
            first->setFocus();
            first->selectAll();
            QTest::keyClicks(first, QStringLiteral("a"));
            QCOMPARE(QApplication::focusWidget(), first);
            QTest::keyClicks(first, QStringLiteral("b"));
            QCOMPARE(first->text(), u"AB"_qs);
            QCOMPARE(QApplication::focusWidget(), w<QLineEdit>(&dialog, "DBEdit9"));
            // Another workstation's address is refused; nothing written.
            const QStringList taken{u"0 "_qs, u"11"_qs, u"22"_qs, u"33"_qs, u"44"_qs, u"55"_qs};
            for (int i = 0; i < 6; ++i)
                set(&dialog, qPrintable(u"DBEdit" + QString::number(8 + i)), taken[i]);
            click(&dialog, "btnAceptar");
            QCOMPARE(m_messages, QStringList{dialog.text(u"Dupli_MAC"_qs)});
            QCOMPARE(w<QLineEdit>(&dialog, "DBEdit8")->text(), u"0"_qs);   // trimmed
            QVERIFY(dialog.isVisible());
            // A box with a single digit is stored with a leading 0; "none" stores group 0.
            set(&dialog, "DBEdit13", QStringLiteral("A"));
            w<QComboBox>(&dialog, "cmb_grupo")->setCurrentIndex(0);
            m_messages.clear();
            click(&dialog, "btnAceptar");
            QVERIFY(m_messages.isEmpty());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(hosts(db).first(), u"PC'1/0/00-11-22-33-44-0A"_qs);
        }
        {
            TFrmModPuestos dialog(db);
            dialog.setWorkstation(QStringLiteral("PC'1"), QStringLiteral("00-11-22-33-44-0A"), 0);
            // The same address again needs no duplicate check; a bad box is refused.
            set(&dialog, "DBEdit10", QStringLiteral("Z"));
            click(&dialog, "btnAceptar");
            QCOMPARE(m_messages, QStringList{dialog.text(u"Invalid_MAC"_qs)});
            // Emptying the first box clears the address whatever the others hold.
            set(&dialog, "DBEdit8", QStringLiteral("  "));
            m_messages.clear();
            click(&dialog, "btnAceptar");
            QVERIFY(m_messages.isEmpty());
            QCOMPARE(hosts(db).first(), u"PC'1/0/"_qs);
        }
        {
            TFrmModPuestos dialog(db);
            open(dialog);
            // With no wake-on-LAN entry set the button only reports WolNoDisponible; once one is
            // set, each click calls it with the dialog, which here fills the boxes.
            click(&dialog, "BtnWol");
            QCOMPARE(m_messages, QStringList{dialog.text(u"WolNoDisponible"_qs)});
            int opened = 0;
            dialog.setWakeOnLanEntry([&opened](TFrmModPuestos &d) {
                ++opened;
                d.setMacBoxes(QStringLiteral("01-02-03-04-05-06"));
            });
            click(&dialog, "BtnWol");
            QCOMPARE(opened, 1);
            QCOMPARE(w<QLineEdit>(&dialog, "DBEdit8")->text(), u"01"_qs);
        }
    }

    void newWorkstationByName_data() { TestDatabases::addBackendColumn(); }
    void newWorkstationByName()
    {
        DbConnection db;
        openFresh(db);
        MaintenanceService service(db);
        const int lab = service.addGroup(QStringLiteral("Lab"));
        {
            // An empty provider list: these hosts are typed by name.
            TFrmnpuestos dialog(db, {});
            dialog.setGroups(lab);
            QCOMPARE(w<QComboBox>(&dialog, "cmb_grupo")->currentText(), u"Lab"_qs);
            set(&dialog, "DBHost", QStringLiteral("PC'07"));
            click(&dialog, "btnAceptar");
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(dialog.addedHosts(), QStringList{u"PC'07"_qs});
        }
        {
            TFrmnpuestos dialog(db, {});
            dialog.setGroups(0);
            set(&dialog, "DBHost", QStringLiteral("pc'07"));
            click(&dialog, "btnAceptar");
            QCOMPARE(m_messages, QStringList{dialog.text(u"dupli_host"_qs)});
            QVERIFY(dialog.addedHosts().isEmpty());
            // A name too long for the column: the database's refusal, dialog left open.
            set(&dialog, "DBHost", QString(41, u'n'));
            m_messages.clear();
            click(&dialog, "btnAceptar");
            QCOMPARE(m_messages.size(), 1);
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
        // Only the first dialog's host was stored, in group lab and with no MAC.
        QCOMPARE(hosts(db), QStringList{u"PC'07/%1/"_qs.arg(lab)});
    }

    void newWorkstationsOfDomain_data() { TestDatabases::addBackendColumn(); }
    void newWorkstationsOfDomain()
    {
        DbConnection db;
        openFresh(db);
        MaintenanceService service(db);
        service.addWorkstation(QStringLiteral("AULA-03"), 0);
        FakeProvider smb(QStringLiteral("SMB"),
                         {{u"AULA"_qs, {u"\\\\AULA-01"_qs, u"\\\\AULA-02"_qs}}, {u"EMPTY"_qs, {}}});
        FakeProvider dnssd(QStringLiteral("DNS-SD"), {{u"AULA"_qs, {u"aula-03"_qs, u"AULA-01"_qs}}});
        // This provider answers every request by emitting unavailable.
        FakeProvider missing(QStringLiteral("DNS-SD"), {}, false);

        bool listingBlocked = false;
        auto run = [&](const QString &domain, QList<NetworkProvider *> providers) {
            auto dialog = std::make_unique<TFrmnpuestos>(db, providers);
            dialog->setGroups(0);
            // Option 1 makes DBHost take a domain whose computers are listed and added.
            w<QComboBox>(dialog.get(), "cmbOpciones")->setCurrentIndex(1);
            set(dialog.get(), "DBHost", domain);
            click(dialog.get(), "btnAceptar");
            // The buttons stay off while the providers list the domain.
            listingBlocked = !dialog->isListing() || !w<QPushButton>(dialog.get(), "btnAceptar")->isEnabled();
            static_cast<void>(QTest::qWaitFor([&] { return !dialog->isListing(); }));   // checked below
            return dialog;
        };
        // AULA-03 is registered already (listed in lower case by one provider): none added.
        auto dialog = run(QStringLiteral("AULA"), {&smb, &dnssd, &missing});
        QVERIFY(listingBlocked);
        QVERIFY(!dialog->isListing());
        // dnssd lists aula-03, which matches the registered AULA-03 in any case, so the whole
        // domain is refused and AULA-01 is not added either.
        QCOMPARE(m_messages, QStringList{dialog->text(u"dupli_host"_qs) + u": AULA-03"_qs});
        QCOMPARE(hosts(db), QStringList{u"AULA-03/0/"_qs});
        QVERIFY(w<QPushButton>(dialog.get(), "btnAceptar")->isEnabled());
        // An empty domain adds nothing and closes with OK.
        m_messages.clear();
        // A domain with no computers adds nothing but still closes with Accepted.
        dialog = run(QStringLiteral("EMPTY"), {&smb, &missing});
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(dialog->addedHosts().isEmpty());
        // Without the registered one: all added, names without their backslashes.
        service.deleteWorkstations({1});
        dialog = run(QStringLiteral("AULA"), {&smb, &missing});
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // AULA-01 appears only once even though both listings name it; that works only because
        // dnssd is left out here.
        QCOMPARE(dialog->addedHosts(), (QStringList{u"AULA-01"_qs, u"AULA-02"_qs}));
        QCOMPARE(hosts(db), (QStringList{u"AULA-01/0/"_qs, u"AULA-02/0/"_qs}));
    }

    void networkPicker()
    {
        FakeProvider smb(QStringLiteral("SMB"), {{u"WORKGROUP"_qs, {u"PC1"_qs, u"PC2"_qs}}});
        FakeProvider missing(QStringLiteral("DNS-SD"), {}, false);
        for (auto mode : {TFrmDominios::Mode::Computer, TFrmDominios::Mode::Domain}) {
            TFrmDominios picker({&smb, &missing}, mode);
            picker.browse();
            auto *tree = w<QTreeWidget>(&picker, "PTShellTree");
            // There are two top-level items: the WORKGROUP domain and a note for the unavailable
            // DNS-SD provider, which begins with its kind name.
            QTRY_COMPARE(tree->topLevelItemCount(), 2);
            QTreeWidgetItem *domain = tree->findItems(u"WORKGROUP"_qs, Qt::MatchExactly).value(0);
            QVERIFY(domain);
            QTRY_COMPARE(domain->childCount(), 2);
            const QList<QTreeWidgetItem *> notes = tree->findItems(u"DNS-SD"_qs, Qt::MatchStartsWith);
            QCOMPARE(notes.size(), 1);
            auto *ok = w<QPushButton>(&picker, "btnOK");
            // OK stays off with nothing selected and on the note; a domain enables it only in
            // Domain mode and a computer only in Computer mode.
            QVERIFY(!ok->isEnabled());
            tree->setCurrentItem(notes.first());
            QVERIFY(!ok->isEnabled());
            tree->setCurrentItem(domain);
            QCOMPARE(ok->isEnabled(), mode == TFrmDominios::Mode::Domain);
            tree->setCurrentItem(domain->child(1));
            QCOMPARE(ok->isEnabled(), mode == TFrmDominios::Mode::Computer);
            if (mode == TFrmDominios::Mode::Computer) {
                // The second child is PC2, and the picker also reports which provider listed it.
                QCOMPARE(picker.selectedName(), u"PC2"_qs);
                QCOMPARE(picker.selectedProvider(), &smb);
            }
        }
    }
};

// QTEST_MAIN creates a full application here, since dialogs and focus are tested.
QTEST_MAIN(tst_MaintenanceDialogs)
#include "tst_MaintenanceDialogs.moc"
