#include "config/IniFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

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

private slots:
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
        writeBytes("tolerant.ini", text);
        const IniFile ini(path("tolerant.ini"));
        QCOMPARE(ini.readSection("SERVERS"), QStringList({"Alpha", "beta", "gamma"}));
        QCOMPARE(ini.readString("servers", "BETA"), QStringLiteral("two words"));
        QCOMPARE(ini.readString("Servers", "alpha"), QString());
        QCOMPARE(ini.readString(QString::fromUtf8("Números"), QString::fromUtf8("Peña")), QString::fromUtf8("café"));
        const IniDocument doc = ini.read();
        QCOMPARE(doc.intValue(QString::fromUtf8("Números"), "int", 0), 42);
        QCOMPARE(doc.intValue(QString::fromUtf8("Números"), "hex", 0), 31);
        QCOMPARE(doc.intValue(QString::fromUtf8("Números"), "bad", 7), 7);
        QCOMPARE(doc.boolValue(QString::fromUtf8("Números"), "yes", false), true);
        QCOMPARE(doc.boolValue(QString::fromUtf8("Números"), "no", true), false);
        QCOMPARE(doc.boolValue(QString::fromUtf8("Números"), "word", false), true);
        QCOMPARE(doc.boolValue(QString::fromUtf8("Números"), "missing", true), true);
        QCOMPARE(doc.sectionNames().size(), 2);
    }

    void missingFileGivesDefaults()
    {
        const IniFile ini(path("nowhere/config.ini"));
        QCOMPARE(ini.readInteger("CONNECTION", "TYPE", 0), 0);
        QCOMPARE(ini.readString("Language", "Language", "1"), QStringLiteral("1"));
        QVERIFY(ini.readSection("SERVERS").isEmpty());
        QVERIFY(!ini.sectionExists("SERVERS"));
    }

    // The remembered-list rule: erase the section, write the current choice, then the list;
    // a key already present keeps its first position.
    void listSectionKeepsFirstPosition()
    {
        IniFile ini(path("list.ini"));
        ini.writeString("SERVERS", "A", {});
        ini.writeString("SERVERS", "B", {});
        ini.update([](IniDocument &doc) {
            doc.eraseSection("SERVERS");
            for (const char *name : {"B", "A", "b", "C"})
                doc.setValue("SERVERS", name, {});
        });
        QCOMPARE(ini.readSection("SERVERS"), QStringList({"B", "A", "C"}));
    }

    void writesKeepLayoutAndOtherSections()
    {
        writeBytes("layout.ini", "; header\n[First]\nx=1\n\n[Second]\ny=2\n; note\n");
        IniFile ini(path("layout.ini"));
        ini.writeString("first", "X", "10");   // existing key: stays in place, keeps its spelling
        ini.writeString("First", "z", "3");    // new key: end of its section, before the blank line
        ini.writeInteger("Third", "n", -4);    // new section at the end
        ini.deleteKey("Second", "y");
        QCOMPARE(readBytes("layout.ini"),
                 QByteArray("; header\n[First]\nx=10\nz=3\n\n[Second]\n; note\n[Third]\nn=-4\n"));
        ini.eraseSection("second");
        QCOMPARE(ini.read().sectionNames(), QStringList({"First", "Third"}));
        QCOMPARE(ini.readInteger("third", "N", 0), -4);
    }

    // Two programs writing one after the other: each write re-reads, so neither loses the other's keys.
    void interleavedWritersLoseNothing()
    {
        IniFile console(path("shared.ini"));
        IniFile reports(path("shared.ini"));
        console.writeString("Layout", "Width", "800");
        reports.writeString("Language", "Language", "2");
        console.writeString("Layout", "Height", "600");
        const IniDocument doc = IniFile(path("shared.ini")).read();
        QCOMPARE(doc.value("Layout", "Width"), QStringLiteral("800"));
        QCOMPARE(doc.value("Layout", "Height"), QStringLiteral("600"));
        QCOMPARE(doc.value("Language", "Language"), QStringLiteral("2"));
    }

    void concurrentWritersLoseNothing()
    {
        constexpr int kKeys = 60;
        auto writer = [this](const QString &section) {
            IniFile ini(path("concurrent.ini"));
            for (int i = 0; i < kKeys; ++i)
                ini.writeInteger(section, QStringLiteral("k%1").arg(i), i);
        };
        std::thread a(writer, QStringLiteral("A"));
        std::thread b(writer, QStringLiteral("B"));
        a.join();
        b.join();
        const IniDocument doc = IniFile(path("concurrent.ini")).read();
        QCOMPARE(doc.keys("A").size(), kKeys);
        QCOMPARE(doc.keys("B").size(), kKeys);
    }

    // A full disk, faked with a file-size limit that holds for root as well.
    void failedWriteLeavesFileWholeAndThrows()
    {
        writeBytes("full.ini", "[A]\nx=1\n");
        IniFile ini(path("full.ini"));
        {
            const FileSizeLimit limit(64);
            QVERIFY(limit.active());
            QVERIFY_THROWS_EXCEPTION(IniWriteError, ini.writeString("A", "y", QString(4096, u'v')));
        }
        QCOMPARE(readBytes("full.ini"), QByteArray("[A]\nx=1\n"));
        QCOMPARE(QDir(m_dir.path()).entryList({"full.ini*"}, QDir::Files), QStringList({"full.ini", "full.ini.lock"}));
        ini.writeString("A", "y", "2");   // and the next write, with room, works
        QCOMPARE(ini.readString("A", "y"), QStringLiteral("2"));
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
        IniFile ini(path("names.ini"));
        QFile::remove(ini.path());
        ini.update([&](IniDocument &doc) {
            doc.setValue("SERVERS", "first", {});
            doc.setValue("SERVERS", name, {});
            doc.setValue("SERVERS", "last", {});
            doc.setValue("PWD", name, "c2VjcmV0");
        });
        QCOMPARE(ini.readSection("SERVERS"), QStringList({"first", name, "last"}));
        QCOMPARE(ini.readString("PWD", name), QStringLiteral("c2VjcmV0"));
        QCOMPARE(ini.read().sectionNames(), QStringList({"SERVERS", "PWD"}));
        ini.deleteKey("SERVERS", name);
        QCOMPARE(ini.readSection("SERVERS"), QStringList({"first", "last"}));
    }

    // Names that were already safe are written as before, and files written before read as before.
    void existingFilesKeepTheirMeaning()
    {
        const QByteArray text = "[SERVERS]\nHOST\\SQLEXPRESS=\n50%=\n%PATH%=\n[DBOFILES]\n/srv/db/a b.db=\n";
        writeBytes("old.ini", text);
        IniFile ini(path("old.ini"));
        QCOMPARE(ini.readSection("SERVERS"), QStringList({"HOST\\SQLEXPRESS", "50%", "%PATH%"}));
        QCOMPARE(ini.readSection("DBOFILES"), QStringList({"/srv/db/a b.db"}));
        ini.writeString("Other", "k", "v");
        QCOMPARE(readBytes("old.ini"), text + "[Other]\nk=v\n");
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
            QFile f(path("bad.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            if (size)
                QVERIFY(f.resize(size));
        }
        const QByteArray before = readBytes("bad.ini");
        IniFile ini(path("bad.ini"));
        const IniDocument doc = ini.read();
        QVERIFY(!doc.isReadable());
        QVERIFY(!doc.error().isEmpty());
        QVERIFY(doc.sectionNames().isEmpty());
        QCOMPARE(ini.readInteger("CONNECTION", "TYPE", 7), 7);
        try {
            ini.writeString("CONNECTION", "TYPE", "1");
            QFAIL("an unreadable file was rewritten");
        } catch (const IniUnreadableError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(path("bad.ini")), e.what());
        }
        QVERIFY_THROWS_EXCEPTION(IniWriteError, ini.deleteKey("A", "x"));
        QVERIFY(readBytes("bad.ini") == before);
    }

    void unwritableTargetThrows()
    {
        // A folder where the file should be: the rename cannot succeed, even as root.
        QVERIFY(QDir().mkpath(path("dir.ini")));
        IniFile ini(path("dir.ini"));
        QVERIFY_THROWS_EXCEPTION(IniWriteError, ini.writeString("A", "x", "1"));
    }

    void hostileInputNeverBreaksParsing()
    {
        QByteArray junk;
        for (int i = 0; i < 20000; ++i)
            junk += char((i * 7919) % 256);
        junk += "\n[\n]\n[]\n=value\n[Ok]\nk=v\n";
        const IniDocument doc = IniDocument::parse(junk);
        QCOMPARE(doc.value("Ok", "k"), QStringLiteral("v"));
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
        QCOMPARE(large.keys("keys").size(), 100000);
        QCOMPARE(large.value("s99999", "none", "d"), QStringLiteral("d"));
    }
};

QTEST_GUILESS_MAIN(tst_IniFile)
#include "tst_IniFile.moc"
