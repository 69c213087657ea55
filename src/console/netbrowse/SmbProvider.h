#pragma once

#include "NetworkProvider.h"

#include <QList>

class QThread;

// SMB workgroups and their computers through the Samba client library, for sites with
// Windows machines or a Samba browse master. Each listing runs on a thread of its own with
// a client context of its own (the library blocks); answers come back queued. Browsing asks
// the network's browse master, so this provider is never run by the tests.
class SmbProvider : public NetworkProvider
{
    Q_OBJECT

public:
    static constexpr int TimeoutMs{3000};

    explicit SmbProvider(QObject *parent = nullptr);
    ~SmbProvider() override;   // waits for listings under way

    QString kindName() const override { return QStringLiteral("SMB"); }
    void requestDomains() override;
    void requestComputers(const QString &domain) override;

    struct Entries
    {
        QStringList names;
        QString error;   // empty when the folder was read
    };
    // Names of one kind of entry (SMBC_WORKGROUP, SMBC_SERVER) of an smb:// folder. Blocking.
    static Entries list(const QString &url, unsigned int kind);

private:
    void runListing(const QString &url, unsigned int kind, bool domains, const QString &domain);

    QList<QThread *> m_threads;
};
