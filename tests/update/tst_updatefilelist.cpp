/*
 * Checks how `TUpdateFileList` turns INI-like text into entries, and what it refuses. Table rows
 * pair a text with the entries it must give, which `entries()` flattens to strings so that one
 * comparison covers the whole list. Further tests load from paths, push the announced count to its
 * limit, and feed in random and damaged texts. Loading appends to what a list already holds, so
 * every case starts with a fresh one. A refusal arrives as a thrown `Failure`, while merely odd
 * input reads as empty or missing entries.
 */
#include "update/UpdateFileList.h"

#include "core/Failure.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Entries as "name|checksum"; a set NeedsUpdate would show as a trailing "*".
QStringList entries(const TUpdateFileList &list)
{
    QStringList out;
    for (qsizetype i = 0; i < list.count(); ++i) {
        const TUpdateFile &f = list.at(i);
        // An entry with neither name nor checksum comes out as a bare "|", so the tables can show
        // empty places in a list.
        out << f.FileName + QLatin1Char('|') + f.Checksum + (f.NeedsUpdate ? QStringLiteral("*") : QString());
    }
    return out;
}

} // namespace

class TestUpdateFileList : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs a `_data` slot first and then calls the slot of the same name once per row; the
    // two are paired by name alone.
    void reads_data();
    void reads();
    void loadFromFileAppendsAndIgnoresMissingPath();
    void hugeCountsAreRefused_data();
    void hugeCountsAreRefused();
    void fuzzedListsStayBoundedAndQuick();
};

void TestUpdateFileList::reads_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("CR LF")
        << QByteArray("[General]\r\nFileCount=2\r\n[File0]\r\nFileName=veltrano.exe\r\nChecksum=aa\r\n"
                      "[File1]\r\nFileName=data\\pages.dat\r\nChecksum=bb\r\n")
        << QStringList{"veltrano.exe|aa", "data\\pages.dat|bb"};
    // The last line has no line end at all, yet its checksum must still be read.
    QTest::newRow("LF and CR line ends")
        << QByteArray("[General]\nFileCount=2\r[File0]\nFileName=a\rChecksum=1\n[File1]\r\nFileName=b\nChecksum=2")
        << QStringList{"a|1", "b|2"};
    // The control byte after the second name must go along with the blanks. Only section and key
    // names ignore case: the value "ABC" keeps its capitals.
    QTest::newRow("case of sections and keys, blanks around =")
        << QByteArray("[ general ]\r\n  filecount  =  2 \r\n[FILE0]\r\nFILENAME = a.dll\r\nchecksum=ABC\r\n"
                      "[file1]\r\n\tFileName\t=\tsub/b.txt \x01\r\nCHECKSUM =def\r\n")
        << QStringList{"a.dll|ABC", "sub/b.txt|def"};
    // If the 5 or the 9 counted, an empty entry would follow "a|1".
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
    // Entries are looked up by number, so a gap keeps its place: 1 is empty because "File01" is
    // not "File1", 2 has only a checksum, and 3 has no section.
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
    // Byte 0x80 tells Windows-1252 from Latin-1: it is the euro sign in the first and a control
    // character in the second.
    QTest::newRow("Windows-1252 names")
        << QByteArray("[General]\r\nFileCount=1\r\n[File0]\r\nFileName=M\xfcsik\x80.txt\r\nChecksum=1\r\n")
        << QStringList{QStringLiteral("Müsik€.txt|1")};
    // Announcing more entries than there are sections must not make them
    // all; the entries that are there and one empty one are enough.
    QTest::newRow("FileCount beyond the sections")
        << QByteArray("[General]\r\nFileCount=9000\r\n[File0]\r\nFileName=a\r\nChecksum=1\r\n")
        << QStringList{"a|1", "|"};
    QTest::newRow("sections beyond FileCount do not stretch it")
        << QByteArray("[General]\r\nFileCount=2\r\n[File0]\r\nFileName=a\r\n[File7000]\r\nFileName=z\r\n")
        << QStringList{"a|", "|"};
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
    // Closing flushes the buffered text; `LoadFromFile` opens the path on its own and could
    // otherwise find the file empty.
    file.close();

    TUpdateFileList list;
    // NeedsUpdate is set here so that the "*" in the result shows the later loads left this entry
    // untouched.
    list.append({QStringLiteral("a"), QStringLiteral("1"), true});
    list.LoadFromFile(path);
    list.LoadFromFile(dir.filePath(QStringLiteral("absent.dat")));
    list.LoadFromFile(dir.path()); // a folder is no file either
    // A FIFO would never end: it names no list, and nothing waits on it.
    const QString fifo = dir.filePath(QStringLiteral("fifo.dat"));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    list.LoadFromFile(fifo);
    QCOMPARE(entries(list), QStringList({"a|1*", "b|2"}));

    // A local list above the size any list has is refused, not read.
    QFile big(dir.filePath(QStringLiteral("big.dat")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    big.write("[General]\r\nFileCount=1\r\n");
    // The file exceeds the limit by the 24 bytes of the two lines before. The filler is one long
    // comment line, so size alone is the reason to refuse it.
    big.write(QByteArray(TUpdateFileList::kMaxBytes, ';'));
    big.close();
    try {
        list.LoadFromFile(big.fileName());
        QFAIL("an oversized list was read");
    } catch (const Failure &failure) {
        QVERIFY2(failure.message().contains(QStringLiteral("größer als")), qPrintable(failure.message()));
    }
    // The refused load leaves both earlier entries in place.
    QCOMPARE(list.count(), 2);
}

void TestUpdateFileList::hugeCountsAreRefused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("entries"); // -1: refused
    const QByteArray head = "[General]\r\nFileCount=";
    // The section at index 9999 makes all 10000 entries necessary, 9999 of them empty. Without it
    // the list would stop early, as in the row with FileCount 9000.
    QTest::newRow("the maximum, one section at its end")
        << head + "10000\r\n[File9999]\r\nFileName=z\r\n" << 10000;
    // The announced count decides, even though this text has only one section.
    QTest::newRow("one above the maximum") << head + "10001\r\n[File0]\r\nFileName=a\r\n" << -1;
    // A few dozen bytes that once made two billion entries.
    QTest::newRow("a huge count and a huge section")
        << head + "2000000000\r\n[File1999999999]\r\nFileName=a\r\n" << -1;
    // This must not pass for "not a number", which gives an empty list without a failure.
    QTest::newRow("more digits than any integer")
        << head + "99999999999999999999999999\r\n[File0]\r\nFileName=a\r\n" << -1;
}

