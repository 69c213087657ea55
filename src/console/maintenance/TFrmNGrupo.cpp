/*
 * Asks for the name of a new group or a new name for an existing one, and checks it before
 * accepting. A caller first primes the dialog with newGroup() or renameGroup(), which set the
 * caption and the id_grupo / nombre_anterior pair that BtnOKClick compares against. BtnOKClick
 * warns on an empty name and closes with reject when the name is unchanged. It then asks
 * MaintenanceService which groups already carry the name, and accepts only if none of them is
 * another group. Nothing is written here: after accept the caller reads name() and stores it.
 */
#include "TFrmNGrupo.h"

#include "MaintenanceService.h"
#include "db/DbError.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Hands the base dialog its window name and the four message keys with their built-in Spanish
// texts, which text() and message() use below.
TFrmNGrupo::TFrmNGrupo(DbConnection &connection, int language, QWidget *parent)
    : TFrmMaintenanceDialog(QStringLiteral("FrmNGrupo"),
                            {{QStringLiteral("NuevoGrupo"), QStringLiteral("Nuevo grupo")},
                             {QStringLiteral("ModificarGrupo"), QStringLiteral("Modificar grupo")},
                             {QStringLiteral("NoGrupo"), QStringLiteral("Escriba el nombre del grupo.")},
                             {QStringLiteral("GrupoDup"), QStringLiteral("Ya existe un grupo con ese nombre.")}},
                            parent),
      m_connection{connection}
{
    setWindowTitle(QStringLiteral("Grupo"));
    auto *label = new QLabel(QStringLiteral("Nombre del grupo:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_editNombre = new QLineEdit(this);
    m_editNombre->setObjectName(QStringLiteral("EditNombre"));
    // Caps typing at NameMaxLength (49) characters, so BtnOKClick never sees a longer name.
    m_editNombre->setMaxLength(NameMaxLength);
    m_editNombre->setMinimumWidth(260);
    label->setBuddy(m_editNombre);
    m_btnOK = new QPushButton(QStringLiteral("&Aceptar"), this);
    m_btnOK->setObjectName(QStringLiteral("BtnOK"));
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    m_btnCancel->setObjectName(QStringLiteral("BtnCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_editNombre);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());

    connect(m_btnOK, &QPushButton::clicked, this, &TFrmNGrupo::BtnOKClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    loadLanguage(language);
}

void TFrmNGrupo::newGroup()
{
    setWindowTitle(text(QStringLiteral("NuevoGrupo")));
    // With ID 0, every group returned by groupsNamed counts as a clash in BtnOKClick. The empty
    // previous name can never match, because an empty name is refused first.
    id_grupo = 0;
    nombre_anterior.clear();
    m_editNombre->clear();
}

void TFrmNGrupo::renameGroup(int id, const QString &name)
{
    setWindowTitle(text(QStringLiteral("ModificarGrupo")));
    id_grupo = id;
    nombre_anterior = name;
    m_editNombre->setText(name);
}

QString TFrmNGrupo::name() const
{
    return m_editNombre->text();
}

void TFrmNGrupo::BtnOKClick()
{
    const QString name = m_editNombre->text();
    if (name.isEmpty()) {
        message(MessageBoxes::Icon::Warning, QStringLiteral("NoGrupo"));
        m_editNombre->setFocus();
        return;
    }
    // An unchanged rename closes with reject, so the caller writes nothing and no database read is
    // made.
    if (name == nombre_anterior) {
        reject();   // nothing changed
        return;
    }
    QList<int> named;
    try {
        named = MaintenanceService(m_connection).groupsNamed(name);
    } catch (const DbError &error) {
        // On a failed read, databaseFailed reports it and the dialog stays open for another try.
        databaseFailed(error, "groups not read:");
        return;
    }
    // Only a different group with this name is a clash; the group being renamed may appear in the
    // result. Example: renaming group 7, a result of [7] passes, while [3] or [7, 3] warns.
    for (int id : named) {
        if (id != id_grupo) {
            message(MessageBoxes::Icon::Warning, QStringLiteral("GrupoDup"));
            m_editNombre->setFocus();
            return;
        }
    }
    accept();
}
