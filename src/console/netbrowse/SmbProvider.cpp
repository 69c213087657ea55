#include "SmbProvider.h"

#include "NetBrowseLog.h"

#include <libsmbclient.h>

#include <QPointer>
#include <QThread>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

struct ContextDeleter
{
    void operator()(SMBCCTX *context) const { smbc_free_context(context, 1); }
};

} // namespace

SmbProvider::SmbProvider(QObject *parent)
    : NetworkProvider(parent)
{
}

SmbProvider::~SmbProvider()
{
    // Waiting here keeps each thread from queueing its answer to a provider that no longer exists.
    for (QThread *thread : std::as_const(m_threads))
        thread->wait();
}

SmbProvider::Entries SmbProvider::list(const QString &url, unsigned int kind)
{
    Entries entries;
    std::unique_ptr<SMBCCTX, ContextDeleter> context(smbc_new_context());
    if (!context) {
        entries.error = QStringLiteral("no SMB client context");
        return entries;
    }
    // The timeout bounds each network call the library makes for this context.
    smbc_setTimeout(context.get(), TimeoutMs);
    smbc_setOptionUseKerberos(context.get(), 0);
    // If the context cannot be initialised, errno supplies the error text.
    if (!smbc_init_context(context.get())) {
        entries.error = QString::fromLocal8Bit(std::strerror(errno));
        return entries;
    }
    const QByteArray path = url.toUtf8();
    SMBCFILE *folder = smbc_getFunctionOpendir(context.get())(context.get(), path.constData());
    if (!folder) {
        entries.error = QString::fromLocal8Bit(std::strerror(errno));
        return entries;
    }
    while (smbc_dirent *entry = smbc_getFunctionReaddir(context.get())(context.get(), folder)) {
        // Only entries of the requested kind are kept; other entry types in the folder are
        // skipped.
        if (entry->smbc_type == kind)
            entries.names.append(QString::fromUtf8(entry->name));
    }
    smbc_getFunctionClosedir(context.get())(context.get(), folder);
    return entries;
}

void SmbProvider::runListing(const QString &url, unsigned int kind, bool domains, const QString &domain)
{
    QPointer<SmbProvider> target(this);
    // The thread body calls only the static list, so it reads no member of the provider while
    // running.
    QThread *thread = QThread::create([target, url, kind, domains, domain, this] {
        const Entries entries = list(url, kind);
        // With this as context and a queued connection, the signal is emitted on the provider's
        // thread.
        QMetaObject::invokeMethod(this, [target, entries, domains, domain] {
            if (!target)
                return;
            if (domains && !entries.error.isEmpty() && entries.names.isEmpty()) {
                Q_EMIT target->unavailable(entries.error);
                return;
            }
            if (!entries.error.isEmpty())
                qCWarning(lcNetBrowse) << "SMB listing failed:" << entries.error;
            if (domains)
                Q_EMIT target->domainsListed(entries.names);
            else
                Q_EMIT target->computersListed(domain, entries.names);
        }, Qt::QueuedConnection);
    });
    m_threads.append(thread);
    // Connected with this as context, so m_threads is only changed on the provider's thread.
    connect(thread, &QThread::finished, this, [this, thread] {
        m_threads.removeOne(thread);
        thread->deleteLater();
    });
    thread->start();
}

void SmbProvider::requestDomains()
{
    runListing(QStringLiteral("smb://"), SMBC_WORKGROUP, true, {});
}

void SmbProvider::requestComputers(const QString &domain)
{
    runListing(u"smb://" + QString::fromUtf8(QUrl::toPercentEncoding(domain)), SMBC_SERVER, false, domain);
}
