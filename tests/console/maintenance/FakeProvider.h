#pragma once

#include "NetworkProvider.h"

#include <QMap>
#include <QTimer>

// A network of fixed domains and computers, answering later from the event loop as a real
// provider does; or not there at all.
class FakeProvider : public NetworkProvider
{
public:
    FakeProvider(QString kind, QMap<QString, QStringList> network, bool available = true)
        : m_kind{std::move(kind)}, m_network{std::move(network)}, m_available{available}
    {
    }
    QString kindName() const override { return m_kind; }
    void requestDomains() override
    {
        QTimer::singleShot(0, this, [this] {
            if (m_available)
                Q_EMIT domainsListed(m_network.keys());
            else
                Q_EMIT unavailable(QStringLiteral("daemon not running"));
        });
    }
    void requestComputers(const QString &domain) override
    {
        ++requests;
        QTimer::singleShot(0, this, [this, domain] {
            if (m_available)
                Q_EMIT computersListed(domain, m_network.value(domain));
            else
                Q_EMIT unavailable(QStringLiteral("daemon not running"));
        });
    }
    int requests{0};

private:
    QString m_kind;
    QMap<QString, QStringList> m_network;
    bool m_available;
};
