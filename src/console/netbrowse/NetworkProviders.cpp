/*
 * Creates both providers, Avahi first, each owned by parent.
 */
#include "NetworkProviders.h"

#include "AvahiProvider.h"
#include "SmbProvider.h"

QList<NetworkProvider *> NetworkProviders::create(QObject *parent)
{
    return {new AvahiProvider(parent), new SmbProvider(parent)};
}
