#include "config/IniFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Files of this process cannot grow beyond `bytes` while it lives; writing past it fails
// with EFBIG instead of killing the process. The kernel holds root to it too.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool active() const { return m_active; }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int){nullptr};
    bool m_active{false};
};

} // namespace

class tst_IniFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    void writeBytes(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readBytes(const QString &name)
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void tolerantReads()
    {
        const QByteArray text = "\xEF\xBB\xBF; a comment\r\n"
                                "[Servers]\r\n"
                                "Alpha=\r\n"
                                "\r\n"
                                "a line without equals\r\n"
                                "  beta  =  two words  \r\n"
                                "# another comment\r\n"
                                "ALPHA=shadowed\r\n"
                                "[Números]\r\n"
                                "Pe\xF1" "a=caf\xE9\r\n"
                                "Int=42\r\nHex=$1F\r\nBad=12x\r\nYes=1\r\nNo=0\r\nWord=true\r\n"
                                "[servers]\r\n"
                                "gamma=3";
        writeBytes(u"tolerant.ini"_s, text);
        const IniFile ini(path(u"tolerant.ini"_s));
        QCOMPARE(ini.readSection(u"SERVERS"_s), QStringList({u"Alpha"_s, u"beta"_s, u"gamma"_s}));
        QCOMPARE(ini.readString(u"servers"_s, u"BETA"_s), QStringLiteral("two words"));
        QCOMPARE(ini.readString(u"Servers"_s, u"alpha"_s), QString());
        QCOMPARE(ini.readString(QString::fromUtf8("Números"), QString::fromUtf8("Peña")), QString::fromUtf8("café"));
        const IniDocument doc = ini.read();
        QCOMPARE(doc.intValue(QString::fromUtf8("Números"), u"int"_s, 0), 42);
        QCOMPARE(doc.intValue(QString::fromUtf8("Números"), u"hex"_s, 0), 31);
        QCOMPARE(doc.intValue(QString::fromUtf8("Números"), u"bad"_s, 7), 7);
        QCOMPARE(doc.boolValue(QString::fromUtf8("Números"), u"yes"_s, false), true);
        QCOMPARE(doc.boolValue(QString::fromUtf8("Números"), u"no"_s, true), false);
        QCOMPARE(doc.boolValue(QString::fromUtf8("Números"), u"word"_s, false), true);
        QCOMPARE(doc.boolValue(QString::fromUtf8("Números"), u"missing"_s, true), true);
        QCOMPARE(doc.sectionNames().size(), 2);
    }

    void missingFileGivesDefaults()
    {
        const IniFile ini(path(u"nowhere/config.ini"_s));
        QCOMPARE(ini.readInteger(u"CONNECTION"_s, u"TYPE"_s, 0), 0);
        QCOMPARE(ini.readString(u"Language"_s, u"Language"_s, u"1"_s), QStringLiteral("1"));
        QVERIFY(ini.readSection(u"SERVERS"_s).isEmpty());
        QVERIFY(!ini.sectionExists(u"SERVERS"_s));
    }

    // The remembered-list rule: erase the section, write the current choice, then the list;
    // a key already present keeps its first position.
    void listSectionKeepsFirstPosition()
    {
        IniFile ini(path(u"list.ini"_s));
        ini.writeString(u"SERVERS"_s, u"A"_s, {});
        ini.writeString(u"SERVERS"_s, u"B"_s, {});
        ini.update([](IniDocument &doc) {
            doc.eraseSection(u"SERVERS"_s);
            for (const char *name : {"B", "A", "b", "C"})
                doc.setValue(u"SERVERS"_s, QString::fromLatin1(name), {});
        });
        QCOMPARE(ini.readSection(u"SERVERS"_s), QStringList({u"B"_s, u"A"_s, u"C"_s}));
    }

    void writesKeepLayoutAndOtherSections()
    {
        writeBytes(u"layout.ini"_s, "; header\n[First]\nx=1\n\n[Second]\ny=2\n; note\n");
        IniFile ini(path(u"layout.ini"_s));
        ini.writeString(u"first"_s, u"X"_s, u"10"_s);   // existing key: stays in place, keeps its spelling
        ini.writeString(u"First"_s, u"z"_s, u"3"_s);    // new key: end of its section, before the blank line
        ini.writeInteger(u"Third"_s, u"n"_s, -4);    // new section at the end
        ini.deleteKey(u"Second"_s, u"y"_s);
        QCOMPARE(readBytes(u"layout.ini"_s),
                 QByteArray("; header\n[First]\nx=10\nz=3\n\n[Second]\n; note\n[Third]\nn=-4\n"));
        ini.eraseSection(u"second"_s);
        QCOMPARE(ini.read().sectionNames(), QStringList({u"First"_s, u"Third"_s}));
        QCOMPARE(ini.readInteger(u"third"_s, u"N"_s, 0), -4);
    }

    // Two programs writing one after the other: each write re-reads, so neither loses the other's keys.
    void interleavedWritersLoseNothing()
    {
        IniFile console(path(u"shared.ini"_s));
        IniFile reports(path(u"shared.ini"_s));
        console.writeString(u"Layout"_s, u"Width"_s, u"800"_s);
        reports.writeString(u"Language"_s, u"Language"_s, u"2"_s);
        console.writeString(u"Layout"_s, u"Height"_s, u"600"_s);
        const IniDocument doc = IniFile(path(u"shared.ini"_s)).read();
        QCOMPARE(doc.value(u"Layout"_s, u"Width"_s), QStringLiteral("800"));
        QCOMPARE(doc.value(u"Layout"_s, u"Height"_s), QStringLiteral("600"));
        QCOMPARE(doc.value(u"Language"_s, u"Language"_s), QStringLiteral("2"));
    }

    void concurrentWritersLoseNothing()
    {
        constexpr int kKeys = 60;
        auto writer = [this](const QString &section) {
            IniFile ini(path(u"concurrent.ini"_s));
            for (int i = 0; i < kKeys; ++i)
                ini.writeInteger(section, QStringLiteral("k%1").arg(i), i);
        };
        std::thread a(writer, QStringLiteral("A"));
        std::thread b(writer, QStringLiteral("B"));
        a.join();
        b.join();
        const IniDocument doc = IniFile(path(u"concurrent.ini"_s)).read();
        QCOMPARE(doc.keys(u"A"_s).size(), kKeys);
        QCOMPARE(doc.keys(u"B"_s).size(), kKeys);
    }

    // A full disk, faked with a file-size limit that holds for root as well.
    void failedWriteLeavesFileWholeAndThrows()
    {
        writeBytes(u"full.ini"_s, "[A]\nx=1\n");
        IniFile ini(path(u"full.ini"_s));
        {
            const FileSizeLimit limit(64);
            QVERIFY(limit.active());
            QVERIFY_THROWS_EXCEPTION(IniWriteError, ini.writeString(u"A"_s, u"y"_s, QString(4096, u'v')));
        }
        QCOMPARE(readBytes(u"full.ini"_s), QByteArray("[A]\nx=1\n"));
        QCOMPARE(QDir(m_dir.path()).entryList({u"full.ini*"_s}, QDir::Files), QStringList({u"full.ini"_s, u"full.ini.lock"_s}));
        ini.writeString(u"A"_s, u"y"_s, u"2"_s);   // and the next write, with room, works
        QCOMPARE(ini.readString(u"A"_s, u"y"_s), QStringLiteral("2"));
    }

    // Remembered names become key names: every name comes back as it was written.
    void anyKeyNameRoundTrips_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"plain", "a=b", "=first", ";semicolon", "#hash", "[bracketed]", "mid;dle#x",
                                 "  padded\t", "50%", "%3D", "%25", "100%3d", "two\nlines\r", "=", "HOST\\SQLEXPRESS",
                                 "caf\xC3\xA9=t\xC3\xA9"})
            QTest::newRow(name) << QString::fromUtf8(name);
    }
    void anyKeyNameRoundTrips()
    {
        QFETCH(QString, name);
        IniFile ini(path(u"names.ini"_s));
        QFile::remove(ini.path());
        ini.update([&](IniDocument &doc) {
            doc.setValue(u"SERVERS"_s, u"first"_s, {});
            doc.setValue(u"SERVERS"_s, name, {});
            doc.setValue(u"SERVERS"_s, u"last"_s, {});
            doc.setValue(u"PWD"_s, name, u"c2VjcmV0"_s);
        });
        QCOMPARE(ini.readSection(u"SERVERS"_s), QStringList({u"first"_s, name, u"last"_s}));
        QCOMPARE(ini.readString(u"PWD"_s, name), QStringLiteral("c2VjcmV0"));
        QCOMPARE(ini.read().sectionNames(), QStringList({u"SERVERS"_s, u"PWD"_s}));
        ini.deleteKey(u"SERVERS"_s, name);
        QCOMPARE(ini.readSection(u"SERVERS"_s), QStringList({u"first"_s, u"last"_s}));
    }

    // Names that were already safe are written as before, and files written before read as before.
    void existingFilesKeepTheirMeaning()
    {
        const QByteArray text = "[SERVERS]\nHOST\\SQLEXPRESS=\n50%=\n%PATH%=\n[DBOFILES]\n/srv/db/a b.db=\n";
        writeBytes(u"old.ini"_s, text);
        IniFile ini(path(u"old.ini"_s));
        QCOMPARE(ini.readSection(u"SERVERS"_s), QStringList({u"HOST\\SQLEXPRESS"_s, u"50%"_s, u"%PATH%"_s}));
        QCOMPARE(ini.readSection(u"DBOFILES"_s), QStringList({u"/srv/db/a b.db"_s}));
        ini.writeString(u"Other"_s, u"k"_s, u"v"_s);
        QCOMPARE(readBytes(u"old.ini"_s), text + "[Other]\nk=v\n");
    }

    // Random bytes are no INI file: reported, never rewritten, and found out quickly.
    void unreadableFileIsReportedAndNeverRewritten_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("size");   // a sparse file of this size instead of bytes
        QByteArray random(1 << 20, Qt::Uninitialized);
        QRandomGenerator generator(2009);
        generator.fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
        QTest::newRow("1 MiB of random bytes") << random << qint64(0);
        QTest::newRow("text with a control byte") << QByteArray("[A]\nx=1\n\x01\n") << qint64(0);
        QTest::newRow("50 MiB") << QByteArray() << qint64(50) * 1024 * 1024;
    }
    void unreadableFileIsReportedAndNeverRewritten()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, size);
        {
            QFile f(path(u"bad.ini"_s));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            if (size)
                QVERIFY(f.resize(size));
        }
        const QByteArray before = readBytes(u"bad.ini"_s);
        IniFile ini(path(u"bad.ini"_s));
        const IniDocument doc = ini.read();
        QVERIFY(!doc.isReadable());
        QVERIFY(!doc.error().isEmpty());
        QVERIFY(doc.sectionNames().isEmpty());
        QCOMPARE(ini.readInteger(u"CONNECTION"_s, u"TYPE"_s, 7), 7);
        try {
            ini.writeString(u"CONNECTION"_s, u"TYPE"_s, u"1"_s);
            QFAIL("an unreadable file was rewritten");
        } catch (const IniUnreadableError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(path(u"bad.ini"_s)), e.what());
        }
        QVERIFY_THROWS_EXCEPTION(IniWriteError, ini.deleteKey(u"A"_s, u"x"_s));
        QVERIFY(readBytes(u"bad.ini"_s) == before);
    }

    void unwritableTargetThrows()
    {
        // A folder where the file should be: the rename cannot succeed, even as root.
        QVERIFY(QDir().mkpath(path(u"dir.ini"_s)));
        IniFile ini(path(u"dir.ini"_s));
        QVERIFY_THROWS_EXCEPTION(IniWriteError, ini.writeString(u"A"_s, u"x"_s, u"1"_s));
    }

    void hostileInputNeverBreaksParsing()
    {
        QByteArray junk;
        for (int i = 0; i < 20000; ++i)
            junk += char((i * 7919) % 256);
        junk += "\n[\n]\n[]\n=value\n[Ok]\nk=v\n";
        const IniDocument doc = IniDocument::parse(junk);
        QCOMPARE(doc.value(u"Ok"_s, u"k"_s), QStringLiteral("v"));
        QVERIFY(!IniDocument::parse(doc.serialize()).sectionNames().isEmpty());

        // Many sections and many keys: lookups stay linear (a quadratic reader takes minutes here).
        QByteArray big;
        for (int i = 0; i < 100000; ++i)
            big += "[S" + QByteArray::number(i) + "]\n";
        big += "[Keys]\n";
        for (int i = 0; i < 100000; ++i)
            big += "k" + QByteArray::number(i) + "=x\n";
        const IniDocument large = IniDocument::parse(big);
        QCOMPARE(large.sectionNames().size(), 100001);
        QCOMPARE(large.keys(u"keys"_s).size(), 100000);
        QCOMPARE(large.value(u"s99999"_s, u"none"_s, u"d"_s), QStringLiteral("d"));
    }
};

QTEST_GUILESS_MAIN(tst_IniFile)
#include "tst_IniFile.moc"
