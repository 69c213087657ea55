/*
 * Edits one workstation's MAC address and group, with the host shown read-only. setWorkstation
 * fills the fields and remembers the stored MAC. The six two-character boxes are uppercased and
 * move focus on as they fill. btnAceptarClick parses the boxes and refuses an invalid MAC or one
 * another workstation holds. Otherwise it writes through MaintenanceService and accepts. A
 * database error is reported and the dialog stays open.
 */
#include "TFrmModPuestos.h"

#include "MacAddress.h"
#include "GroupBox.h"
#include "MaintenanceService.h"
#include "db/DbError.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TFrmModPuestos::TFrmModPuestos(DbConnection &connection, int language, QWidget *parent)
    : TFrmMaintenanceDialog(QStringLiteral("FrmModPuestos"),
                            {{QStringLiteral("ModificarPuesto"), QStringLiteral("Modificar equipo")},
                             {QStringLiteral("none"), QStringLiteral("(ninguno)")},
                             {QStringLiteral("Invalid_MAC"), QStringLiteral("La dirección MAC no es válida.")},
                             {QStringLiteral("Dupli_MAC"), QStringLiteral("Otro equipo ya tiene esa dirección MAC.")},
                             {QStringLiteral("WolNoDisponible"),
                              QStringLiteral("La configuración del encendido remoto aún no está disponible.")}},
                            parent),
      m_connection{connection}
{
    setWindowTitle(QStringLiteral("Modificar equipo"));
    auto *grid = new QGridLayout;
    auto label = [this](const char *name, const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setBuddy(buddy);
        return l;
    };
    m_host = new QLineEdit(this);
    m_host->setObjectName(QStringLiteral("DBHost"));
    m_host->setEnabled(false);
    grid->addWidget(label("Label1", QStringLiteral("Equipo:"), m_host), 0, 0);
    grid->addWidget(m_host, 0, 1);

    auto *macRow = new QHBoxLayout;
    macRow->setSpacing(2);
    // One validator serves all six boxes and allows spaces, which btnAceptarClick trims before
    // parsing.
    auto *hex = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f ]{0,2}")), this);
    for (int box = 0; box < 6; ++box) {
        auto *edit = new QLineEdit(this);
        // The boxes are named DBEdit8 to DBEdit13.
        edit->setObjectName(u"DBEdit" + QString::number(8 + box));
        edit->setMaxLength(2);
        edit->setValidator(hex);
        edit->setAlignment(Qt::AlignCenter);
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("WWW")) + 8);
        m_macBoxes[box] = edit;
        // textEdited fires only on user typing, not on setText, so setMacBoxes and the uppercasing
        // never trigger a jump to the next box.
        connect(edit, &QLineEdit::textEdited, this, [this, box] { boxEdited(box); });
        if (box > 0) {
            auto *dash = new QLabel(QStringLiteral("-"), this);
            macRow->addWidget(dash);
        }
        macRow->addWidget(edit);
    }
    m_btnWol = new QPushButton(QStringLiteral("Encendido remoto..."), this);
    m_btnWol->setObjectName(QStringLiteral("BtnWol"));
    m_btnWol->setAutoDefault(false);
    macRow->addSpacing(8);
    macRow->addWidget(m_btnWol);
    macRow->addStretch();
    grid->addWidget(label("Label2", QStringLiteral("Dirección MAC:"), m_macBoxes[0]), 1, 0);
    grid->addLayout(macRow, 1, 1);

    m_group = new QComboBox(this);
    m_group->setObjectName(QStringLiteral("cmb_grupo"));
    grid->addWidget(label("Label3", QStringLiteral("Grupo:"), m_group), 2, 0);
    grid->addWidget(m_group, 2, 1);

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
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    connect(m_btnAceptar, &QPushButton::clicked, this, &TFrmModPuestos::btnAceptarClick);
    connect(m_btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnWol, &QPushButton::clicked, this, &TFrmModPuestos::BtnWolClick);
    // The language loads once all widgets exist, and the title is then taken from the language
    // texts.
    loadLanguage(language);
    setWindowTitle(text(QStringLiteral("ModificarPuesto")));
    // The size is fixed after the language texts are in place, so translated labels set the width.
    setFixedSize(sizeHint());
}

