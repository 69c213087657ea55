/*
 * Checks the text cipher against fixed vectors in both directions, then its edge cases: empty
 * input, text enciphered from a single-byte code page, and malformed Base64, which must raise
 * CipherError with one exact message. Each data function feeds its rows to the test slot of the
 * same stem.
 */
#include "db/PasswordCipher.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Vectors computed once with an independent Blowfish/SHA-1 implementation
// (key = SHA-1 of the pass phrase, IV = E(0xFF x 8), CFB with 8-bit segments, Base64).
class tst_PasswordCipher : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a plaintext with its expected Base64 ciphertext. The rows cover one byte,
    // punctuation, non-ASCII text taken as UTF-8, and input longer than one block.
    void vectors_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("cipher");
        QTest::newRow("one byte") << "a" << "Ug==";
        QTest::newRow("admin") << "admin" << "Uv3BxwQ=";
        QTest::newRow("mixed case") << "Secret123" << "YFN9grtgLgmK";
        QTest::newRow("space") << "pass word!" << "QxHMYHoaSiaNPA==";
        QTest::newRow("quotes") << "O'Brien\"x" << "fGGf+LV+vjux";
        QTest::newRow("accents utf8") << QString::fromUtf8("Peña José") << "YxARG8KI8D8IHmc=";
        QTest::newRow("longer than blocks") << "0123456789abcdefghijklmnopqrstuvwxyz"
                                            << "A0t/roBmFY3J4KbZbhjmpCYHzcUCOg2oXufMCGymvIgHFMoI";
    }
    void vectors()
    {
        QFETCH(QString, plain);
        QFETCH(QString, cipher);
        // Both directions are checked, so a row passes only if encryption matches the vector
        // exactly and decryption restores the original text.
        QCOMPARE(EncryptText(plain), cipher);
        QCOMPARE(DecryptText(cipher), plain);
    }

    void emptyIsEmpty()
    {
        QCOMPARE(EncryptText(QString()), QString());
        QCOMPARE(DecryptText(QString()), QString());
    }

    void windows1252FromOlderInstallations()
    {
        // Enciphered from the single-byte code page of older installations.
        QCOMPARE(DecryptText(u"YxAj2w=="_s), QString::fromUtf8("Peña"));
    }

    void badBase64_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("length not multiple of 4") << "Uv3Bx";
        QTest::newRow("bad character") << "Uv3B*wQ=";
        QTest::newRow("padding inside") << "U=3BxwQ=";
        QTest::newRow("non-ascii") << QString::fromUtf8("Uv3Bxñ==");
    }
    void badBase64()
    {
        QFETCH(QString, text);
        // Every malformed row must throw CipherError whose what() is this exact text; if
        // DecryptText returns normally, the test fails.
        try {
            DecryptText(text);
            QFAIL("no error raised");
        } catch (const CipherError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Base64: Incorrect string format"));
        }
    }
};

QTEST_APPLESS_MAIN(tst_PasswordCipher)
#include "tst_PasswordCipher.moc"
