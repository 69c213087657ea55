#pragma once

#include "NetworkProvider.h"

#include <memory>

// DNS-SD over the Avahi daemon: the domains are the DNS-SD browse domains ("local" always
// among them), the computers the "_workstation._tcp" services that Linux desktops publish.
// The client runs on Avahi's own poll thread; answers come back queued to this object's
// thread. Without a running avahi-daemon every request answers unavailable().
class AvahiProvider : public NetworkProvider
{
    Q_OBJECT

public:
    static constexpr int ListingTimeoutMs{4000};   // answers with what came when "all for now" never does

    explicit AvahiProvider(QObject *parent = nullptr);
    ~AvahiProvider() override;

    QString kindName() const override { return QStringLiteral("DNS-SD"); }
    void requestDomains() override;
    void requestComputers(const QString &domain) override;

    // "host [00:11:22:33:44:55]" -> "host": the name a _workstation._tcp service carries.
    static QString computerName(const QString &serviceName);

    struct Private;

private:
    std::unique_ptr<Private> d;
};
