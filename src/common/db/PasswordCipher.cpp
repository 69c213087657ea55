/*
 * Enciphers and deciphers the config.ini passwords with libgcrypt: each call hashes the fixed pass
 * phrase into a Blowfish key, derives the IV by one ECB block encryption, then runs CFB-8 over the
 * bytes. EncryptText feeds UTF-8 in and Base64-encodes the result. DecryptText checks and decodes
 * the Base64 first, then hands the deciphered bytes to TextCodec. The library is initialised once
 * per process before any cipher is opened, and every libgcrypt failure surfaces as CipherError.
 */
#include "PasswordCipher.h"
#include "config/TextCodec.h"

#include <QByteArray>
#include <gcrypt.h>

#include <array>
#include <mutex>

namespace {

constexpr char kPassPhrase[] = "7q2m8x4rT";
constexpr size_t kBlock = 8;
constexpr size_t kKeySize = 20; // the SHA-1 digest, below Blowfish's 56-byte maximum

void ensureLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Initialisation runs only if nothing else in the process has already finished it;
        // gcry_check_version comes before the other calls, and secure memory is switched off
        // before initialisation is marked finished.
        if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            gcry_check_version(nullptr);
            gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
    });
}

void check(gcry_error_t err)
{
    if (err)
        throw CipherError(std::string("Cipher: ") + gcry_strerror(err));
}

// Owns one Blowfish handle; closing it wipes the key schedule and state.
class Blowfish
{
public:
    explicit Blowfish(int mode)
    {
        check(gcry_cipher_open(&m_handle, GCRY_CIPHER_BLOWFISH, mode, 0));
    }
    ~Blowfish() { gcry_cipher_close(m_handle); }
    Blowfish(const Blowfish &) = delete;
    Blowfish &operator=(const Blowfish &) = delete;
    gcry_cipher_hd_t get() const { return m_handle; }

private:
    gcry_cipher_hd_t m_handle{};
};

std::array<unsigned char, kKeySize> key()
{
    std::array<unsigned char, kKeySize> digest{};
    // sizeof minus one leaves out the terminating NUL, so only the phrase's characters are hashed.
    gcry_md_hash_buffer(GCRY_MD_SHA1, digest.data(), kPassPhrase, sizeof(kPassPhrase) - 1);
    return digest;
}

// CFB-8 over data; the IV is the key's encryption of eight 0xFF bytes.
QByteArray transform(const QByteArray &in, bool encrypt)
{
    ensureLibrary();
    const auto k = key();
    std::array<unsigned char, kBlock> iv;
    iv.fill(0xFF);
    {
        Blowfish ecb(GCRY_CIPHER_MODE_ECB);
        check(gcry_cipher_setkey(ecb.get(), k.data(), k.size()));
        check(gcry_cipher_encrypt(ecb.get(), iv.data(), iv.size(), nullptr, 0));
    }
    Blowfish cfb(GCRY_CIPHER_MODE_CFB8);
    check(gcry_cipher_setkey(cfb.get(), k.data(), k.size()));
    check(gcry_cipher_setiv(cfb.get(), iv.data(), iv.size()));
    // CFB-8 works byte by byte, so the output is exactly as long as the input, with no padding; an
    // empty input returns here as an empty array.
    QByteArray out(in.size(), Qt::Uninitialized);
    if (in.isEmpty())
        return out;
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    const auto *src = reinterpret_cast<const unsigned char *>(in.constData());
    check(encrypt ? gcry_cipher_encrypt(cfb.get(), dst, out.size(), src, in.size())
                  : gcry_cipher_decrypt(cfb.get(), dst, out.size(), src, in.size()));
    return out;
}

} // namespace

QString EncryptText(const QString &plain)
{
    if (plain.isEmpty())
        return {};
    // Base64 output is pure ASCII, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(transform(plain.toUtf8(), true).toBase64());
}

QString DecryptText(const QString &cipher)
{
    static const char *const kBadBase64 = "Base64: Incorrect string format";
    const QByteArray text = cipher.toLatin1();
    // The length check comes first: Base64 text is a multiple of four characters long, so a
    // 5-character text fails here with the same message as a bad character.
    if (text.size() % 4 != 0)
        throw CipherError(kBadBase64);
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw CipherError(kBadBase64);
    // Passwords written by older installations are Windows-1252; ours are UTF-8.
    return TextCodec::decode(transform(*decoded, false));
}
