// quillmark answers --help, --version and wrong usage without a display or a GUI platform.
#include "support/testsupport.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

// Runs the quillmark program as a child process with no display server reachable and checks its
// exit code and output for each kind of command line.
class TestNoDisplay : public QObject
{
    Q_OBJECT

private slots:
    // Rows with exit code 0 pass when the expected text appears anywhere in standard output; rows
    // with exit code 2 must print exactly that one line on standard error and nothing on standard
    // output.
    void answersWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected"); // on standard output for 0, the one line on standard error for 2
        // clang-format off
        QTest::newRow("help")            << QStringList{u"--help"_s}                 << 0 << u"--game-dir <DIR>"_s;
        QTest::newRow("short help")      << QStringList{u"-h"_s}                     << 0 << u"Usage: "_s;
        QTest::newRow("version")         << QStringList{u"--version"_s}              << 0 << u"quillmark "_s;
        // A toolkit option and its value before --version must not stop the version answer or
        // change the exit code.
        QTest::newRow("toolkit option")  << QStringList{u"-style"_s, u"fusion"_s, u"--version"_s} << 0 << u"quillmark "_s;
        QTest::newRow("unknown option")  << QStringList{u"--frob"_s}                 << 2 << u"quillmark: Unknown option 'frob'."_s;
        QTest::newRow("missing value")   << QStringList{u"--game-dir"_s}             << 2 << u"quillmark: Missing value after '--game-dir'."_s;
        QTest::newRow("bad address")     << QStringList{u"--listen"_s, u"nowhere"_s} << 2 << u"quillmark: --listen needs an IP address, not 'nowhere'"_s;
        // The usage error names game.dat, not -platform or xcb, so the toolkit option takes its
        // value with it and only the third word is left over.
        QTest::newRow("stray argument")  << QStringList{u"-platform"_s, u"xcb"_s, u"game.dat"_s} << 2 << u"quillmark: unexpected argument 'game.dat'"_s;
        // clang-format on
    }
    void answersWithoutADisplay()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With both display variables gone, any attempt to open a window has no server to reach.
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
        // The display platform, which cannot start here: loading it at all would abort.
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        program.setProcessEnvironment(env);
        program.start(TestSupport::program(u"quillmark"_s), args);
        // A 30-second limit makes a hung child fail here instead of blocking the test run.
        QVERIFY(program.waitForFinished(30000));
        // An abort while loading the display platform would end the child abnormally, so a normal
        // exit shows the answer came before any GUI start-up.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        const QString err = QString::fromUtf8(program.readAllStandardError());
        if (exitCode == 0) {
            QVERIFY2(out.contains(expected), qPrintable(out));
            QVERIFY(err.isEmpty());
        } else {
            QVERIFY(out.isEmpty());
            // The error line must be the whole of standard error, ending in exactly one newline.
            QCOMPARE(err, expected + u'\n');
        }
    }
};

QTEST_GUILESS_MAIN(TestNoDisplay)
#include "test_nodisplay.moc"
