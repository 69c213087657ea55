#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// One way of browsing the network: it yields domains (or workgroups) and the computers in
// them. Every request answers with a signal, later, on the thread the provider lives on;
// a provider never blocks its caller. The picker and the new-workstation dialog take a list
// of providers, so a test gives them a fake one.
class NetworkProvider : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Shown beside its domains, e.g. "DNS-SD" or "SMB".
    virtual QString kindName() const = 0;
    // Answers with domainsListed, or unavailable when the service can't be reached.
    virtual void requestDomains() = 0;
    // Answers with computersListed: as far as the listing got when it fails.
    virtual void requestComputers(const QString &domain) = 0;

Q_SIGNALS:
    void domainsListed(const QStringList &domains);
    void computersListed(const QString &domain, const QStringList &computers);
    // The service is not there (no daemon, no browse master): why, for a note in the tree.
    void unavailable(const QString &note);
};
