/*
 * Runs the two-page connection and login dialog. On a show from the program, FormShow fills the
 * connection page from the choices remembered in config.ini, unless LoginOnly sends it straight to
 * the login page. The OK button acts on the page in view: connectPage tests the chosen connection
 * through SupervisorLogin, fills the supervisor list, saves the choices and switches pages, while
 * loginPage checks the supervisor and accepts. A browse item sits last in the server list in
 * engine modes and in the database list in file mode, and choosing it runs a replaceable picker
 * set in the constructor.
 */
#include "TFrmAcceso.h"

#include "config/ConfigLog.h"
#include "config/IniFile.h"
#include "config/ProgramFolder.h"
#include "db/ConnectionParams.h"
#include "db/DbError.h"
#include "db/RememberedConnection.h"
#include "db/TDatos.h"
#include "db/TFrmSQLServers.h"
#include "lang/WindowLanguage.h"
#include "ui/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// All item texts, the browse item included when present; callers drop it themselves.
QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Signals are blocked so refilling does not run the change handlers. The first item is selected,
// or none when names is empty.
void fill(QComboBox *box, const QStringList &names)
{
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(names);
    box->setCurrentIndex(names.isEmpty() ? -1 : 0);
}

// A horizontal gradient, then the logo (when its file loads) scaled 16 pixels shorter than the
// banner, then the program name after it. For 460x64 the logo is 48 high, drawn at x 14, y 8, and
// the text starts 12 pixels past it.
QPixmap banner(const QSize &size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    QLinearGradient g(0, 0, size.width(), 0);
    g.setColorAt(0, QColor(30, 62, 120));
    g.setColorAt(1, QColor(96, 140, 205));
    p.fillRect(pixmap.rect(), g);
    const QPixmap logo(ProgramFolder::file(QStringLiteral("icon/palvorin_64.png")));
    int x = 14;
    if (!logo.isNull()) {
        const QPixmap scaled = logo.scaledToHeight(size.height() - 16, Qt::SmoothTransformation);
        p.drawPixmap(x, 8, scaled);
        x += scaled.width() + 12;
    }
    QFont font = p.font();
    font.setPointSize(17);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(x, 0, size.width() - x, size.height()), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Palvorin"));
    return pixmap;
}

} // namespace

