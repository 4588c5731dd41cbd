// Saving a whole file, on every system: the new bytes take the old ones' place
// through a file beside it that never stays behind, in folders of any name;
// what cannot be written is refused with the run-time library's words and the
// file stays as it was.
#include "core/error.h"
#include "core/game/binaryfile.h"

#include "support/testsupport.h"
#include <QDir>
#include <QFile>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using TestSupport::readFile;
using TestSupport::writeFile;

class TestSaveFile : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;

private slots:
    void replacesTheWholeFile_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QByteArray>("old"); // empty: no file yet
        QTest::newRow("new file") << u"a"_s << QByteArray();
        QTest::newRow("longer old file") << u"b"_s << QByteArray(5000, 'o');
        QTest::newRow("shorter old file") << u"c"_s << QByteArray(10, 'o');
        QTest::newRow("non-Latin folder") << u"Игры/ワームズ 2"_s << QByteArray(10, 'o');
    }

    void replacesTheWholeFile()
    {
        QFETCH(QString, folder);
        QFETCH(QByteArray, old);
        const QString dir = mDir.filePath(folder);
        QVERIFY(QDir().mkpath(dir));
        const QString path = dir + u"/game.dat"_s;
        if (!old.isEmpty()) QVERIFY(writeFile(path, old));
        const QByteArray data(3284, 'n');
        BinaryFile::writeWhole(path, data);
        QCOMPARE(readFile(path), data);
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{u"game.dat"_s});
    }

    void refusesAndKeepsTheFile_data()
    {
        QTest::addColumn<QString>("standing"); // what stands at the path
        QTest::addColumn<QString>("text");
        QTest::newRow("missing folder") << u"nothing, no folder"_s << u"Path not found"_s;
        // Named by its whole path ("... is not a regular file").
        QTest::newRow("folder") << u"a folder"_s << u"<path> is not a regular file"_s;
#ifdef Q_OS_WIN
        // Elsewhere the tests run as root, whom a file's mode does not stop (test_gamefile
        // tests an ordinary user's read-only file).
        QTest::newRow("read-only file") << u"a read-only file"_s << u"Access denied"_s;
#endif
    }

    void refusesAndKeepsTheFile()
    {
        QFETCH(QString, standing);
        QFETCH(QString, text);
        const QString dir = mDir.filePath(QString::fromLatin1(QTest::currentDataTag()));
        QString path = dir + u"/game.dat"_s;
        if (standing == u"nothing, no folder"_s) path = dir + u"/missing/game.dat"_s;
        QVERIFY(QDir().mkpath(dir));
        if (standing == u"a folder"_s) QVERIFY(QDir().mkpath(path));
        if (standing == u"a read-only file"_s) {
            QVERIFY(writeFile(path, "old"));
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser));
        }
        try {
            BinaryFile::writeWhole(path, QByteArray(3284, 'n'));
            QFAIL("written");
        } catch (const QuillError& error) {
            QCOMPARE(error.text(),
                     QString(text).replace(u"<path>"_s,
                                           QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
        }
        if (standing == u"a read-only file"_s) {
            QCOMPARE(readFile(path), QByteArray("old"));
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        }
        // Nothing was left behind.
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden),
                 standing == u"a read-only file"_s ? QStringList{u"game.dat"_s} : QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestSaveFile)
#include "test_savefile.moc"
