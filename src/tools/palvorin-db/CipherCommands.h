#pragma once

#include <QStringList>

// palvorin-db encrypt / decrypt: the cipher of the passwords kept in config.ini, for
// administrators preparing that file for many supervisor machines.
class CipherCommands
{
public:
    static int encrypt(const QStringList &arguments);
    static int decrypt(const QStringList &arguments);
};