// m_login reads m_program.permissionColumn, which works because m_program is declared, and so
// initialised, before m_login.
TFrmAcceso::TFrmAcceso(TDatos &datos, Program program, QWidget *parent)
    : QDialog(parent), m_datos{datos}, m_program{std::move(program)}, m_login{datos, m_program.permissionColumn}
{
    setObjectName(QStringLiteral("FrmAcceso"));
    buildLayout();
    m_language = new WindowLanguage(this, QStringLiteral("FrmAcceso"));
    m_language->setLanguage(m_program.language);
    // The browse item is renamed on every language change, so its text keeps matching
    // browseText(), which serverChosen and connectPage compare against.
    connect(m_language, &WindowLanguage::languageChanged, this, &TFrmAcceso::retranslateBrowseItem);
    if (m_program.closeSplash)
        m_program.closeSplash();

    // A server comes back only when the browser is accepted and a server was selected; otherwise
    // nullopt.
    m_pickServer = [this](QWidget *owner, TFrmSQLServers::ServerKind kind) -> std::optional<QString> {
        TFrmSQLServers browser(m_language->language(), owner);
        browser.setServerKind(kind);
        if (browser.exec() == QDialog::Accepted && browser.serverSelected())
            return browser.selectedServer();
        return std::nullopt;
    };
    // Starts in the program folder's database directory and accepts only an existing file;
    // cancelling or selecting nothing gives nullopt.
    m_pickFile = [](QWidget *owner) -> std::optional<QString> {
        QFileDialog dialog(owner, QString(), ProgramFolder::file(QStringLiteral("database")),
                           QStringLiteral("SQLite database files (*.db *.sqlite *.sqlite3)"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("db"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    };
}

TFrmAcceso::~TFrmAcceso() = default;

QString TFrmAcceso::defaultDatabaseFile()
{
    return ProgramFolder::embeddedDatabase();
}

void TFrmAcceso::buildLayout()
{
    setWindowTitle(QStringLiteral("Connect to database server and login prompt"));
    setModal(true);

    auto *bannerLabel = new QLabel(this);
    bannerLabel->setObjectName(QStringLiteral("ImgBanner"));
    bannerLabel->setPixmap(banner(QSize(460, 64)));
    bannerLabel->setFixedHeight(64);
    bannerLabel->setScaledContents(true);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // With the tab bar hidden, pages change only in code: FormShow, connectPage and its error
    // path.
    PageControl1->tabBar()->hide();
    PageControl1->setDocumentMode(true);

    Tab1 = new QWidget;
    Tab1->setObjectName(QStringLiteral("Tab1"));
    auto *connection = new QFormLayout(Tab1);
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    // NoInsert keeps typed text out of the items, so the lists change only through fill and the
    // pickers' insertItem.
    auto combo = [this](const char *name, bool editable) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(editable);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMinimumWidth(220);
        return c;
    };
    cboConnectiontype = combo("cboConnectiontype", false);
    // The item order matches ConnectionType's values, which connectionType() and the casts to
    // RememberedConnection::Type rely on.
    cboConnectiontype->addItems({QStringLiteral("Database file"), QStringLiteral("Database engine"),
                                 QStringLiteral("SQL Server (ODBC)")});
    cboServers = combo("cboServers", true);
    cboDatabases = combo("cboDatabases", true);
    cmb_authentication = combo("cmb_authentication", false);
    // The item order matches Authentication's values.
    cmb_authentication->addItems({QStringLiteral("Operating system account"), QStringLiteral("Database login")});
    dbo_user = combo("dbo_user", true);
    dbo_pass = new QLineEdit(this);
    dbo_pass->setObjectName(QStringLiteral("dbo_pass"));
    dbo_pass->setEchoMode(QLineEdit::Password);
    chk_remember_pass_dbo = new QCheckBox(QStringLiteral("Remember password"), this);
    chk_remember_pass_dbo->setObjectName(QStringLiteral("chk_remember_pass_dbo"));
    lbl_1 = label("lbl_1", QStringLiteral("Server name:"));
    lbl_2 = label("lbl_2", QStringLiteral("Database name:"));
    lbl_user_dbo = label("lbl_user_dbo", QStringLiteral("User name:"));
    lbl_pass_dbo = label("lbl_pass_dbo", QStringLiteral("Password:"));
    connection->addRow(label("lbl_connectto", QStringLiteral("Connect to:")), cboConnectiontype);
    connection->addRow(lbl_1, cboServers);
    connection->addRow(lbl_2, cboDatabases);
    connection->addRow(label("lbl_authentication", QStringLiteral("Authentication:")), cmb_authentication);
    connection->addRow(lbl_user_dbo, dbo_user);
    connection->addRow(lbl_pass_dbo, dbo_pass);
    connection->addRow(QString(), chk_remember_pass_dbo);

    Tab2 = new QWidget;
    Tab2->setObjectName(QStringLiteral("Tab2"));
    auto *login = new QFormLayout(Tab2);
    Label5 = label("Label5", m_program.loginCaption.isEmpty()
                                 ? QStringLiteral("Select supervisor name and type password")
                                 : m_program.loginCaption);
    Label5->setWordWrap(true);
    cmb_user = combo("cmb_user", true);
    pass = new QLineEdit(this);
    pass->setObjectName(QStringLiteral("pass"));
    pass->setEchoMode(QLineEdit::Password);
    chk_remember_pass = new QCheckBox(QStringLiteral("Remember password"), this);
    chk_remember_pass->setObjectName(QStringLiteral("chk_remember_pass"));
    login->addRow(Label5);
    login->addRow(label("lbl_supervisor", QStringLiteral("Supervisor name:")), cmb_user);
    login->addRow(label("lbl_pass", QStringLiteral("Password:")), pass);
    login->addRow(QString(), chk_remember_pass);

    PageControl1->addTab(Tab1, QString());
    PageControl1->addTab(Tab2, QString());

    BtnHelp = new QPushButton(QStringLiteral("Help"), this);
    BtnHelp->setObjectName(QStringLiteral("BtnHelp"));
    BtnOK = new QPushButton(QStringLiteral("Connect"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnHelp);
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 10);
    root->addWidget(bannerLabel);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 6, 12, 0);
    body->addWidget(PageControl1);
    body->addLayout(buttons);
    root->addLayout(body);
    // The same width as the banner pixmap drawn above.
    setFixedWidth(460);

    connect(cboConnectiontype, &QComboBox::currentIndexChanged, this, &TFrmAcceso::cboConnectiontypeChange);
    connect(cmb_authentication, &QComboBox::currentIndexChanged, this, &TFrmAcceso::cmb_authenticationChange);
    // Every choice of an item, also of the one already selected (the browse item on a first start).
    connect(cboServers, &QComboBox::activated, this, &TFrmAcceso::cboServersChange);
    connect(cboDatabases, &QComboBox::activated, this, &TFrmAcceso::cboDatabasesCloseUp);
    // currentTextChanged also fires while typing, so the remembered password is reloaded or
    // cleared with each keystroke.
    connect(dbo_user, &QComboBox::currentTextChanged, this, &TFrmAcceso::dbo_userSelect);
    connect(cmb_user, &QComboBox::currentTextChanged, this, &TFrmAcceso::cmb_userSelect);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmAcceso::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmAcceso::reject);
    connect(BtnHelp, &QPushButton::clicked, this, &TFrmAcceso::BtnHelpClick);
}

