/*
 * Drives the login dialog end to end through its widgets, looked up by object name, against SQLite
 * files built on the fly, an ODBC server address where nothing listens, and a PostgreSQL test
 * cluster. Every test gets a fresh temporary home directory through init, and every message box is
 * caught by an interceptor installed once in initTestCase, so tests can count and read messages
 * without blocking. The helpers create databases, pick combo items the way a user does, and read
 * back the config file to check what the dialog remembered, in what order and with which encrypted
 * passwords.
 */
#include "config/IniFile.h"
#include "config/ProgramFolder.h"
#include "db/DbConnection.h"
#include "db/PasswordCipher.h"
#include "db/TDatos.h"
#include "db/TFrmAcceso.h"
#include "lang/WindowLanguage.h"
#include "ui/MessageBoxes.h"

#include "PgTestCluster.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QRandomGenerator>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One intercepted message box, kept so tests can check its icon, caption and text after the dialog
// has reacted.
struct Message
{
    MessageBoxes::Icon icon;
    QString caption;
    QString text;
};

} // namespace

// The login dialog driven by objectName on real widgets, against real databases.
class tst_TFrmAcceso : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    // Started only by the PostgreSQL test, and reset at its end so the cluster does not outlive
    // it.
    std::unique_ptr<PgTestCluster> m_pg;
    // Filled by the interceptor in call order and cleared in init, so each test sees only its own
    // messages.
    QList<Message> m_messages;

    // Database files live in the "database" folder that init creates under the temporary home.
    QString dbFile(const QString &name) const { return m_home->filePath(u"database/"_s + name); }
    // A fresh IniFile on each call, so every read sees what the dialog last wrote to disk.
    IniFile config() const { return IniFile(ProgramFolder::configFile()); }

    // A database file with the schema and the given supervisors (name, password, console access).
    void createDatabase(const QString &path, const QList<std::tuple<QString, QString, bool>> &operators,
                        bool keepAdmin = true)
    {
        // A direct SQLite connection, bypassing the dialog, so the file holds exactly the schema
        // plus the given rows.
        ConnectionParams params;
        params.backend = DbBackend::SQLite;
        params.databaseFile = path;
        DbConnection c;
        c.setParams(params);
        c.open();
        // The schema statements are expected to seed an ADMIN operator:
        // rememberedFilesMostRecentFirst sees ADMIN in a database created with no operators.
        for (const QString &statement : c.dialect().schemaStatements())
            c.execute(statement);
        // With keepAdmin false the table ends up empty, the case in which the dialog must refuse
        // to reach the login page.
        if (!keepAdmin)
            c.execute(u"DELETE FROM OPERADORES"_s);
        // Bound parameters keep quotes in names and passwords, such as O'Brien and a'B, as plain
        // text in the stored rows.
        for (const auto &[name, password, console] : operators)
            c.execute(u"INSERT INTO OPERADORES (NOMBRE, PASS, ACCESOQM) VALUES (:n, :p, :a)"_s,
                      {{u"n"_s, name}, {u"p"_s, password}, {u"a"_s, console}});
        c.close();
    }

    // Chooses an item the way a user does: open the list and press Enter on the item, which
    // counts also when the item is already the selected one.
    void choose(QComboBox *box, int index)
    {
        // Setting the index directly would emit nothing when the index does not change, so the
        // popup and Enter are used to get the activation a real click gives.
        box->showPopup();
        QAbstractItemView *view = box->view();
        QTRY_VERIFY(view->isVisible());
        // Only the view's current index moves; the combo's own selection changes when Enter is
        // pressed.
        view->setCurrentIndex(box->model()->index(index, 0));
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_VERIFY(!view->isVisible());
    }

    // Raw bytes, empty when the file is absent, so tests can prove a file was left byte-for-byte
    // untouched.
    QByteArray configBytes() const
    {
        QFile f(ProgramFolder::configFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A missing object name aborts the whole run with the name printed, instead of crashing later
    // on a null pointer.
    template <typename T> T *child(QWidget *dialog, const char *name)
    {
        T *w = dialog->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no widget %s", name);
        return w;
    }

    // Item texts in order, including the browse item, which the combos keep as their last entry.
    QStringList items(QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    // The second field is the dialog's language number (2 reads English, 1 Spanish, as
    // browseItemIsNoServer shows); the first matches the OPERADORES column that the Guest login
    // fails on.
    static TFrmAcceso::Program console() { return {QStringLiteral("ACCESOQM"), 2, {}, {}}; }

    // The tab named Tab2 is the operator login page; any other current tab means the dialog is
    // still on the connection page.
    bool onLoginPage(TFrmAcceso &d)
    {
        return child<QTabWidget>(&d, "PageControl1")->currentWidget()->objectName() == u"Tab2";
    }

    // A real mouse click, so the button's usual clicked path runs rather than a direct call.
    void clickOk(TFrmAcceso &d) { QTest::mouseClick(child<QPushButton>(&d, "BtnOK"), Qt::LeftButton); }

    // Opens the dialog in file mode on the given database file and connects.
    void connectFile(TFrmAcceso &d, const QString &path)
    {
        // The dialog must be shown before its combos are changed, as the other tests also do.
        d.show();
        child<QComboBox>(&d, "cboConnectiontype")->setCurrentIndex(TFrmAcceso::DatabaseFile);
        auto *databases = child<QComboBox>(&d, "cboDatabases");
        databases->setCurrentText(path);
        clickOk(d);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Answering Ok to every box lets dialog code that waits for a reply continue at once.
        MessageBoxes::setInterceptor([this](MessageBoxes::Icon icon, const QString &caption, const QString &text) {
            m_messages.append({icon, caption, text});
            return MessageBoxes::Answer::Ok;
        });
    }

    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        // Set before any dialog or IniFile is made, so config reads and writes go to the fresh
        // home and no test sees another's files.
        qputenv("PALVORIN_HOME", m_home->path().toUtf8());
        QDir(m_home->path()).mkpath(u"database"_s);
        QDir(m_home->path()).mkpath(u"language"_s);
        // The shipped language file, so that the dialog reads as installed.
        QFile::copy(QString::fromUtf8(qgetenv("PALVORIN_SOURCE_DIR")) + u"/data/language/FrmAcceso.sil"_s,
                    m_home->filePath(u"language/FrmAcceso.sil"_s));
        // Messages from an earlier test would otherwise spoil the counts checked below.
        m_messages.clear();
    }

    // With no config file the dialog offers only defaults, and merely showing it must not create
    // the config file.
    void firstStartWithoutConfig()
    {
        TDatos datos(TDatos::Program::Console);
        TFrmAcceso d(datos, console());
        d.show();
        // Index 0 is the database file type, the default on a first start.
        QCOMPARE(child<QComboBox>(&d, "cboConnectiontype")->currentIndex(), 0);
        QCOMPARE(items(child<QComboBox>(&d, "cboDatabases")),
                 QStringList({dbFile(u"sql_plv_2009.db"_s), u"<Browse for more...>"_s}));
        QVERIFY(!child<QComboBox>(&d, "cmb_authentication")->isEnabled());
        QVERIFY(!child<QComboBox>(&d, "dbo_user")->isEnabled());

        // Switching to the engine replaces the lists: servers hold only the browse item, the
        // database and user combos the defaults.
        child<QComboBox>(&d, "cboConnectiontype")->setCurrentIndex(TFrmAcceso::DatabaseEngine);
        QCOMPARE(items(child<QComboBox>(&d, "cboServers")), QStringList({u"<Browse for more...>"_s}));
        QCOMPARE(items(child<QComboBox>(&d, "cboDatabases")), QStringList({u"sql_plv_2009"_s}));
        QCOMPARE(items(child<QComboBox>(&d, "dbo_user")), QStringList({u"plv_2009"_s}));
        QVERIFY(child<QComboBox>(&d, "cmb_authentication")->isEnabled());
        // OS account authentication is the default, so the dbo password stays disabled until
        // database login is chosen.
        QVERIFY(!child<QLineEdit>(&d, "dbo_pass")->isEnabled());   // OS account by default
        child<QComboBox>(&d, "cmb_authentication")->setCurrentIndex(TFrmAcceso::DatabaseLogin);
        QVERIFY(child<QLineEdit>(&d, "dbo_pass")->isEnabled());
        // Language 2 of the shipped file is English.
        QCOMPARE(child<QPushButton>(&d, "BtnOK")->text(), QStringLiteral("&Connect"));
        // Nothing is written merely by opening and changing the dialog; only a connect writes the
        // config.
        QVERIFY(!QFile::exists(ProgramFolder::configFile()));
    }

    // The remembered files come first in stored order, then the default file and the browse item;
    // connecting moves the chosen file to the front.
    void rememberedFilesMostRecentFirst()
    {
        createDatabase(dbFile(u"a.db"_s), {});
        createDatabase(dbFile(u"b.db"_s), {});
        // DBOFILES entries are keys with empty values, so the section's key order is the list
        // order.
        config().update([&](IniDocument &doc) {
            doc.setValue(u"DBOFILES"_s, dbFile(u"a.db"_s), {});
            doc.setValue(u"DBOFILES"_s, dbFile(u"b.db"_s), {});
        });
        TDatos datos(TDatos::Program::Console);
        TFrmAcceso d(datos, console());
        d.show();
        auto *databases = child<QComboBox>(&d, "cboDatabases");
        QCOMPARE(items(databases), QStringList({dbFile(u"a.db"_s), dbFile(u"b.db"_s), dbFile(u"sql_plv_2009.db"_s),
                                                u"<Browse for more...>"_s}));
        // Index 1 is b.db, so after connecting b.db must lead and a.db follow it.
        databases->setCurrentIndex(1);
        clickOk(d);
        QVERIFY(onLoginPage(d));
        // The default file is saved too, as the third entry, once a connect succeeds.
        QCOMPARE(config().readSection(u"DBOFILES"_s),
                 QStringList({dbFile(u"b.db"_s), dbFile(u"a.db"_s), dbFile(u"sql_plv_2009.db"_s)}));
        // The file connection type is stored as 0.
        QCOMPARE(config().readInteger(u"CONNECTION"_s, u"TYPE"_s, -1), 0);
        QCOMPARE(items(child<QComboBox>(&d, "cmb_user")), QStringList({u"ADMIN"_s}));
    }

    // A missing file is reported as an error, while a database with no operators stays on the
    // connection page without any message.
    void missingFileOrEmptyOperatorsStayOnConnectionPage()
    {
        TDatos datos(TDatos::Program::Console);
        {
            TFrmAcceso d(datos, console());
            connectFile(d, dbFile(u"missing.db"_s));
            QVERIFY(!onLoginPage(d));
            QCOMPARE(m_messages.size(), 1);
            QCOMPARE(m_messages[0].icon, MessageBoxes::Icon::Error);
            // Connecting must not create the SQLite file as a side effect of opening it.
            QVERIFY(!QFile::exists(dbFile(u"missing.db"_s)));
        }
        m_messages.clear();
        // keepAdmin false leaves OPERADORES empty, so there is no operator to choose.
        createDatabase(dbFile(u"empty.db"_s), {}, false);
        TFrmAcceso d(datos, console());
        connectFile(d, dbFile(u"empty.db"_s));
        QVERIFY(!onLoginPage(d));
        // The config file stays absent, so a failed connect records nothing.
        QVERIFY(m_messages.isEmpty());                  // silently
        QVERIFY(!QFile::exists(ProgramFolder::configFile()));
    }

    // One connection serves several attempts: failures close it, a missing permission warns, and a
    // quoted name and password log in as plain text.
    void loginOutcomes()
    {
        // Guest has console access false, the case used for the permission warning.
        createDatabase(dbFile(u"ops.db"_s), {{u"O'Brien"_s, u"a'B"_s, true}, {u"Guest"_s, u"guest"_s, false}});
        TDatos datos(TDatos::Program::Console);
        TFrmAcceso d(datos, console());
        connectFile(d, dbFile(u"ops.db"_s));
        QVERIFY(onLoginPage(d));
        auto *user = child<QComboBox>(&d, "cmb_user");
        auto *password = child<QLineEdit>(&d, "pass");

        // Wrong password, a quote trick and a wrong letter case all fail alike and close the connection.
        for (const auto &[name, pw] : {std::pair{"O'Brien", "x"}, std::pair{"O'Brien", "' OR '1'='1"},
                                        std::pair{"O'Brien", "A'B"}, std::pair{"Nobody", "a'B"}}) {
            // Each attempt is cleared first so exactly one message per failure can be required.
            m_messages.clear();
            user->setCurrentText(QString::fromUtf8(name));
            password->setText(QString::fromUtf8(pw));
            clickOk(d);
            QCOMPARE(m_messages.size(), 1);
            QCOMPARE(m_messages[0].text, QStringLiteral("Invalid user name or pasword"));
            // A failed login closes the database connection, unlike the login-only mode tested
            // later.
            QVERIFY(!datos.ADOConnection.isOpen());
            QVERIFY(d.isVisible());
        }

        // No permission: the entries are written before the check.
        m_messages.clear();
        // Typed in lower case against the stored Guest, so the password check passes and the
        // permission check is reached.
        user->setCurrentText(u"guest"_s);   // names compare without regard to case
        password->setText(u"guest"_s);
        child<QCheckBox>(&d, "chk_remember_pass")->setChecked(true);
        clickOk(d);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].caption, QStringLiteral("Warning"));
        // The warning starts with the name as typed, followed by a blank line.
        QVERIFY(m_messages[0].text.startsWith(u"guest:\n\n"_s));
        QVERIFY(d.isVisible());
        // The operator name and its encrypted password are already stored even though the login is
        // then refused.
        QCOMPARE(config().readSection(u"OPERATOR"_s), QStringList({u"guest"_s}));
        QCOMPARE(DecryptText(config().readString(u"OPERATOR_PWD"_s, u"guest"_s)), QStringLiteral("guest"));

        // A quote in the name and the password is just text.
        m_messages.clear();
        user->setCurrentText(u"O'Brien"_s);
        password->setText(u"a'B"_s);
        child<QCheckBox>(&d, "chk_remember_pass")->setChecked(false);
        clickOk(d);
        QVERIFY(m_messages.isEmpty());
        // Accepted with no message, and supervisor() returns the name as typed.
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.supervisor(), QStringLiteral("O'Brien"));
        // The new operator is added after the existing one here, unlike files and servers, which
        // move to the front.
        QCOMPARE(config().readSection(u"OPERATOR"_s), QStringList({u"guest"_s, u"O'Brien"_s}));
        // With remember unticked no password entry is written for this operator.
        QVERIFY(!config().valueExists(u"OPERATOR_PWD"_s, u"O'Brien"_s));
    }

    // After a normal login, login-only mode reopens on the login page; a wrong password there
    // leaves the connection open, and cancelling keeps the earlier supervisor.
    void loginOnlyWrongPasswordAndCancel()
    {
        createDatabase(dbFile(u"ops.db"_s), {{u"ANA"_s, u"1"_s, true}, {u"LUIS"_s, u"2"_s, true}});
        TDatos datos(TDatos::Program::Console);
        TFrmAcceso d(datos, console());
        connectFile(d, dbFile(u"ops.db"_s));
        child<QComboBox>(&d, "cmb_user")->setCurrentText(u"ANA"_s);
        child<QLineEdit>(&d, "pass")->setText(u"1"_s);
        clickOk(d);
        QCOMPARE(d.supervisor(), QStringLiteral("ANA"));

        // Reusing the same dialog object, now asking only for an operator and keeping the
        // connection.
        d.LoginOnly = true;
        d.show();
        QVERIFY(onLoginPage(d));
        child<QComboBox>(&d, "cmb_user")->setCurrentText(u"LUIS"_s);
        child<QLineEdit>(&d, "pass")->setText(u"wrong"_s);
        clickOk(d);
        QVERIFY(datos.ADOConnection.isOpen());          // login-only keeps the console connected
        QTest::mouseClick(child<QPushButton>(&d, "BtnCancel"), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // Cancelling restores the previous supervisor both in supervisor() and in the user combo.
        QCOMPARE(d.supervisor(), QStringLiteral("ANA"));
        QCOMPARE(child<QComboBox>(&d, "cmb_user")->currentText(), QStringLiteral("ANA"));
    }

    // The remembered operator comes back with its decrypted password, and a stored password that
    // is not valid Base64 is reported when that operator is chosen.
    void rememberedSupervisorAndBadStoredPassword()
    {
        createDatabase(dbFile(u"ops.db"_s), {{u"ANA"_s, u"1"_s, true}, {u"LUIS"_s, u"2"_s, true}});
        config().update([&](IniDocument &doc) {
            doc.setValue(u"OPERATOR"_s, u"LUIS"_s, {});
            doc.setValue(u"OPERATOR_PWD"_s, u"LUIS"_s, EncryptText(u"2"_s));
            // A value that cannot be decoded, to drive the error path in the dialog's
            // stored-password decoding.
            doc.setValue(u"OPERATOR_PWD"_s, u"ANA"_s, u"not*base64"_s);
        });
        TDatos datos(TDatos::Program::Console);
        TFrmAcceso d(datos, console());
        connectFile(d, dbFile(u"ops.db"_s));
        QCOMPARE(child<QComboBox>(&d, "cmb_user")->currentText(), QStringLiteral("LUIS"));
        QCOMPARE(child<QLineEdit>(&d, "pass")->text(), QStringLiteral("2"));
        QVERIFY(child<QCheckBox>(&d, "chk_remember_pass")->isChecked());

        // Changing the user text alone makes the dialog look up that operator's stored password.
        child<QComboBox>(&d, "cmb_user")->setCurrentText(u"ANA"_s);
        QCOMPARE(m_messages.size(), 1);
        // The message says where the bad value is.
        QVERIFY2(m_messages[0].text.contains(ProgramFolder::configFile()) && m_messages[0].text.contains(u"[OPERATOR_PWD]"_s)
                     && m_messages[0].text.contains(u"\"ANA\""_s) && m_messages[0].text.contains(u"Base64"_s),
                 qPrintable(m_messages[0].text));
        QVERIFY(child<QCheckBox>(&d, "chk_remember_pass")->isChecked());
        // The bad value leaves the password field empty but keeps the remember box ticked.
        QVERIFY(child<QLineEdit>(&d, "pass")->text().isEmpty());
    }

    // The browser opens on every choice of the browse item, also when it is the selected item
    // from the start or after a cancelled browse, and offers the servers of the connection type.
    void browseOpensOnEveryChoice_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("kind");
        QTest::newRow("PostgreSQL") << int(TFrmAcceso::DatabaseEngine) << int(TFrmSQLServers::ServerKind::PostgreSQL);
        QTest::newRow("ODBC") << int(TFrmAcceso::SqlServerOdbc) << int(TFrmSQLServers::ServerKind::SqlServer);
    }
    // The picker stub records each server kind it is asked for and returns answer, where nullopt
    // means a cancelled browse.
    void browseOpensOnEveryChoice()
    {
        QFETCH(int, type);
        QFETCH(int, kind);
        config().writeInteger(u"CONNECTION"_s, u"TYPE"_s, type);
        TDatos datos(TDatos::Program::Console);
        TFrmAcceso d(datos, console());
        QList<int> kinds;
        std::optional<QString> answer;
        // Replacing the real server browser lets the test decide the outcome without any network.
        d.setServerPicker([&](QWidget *, TFrmSQLServers::ServerKind k) {
            kinds << int(k);
            return answer;
        });
        d.show();
        auto *servers = child<QComboBox>(&d, "cboServers");
        QCOMPARE(servers->currentText(), d.browseText());   // first start: only the browse item

        // Relies on choose sending Enter, since the index does not change.
        choose(servers, 0);                                  // already selected: opens all the same
        QCOMPARE(kinds, QList<int>({kind}));
        QCOMPARE(servers->currentText(), d.browseText());   // cancelled
        choose(servers, 0);                                  // again after the cancel
        QCOMPARE(kinds.size(), 2);

        // From now on the picker returns a server, which must go in front of the browse item and
        // become current.
        answer = QStringLiteral("dbhost:5433");
        choose(servers, 0);
        QCOMPARE(kinds, QList<int>({kind, kind, kind}));
        QCOMPARE(items(servers), QStringList({u"dbhost:5433"_s, d.browseText()}));
        QCOMPARE(servers->currentIndex(), 0);
        // Once index 0 is a real server, choosing it must not call the picker, so the count stays
        // at three.
        choose(servers, 0);                                  // a server: no browsing
        QCOMPARE(kinds.size(), 3);
    }

    // "Conectar" with the browse item still showing explains itself instead of looking for a
    // host of that name; the item reads in the dialog's language.
    void browseItemIsNoServer_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("browse");
        QTest::newRow("Spanish") << 1 << QString::fromUtf8("<Buscar más...>");
        QTest::newRow("English") << 2 << QStringLiteral("<Browse for more...>");
    }
    // With only the browse item in the server list, connect warns in the current language and
    // stays put.
    void browseItemIsNoServer()
    {
        QFETCH(int, language);
        QFETCH(QString, browse);
        config().writeInteger(u"CONNECTION"_s, u"TYPE"_s, TFrmAcceso::DatabaseEngine);
        // Taken after the TYPE write, so any later write by the dialog would show as a difference.
        const QByteArray before = configBytes();
        TDatos datos(TDatos::Program::Console);
        TFrmAcceso d(datos, {QStringLiteral("ACCESOQM"), language, {}, {}});
        d.show();
        QCOMPARE(child<QComboBox>(&d, "cboServers")->currentText(), browse);
        clickOk(d);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].icon, MessageBoxes::Icon::Warning);
        QVERIFY2(m_messages[0].text.contains(browse), qPrintable(m_messages[0].text));
        QVERIFY(!onLoginPage(d));
        // A refused connect leaves the config file byte-for-byte as it was.
        QCOMPARE(configBytes(), before);

        // Switching the language renames the item in place.
        d.language()->setLanguage(language == 1 ? 2 : 1);
        // The other language is set and the first item's text must follow, without rebuilding the
        // list.
        QCOMPARE(child<QComboBox>(&d, "cboServers")->itemText(0), d.browseText());
        QVERIFY(d.browseText() != browse);
    }

    // Names holding "=", ";" or "#" are remembered and found again.
    void awkwardNamesAreRemembered()
    {
        // "=", ";" and "#" are characters INI parsers treat specially, so the round trip proves
        // the name is stored escaped or quoted.
        const QString name = QStringLiteral("#ana=1;x");
        createDatabase(dbFile(u"ops.db"_s), {{name, u"pw"_s, true}});
        TDatos datos(TDatos::Program::Console);
        {
            TFrmAcceso d(datos, console());
            connectFile(d, dbFile(u"ops.db"_s));
            child<QComboBox>(&d, "cmb_user")->setCurrentText(name);
            child<QLineEdit>(&d, "pass")->setText(u"pw"_s);
            child<QCheckBox>(&d, "chk_remember_pass")->setChecked(true);
            clickOk(d);
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
        // The first dialog is destroyed before this check, so the value comes from what it wrote.
        QCOMPARE(config().readSection(u"OPERATOR"_s), QStringList({name}));
        // A second dialog proves the awkward name and its stored password are read back without
        // any message.
        TFrmAcceso again(datos, console());
        connectFile(again, dbFile(u"ops.db"_s));
        QCOMPARE(child<QComboBox>(&again, "cmb_user")->currentText(), name);
        QCOMPARE(child<QLineEdit>(&again, "pass")->text(), QStringLiteral("pw"));
        QVERIFY(m_messages.isEmpty());
    }

    // A config.ini that is not text is reported once, the login still works, and the file stays as it was.
    void unreadableConfigIsReportedAndKept()
    {
        // A file of random bytes as config: one warning naming the file, a login that still
        // succeeds, and no rewrite.
        createDatabase(dbFile(u"ops.db"_s), {{u"ANA"_s, u"1"_s, true}});
        QByteArray junk(256 * 1024, Qt::Uninitialized);
        // A fixed seed makes the junk repeatable; fillRange writes 65536 words of four bytes,
        // exactly filling the 256 KiB buffer.
        QRandomGenerator(26).fillRange(reinterpret_cast<quint32 *>(junk.data()), junk.size() / 4);
        {
            QFile f(ProgramFolder::configFile());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(junk);
        }
        TDatos datos(TDatos::Program::Console);
        TFrmAcceso d(datos, console());
        connectFile(d, dbFile(u"ops.db"_s));
        QVERIFY(onLoginPage(d));
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].icon, MessageBoxes::Icon::Warning);
        QVERIFY2(m_messages[0].text.contains(ProgramFolder::configFile()), qPrintable(m_messages[0].text));
        child<QComboBox>(&d, "cmb_user")->setCurrentText(u"ANA"_s);
        child<QLineEdit>(&d, "pass")->setText(u"1"_s);
        clickOk(d);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(m_messages.size(), 1);
        // Even after an accepted login with remembered entries, the unreadable file is not
        // overwritten.
        QVERIFY(configBytes() == junk);
    }

    // An engine connection with a server but an empty database name is refused with a message and
    // writes no config.
    void engineNeedsServerAndDatabase()
    {
        TDatos datos(TDatos::Program::Console);
        TFrmAcceso d(datos, console());
        d.show();
        child<QComboBox>(&d, "cboConnectiontype")->setCurrentIndex(TFrmAcceso::DatabaseEngine);
        child<QComboBox>(&d, "cboServers")->setCurrentText(u"dbhost"_s);
        // The database combo otherwise holds the default name, so it is cleared by hand.
        child<QComboBox>(&d, "cboDatabases")->setCurrentText(u""_s);
        clickOk(d);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, QStringLiteral("Select at least a Server and a Database!"));
        QVERIFY(!QFile::exists(ProgramFolder::configFile()));
    }

    // Checks the built connection string without connecting: an empty database password is still
    // written as an empty password part.
    void databaseLoginWithEmptyPasswordKeepsThePasswordPart()
    {
        TDatos datos(TDatos::Program::Console);
        TFrmAcceso d(datos, console());
        d.show();
        child<QComboBox>(&d, "cboConnectiontype")->setCurrentIndex(TFrmAcceso::SqlServerOdbc);
        child<QComboBox>(&d, "cmb_authentication")->setCurrentIndex(TFrmAcceso::DatabaseLogin);
        child<QComboBox>(&d, "cboServers")->setCurrentText(u"sqlhost\\SQLEXPRESS"_s);
        child<QComboBox>(&d, "dbo_user")->setCurrentText(u"sa"_s);
        // Parsed back with ConnectionParams::fromText, so the string is checked as the connection
        // would read it.
        const QString text = d.BuildConnectionString();
        const ConnectionParams params = ConnectionParams::fromText(text);
        QCOMPARE(params.backend, DbBackend::SqlServer);
        QCOMPARE(params.host, QStringLiteral("sqlhost\\SQLEXPRESS"));
        QCOMPARE(params.user, QStringLiteral("sa"));
        // Either key spelling is accepted; what matters is that the empty value is present.
        QVERIFY(text.contains(u"PWD=;"_s, Qt::CaseInsensitive) || text.contains(u"Password=;"_s, Qt::CaseInsensitive));
        QCOMPARE(d.serverText(), QStringLiteral("sqlhost\\SQLEXPRESS"));
        // The database text falls back to the default name because the combo was never changed.
        QCOMPARE(d.databaseText(), QStringLiteral("sql_plv_2009"));
    }

    // A failed ODBC connect shows the driver's error as an error box and keeps the dialog on the
    // connection page without writing config.
    void sqlServerReportsTheDriverError()
    {
        TDatos datos(TDatos::Program::Console);
        TFrmAcceso d(datos, console());
        d.show();
        child<QComboBox>(&d, "cboConnectiontype")->setCurrentIndex(TFrmAcceso::SqlServerOdbc);
        child<QComboBox>(&d, "cmb_authentication")->setCurrentIndex(TFrmAcceso::DatabaseLogin);
        // Port 1 on the loopback address, where no server is expected, so the driver fails fast
        // with its own text.
        child<QComboBox>(&d, "cboServers")->setCurrentText(u"127.0.0.1,1"_s);   // nothing listens there
        clickOk(d);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].icon, MessageBoxes::Icon::Error);
        QVERIFY2(!m_messages[0].text.isEmpty(), qPrintable(m_messages[0].text));
        QVERIFY(!onLoginPage(d));
        QVERIFY(!QFile::exists(ProgramFolder::configFile()));
    }

    // Against a real PostgreSQL cluster: remembered servers reorder on use, the dbo password is
    // stored encrypted, and a typed server goes to the front.
    void postgresServersRememberedAndLogin()
    {
        m_pg = std::make_unique<PgTestCluster>();
        REQUIRE_PG_CLUSTER(*m_pg);
        const QString dbName = m_pg->databaseName(QStringLiteral("login_test"));
        m_pg->createDatabase(dbName);
        {
            DbConnection c;
            c.setParams(m_pg->params(dbName));
            c.open();
            for (const QString &statement : c.dialect().schemaStatements())
                c.execute(statement);
            // The doubled quote in SQL stores the password as x'y, the value typed at login below.
            c.execute(u"INSERT INTO OPERADORES (NOMBRE, PASS, ACCESOQM) VALUES ('ANA', 'x''y', true)"_s);
        }
        const QString a = QStringLiteral("localhost:%1").arg(m_pg->port());
        const QString b = QStringLiteral("127.0.0.1:%1").arg(m_pg->port());
        config().update([&](IniDocument &doc) {
            // Raw values as the dialog stores them, so it opens on the server connection with
            // database login and these lists.
            doc.setValue(u"CONNECTION"_s, u"TYPE"_s, u"1"_s);
            doc.setValue(u"AUTHENTICATION"_s, u"TYPE"_s, u"1"_s);
            doc.setValue(u"SERVERS"_s, a, {});
            doc.setValue(u"SERVERS"_s, b, {});
            doc.setValue(u"DATABASES"_s, dbName, {});
            doc.setValue(u"USERS"_s, u"postgres"_s, {});
        });
        TDatos datos(TDatos::Program::Console);
        TFrmAcceso d(datos, console());
        d.show();
        auto *servers = child<QComboBox>(&d, "cboServers");
        QCOMPARE(items(servers), QStringList({a, b, u"<Browse for more...>"_s}));
        servers->setCurrentIndex(1);
        child<QCheckBox>(&d, "chk_remember_pass_dbo")->setChecked(true);
        // The cluster accepts any password, so this value only tests that it is remembered under
        // PWD for the user.
        child<QLineEdit>(&d, "dbo_pass")->setText(u"anything"_s);   // trust authentication
        clickOk(d);
        QVERIFY2(onLoginPage(d), m_messages.isEmpty() ? "" : qPrintable(m_messages[0].text));
        // The chosen server, index 1, now leads the list.
        QCOMPARE(config().readSection(u"SERVERS"_s), QStringList({b, a}));
        QCOMPARE(DecryptText(config().readString(u"PWD"_s, u"postgres"_s)), QStringLiteral("anything"));

        // Lower-case ana matches the stored ANA, since names compare without regard to case.
        child<QComboBox>(&d, "cmb_user")->setCurrentText(u"ana"_s);
        child<QLineEdit>(&d, "pass")->setText(u"x'y"_s);
        clickOk(d);
        QCOMPARE(d.result(), int(QDialog::Accepted));

        // A server typed by hand goes first.
        TFrmAcceso again(datos, console());
        again.show();
        auto *servers2 = child<QComboBox>(&again, "cboServers");
        const QString typed = QStringLiteral("127.0.0.1:%1").arg(m_pg->port());
        // The list is rewritten while the dialog is open, then hide and show make it read the new
        // list.
        config().update([&](IniDocument &doc) { doc.eraseSection(u"SERVERS"_s); doc.setValue(u"SERVERS"_s, a, {}); });
        again.hide();
        // The typed text is the same address as b, so the saved list must put it first, ahead of
        // a.
        again.show();
        servers2->setCurrentText(typed);
        clickOk(again);
        QVERIFY(onLoginPage(again));
        QCOMPARE(config().readSection(u"SERVERS"_s), QStringList({typed, a}));
        // Stops the cluster once the test has finished using it.
        m_pg.reset();
    }
};

// Creates the application the widget tests need and runs every private slot as a test.
QTEST_MAIN(tst_TFrmAcceso)
#include "tst_TFrmAcceso.moc"
