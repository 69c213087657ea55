/*
 * Lists DNS-SD browse domains and workstation services through Avahi's threaded poll. The
 * constructor creates the poll, the client and the poll thread. If any of these fails, the client
 * stays null and requests answer unavailable with the stored error on the next event-loop turn.
 * Each request creates a Listing kept in Private::listings and creates its browser under the poll
 * lock. Browser callbacks run on the poll thread, gather names, and call finish at "all for now"
 * or on failure; a timer calls finish after ListingTimeoutMs in case neither happens. Because of
 * the done flag, finish answers each listing once, queued back to the provider's thread.
 */
#include "AvahiProvider.h"

#include "NetBrowseLog.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>

#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace {

struct PollDeleter
{
    // The poll thread is stopped before the poll object is freed.
    void operator()(AvahiThreadedPoll *poll) const
    {
        avahi_threaded_poll_stop(poll);
        avahi_threaded_poll_free(poll);
    }
};

// One listing under way: the browser and what it has found so far. Owned by Private,
// touched only with the poll lock held or from the poll thread.
struct Listing
{
    // Lets the static browser callbacks reach finish, since they only get the Listing as their
    // user data.
    AvahiProvider::Private *owner{nullptr};
    // Chooses which signal finish emits: domainsListed when true, otherwise computersListed with
    // domain.
    bool domains{false};
    QString domain;
    QStringList found;
    // Only one of the two browsers is set for a listing, according to domains.
    AvahiDomainBrowser *domainBrowser{nullptr};
    AvahiServiceBrowser *serviceBrowser{nullptr};
    // Set by the first finish, whether from a browser event or the timeout, so later calls send
    // nothing more.
    bool done{false};
};

} // namespace

struct AvahiProvider::Private
{
    AvahiProvider *q{nullptr};
    std::unique_ptr<AvahiThreadedPoll, PollDeleter> poll;
    AvahiClient *client{nullptr};
    QString error;
    std::vector<std::unique_ptr<Listing>> listings;

    // Runs on the poll thread (or with its lock held): hands the result to q's thread once.
    void finish(Listing *listing)
    {
        if (listing->done)
            return;
        listing->done = true;
        // Copies are taken so the queued call never reads the Listing, which the poll thread may
        // still be changing.
        const bool domains = listing->domains;
        const QString domain = listing->domain;
        const QStringList found = listing->found;
        // The guard lets the queued call skip emitting if the provider has been destroyed by the
        // time it runs.
        QPointer<AvahiProvider> target(q);
        QMetaObject::invokeMethod(q, [target, domains, domain, found] {
            if (!target)
                return;
            if (domains)
                Q_EMIT target->domainsListed(found);
            else
                Q_EMIT target->computersListed(domain, found);
        }, Qt::QueuedConnection);
    }

    void freeBrowsers(Listing *listing)
    {
        if (listing->domainBrowser)
            avahi_domain_browser_free(listing->domainBrowser);
        if (listing->serviceBrowser)
            avahi_service_browser_free(listing->serviceBrowser);
        // The pointers are cleared so a second call frees nothing twice.
        listing->domainBrowser = nullptr;
        listing->serviceBrowser = nullptr;
    }
};

namespace {

void domainEvent(AvahiDomainBrowser *, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event, const char *domain,
                 AvahiLookupResultFlags, void *data)
{
    auto *listing = static_cast<Listing *>(data);
    // A null domain is ignored, and duplicates are skipped case-insensitively; since "local" is
    // preloaded, a browsed "local" is not listed twice. Events other than NEW, ALL_FOR_NOW and
    // FAILURE are ignored.
    if (event == AVAHI_BROWSER_NEW && domain && !listing->found.contains(QString::fromUtf8(domain), Qt::CaseInsensitive))
        listing->found.append(QString::fromUtf8(domain));
    else if (event == AVAHI_BROWSER_ALL_FOR_NOW || event == AVAHI_BROWSER_FAILURE)
        listing->owner->finish(listing);
}

void serviceEvent(AvahiServiceBrowser *, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event, const char *name,
                  const char *, const char *, AvahiLookupResultFlags, void *data)
{
    auto *listing = static_cast<Listing *>(data);
    if (event == AVAHI_BROWSER_NEW && name) {
        // The service name is reduced to the computer name before deduplication, so two services
        // of one host count once.
        const QString computer = AvahiProvider::computerName(QString::fromUtf8(name));
        if (!listing->found.contains(computer, Qt::CaseInsensitive))
            listing->found.append(computer);
    } else if (event == AVAHI_BROWSER_ALL_FOR_NOW || event == AVAHI_BROWSER_FAILURE) {
        listing->owner->finish(listing);
    }
}

void clientEvent(AvahiClient *, AvahiClientState state, void *)
{
    // A client failure is only logged; listings that are open still end through their timeout.
    if (state == AVAHI_CLIENT_FAILURE)
        qCWarning(lcNetBrowse) << "avahi client failed";
}

} // namespace

