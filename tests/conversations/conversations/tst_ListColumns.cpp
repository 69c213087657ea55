/*
 * Checks how ListColumns reads and writes a tree's column widths and sort mark through an ini
 * section named after the control's object name followed by "0". Every test starts without
 * config.ini. makeList builds a three-column list whose sections are all 75 pixels wide, so a
 * width read back as 50 shows that reading replaced it with the default. The reading rows cover a
 * missing file, stored values, a lower-case section name, a sort column past the list and unusable
 * numbers. The writing tests check what is kept, what is replaced and a round trip.
 */
#include "config/IniFile.h"
#include "ui/ListColumns.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

class tst_ListColumns : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString iniPath() const { return m_dir.filePath(u"config.ini"_s); }
    void writeIni(const QByteArray &text)
    {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    static QList<int> widths(const QTreeWidget &list)
    {
        QList<int> out;
        for (int column = 0; column < list.columnCount(); ++column)
            out << list.header()->sectionSize(column);
        return out;
    }
    // A column without a mark reads as -1, so a list with no mark gives {-1, -1, -1}.
    static QList<int> marks(const QHeaderView *header)
    {
        QList<int> out;
        for (int column = 0; column < header->count(); ++column)
            out << ListColumns::sortMark(header, column);
        return out;
    }
    // The object name selects the section "JvListViewMensajes0". With the last section not
    // stretched, each width stays as set.
    static void makeList(QTreeWidget &list)
    {
        list.setObjectName("JvListViewMensajes");
        list.setColumnCount(3);
        list.header()->setStretchLastSection(false);
        for (int column = 0; column < 3; ++column)
            list.header()->resizeSection(column, 75);
    }

private Q_SLOTS:
    // m_dir lives as long as the test object, so the file is removed before each test to keep one
    // test's writes out of the next.
    void init() { QFile::remove(iniPath()); }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QList<int>>("marks");
        QTest::newRow("no file") << QByteArray() << QList<int>{50, 50, 50} << QList<int>{-1, -1, -1};
        // Width2 is missing and falls back to 50; ColumnSort=2 with Sort=1 puts mark 1 on column
        // 2.
        QTest::newRow("stored") << QByteArray("[JvListViewMensajes0]\nWidth0=120\nWidth1=100\nColumnSort=2\nSort=1\n")
                                << QList<int>{120, 100, 50} << QList<int>{-1, -1, 1};
        // The section name in lower case still matches, and Sort without ColumnSort puts its mark
        // on column 0.
        QTest::newRow("mark without column: column 0")
            << QByteArray("[jvlistviewmensajes0]\nSort=0\n") << QList<int>{50, 50, 50} << QList<int>{0, -1, -1};
        // ColumnSort=7 on a three-column list leaves every column unmarked.
        QTest::newRow("column past the list") << QByteArray("[JvListViewMensajes0]\nColumnSort=7\nSort=1\n")
                                              << QList<int>{50, 50, 50} << QList<int>{-1, -1, -1};
        // "abc" gives the default 50, -40 becomes 0, 99999999 is capped at MaxWidth, and a
        // non-numeric ColumnSort leaves no mark.
        QTest::newRow("hostile values")
            << QByteArray("[JvListViewMensajes0]\nWidth0=abc\nWidth1=-40\nWidth2=99999999\nColumnSort=x\n")
            << QList<int>{50, 0, ListColumns::MaxWidth} << QList<int>{-1, -1, -1};
    }
    void reading()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QList<int>, widths);
        QFETCH(QList<int>, marks);
        if (!ini.isEmpty())
            writeIni(ini);
        QTreeWidget list;
        makeList(list);
        // Every row expects -1 on column 1, which shows that reading clears a mark already shown.
        ListColumns::setSortMark(list.header(), 1, 0);   // replaced by what is stored
        ListColumns::LeerColumnas(IniFile(iniPath()), &list);
        QCOMPARE(tst_ListColumns::widths(list), widths);
        QCOMPARE(tst_ListColumns::marks(list.header()), marks);
    }

    void writingKeepsTheStoredMarkWhenNoneIsShown()
    {
        writeIni("[JvListViewMensajes0]\nColumnSort=1\nSort=0\n");
        QTreeWidget list;
        makeList(list);
        list.header()->resizeSection(2, 33);
        IniFile ini(iniPath());
        ListColumns::GuardarColumnas(ini, &list);
        // With no mark shown, the stored ColumnSort=1 and Sort=0 survive the save, while the
        // widths are the current 75 and 33.
        QCOMPARE(ini.readInteger(u"JvListViewMensajes0"_s, u"Width0"_s, 0), 75);
        QCOMPARE(ini.readInteger(u"JvListViewMensajes0"_s, u"Width2"_s, 0), 33);
        QCOMPARE(ini.readInteger(u"JvListViewMensajes0"_s, u"ColumnSort"_s, -9), 1);
        QCOMPARE(ini.readInteger(u"JvListViewMensajes0"_s, u"Sort"_s, -9), 0);

        // Once a mark is shown, saving replaces the stored pair with its column and value.
        ListColumns::setSortMark(list.header(), 2, 1);
        ListColumns::GuardarColumnas(ini, &list);
        QCOMPARE(ini.readInteger(u"JvListViewMensajes0"_s, u"ColumnSort"_s, -9), 2);
        QCOMPARE(ini.readInteger(u"JvListViewMensajes0"_s, u"Sort"_s, -9), 1);

        // A round trip through a fresh list gives the same layout.
        QTreeWidget again;
        makeList(again);
        ListColumns::LeerColumnas(ini, &again);
        QCOMPARE(widths(again), widths(list));
        QCOMPARE(marks(again.header()), marks(list.header()));
    }

    void headerControlUsesItsOwnName()
    {
        QTreeWidget list;
        makeList(list);
        list.header()->setObjectName("JvContenidoHeaderStringGrid");
        writeIni("[JvContenidoHeaderStringGrid0]\nWidth0=350\n");
        IniFile ini(iniPath());
        // When the header itself is passed, its own object name picks the section. Width1 is
        // absent and reads as 50, which is then saved back.
        ListColumns::LeerColumnas(ini, list.header());
        QCOMPARE(list.header()->sectionSize(0), 350);
        ListColumns::GuardarColumnas(ini, list.header());
        QVERIFY(!ini.sectionExists(u"JvListViewMensajes0"_s));
        QCOMPARE(ini.readInteger(u"JvContenidoHeaderStringGrid0"_s, u"Width1"_s, 0), 50);
    }
};

QTEST_MAIN(tst_ListColumns)
#include "tst_ListColumns.moc"
