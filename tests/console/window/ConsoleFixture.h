/*
 * Builds a program folder in a temporary PALVORIN_HOME, holding the language files copied from
 * PALVORIN_SOURCE_DIR and a new SQLite database with the given groups and ungrouped hosts, then
 * starts the console on it. crear builds the main window, the data module and the login dialog in
 * that order and gives the window a login callback. arrancar shows the window and waits for
 * loading to end, or for the login to be cancelled. The callback fills the login dialog as a user
 * would, picking the database file and logging in as usuario. Message boxes are intercepted from
 * construction to destruction, and their texts gathered in mensajes.
 */
#pragma once

#include "TFrmMain.h"

#include "config/IniFile.h"
#include "config/ProgramFolder.h"
#include "db/DbConnection.h"
#include "db/TDatos.h"
#include "db/TFrmAcceso.h"
#include "lang/WindowLanguage.h"
#include "ui/MessageBoxes.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A program folder in a temporary directory with the shipped language files and an
// embedded database, and the console started on it the way the program starts: main
// window, data module, login dialog (driven through its widgets), loading.
class ConsoleFixture
{
public:
    // A group to create, with the hosts that go into it.
    struct Grupo
    {
        QString nombre;
        QStringList hosts;
    };

    explicit ConsoleFixture(const QList<Grupo> &grupos = {}, const QStringList &sinGrupo = {})
    {
        // Set first, so that code reading PALVORIN_HOME during the test sees the temporary
        // directory.
        qputenv("PALVORIN_HOME", m_home.path().toUtf8());
        QDir(m_home.path()).mkpath(QStringLiteral("database"));
        QDir(m_home.path()).mkpath(QStringLiteral("language"));
        const QString fuente = qEnvironmentVariable("PALVORIN_SOURCE_DIR") + QStringLiteral("/data/language/");
        // Only *.sil files are copied. When the source folder is missing or empty, the language
        // folder stays empty and nothing fails here.
        for (const QString &nombre : QDir(fuente).entryList({QStringLiteral("*.sil")}))
            QFile::copy(fuente + nombre, m_home.filePath(QStringLiteral("language/") + nombre));
        crearBase(grupos, sinGrupo);
        MessageBoxes::setInterceptor([this](MessageBoxes::Icon, const QString &, const QString &texto) {
            mensajes << texto;
            return MessageBoxes::Answer::Ok;
        });
    }

    // The objects are freed before the interceptor is cleared, so boxes shown while they are
    // destroyed are still captured.
    ~ConsoleFixture()
    {
        liberar();
        MessageBoxes::setInterceptor({});
    }

    QString baseDeDatos() const { return m_home.filePath(QStringLiteral("database/sql_plv_2009.db")); }
    QString config() const { return ProgramFolder::configFile(); }
    QString home() const { return m_home.path(); }

    // Creation order of the program; the login is answered through the dialog's widgets.
    void crear(bool admitir = true)
    {
        // acceso takes *datos and is parented to ventana, so both must exist before it is built.
        ventana = std::make_unique<TFrmMain>();
        datos = std::make_unique<TDatos>(TDatos::Program::Console);
        acceso = std::make_unique<TFrmAcceso>(
            *datos, TFrmAcceso::Program{QStringLiteral("ACCESOQM"), ventana->idioma()->language(), {}, {}},
            ventana.get());
        ventana->setDatos(*datos, *acceso);
        // Port 0 leaves the choice of port to the system; tests read the actual port back from the
        // link's server.
        ventana->setServidorAgentes(QHostAddress::LocalHost, 0);
        // With admitir false the callback refuses without touching the dialog, and arrancar then
        // waits for loginCancelado.
        ventana->setLogin([this, admitir] { return admitir && iniciarSesion(); });
    }

    // Shows the window and waits for the end of loading (or of the cancelled login).
    bool arrancar(bool admitir = true)
    {
        crear(admitir);
        // The spy is connected before show, so a signal emitted early is not missed.
        QSignalSpy fin(ventana.get(), admitir ? &TFrmMain::cargaTerminada : &TFrmMain::loginCancelado);
        ventana->show();
        // Returns false after 20 seconds without the signal.
        return fin.wait(20000);
    }

    bool iniciarSesion()
    {
        TFrmAcceso &d = *acceso;
        d.show();
        // The first OK confirms the chosen database file. The user and an empty password are then
        // filled in, and the second OK logs in.
        d.findChild<QComboBox *>(QStringLiteral("cboConnectiontype"))->setCurrentIndex(TFrmAcceso::DatabaseFile);
        d.findChild<QComboBox *>(QStringLiteral("cboDatabases"))->setCurrentText(baseDeDatos());
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("BtnOK")), Qt::LeftButton);
        d.findChild<QComboBox *>(QStringLiteral("cmb_user"))->setCurrentText(usuario);
        d.findChild<QLineEdit *>(QStringLiteral("pass"))->setText(QString{});
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("BtnOK")), Qt::LeftButton);
        // Any result other than Accepted reads as a failed login.
        return d.result() == QDialog::Accepted;
    }

    // The login dialog is a child of the window: it goes first.
    void liberar()
    {
        acceso.reset();
        ventana.reset();
        datos.reset();
    }

    void cerrar()
    {
        ventana->close();
    }

    std::unique_ptr<TFrmMain> ventana;
    std::unique_ptr<TDatos> datos;
    std::unique_ptr<TFrmAcceso> acceso;
    QStringList mensajes;
    QString usuario{QStringLiteral("ADMIN")};   // who logs in (with an empty password)

private:
    void crearBase(const QList<Grupo> &grupos, const QStringList &sinGrupo)
    {
        ConnectionParams params;
        params.backend = DbBackend::SQLite;
        params.databaseFile = baseDeDatos();
        DbConnection c;
        c.setParams(params);
        c.open();
        for (const QString &sentencia : c.dialect().schemaStatements())
            c.execute(sentencia);
        // Group ids are counted here rather than read back, so they match only while grupos starts
        // empty and numbers its rows 1, 2, and so on in insertion order.
        int id = 0;
        for (const Grupo &g : grupos) {
            c.execute(QStringLiteral("INSERT INTO grupos (Nombre) VALUES (:n)"), {{QStringLiteral("n"), g.nombre}});
            ++id;
            for (const QString &host : g.hosts)
                c.execute(QStringLiteral("INSERT INTO puestos (host, grupo, volumen) VALUES (:h, :g, 0)"),
                          {{QStringLiteral("h"), host}, {QStringLiteral("g"), id}});
        }
        // Ungrouped hosts are stored with grupo 0.
        for (const QString &host : sinGrupo)
            c.execute(QStringLiteral("INSERT INTO puestos (host, grupo, volumen) VALUES (:h, 0, 0)"),
                      {{QStringLiteral("h"), host}});
        c.close();
    }

    QTemporaryDir m_home;
};
