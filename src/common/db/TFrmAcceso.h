#pragma once

#include "config/ProgramSettings.h"
#include "db/ConnectionParams.h"
#include "db/SupervisorLogin.h"
#include "db/TFrmSQLServers.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class IniDocument;
class TDatos;
class WindowLanguage;

// The connection and login dialog every program starts with: choose and test the database,
// remember the choices in config.ini, then admit a supervisor who holds the program's
// permission. It lives as long as its program; the current supervisor is read from it.
class TFrmAcceso : public QDialog
{
    Q_OBJECT

public:
    enum ConnectionType { DatabaseFile = 0, DatabaseEngine = 1, SqlServerOdbc = 2 };
    enum Authentication { OsAuthentication = 0, DatabaseLogin = 1 };

    // What differs between the programs.
    struct Program
    {
        QString permissionColumn;           // ACCESOQM, ACCESOINF or ACCESOVISOR
        int language{1};                    // the main window's active language
        std::function<void()> closeSplash;  // the console closes its splash window
        QString loginCaption;               // Label5's built-in text, when not the default
    };

    static constexpr auto BrowseItem = "<Browse for more...>";

    TFrmAcceso(TDatos &datos, Program program, QWidget *parent = nullptr);
    ~TFrmAcceso() override;

    // Set by a caller that already holds a working connection; never reset by the dialog.
    bool LoginOnly{false};

    QString supervisor() const { return m_supervisor; }   // the current supervisor
    QString serverText() const { return m_serverText; }
    QString databaseText() const { return m_databaseText; }
    WindowLanguage *language() const { return m_language; }

    // The connection description of the connection page; records server and database texts.
    QString BuildConnectionString();
    // The connection the connection page describes; records server and database texts.
    ConnectionParams chosenConnection();

    // Replaceable pickers (tests): a server of the given kind from the server browser, a
    // database file.
    using ServerPicker = std::function<std::optional<QString>(QWidget *parent, TFrmSQLServers::ServerKind kind)>;
    using Picker = std::function<std::optional<QString>(QWidget *parent)>;
    void setServerPicker(ServerPicker picker) { m_pickServer = std::move(picker); }
    void setFilePicker(Picker picker) { m_pickFile = std::move(picker); }

    // The browse item as the active language shows it.
    QString browseText() const;

    static QString defaultDatabaseFile();

    void reject() override;   // Cancel, Esc or closing the window

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void FormShow();
    void cboConnectiontypeChange();
    void cmb_authenticationChange();
    void cboServersChange();
    void cboDatabasesCloseUp();
    void dbo_userSelect();
    void cmb_userSelect();
    void BtnOKClick();
    void BtnHelpClick();
    void connectPage();
    void loginPage();
    void saveConnectionChoices();
    // Runs a write of config.ini; a file that cannot be read is reported once and left alone.
    void updateConfig(const std::function<void(IniDocument &)> &change);
    void reportUnreadableConfig(const QString &text);
    bool serverChosen() const;
    void retranslateBrowseItem();
    void rememberedPassword(QComboBox *names, QLineEdit *password, QCheckBox *remember,
                            const QString &section, const QStringList &withPassword);
    int connectionType() const;
    bool engineMode() const { return connectionType() != DatabaseFile; }
    QString message(const QString &key) const;
    QString textOr(const QString &key, const QString &builtIn) const;

    TDatos &m_datos;
    Program m_program;
    SupervisorLogin m_login;
    ProgramSettings m_settings;   // config.ini: the remembered choices
    WindowLanguage *m_language{nullptr};
    QString m_supervisor;
    QString m_serverText;
    QString m_databaseText;
    QStringList m_loginsWithPassword;      // keys of PWD
    QStringList m_supervisorsWithPassword; // keys of OPERATOR_PWD
    bool m_serversHandlerOn{true};
    bool m_unreadableReported{false};
    ServerPicker m_pickServer;
    Picker m_pickFile;

    QTabWidget *PageControl1{nullptr};
    QWidget *Tab1{nullptr};
    QWidget *Tab2{nullptr};
    QComboBox *cboConnectiontype{nullptr};
    QComboBox *cboServers{nullptr};
    QComboBox *cboDatabases{nullptr};
    QComboBox *cmb_authentication{nullptr};
    QComboBox *dbo_user{nullptr};
    QLineEdit *dbo_pass{nullptr};
    QCheckBox *chk_remember_pass_dbo{nullptr};
    QLabel *lbl_1{nullptr};
    QLabel *lbl_2{nullptr};
    QLabel *lbl_user_dbo{nullptr};
    QLabel *lbl_pass_dbo{nullptr};
    QLabel *Label5{nullptr};
    QComboBox *cmb_user{nullptr};
    QLineEdit *pass{nullptr};
    QCheckBox *chk_remember_pass{nullptr};
    QPushButton *BtnHelp{nullptr};
    QPushButton *BtnOK{nullptr};
    QPushButton *BtnCancel{nullptr};
};
