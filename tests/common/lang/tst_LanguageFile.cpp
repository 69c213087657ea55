/*
 * Tests LanguageFile, the reader of language catalogues. A catalogue has INI-style sections whose
 * values hold one text per language, each followed by a delimiter. Most cases call parse on bytes
 * in memory. load is tried only on a missing file and an oversized one. The cases cover how texts
 * are split and numbered from 1, how the delimiter is chosen, encodings and line ends, line-break
 * escapes in Multilines, how languages are counted, and the limits kept on large or malformed
 * input.
 */
#include "lang/LanguageFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

using Section = LanguageFile::Section;

class tst_LanguageFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lookup_data();
    void lookup();
    void languageNames_data();
    void languageNames();
    void lineBreakEscapes_data();
    void lineBreakEscapes();
    void missingFileIsEmpty();
    void oversizedFileIsIgnored();
    void hostileInputIsBounded();
};

void tst_LanguageFile::lookup_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("expected");

    const int strings = int(Section::Strings);
    const int multilines = int(Section::Multilines);
    // The names section declares three languages, so language 3 is in range even where a value
    // holds fewer texts.
    const QByteArray names = "[Language names - for internal use only!]\nLanguage_1=Es\nLanguage_2=En\nLanguage_3=De\n";

    QTest::newRow("each text followed by the delimiter")
        << QByteArray("[Strings]\nA=Hola%Hello%\n") << strings << "A" << 2 << "Hello";
    QTest::newRow("missing final delimiter")
        << QByteArray("[Strings]\nA=Hola%Hello\n") << strings << "A" << 2 << "Hello";
    // There are three names but only one text, so language 3 gives an empty string rather than
    // falling back to another language.
    QTest::newRow("fewer texts than languages")
        << (names + "[Strings]\nA=Hola%\n") << strings << "A" << 3 << "";
    // "%%" leaves an empty second slot, so language 2 is empty. The next row shows that Hallo
    // keeps its third position.
    QTest::newRow("empty middle text")
        << QByteArray("[Strings]\nA=Hola%%Hallo%\n") << strings << "A" << 2 << "";
    QTest::newRow("text after an empty one")
        << QByteArray("[Strings]\nA=Hola%%Hallo%\n") << strings << "A" << 3 << "Hallo";
    // Languages are numbered from 1, so 0 gives an empty string.
    QTest::newRow("language 0") << QByteArray("[Strings]\nA=Hola%\n") << strings << "A" << 0 << "";
    QTest::newRow("missing key") << QByteArray("[Strings]\nA=Hola%\n") << strings << "B" << 1 << "";
    // With | as the delimiter, % is ordinary text.
    QTest::newRow("own delimiter keeps % in texts")
        << QByteArray("[OPTIONS]\nDELIMITER=|\n[Strings]\nA=50%|half|\n") << strings << "A" << 1 << "50%";
    // An empty DELIMITER falls back to %, so "x%y%" splits into two texts.
    QTest::newRow("empty delimiter means %")
        << QByteArray("[OPTIONS]\nDELIMITER=\n[Strings]\nA=x%y%\n") << strings << "A" << 2 << "y";
    // OPTIONS comes after the value it splits and still applies, so the split happens only after
    // the whole file is read.
    QTest::newRow("delimiter after the texts it splits")
        << QByteArray("[Strings]\nA=x;y;\n[OPTIONS]\nDELIMITER=;\n") << strings << "A" << 2 << "y";
    // The carriage return is stripped, so the text has no trailing \r.
    QTest::newRow("CRLF line ends")
        << QByteArray("[Strings]\r\nA=Hola%Hello%\r\nB=x%\r\n") << strings << "A" << 2 << "Hello";
    QTest::newRow("CRLF, last text without delimiter")
        << QByteArray("[Strings]\r\nA=Hola%Hello\r\n") << strings << "A" << 2 << "Hello";
    // The UTF-8 byte-order mark is skipped, so the first section header is still recognised.
    QTest::newRow("byte-order mark")
        << QByteArray("\xEF\xBB\xBF[Strings]\nA=Hola%\n") << strings << "A" << 1 << "Hola";
    // 0xF3 on its own is not valid UTF-8, so the file is read as Windows-1252. The next row gets
    // the same text from UTF-8 bytes.
    QTest::newRow("Windows-1252")
        << QByteArray("[Strings]\nAtencion=Atenci\xF3n%Attention%\n") << strings << "Atencion" << 1
        << QString::fromUtf8("Atención");
    QTest::newRow("UTF-8")
        << QByteArray("[Strings]\nAtencion=Atenci\xC3\xB3n%Attention%\n") << strings << "Atencion" << 1
        << QString::fromUtf8("Atención");
    QTest::newRow("section and key without regard to case")
        << QByteArray("[STRINGS]\nATENCION=x%y%\n") << strings << "atencion" << 2 << "y";
    // When a key is repeated, its first line wins.
    QTest::newRow("first of a repeated key")
        << QByteArray("[Strings]\nA=first%\nA=second%\n") << strings << "A" << 1 << "first";
    // In Multilines, backslash-n becomes a line break.
    QTest::newRow("Multilines decode line breaks")
        << QByteArray("[Multilines]\nM=uno\\ndos%one\\ntwo%\n") << multilines << "M" << 2 << "one\ntwo";
    // In Multilines, a doubled backslash becomes one backslash, and a backslash before any other
    // letter stays as it is.
    QTest::newRow("Multilines keep other backslashes")
        << QByteArray("[Multilines]\nM=C:\\\\new\\temp%\n") << multilines << "M" << 1 << "C:\\new\\temp";
    // Strings values are not decoded at all, so the backslash-n stays as two characters.
    QTest::newRow("Strings are verbatim")
        << QByteArray("[Strings]\nS=a\\nb%\n") << strings << "S" << 1 << "a\\nb";
}

