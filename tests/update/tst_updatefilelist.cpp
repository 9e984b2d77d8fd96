#include "update/UpdateFileList.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Entries as "name|checksum"; a set NeedsUpdate would show as a trailing "*".
QStringList entries(const TUpdateFileList &list)
{
    QStringList out;
    for (qsizetype i = 0; i < list.count(); ++i) {
        const TUpdateFile &f = list.at(i);
        out << f.FileName + QLatin1Char('|') + f.Checksum + (f.NeedsUpdate ? QStringLiteral("*") : QString());
    }
    return out;
}

} // namespace

class TestUpdateFileList : public QObject
{
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void loadFromFileAppendsAndIgnoresMissingPath();
};

void TestUpdateFileList::reads_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("CR LF")
        << QByteArray("[General]\r\nFileCount=2\r\n[File0]\r\nFileName=veltrano.exe\r\nChecksum=aa\r\n"
                      "[File1]\r\nFileName=data\\pages.dat\r\nChecksum=bb\r\n")
        << QStringList{"veltrano.exe|aa", "data\\pages.dat|bb"};
    QTest::newRow("LF and CR line ends")
        << QByteArray("[General]\nFileCount=2\r[File0]\nFileName=a\rChecksum=1\n[File1]\r\nFileName=b\nChecksum=2")
        << QStringList{"a|1", "b|2"};
    QTest::newRow("case of sections and keys, blanks around =")
        << QByteArray("[ general ]\r\n  filecount  =  2 \r\n[FILE0]\r\nFILENAME = a.dll\r\nchecksum=ABC\r\n"
                      "[file1]\r\n\tFileName\t=\tsub/b.txt \x01\r\nCHECKSUM =def\r\n")
        << QStringList{"a.dll|ABC", "sub/b.txt|def"};
    QTest::newRow("comments and lines before the first section")
        << QByteArray("FileCount=5\r\n; note\r\n[General]\r\n;FileCount=9\r\nFileCount=1\r\n\r\n"
                      "[File0]\r\n  ; FileName=commented\r\nFileName=a\r\nChecksum=1\r\n")
        << QStringList{"a|1"};
    QTest::newRow("FileCount 0")
        << QByteArray("[General]\r\nFileCount=0\r\n[File0]\r\nFileName=a\r\n") << QStringList{};
    QTest::newRow("FileCount missing")
        << QByteArray("[General]\r\nCount=1\r\n[File0]\r\nFileName=a\r\n") << QStringList{};
    QTest::newRow("FileCount not a number")
        << QByteArray("[General]\r\nFileCount=zwei\r\n[File0]\r\nFileName=a\r\n") << QStringList{};
    QTest::newRow("FileCount negative")
        << QByteArray("[General]\r\nFileCount=-1\r\n[File0]\r\nFileName=a\r\n") << QStringList{};
    QTest::newRow("no General section")
        << QByteArray("[File0]\r\nFileName=a\r\nChecksum=1\r\n") << QStringList{};
    QTest::newRow("missing sections and keys read empty")
        << QByteArray("[General]\r\nFileCount=4\r\n[File0]\r\nFileName=a\r\nChecksum=1\r\n"
                      "[File01]\r\nFileName=leading zero\r\n[File2]\r\nChecksum=3\r\n")
        << QStringList{"a|1", "|", "|3", "|"};
    QTest::newRow("other keys and sections beyond the count ignored")
        << QByteArray("[General]\r\nFileCount=1\r\nVersion=1.2\r\n[File0]\r\nSize=12\r\nFileName=a\r\n"
                      "Checksum=1\r\n[File1]\r\nFileName=b\r\nChecksum=2\r\n")
        << QStringList{"a|1"};
    QTest::newRow("value is everything after the first =, first setting wins")
        << QByteArray("[General]\r\nFileCount=1\r\n[File0]\r\nFileName=a=b.txt\r\nFileName=c\r\nChecksum=1\r\n")
        << QStringList{"a=b.txt|1"};
    QTest::newRow("Windows-1252 names")
        << QByteArray("[General]\r\nFileCount=1\r\n[File0]\r\nFileName=M\xfcsik\x80.txt\r\nChecksum=1\r\n")
        << QStringList{QStringLiteral("Müsik€.txt|1")};
    // Announcing far more entries than there are sections must not allocate
    // them all; the entries that are there and one empty one are enough.
    QTest::newRow("absurd FileCount")
        << QByteArray("[General]\r\nFileCount=2000000000\r\n[File0]\r\nFileName=a\r\nChecksum=1\r\n")
        << QStringList{"a|1", "|"};
}

void TestUpdateFileList::reads()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);
    TUpdateFileList list;
    list.LoadFromBytes(text);
    QCOMPARE(entries(list), expected);
}

void TestUpdateFileList::loadFromFileAppendsAndIgnoresMissingPath()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("filelist.dat"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[General]\r\nFileCount=1\r\n[File0]\r\nFileName=b\r\nChecksum=2\r\n");
    file.close();

    TUpdateFileList list;
    list.append({QStringLiteral("a"), QStringLiteral("1"), true});
    list.LoadFromFile(path);
    list.LoadFromFile(dir.filePath(QStringLiteral("absent.dat")));
    list.LoadFromFile(dir.path()); // a folder is no file either
    QCOMPARE(entries(list), QStringList({"a|1*", "b|2"}));
}

QTEST_GUILESS_MAIN(TestUpdateFileList)
#include "tst_updatefilelist.moc"