void TestUpdateFileList::hugeCountsAreRefused()
{
    QFETCH(QByteArray, text);
    // Hides the helper `entries()` inside this function.
    QFETCH(int, entries);
    TUpdateFileList list;
    QString failure;
    try {
        list.LoadFromBytes(text);
    } catch (const Failure &f) {
        failure = f.message();
    }
    if (entries < 0) {
        QVERIFY2(failure.contains(QLatin1String("mehr als 10000")), qPrintable(failure));
        // A refusal must not leave a partly filled list behind.
        QCOMPARE(list.count(), 0);
    } else {
        QCOMPARE(failure, QString());
        QCOMPARE(list.count(), entries);
        QCOMPARE(list.at(entries - 1).FileName, QStringLiteral("z"));
    }
}

namespace {

// One generated list: pieces of real lists, hostile numbers and junk bytes,
// joined by mixed line breaks.
QByteArray generatedList(QRandomGenerator &random)
{
    // The values sit on both sides of the entry limit and of the 32-bit limits; 4294967296 would
    // wrap to 0 in 32 bits.
    static const QByteArray numbers[] = {"0", "1", "3", "-1", "+2", "9999", "10000", "10001",
                                         "2147483647", "2147483648", "4294967296",
                                         "99999999999999999999", "1e9", "0x10", " 7 ", ""};
    // The empty break runs two pieces together on one line.
    static const QByteArray breaks[] = {"\r\n", "\n", "\r", "\r\r\n", ""};
    // Taking the table by reference keeps its array type, which `std::size` needs.
    auto pick = [&](const auto &table) { return table[random.bounded(int(std::size(table)))]; };
    auto junk = [&](int length) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (char &c : bytes)
            c = char(random.bounded(256));
        return bytes;
    };
    QByteArray text;
    const int lines = random.bounded(60);
    for (int i = 0; i < lines; ++i) {
        switch (random.bounded(9)) {
        case 0: text += random.bounded(2) ? "[General]" : "[ gEnErAl ]"; break;
        case 1: text += "FileCount=" + pick(numbers); break;
        case 2: text += "[File" + pick(numbers) + "]"; break;
        case 3: text += "[file" + QByteArray::number(random.bounded(20000)) + "]"; break;
        case 4: text += "FileName=" + junk(random.bounded(40)); break;
        case 5: text += "Checksum=" + junk(random.bounded(40)).toHex(); break;
        // Up to 1999 copies of one syntax character, chosen from the four.
        case 6: text += QByteArray(random.bounded(2000), "[=;]"[random.bounded(4)]); break;
        case 7: text += junk(random.bounded(200)); break;
        default: text += ";" + junk(random.bounded(20)); break;
        }
        text += pick(breaks);
    }
    return text;
}

