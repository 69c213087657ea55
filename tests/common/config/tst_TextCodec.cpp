#include "config/TextCodec.h"

#include <QTest>

class tst_TextCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("PC01\tAula") << "PC01\tAula";
        QTest::newRow("utf8") << QByteArray("Pe\xC3\xB1" "a") << QString::fromUtf8("Peña");
        QTest::newRow("cp1252") << QByteArray("Pe\xF1" "a") << QString::fromUtf8("Peña");
        QTest::newRow("cp1252 euro and quotes") << QByteArray("\x80 \x93x\x94") << QString::fromUtf8("€ “x”");
        QTest::newRow("truncated utf8 is cp1252") << QByteArray("a\xC3") << QString::fromUtf8("aÃ");
        QTest::newRow("overlong is cp1252") << QByteArray("\xC0\xAF") << QString::fromUtf8("À¯");
        QTest::newRow("surrogate is cp1252") << QByteArray("\xED\xA0\x80") << QString::fromUtf8("í\u00A0€");
        QTest::newRow("4-byte utf8") << QByteArray("\xF0\x9F\x98\x80") << QString::fromUtf8("😀");
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(TextCodec::decode(bytes), text);
    }

    void asciiUpperLeavesOtherLetters()
    {
        QCOMPARE(TextCodec::asciiUpper(QString::fromUtf8("pc-ñ01i")), QString::fromUtf8("PC-ñ01I"));
    }
};

QTEST_GUILESS_MAIN(tst_TextCodec)
#include "tst_TextCodec.moc"
