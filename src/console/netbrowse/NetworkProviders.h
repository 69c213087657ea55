#pragma once

#include <QList>

class NetworkProvider;
class QObject;

// The providers the console browses the network with: DNS-SD (Avahi) and SMB workgroups.
class NetworkProviders
{
public:
    // Children of parent; pass the list to TFrmnpuestos (and so to its picker).
    static QList<NetworkProvider *> create(QObject *parent);
};