QString TFrmAcceso::message(const QString &key) const
{
    // While m_language is still null the key itself comes back, which textOr then treats as
    // untranslated.
    return m_language ? m_language->text(key) : key;
}

void TFrmAcceso::retranslateBrowseItem()
{
    // The browse item is last in the server list in engine modes and in the database list in file
    // mode.
    QComboBox *box = engineMode() ? cboServers : cboDatabases;
    if (box->count() > 0)
        box->setItemText(box->count() - 1, browseText());
}

QString TFrmAcceso::browseText() const
{
    return textOr(QStringLiteral("Browse"), QString::fromLatin1(BrowseItem));
}

QString TFrmAcceso::textOr(const QString &key, const QString &builtIn) const
{
    const QString text = message(key);
    // A translation equal to its key counts as missing: message("Browse") returning "Browse" gives
    // the built-in "<Browse for more...>".
    return text == key ? builtIn : text;
}

int TFrmAcceso::connectionType() const
{
    // No selection (-1) counts as DatabaseFile.
    return qMax(0, cboConnectiontype->currentIndex());
}

void TFrmAcceso::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, which come from the window system, do not refill the form; only a show
    // made by the program runs FormShow.
    if (!event->spontaneous())
        FormShow();
}

void TFrmAcceso::FormShow()
{
    // The connection and its lists stay as they are; only the login page is shown.
    if (LoginOnly) {
        PageControl1->setCurrentWidget(Tab2);
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const IniDocument ini = m_settings.read();
    const RememberedConnection remembered = RememberedConnection::read(ini);
    m_loginsWithPassword = remembered.loginsWithPassword;
    {
        // Both combos are set with their signals blocked; their handlers then run explicitly
        // below, in order, once the lists are filled.
        const QSignalBlocker b1(cboConnectiontype);
        const QSignalBlocker b2(cmb_authentication);
        cboConnectiontype->setCurrentIndex(int(remembered.type));
        cmb_authentication->setCurrentIndex(remembered.databaseLogin ? DatabaseLogin : OsAuthentication);
    }
    fill(cboServers, remembered.servers + QStringList{browseText()});
    fill(cboDatabases, remembered.databases.isEmpty()
                           ? QStringList{QString::fromLatin1(RememberedConnection::DefaultDatabase)}
                           : remembered.databases);
    fill(dbo_user, remembered.logins.isEmpty() ? QStringList{QString::fromLatin1(RememberedConnection::DefaultLogin)}
                                               : remembered.logins);
    // dbo_user was filled with signals blocked, so its remembered password is loaded here.
    dbo_userSelect();
    // Refills the lists for the remembered type; in file mode it also disables authentication,
    // which the later cmb_authenticationChange reads.
    cboConnectiontypeChange();
    QGuiApplication::restoreOverrideCursor();
    PageControl1->setCurrentWidget(Tab1);
    cmb_authenticationChange();
    // Reported after the form is set up; reportUnreadableConfig shows at most one such warning per
    // dialog.
    if (!ini.isReadable())
        reportUnreadableConfig(m_settings.unreadableMessage(ini));
}

void TFrmAcceso::reportUnreadableConfig(const QString &text)
{
    if (m_unreadableReported)
        return;
    m_unreadableReported = true;
    MessageBoxes::show(this, MessageBoxes::Icon::Warning, windowTitle(), text);
}

void TFrmAcceso::updateConfig(const std::function<void(IniDocument &)> &change)
{
    try {
        m_settings.update(change);
    } catch (const IniUnreadableError &e) {
        // The connection works; only the choices are not remembered this time.
        qCWarning(lcConfig, "choices not remembered: %s", e.what());
        reportUnreadableConfig(QString::fromUtf8(e.what()));
    }
}

void TFrmAcceso::cboConnectiontypeChange()
{
    // config.ini is read again on each type change, so the lists come from the saved choices and
    // typed-in entries are dropped.
    const RememberedConnection remembered = RememberedConnection::read(m_settings.read());
    if (connectionType() == DatabaseFile) {
        // In file mode the server list holds only "(local)", is disabled and its browse handler is
        // off.
        m_serversHandlerOn = false;
        fill(cboServers, {QStringLiteral("(local)")});
        cboServers->setEnabled(false);
        QStringList files = remembered.files;
        // The default database file is offered even when it was never remembered; it comes after
        // the remembered files and before the browse item.
        if (!files.contains(defaultDatabaseFile()))
            files << defaultDatabaseFile();
        fill(cboDatabases, files + QStringList{browseText()});
        lbl_2->setText(textOr(QStringLiteral("DatabaseFile"), QStringLiteral("Database file:")));
        for (QWidget *w : {static_cast<QWidget *>(cmb_authentication), static_cast<QWidget *>(dbo_user),
                           static_cast<QWidget *>(dbo_pass), static_cast<QWidget *>(chk_remember_pass_dbo),
                           static_cast<QWidget *>(lbl_user_dbo), static_cast<QWidget *>(lbl_pass_dbo)})
            w->setEnabled(false);
        return;
    }
    fill(cboDatabases, remembered.databases.isEmpty()
                           ? QStringList{QString::fromLatin1(RememberedConnection::DefaultDatabase)}
                           : remembered.databases);
    fill(cboServers, remembered.servers + QStringList{browseText()});
    cboServers->setEnabled(true);
    m_serversHandlerOn = true;
    lbl_2->setText(textOr(QStringLiteral("DatabaseName"), QStringLiteral("Database name:")));
    cmb_authentication->setEnabled(true);
    cmb_authenticationChange();
}

void TFrmAcceso::cmb_authenticationChange()
{
    // The login fields are enabled only when authentication itself is enabled (engine modes) and
    // set to database login.
    const bool login = cmb_authentication->isEnabled() && cmb_authentication->currentIndex() == DatabaseLogin;
    for (QWidget *w : {static_cast<QWidget *>(lbl_user_dbo), static_cast<QWidget *>(lbl_pass_dbo),
                       static_cast<QWidget *>(dbo_user), static_cast<QWidget *>(dbo_pass),
                       static_cast<QWidget *>(chk_remember_pass_dbo)})
        w->setEnabled(login);
}

void TFrmAcceso::cboServersChange()
{
    // Acts only for a visible dialog in engine mode with the handler on, and only when the last
    // item, the browse item, is chosen.
    if (!isVisible() || !m_serversHandlerOn || !engineMode())
        return;
    if (cboServers->currentIndex() != cboServers->count() - 1)
        return;
    const auto kind = connectionType() == SqlServerOdbc ? TFrmSQLServers::ServerKind::SqlServer
                                                        : TFrmSQLServers::ServerKind::PostgreSQL;
    // A chosen server is inserted first and selected, and the browse item stays last. Cancelling
    // leaves the browse item showing, which serverChosen later rejects.
    const std::optional<QString> chosen = m_pickServer ? m_pickServer(this, kind) : std::nullopt;
    if (chosen && !chosen->isEmpty()) {
        const QSignalBlocker block(cboServers);
        cboServers->insertItem(0, *chosen);
        cboServers->setCurrentIndex(0);
    }
}

void TFrmAcceso::cboDatabasesCloseUp()
{
    // Same rule for the database list in file mode: only the last item, the browse item, opens the
    // file picker.
    if (!isVisible() || engineMode() || cboDatabases->currentIndex() != cboDatabases->count() - 1)
        return;
    const std::optional<QString> path = m_pickFile ? m_pickFile(this) : std::nullopt;
    // Paths longer than 4096 characters are ignored, like an empty or cancelled choice.
    if (path && !path->isEmpty() && path->size() <= 4096) {
        const QSignalBlocker block(cboDatabases);
        cboDatabases->insertItem(0, *path);
        cboDatabases->setCurrentIndex(0);
    }
}

void TFrmAcceso::rememberedPassword(QComboBox *names, QLineEdit *password, QCheckBox *remember,
                                    const QString &section, const QStringList &withPassword)
{
    // Starts unchecked and empty. A password is shown only when the name is in withPassword
    // (without regard to case) and the section has a non-empty value for it. If
    // RememberedConnection::password throws, the error is shown and the box stays checked with an
    // empty field.
    remember->setChecked(false);
    password->clear();
    const QString name = names->currentText();
    if (!withPassword.contains(name, Qt::CaseInsensitive))
        return;
    const IniDocument ini = m_settings.read();
    if (ini.value(section, name).isEmpty())
        return;
    remember->setChecked(true);
    try {
        password->setText(RememberedConnection::password(ini, section, name));
    } catch (const RememberedConnectionError &e) {
        MessageBoxes::show(this, MessageBoxes::Icon::Error, windowTitle(), QString::fromUtf8(e.what()));
    }
}

void TFrmAcceso::dbo_userSelect()
{
    rememberedPassword(dbo_user, dbo_pass, chk_remember_pass_dbo, QStringLiteral("PWD"), m_loginsWithPassword);
}

void TFrmAcceso::cmb_userSelect()
{
    rememberedPassword(cmb_user, pass, chk_remember_pass, QStringLiteral("OPERATOR_PWD"),
                       m_supervisorsWithPassword);
}

QString TFrmAcceso::BuildConnectionString()
{
    return chosenConnection().toText();
}

// Records the server and database texts as a side effect; connectPage and serverChosen read those
// members. The login flag comes from the index even when authentication is disabled.
ConnectionParams TFrmAcceso::chosenConnection()
{
    m_serverText = cboServers->currentText();
    m_databaseText = cboDatabases->currentText();
    const bool login = cmb_authentication->currentIndex() == DatabaseLogin;
    return RememberedConnection::params(RememberedConnection::Type(connectionType()), m_serverText, m_databaseText,
                                        login, dbo_user->currentText(), dbo_pass->text());
}

bool TFrmAcceso::serverChosen() const
{
    // The browse item is no server, whether it is picked or left showing.
    return !m_serverText.trimmed().isEmpty() && m_serverText != browseText();
}

void TFrmAcceso::BtnOKClick()
{
    if (PageControl1->currentWidget() == Tab1)
        connectPage();
    else
        loginPage();
}

void TFrmAcceso::connectPage()
{
    try {
        const ConnectionParams params = chosenConnection();
        // A server text that is only the browse item gets its own message; an empty server falls
        // through to the next check.
        if (engineMode() && !m_serverText.trimmed().isEmpty() && !serverChosen()) {
            MessageBoxes::show(this, MessageBoxes::Icon::Warning, windowTitle(),
                               textOr(QStringLiteral("NoServer"),
                                      QStringLiteral("Type the name of the server, or choose one with %1.")
                                          .arg(browseText())));
            return;
        }
        if (engineMode() && (m_serverText.trimmed().isEmpty() || m_databaseText.trimmed().isEmpty())) {
            MessageBoxes::show(this, MessageBoxes::Icon::Warning, windowTitle(),
                               textOr(QStringLiteral("SinServidor"), QStringLiteral("Select at least a Server and a Database!")));
            return;
        }
        // Thrown so the catch below shows it and returns to the connection page.
        if (connectionType() == DatabaseFile && !QFileInfo(m_databaseText).isFile())
            throw DbError(textOr(QStringLiteral("NoExisteFichero"), QStringLiteral("The database file does not exist:"))
                          + QStringLiteral(" \"") + m_databaseText + QStringLiteral("\""));
        // connectTo tests the connection and makes it the program's; the supervisors are then read
        // through it.
        m_login.connectTo(params);
        const QStringList names = m_login.supervisors();
        // File mode with no supervisors stays on the connection page with no message and saves no
        // choices.
        if (connectionType() == DatabaseFile && names.isEmpty())
            return;
        {
            const QSignalBlocker block(cmb_user);
            cmb_user->clear();
            cmb_user->addItems(names);
        }
        // The page switches before the choices are saved, so a config.ini that cannot be read
        // (only reported by updateConfig) still lets the login go on.
        PageControl1->setCurrentWidget(Tab2);
        saveConnectionChoices();

        const IniDocument ini = m_settings.read();
        // Read after the save, so the section reflects the config.ini just written.
        m_supervisorsWithPassword = ini.keys(QStringLiteral("OPERATOR_PWD"));
        {
            const QSignalBlocker block(cmb_user);
            // cmb_user was filled with signals blocked, so preselecting does not reload a password
            // for each index; cmb_userSelect loads it once below.
            cmb_user->setCurrentIndex(cmb_user->count() ? SupervisorLogin::preselected(ini, names) : -1);
        }
        cmb_userSelect();
        pass->setFocus();
    } catch (const std::exception &e) {
        MessageBoxes::show(this, MessageBoxes::Icon::Error, windowTitle(), QString::fromUtf8(e.what()));
        PageControl1->setCurrentWidget(Tab1);
    }
}

void TFrmAcceso::saveConnectionChoices()
{
    RememberedConnection::Choice choice;
    choice.type = RememberedConnection::Type(connectionType());
    choice.current = choice.type == RememberedConnection::Type::DatabaseFile ? cboDatabases->currentText()
                                                                             : cboServers->currentText();
    // Both lists are taken whole; the browse item is removed below from whichever list holds it in
    // this mode.
    QStringList serverItems = items(cboServers);
    QStringList databaseItems = items(cboDatabases);
    // File mode keeps only the current file and the file list; engine mode saves the server list,
    // database, authentication and the login fields. In engine mode the database list has no
    // browse item, so it is kept whole.
    if (choice.type == RememberedConnection::Type::DatabaseFile) {
        if (!databaseItems.isEmpty())
            databaseItems.removeLast();   // the browse item
        choice.items = databaseItems;
    } else {
        if (!serverItems.isEmpty())
            serverItems.removeLast();
        choice.items = serverItems;
        choice.database = cboDatabases->currentText();
        choice.databaseItems = databaseItems;
        choice.databaseLogin = cmb_authentication->currentIndex() == DatabaseLogin;
        choice.login = dbo_user->currentText();
        choice.loginItems = items(dbo_user);
        choice.rememberPassword = chk_remember_pass_dbo->isChecked();
        choice.password = dbo_pass->text();
    }
    updateConfig([&](IniDocument &doc) { RememberedConnection::save(doc, choice); });
}

void TFrmAcceso::loginPage()
{
    const QString name = cmb_user->currentText();
    const QString password = pass->text();
    try {
        // Unknown means a wrong name or password. Outside LoginOnly the program's connection is
        // then closed, and the page stays on the login page.
        const SupervisorLogin::Result result = m_login.check(name, password);
        if (result == SupervisorLogin::Result::Unknown) {
            MessageBoxes::show(this, MessageBoxes::Icon::Error, windowTitle(),
                               textOr(QStringLiteral("UsuarioInvalido"), QStringLiteral("Invalid user name or pasword")));
            if (!LoginOnly)
                m_login.disconnect();
            return;
        }
        const bool remember = chk_remember_pass->isChecked();
        // The name and password are remembered for NoPermission too, before its message is shown.
        updateConfig([&](IniDocument &doc) { SupervisorLogin::remember(doc, name, password, remember); });
        if (result == SupervisorLogin::Result::NoPermission) {
            MessageBoxes::show(this, MessageBoxes::Icon::Error, message(QStringLiteral("Atencion")),
                               name + QStringLiteral(":\n\n") + message(QStringLiteral("NoPermiso")));
            return;
        }
        // The supervisor is recorded only on admission; a refused login leaves the previous one.
        m_supervisor = name;
        accept();
    } catch (const std::exception &e) {
        MessageBoxes::show(this, MessageBoxes::Icon::Error, windowTitle(), QString::fromUtf8(e.what()));
    }
}

void TFrmAcceso::reject()
{
    // A login-only showing that is cancelled keeps the previous supervisor.
    if (LoginOnly && !m_supervisor.isEmpty()) {
        // Signals are blocked so restoring the name does not reload or clear the password field.
        const QSignalBlocker block(cmb_user);
        cmb_user->setCurrentText(m_supervisor);
    }
    QDialog::reject();
}

void TFrmAcceso::BtnHelpClick()
{
    // The help page from the program folder opens in the desktop's default handler for local
    // files.
    QDesktopServices::openUrl(QUrl::fromLocalFile(ProgramFolder::file(QStringLiteral("help/conexion_palvo_sql.html"))));
}
