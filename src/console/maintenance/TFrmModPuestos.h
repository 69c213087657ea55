#pragma once

#include "TFrmMaintenanceDialog.h"

#include <QList>
#include <functional>

class DbConnection;
class QComboBox;
class QLineEdit;
class QPushButton;

// The modify-workstation dialog: the workstation's MAC address (six boxes) and its group.
// On "Aceptar" it stores them and closes with OK; the caller then replaces the workstation's
// live entry (QuitarPuesto + AnadirPuesto) with TimerPuestos off.
class TFrmModPuestos : public TFrmMaintenanceDialog
{
    Q_OBJECT

public:
    // Opens the wake-on-LAN dialog for this workstation; the default says it is not there yet.
    using WakeOnLanEntry = std::function<void(TFrmModPuestos &dialog)>;

    TFrmModPuestos(DbConnection &connection, int language = 1, QWidget *parent = nullptr);

    // Fills the dialog for the workstation host with its stored mac (empty when null) and
    // group; reads the group list. Throws DbError.
    void setWorkstation(const QString &host, const QString &mac, int group);
    void setWakeOnLanEntry(WakeOnLanEntry entry) { m_wakeOnLan = std::move(entry); }
    // The wake-on-LAN dialog puts a learnt address into the six boxes.
    void setMacBoxes(const QString &mac);

    QString host() const;
    QString mac_anterior;
    // The group chosen: 0 for "none".
    int chosenGroup() const;

    void btnAceptarClick();
    void BtnWolClick();

private:
    void boxEdited(int box);

    DbConnection &m_connection;
    QList<int> m_groupIds;
    WakeOnLanEntry m_wakeOnLan;
    QLineEdit *m_host{nullptr};
    QLineEdit *m_macBoxes[6]{};
    QComboBox *m_group{nullptr};
    QPushButton *m_btnWol{nullptr};
    QPushButton *m_btnAceptar{nullptr};
    QPushButton *m_btnCancelar{nullptr};
};
