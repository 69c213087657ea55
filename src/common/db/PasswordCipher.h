#pragma once

#include <QString>
#include <stdexcept>

class CipherError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The cipher of the passwords kept in config.ini: key = SHA-1 of a fixed pass phrase,
// IV = Blowfish encryption of eight 0xFF bytes, Blowfish CFB-8, Base64.
// An empty text enciphers to an empty text.
QString EncryptText(const QString &plain);
// Throws CipherError("Base64: Incorrect string format") on a text that is not Base64.
QString DecryptText(const QString &cipher);