AvahiProvider::AvahiProvider(QObject *parent)
    : NetworkProvider(parent), d{std::make_unique<Private>()}
{
    d->q = this;
    d->poll.reset(avahi_threaded_poll_new());
    if (!d->poll) {
        d->error = QStringLiteral("no Avahi poll");
        return;
    }
    int error = 0;
    // The client is driven by the threaded poll's own API, so its callbacks run on the poll thread
    // once it starts.
    d->client = avahi_client_new(avahi_threaded_poll_get(d->poll.get()), AvahiClientFlags(0), clientEvent, nullptr, &error);
    if (!d->client) {
        d->error = QString::fromUtf8(avahi_strerror(error));
        qCInfo(lcNetBrowse) << "DNS-SD not available:" << d->error;
        return;
    }
    // If the thread cannot start, the client is freed and cleared, so requests answer unavailable
    // instead of waiting on a poll that never runs.
    if (avahi_threaded_poll_start(d->poll.get()) < 0) {
        d->error = QStringLiteral("Avahi poll thread not started");
        avahi_client_free(d->client);
        d->client = nullptr;
    }
}

AvahiProvider::~AvahiProvider()
{
    // The poll thread is stopped first so no callback runs while the browsers and the client are
    // freed.
    if (d->poll && d->client)
        avahi_threaded_poll_stop(d->poll.get());
    // Browsers are freed before their client.
    for (auto &listing : d->listings)
        d->freeBrowsers(listing.get());
    if (d->client)
        avahi_client_free(d->client);
}

QString AvahiProvider::computerName(const QString &serviceName)
{
    // The pattern matches optional spaces, then a bracketed run of hex digits and colons, at the
    // end of the string. For example, "pc-7 [a1:b2]" gives "pc-7"; a name without such a suffix is
    // returned unchanged.
    static const QRegularExpression macSuffix(QStringLiteral("\\s*\\[[0-9A-Fa-f:]+\\]$"));
    QString name = serviceName;
    name.remove(macSuffix);
    return name;
}

void AvahiProvider::requestDomains()
{
    if (!d->client) {
        const QString note = d->error;
        // A zero-delay timer keeps the answer asynchronous, as NetworkProvider requires, even
        // though the outcome is already known.
        QTimer::singleShot(0, this, [this, note] { Q_EMIT unavailable(note); });
        return;
    }
    auto listing = std::make_unique<Listing>();
    listing->owner = d.get();
    listing->domains = true;
    // "local" is listed first whether or not the browser reports it.
    listing->found.append(QStringLiteral("local"));
    Listing *raw = listing.get();
    // The lock is taken before the listing is stored and its browser created, so the poll thread
    // cannot run a callback for it beforehand.
    avahi_threaded_poll_lock(d->poll.get());
    d->listings.push_back(std::move(listing));
    raw->domainBrowser = avahi_domain_browser_new(d->client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, nullptr,
                                                  AVAHI_DOMAIN_BROWSER_BROWSE, AvahiLookupFlags(0), domainEvent, raw);
    // If the browser cannot be created, the listing answers at once with just "local".
    if (!raw->domainBrowser)
        d->finish(raw);
    avahi_threaded_poll_unlock(d->poll.get());
    // The Listing stays in listings for the provider's lifetime, so raw is still valid when the
    // timer fires; finish does nothing if the listing was already answered.
    QTimer::singleShot(ListingTimeoutMs, this, [this, raw] {
        avahi_threaded_poll_lock(d->poll.get());
        d->finish(raw);
        avahi_threaded_poll_unlock(d->poll.get());
    });
}

void AvahiProvider::requestComputers(const QString &domain)
{
    if (!d->client) {
        const QString note = d->error;
        QTimer::singleShot(0, this, [this, note] { Q_EMIT unavailable(note); });
        return;
    }
    auto listing = std::make_unique<Listing>();
    listing->owner = d.get();
    listing->domain = domain;
    Listing *raw = listing.get();
    // The UTF-8 copy keeps the domain text alive for the browser-creation call.
    const QByteArray domainUtf8 = domain.toUtf8();
    avahi_threaded_poll_lock(d->poll.get());
    d->listings.push_back(std::move(listing));
    // Only "_workstation._tcp" services in the given domain are browsed.
    raw->serviceBrowser = avahi_service_browser_new(d->client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, "_workstation._tcp",
                                                    domainUtf8.constData(), AvahiLookupFlags(0), serviceEvent, raw);
    // If the service browser cannot be created, the listing answers at once with an empty list.
    if (!raw->serviceBrowser)
        d->finish(raw);
    avahi_threaded_poll_unlock(d->poll.get());
    QTimer::singleShot(ListingTimeoutMs, this, [this, raw] {
        avahi_threaded_poll_lock(d->poll.get());
        d->finish(raw);
        avahi_threaded_poll_unlock(d->poll.get());
    });
}
