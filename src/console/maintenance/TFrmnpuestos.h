#pragma once

#include "TFrmMaintenanceDialog.h"

#include <QList>
#include <QSet>
#include <QStringList>

class DbConnection;
class NetworkProvider;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The new-workstation dialog: one computer by name, or every computer of a domain, whole or
// not at all. It writes puestos itself and closes with OK; addedHosts() then tells the
// caller which live entries to add (a single computer with its pump started, a domain's
// without), with TimerPuestos off.
class TFrmnpuestos : public TFrmMaintenanceDialog
{
    Q_OBJECT

public:
    enum class Mode { Computer = 0, Domain = 1 };

    TFrmnpuestos(DbConnection &connection, const QList<NetworkProvider *> &providers, int language = 1,
                 QWidget *parent = nullptr);

    // Fills cmb_grupo ("none", then every group) and selects group (0: "none"). Throws DbError.
    void setGroups(int group);
    Mode mode() const;
    int chosenGroup() const;
    QStringList addedHosts() const { return m_added; }
    // Listing a domain is under way (the buttons are off meanwhile).
    bool isListing() const { return !m_pending.isEmpty(); }

    void btnAceptarClick();
    void Btn_Net_FolderClick();

private:
    void addComputer(const QString &host);
    void computersListed(NetworkProvider *provider, const QString &domain, const QStringList &computers);
    void addDomain();
    void setBusy(bool busy);

    DbConnection &m_connection;
    QList<NetworkProvider *> m_providers;
    QList<int> m_groupIds;
    QStringList m_added;
    QSet<NetworkProvider *> m_pending;
    QString m_domain;
    QStringList m_listed;
    QComboBox *m_options{nullptr};
    QLabel *m_label{nullptr};
    QLineEdit *m_host{nullptr};
    QPushButton *m_btnNetFolder{nullptr};
    QComboBox *m_group{nullptr};
    QPushButton *m_btnAceptar{nullptr};
    QPushButton *m_btnCancelar{nullptr};
};