// A well-formed list with a few bytes changed, cut or repeated.
QByteArray mutatedList(QRandomGenerator &random)
{
    const int count = random.bounded(1, 60);
    QByteArray text = "[General]\r\nFileCount=" + QByteArray::number(count) + "\r\n";
    for (int i = 0; i < count; ++i)
        text += "[File" + QByteArray::number(i) + "]\r\nFileName=f" + QByteArray::number(i)
                + ".txt\r\nChecksum=" + QByteArray(32, 'a') + "\r\n";
    const int changes = random.bounded(1, 12);
    // A cut at position 0 empties the text, and then no position is left to change.
    for (int c = 0; c < changes && !text.isEmpty(); ++c) {
        const int at = random.bounded(int(text.size()));
        switch (random.bounded(4)) {
        case 0: text[at] = char(random.bounded(256)); break;
        case 1: text.truncate(at); break;
        // The piece is copied before the insertion, so it may overlap the place it goes to. One
        // step adds at most 199 * 19 = 3781 bytes.
        case 2: text.insert(at, text.mid(at, random.bounded(200)).repeated(random.bounded(1, 20))); break;
        default: text.insert(at, "\r\n[File" + QByteArray::number(random.bounded(1 << 30)) + "]\r\n"); break;
        }
    }
    return text;
}

} // namespace

void TestUpdateFileList::fuzzedListsStayBoundedAndQuick()
{
    // The fixed seed gives the same texts on every run, so a failing round can be repeated. Any
    // added or removed draw in the generators changes all texts after it.
    QRandomGenerator random(20261222);
    QElapsedTimer clock;
    int refused = 0, withEntries = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray text = round % 2 ? mutatedList(random) : generatedList(random);
        // Rounds 0, 500 and so on up to 2500 are all even, so only generated lists are lengthened,
        // never mutated ones.
        if (round % 500 == 0) // now and then a long one
            text = text.repeated(200);
        TUpdateFileList list;
        // Started after the text is built, so only the loading is timed.
        clock.start();
        try {
            list.LoadFromBytes(text);
        } catch (const Failure &failure) {
            QVERIFY2(failure.message().contains(QLatin1String("Update-Liste")), qPrintable(failure.message()));
            ++refused;
        }
        withEntries += list.count() > 0;
        // A hang guard, not a measurement: a list is read in microseconds.
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QStringLiteral("round %1 took %2 ms").arg(round).arg(clock.elapsed())));
        QVERIFY2(list.count() <= TUpdateFileList::kMaxEntries, qPrintable(QString::number(round)));
    }
    // The generator reaches both ends: lists refused and lists read.
    qInfo("%d refused, %d with entries", refused, withEntries);
    // Without this the loop could pass while proving nothing, for example if every text came to be
    // read as an empty list.
    QVERIFY(refused > 100 && withEntries > 100);
}

// Nothing here needs a window, so the test runs on a plain `QCoreApplication`.
QTEST_GUILESS_MAIN(TestUpdateFileList)
#include "tst_updatefilelist.moc"
