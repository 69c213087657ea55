/*
 * Dialog that adds workstations, either one computer by its typed or picked name, or every
 * computer that the network providers list for a domain. In computer mode btnAceptarClick goes
 * straight to addComputer. In domain mode it records m_domain, fills m_pending with every
 * provider, disables the controls and asks each provider. Each answer reaches computersListed,
 * which merges the names into m_listed. When the last pending provider answers, addDomain writes
 * them all through MaintenanceService. setGroups must fill the group combo before OK is pressed,
 * since chosenGroup reads m_groupIds, and addedHosts is only meaningful after accept.
 */
#include "TFrmnpuestos.h"

#include "MaintenanceLog.h"
#include "GroupBox.h"
#include "MaintenanceService.h"
#include "NetworkProvider.h"
#include "TFrmDominios.h"
#include "db/DbError.h"
#include "lang/WindowLanguage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The base class gets the dialog's name and the default texts for its translation keys;
// loadLanguage below may replace those texts.
TFrmnpuestos::TFrmnpuestos(DbConnection &connection, const QList<NetworkProvider *> &providers, int language,
                           QWidget *parent)
    : TFrmMaintenanceDialog(QStringLiteral("Frmnpuestos"),
                            {{QStringLiteral("NuevoPuesto"), QStringLiteral("Nuevo equipo")},
                             {QStringLiteral("none"), QStringLiteral("(ninguno)")},
                             {QStringLiteral("dupli_host"), QStringLiteral("Ese equipo ya está dado de alta")}},
                            parent),
      m_connection{connection}, m_providers{providers}
{
    setWindowTitle(QStringLiteral("Nuevo equipo"));
    m_label = new QLabel(QStringLiteral("Seleccione un equipo o dominio del que se cargarán todos los equipos"), this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setWordWrap(true);
    m_options = new QComboBox(this);
    m_options->setObjectName(QStringLiteral("cmbOpciones"));
    m_options->addItems({QStringLiteral("Equipo (nombre)"), QStringLiteral("Dominio")});
    m_host = new QLineEdit(this);
    m_host->setObjectName(QStringLiteral("DBHost"));
    m_btnNetFolder = new QPushButton(QStringLiteral("..."), this);
    m_btnNetFolder->setObjectName(QStringLiteral("Btn_Net_Folder"));
    // Without auto-default, focusing the browse button does not make it the button that Enter
    // presses; Enter stays on Aceptar.
    m_btnNetFolder->setAutoDefault(false);
    // Wide enough for four dots plus a 16-pixel margin, so the button stays narrow beside the host
    // field.
    m_btnNetFolder->setFixedWidth(m_btnNetFolder->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    m_group = new QComboBox(this);
    m_group->setObjectName(QStringLiteral("cmb_grupo"));
    auto *groupLabel = new QLabel(QStringLiteral("Grupo:"), this);
    groupLabel->setObjectName(QStringLiteral("Label2"));
    groupLabel->setBuddy(m_group);

    auto *grid = new QGridLayout;
    grid->addWidget(m_options, 0, 0);
    grid->addWidget(m_host, 0, 1);
    grid->addWidget(m_btnNetFolder, 0, 2);
    grid->addWidget(groupLabel, 1, 0, Qt::AlignRight);
    // The group combo spans columns 1 and 2, under both the host field and the browse button.
    grid->addWidget(m_group, 1, 1, 1, 2);
    // Only the host column stretches, so extra width goes to the host field.
    grid->setColumnStretch(1, 1);

    m_btnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    m_btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
    m_btnAceptar->setDefault(true);
    m_btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    m_btnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnAceptar);
    buttons->addWidget(m_btnCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setMinimumWidth(440);

    connect(m_btnAceptar, &QPushButton::clicked, this, &TFrmnpuestos::btnAceptarClick);
    connect(m_btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnNetFolder, &QPushButton::clicked, this, &TFrmnpuestos::Btn_Net_FolderClick);
    // Each lambda captures its provider so computersListed can tell which pending provider
    // answered. The unavailable lambda reads m_domain when the signal arrives, so it always
    // matches the current domain check.
    for (NetworkProvider *provider : m_providers) {
        connect(provider, &NetworkProvider::computersListed, this,
                [this, provider](const QString &domain, const QStringList &computers) {
                    computersListed(provider, domain, computers);
                });
        // A provider that is not there lists nothing.
        connect(provider, &NetworkProvider::unavailable, this,
                [this, provider] { computersListed(provider, m_domain, {}); });
    }
    // The title is set again after the language is loaded, so the translated "NuevoPuesto" text
    // replaces the literal title set above.
    loadLanguage(language);
    setWindowTitle(text(QStringLiteral("NuevoPuesto")));
    m_host->setFocus();
}

void TFrmnpuestos::setGroups(int group)
{
    // Refills the combo and m_groupIds together, with row i of the combo matching m_groupIds[i]. A
    // DbError thrown by the groups query propagates to the caller.
    GroupBox::fill(*m_group, m_groupIds, text(QStringLiteral("none")), MaintenanceService(m_connection).groups(),
                   group);
}

TFrmnpuestos::Mode TFrmnpuestos::mode() const
{
    // Row 1 of cmbOpciones is "Dominio"; any other row, including none selected, counts as a
    // single computer.
    return m_options->currentIndex() == 1 ? Mode::Domain : Mode::Computer;
}

int TFrmnpuestos::chosenGroup() const
{
    // An empty combo (index -1) or an index past m_groupIds yields 0, the id the header gives for
    // "none".
    return m_groupIds.value(m_group->currentIndex(), 0);
}

void TFrmnpuestos::setBusy(bool busy)
{
    // Cancelar is left enabled, so the dialog can still be closed while a listing is pending.
    for (QWidget *widget : std::initializer_list<QWidget *>{m_btnAceptar, m_btnNetFolder, m_options, m_host, m_group})
        widget->setEnabled(!busy);
}

void TFrmnpuestos::btnAceptarClick()
{
    // The method is public, so it refuses a second press while providers are still being waited
    // on.
    if (isListing())
        return;
    const QString name = m_host->text().trimmed();
    // A blank or whitespace-only name does nothing except return focus to the field.
    if (name.isEmpty()) {
        m_host->setFocus();
        return;
    }
    if (mode() == Mode::Computer) {
        addComputer(name);
        return;
    }
    // Every provider is asked for the domain's computers; the domain is added once all answered.
    m_domain = name;
    // The previous listing's names are dropped so that a new domain starts from an empty list.
    m_listed.clear();
    m_pending = QSet<NetworkProvider *>(m_providers.begin(), m_providers.end());
    // With no providers, nobody will answer, so addDomain runs at once; with m_listed empty, it
    // just accepts.
    if (m_pending.isEmpty()) {
        addDomain();
        return;
    }
    setBusy(true);
    // Answers arrive later through signals. Some may come before this loop ends, because a
    // provider's answer is queued to the event loop.
    for (NetworkProvider *provider : m_providers)
        provider->requestComputers(m_domain);
}

void TFrmnpuestos::addComputer(const QString &host)
{
    try {
        MaintenanceService service(m_connection);
        // Duplicates are checked before inserting; on a duplicate the dialog stays open with a
        // warning and m_added is unchanged.
        if (service.hostExists(host)) {
            message(MessageBoxes::Icon::Warning, QStringLiteral("dupli_host"));
            m_host->setFocus();
            return;
        }
        service.addWorkstation(host, chosenGroup());
    } catch (const DbError &error) {
        // On a database error the dialog stays open and m_added is not touched.
        databaseFailed(error, "workstation not added:");
        return;
    }
    // m_added is set only after a successful insert, just before the dialog closes.
    m_added = {host};
    accept();
}

void TFrmnpuestos::computersListed(NetworkProvider *provider, const QString &domain, const QStringList &computers)
{
    // Answers from providers that already answered or were never asked, and answers for another
    // domain (compared case-insensitively), are ignored. This includes late signals after the
    // listing has completed.
    if (!m_pending.contains(provider) || domain.compare(m_domain, Qt::CaseInsensitive) != 0)
        return;
    m_pending.remove(provider);
    // Iterating by value gives a modifiable copy of each name.
    for (QString computer : computers) {
        // A network name may come with its leading backslashes.
        if (computer.startsWith(QStringLiteral("\\\\")))
            computer = computer.mid(2);
        // Names are deduplicated across all providers case-insensitively, and the first spelling
        // seen is kept; empty names are dropped.
        if (!computer.isEmpty() && !m_listed.contains(computer, Qt::CaseInsensitive))
            m_listed.append(computer);
    }
    // Only the last pending answer re-enables the controls and writes the domain.
    if (m_pending.isEmpty()) {
        setBusy(false);
        addDomain();
    }
}

void TFrmnpuestos::addDomain()
{
    // An empty listing closes the dialog with m_added unchanged, so the caller adds nothing.
    if (m_listed.isEmpty()) {
        accept();   // nothing to add
        return;
    }
    QString registered;
    try {
        // A non-empty return names hosts reported as already registered. The dialog then shows
        // them after the duplicate message and stays open with m_added unchanged.
        registered = MaintenanceService(m_connection).addWorkstations(m_listed, chosenGroup());
    } catch (const DbError &error) {
        databaseFailed(error, "domain not added:");
        return;
    }
    if (!registered.isEmpty()) {
        MessageBoxes::show(this, MessageBoxes::Icon::Warning, text(QStringLiteral("Atencion")),
                           text(QStringLiteral("dupli_host")) + u": " + registered);
        m_host->setFocus();
        return;
    }
    m_added = m_listed;
    accept();
}

void TFrmnpuestos::Btn_Net_FolderClick()
{
    // The picker browses domains or computers according to the current mode. The picker gets
    // language 1 when no language object is loaded.
    TFrmDominios picker(m_providers, mode() == Mode::Domain ? TFrmDominios::Mode::Domain : TFrmDominios::Mode::Computer,
                        language() ? language()->language() : 1, this);
    // The host field changes only when the picker is accepted.
    if (picker.exec() == QDialog::Accepted)
        m_host->setText(picker.selectedName());
}