void TFrmModPuestos::setWorkstation(const QString &host, const QString &mac, int group)
{
    m_host->setText(host);
    // The stored MAC is kept so that btnAceptarClick can skip the duplicate check when the address
    // is unchanged.
    mac_anterior = mac;
    setMacBoxes(mac);
    // chosenGroup reads m_groupIds by the combo's current index, so the list filled here must line
    // up with the combo's entries.
    GroupBox::fill(*m_group, m_groupIds, text(QStringLiteral("none")), MaintenanceService(m_connection).groups(),
                   group);
}

void TFrmModPuestos::setMacBoxes(const QString &mac)
{
    const QStringList boxes = MacAddress::toBoxes(mac);
    // QStringList::value gives an empty string past the end, so a short or empty list clears the
    // remaining boxes.
    for (int box = 0; box < 6; ++box)
        m_macBoxes[box]->setText(boxes.value(box));
}

QString TFrmModPuestos::host() const
{
    return m_host->text();
}

int TFrmModPuestos::chosenGroup() const
{
    // An index with no id, such as -1 for an empty combo, gives 0, the group deleteGroup moves
    // workstations to.
    return m_groupIds.value(m_group->currentIndex(), 0);
}

void TFrmModPuestos::boxEdited(int box)
{
    QLineEdit *edit = m_macBoxes[box];
    // setText moves the cursor to the end, so its position is saved and put back.
    const int cursor = edit->cursorPosition();
    edit->setText(edit->text().toUpper());
    edit->setCursorPosition(cursor);
    // A second character moves on to the next box.
    if (box < 5 && edit->text().size() == 2) {
        m_macBoxes[box + 1]->setFocus();
        m_macBoxes[box + 1]->selectAll();
    }
}

void TFrmModPuestos::btnAceptarClick()
{
    QStringList boxes;
    for (QLineEdit *edit : m_macBoxes) {
        // The trimmed text goes back into the box, so the user sees what was parsed.
        edit->setText(edit->text().trimmed());
        boxes.append(edit->text());
    }
    QString mac;
    // Only the first box decides: when it is empty the MAC is cleared, whatever the other boxes
    // hold.
    if (!boxes.first().isEmpty()) {
        const std::optional<QString> parsed = MacAddress::fromBoxes(boxes);
        if (!parsed) {
            message(MessageBoxes::Icon::Error, QStringLiteral("Invalid_MAC"));
            m_macBoxes[0]->setFocus();
            return;
        }
        mac = *parsed;
    }
    try {
        MaintenanceService service(m_connection);
        // The lookup runs only for a new, non-empty MAC, and macOwner leaves this host out, so an
        // unchanged address never blocks the save.
        if (!mac.isEmpty() && mac != mac_anterior && !service.macOwner(mac, host()).isEmpty()) {
            message(MessageBoxes::Icon::Warning, QStringLiteral("Dupli_MAC"));
            m_macBoxes[0]->setFocus();
            return;
        }
        // The row is found by host; an empty mac stores NULL.
        service.editWorkstation(host(), mac, chosenGroup());
    } catch (const DbError &error) {
        databaseFailed(error, "workstation not stored:");
        return;
    }
    // Accepted only after the write succeeded.
    accept();
}

void TFrmModPuestos::BtnWolClick()
{
    // When a handler is set it takes over the button; otherwise a notice says the feature is not
    // yet available.
    if (m_wakeOnLan) {
        m_wakeOnLan(*this);
        return;
    }
    message(MessageBoxes::Icon::Information, QStringLiteral("WolNoDisponible"));
}