void tst_LanguageFile::lookup()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, section);
    QFETCH(QString, key);
    QFETCH(int, language);
    QFETCH(QString, expected);

    // Every row must parse as loaded, including the rows that expect an empty text.
    const LanguageFile file = LanguageFile::parse(bytes);
    QVERIFY(file.isLoaded());
    QCOMPARE(file.text(Section(section), key, language), expected);
}

void tst_LanguageFile::languageNames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QChar>("delimiter");

    QTest::newRow("names section")
        << QByteArray("[Language names - for internal use only!]\nLanguage_1=Espa\xF1ol\nLanguage_2=English\n"
                      "[Strings]\nA=a%b%c%\n")
        << QStringList{QString::fromUtf8("Español"), u"English"_s} << QChar(u'%');
    // Languages are numbered by the key suffix. Language_3 and Language_1 with a gap give three
    // names, the second empty. Language_0, a non-numeric suffix, an overflowing number and other
    // keys are ignored. The section header is matched in any case.
    QTest::newRow("gap and junk keys")
        << QByteArray("[language names - for internal use only!]\nLanguage_3=De\nLanguage_1=Es\n"
                      "Language_0=x\nLanguage_abc=y\nLanguage_99999999999=z\nOther=w\n")
        << QStringList{u"Es"_s, u""_s, u"De"_s} << QChar(u'%');
    // With no names section, the count is the largest number of texts in any one value. "x#y#z"
    // gives 3, the last text needing no delimiter, and the names stay empty. The delimiter is the
    // first character of "#|".
    QTest::newRow("no names: most texts of any value")
        << QByteArray("[OPTIONS]\nDELIMITER=#|\n[Captions]\nA=x#\n[Hints]\nB=x#y#z\n")
        << QStringList{u""_s, u""_s, u""_s} << QChar(u'#');
    // An empty file has no languages and keeps % as its delimiter.
    QTest::newRow("empty file") << QByteArray() << QStringList{} << QChar(u'%');
}

void tst_LanguageFile::languageNames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    QFETCH(QChar, delimiter);

    const LanguageFile file = LanguageFile::parse(bytes);
    QCOMPARE(file.languageCount(), names.size());
    QCOMPARE(file.languageNames(), names);
    QCOMPARE(file.delimiter(), delimiter);
}

void tst_LanguageFile::lineBreakEscapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");

    QTest::newRow("line break") << "uno\ndos" << "uno\\ndos";
    QTest::newRow("CRLF becomes one break") << "uno\r\ndos" << "uno\\ndos";
    // The backslash is doubled so that decoding does not turn the "\n" inside a path into a line
    // break.
    QTest::newRow("backslash before n") << "C:\\new" << "C:\\\\new";
    QTest::newRow("trailing backslash") << "a\\" << "a\\\\";
    QTest::newRow("plain") << "nada" << "nada";
}

