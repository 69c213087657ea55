#pragma once

#include "TFrmMaintenanceDialog.h"

#include <QList>

class NetworkProvider;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Seleccionar un equipo o dominio": the network as a tree, every provider's domains and
// workgroups at the top, their computers below. Filled as the providers answer, so the window
// never waits; a provider that is not there shows a note instead of its domains. OK takes a
// computer in mode Computer and a domain in mode Domain.
class TFrmDominios : public TFrmMaintenanceDialog
{
    Q_OBJECT

public:
    enum class Mode { Computer = 0, Domain = 1 };
    // Node depth as the picker counts it: the network itself is 0.
    static constexpr int DomainDepth{1};
    static constexpr int ComputerDepth{2};

    TFrmDominios(const QList<NetworkProvider *> &providers, Mode mode, int language = 1, QWidget *parent = nullptr);

    // Asks the providers; done when the dialog is shown, or by a test.
    void browse();
    // The selected node's text (a computer or a domain name).
    QString selectedName() const;
    NetworkProvider *selectedProvider() const;

    void PTShellTreeChange();
    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    int depthOf(const QTreeWidgetItem *item) const;
    QTreeWidgetItem *domainNode(NetworkProvider *provider, const QString &domain) const;
    void domainsListed(NetworkProvider *provider, const QStringList &domains);
    void computersListed(NetworkProvider *provider, const QString &domain, const QStringList &computers);
    void unavailable(NetworkProvider *provider, const QString &note);

    QList<NetworkProvider *> m_providers;
    Mode m_mode;
    bool m_browsing{false};
    QTreeWidget *m_tree{nullptr};
    QPushButton *m_btnOK{nullptr};
    QPushButton *m_btnCancel{nullptr};
};