void tst_LanguageFile::lineBreakEscapes()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);

    // Each row is checked both ways, so encode followed by decode gives back the text without its
    // \r characters.
    QCOMPARE(LanguageFile::encodeLineBreaks(text), encoded);
    QString expected = text;
    expected.remove(QLatin1Char('\r'));
    QCOMPARE(LanguageFile::decodeLineBreaks(encoded), expected);
}

void tst_LanguageFile::missingFileIsEmpty()
{
    QTemporaryDir dir;
    // load on a path that does not exist gives an unloaded file with zero languages and empty
    // texts.
    const LanguageFile file = LanguageFile::load(dir.filePath(u"FrmNada.sil"_s));
    QVERIFY(!file.isLoaded());
    QCOMPARE(file.languageCount(), 0);
    QCOMPARE(file.text(Section::Strings, u"Atencion"_s, 1), QString());
}

void tst_LanguageFile::oversizedFileIsIgnored()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"FrmGrande.sil"_s);
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The file starts with a valid catalogue, so its size, just over 4 MiB, is the only reason
    // load refuses it as a whole.
    out.write("[Strings]\nA=Hola%\n");
    out.write(QByteArray(4 * 1024 * 1024, ';'));
    out.close();

    const LanguageFile file = LanguageFile::load(path);
    QVERIFY(!file.isLoaded());
    QCOMPARE(file.text(Section::Strings, u"A"_s, 1), QString());
}

void tst_LanguageFile::hostileInputIsBounded()
{
    // A value of a million delimiters must not become a million languages.
    const QByteArray manyDelimiters = "[Strings]\nA=" + QByteArray(1'000'000, '%') + "\n";
    const LanguageFile flood = LanguageFile::parse(manyDelimiters);
    // The count stops at 256. Language 1 is empty because every slot in the value is empty.
    QCOMPARE(flood.languageCount(), 256);
    QCOMPARE(flood.text(Section::Strings, u"A"_s, 1), QString());

    // Random bytes, NULs and stray brackets: no crash, and what parses is usable.
    QRandomGenerator random(2009);
    for (int round = 0; round < 50; ++round) {
        QByteArray bytes(4096, '\0');
        for (char &c : bytes) {
            const quint32 r = random.bounded(10);
            // With r from 0 to 9, 20% of the bytes are %, 10% each are newline, '=' and '[', and
            // the other 50% are any byte at all.
            c = r < 2 ? '%' : r < 3 ? '\n' : r < 4 ? '=' : r < 5 ? '[' : char(random.bounded(256));
        }
        const LanguageFile file = LanguageFile::parse("[Captions]\n" + bytes);
        QVERIFY(file.languageCount() <= 256);
        // Reading every key at the highest language must not crash. The texts themselves are
        // ignored.
        for (const QString &key : file.keys(Section::Captions))
            file.text(Section::Captions, key, file.languageCount());
    }

    // A large but plausible file (a few thousand keys, ten languages) loads quickly.
    QByteArray big = "[Language names - for internal use only!]\n";
    for (int n = 1; n <= 10; ++n)
        big += "Language_" + QByteArray::number(n) + "=L" + QByteArray::number(n) + "\n";
    big += "[Strings]\n";
    // The file has 5000 keys with ten texts each, 50,000 texts in all, to be parsed within 5 s.
    for (int k = 0; k < 5000; ++k) {
        big += "Clave" + QByteArray::number(k) + "=";
        for (int n = 1; n <= 10; ++n)
            big += "texto " + QByteArray::number(k) + " " + QByteArray::number(n) + "%";
        big += "\n";
    }
    QElapsedTimer timer;
    timer.start();
    const LanguageFile file = LanguageFile::parse(big);
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed()) + u" ms"_s));
    QCOMPARE(file.languageCount(), 10);
    // The last language of the last key is read to check that nothing is cut off at either end.
    QCOMPARE(file.text(Section::Strings, u"Clave4999"_s, 10), QStringLiteral("texto 4999 10"));
}

QTEST_GUILESS_MAIN(tst_LanguageFile)
#include "tst_LanguageFile.moc"
