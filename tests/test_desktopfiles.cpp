// The files made from the programs' usage texts for a Linux desktop: the bash
// completion of quillmark-cli, run by bash with bash-completion's own
// functions in a folder of real files, and the manual pages, rendered by man.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Folder where the build writes the packaging files; the trailing slash lets a file name be
// appended directly, as in Made + page.
const QString Made = QStringLiteral(QUILLMARK_BINARY_DIR "/packaging/");
// Path of bash-completion's main script; completion() sources it before the generated script and
// skips every row when it is absent.
const QString BashCompletion = QStringLiteral("/usr/share/bash-completion/bash_completion");

// Outcome of one finished program; status stays -1 when the program timed out or did not exit
// normally, and out and err then stay empty.
struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program to completion in folder, or in the current folder when folder is empty. After
// 30 seconds it kills the program and waits up to 5 more seconds so the QProcess is not destroyed
// while the program still runs. The exit code counts only on a normal exit, so a crash also gives
// -1.
Run run(const QString& program, const QStringList& args, const QString& folder = QString())
{
    QProcess process;
    if (!folder.isEmpty()) process.setWorkingDirectory(folder);
    process.start(program, args);
    Run result;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        return result;
    }
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// What completing the line (the cursor at its end) offers, sorted, one space apart.
QString complete(const QString& line, const QString& folder)
{
    // Plays what bash sets before calling a completion function: $1 is bash_completion, $2 the
    // generated script, $3 the line. A trailing space adds an empty word, so "quillmark-cli show "
    // gives COMP_WORDS (quillmark-cli show ""), COMP_CWORD 2, current word "" and previous word
    // "show". The function's name is taken from the -F of complete -p. LC_ALL=C sorts by bytes, so
    // the order does not depend on the locale.
    const QString script = QStringLiteral(R"(
        . "$1"; . "$2"
        COMP_LINE=$3; COMP_POINT=${#COMP_LINE}
        read -ra COMP_WORDS <<<"$COMP_LINE"
        [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        function=$(complete -p quillmark-cli | sed -n "s/.*-F \([^ ]*\).*/\1/p")
        "$function" quillmark-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
        printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort)");
    // The word "bash" after the script becomes $0, which puts the three following arguments in $1,
    // $2 and $3.
    const Run r = run(QStringLiteral("bash"),
                      {QStringLiteral("-c"), script, QStringLiteral("bash"), BashCompletion,
                       Made + QStringLiteral("quillmark-cli.bash"), line},
                      folder);
    // A failed run returns bash's error text, so QCOMPARE prints it next to the expected offers.
    if (r.status != 0) return QStringLiteral("(bash failed: ") + QString::fromUtf8(r.err) + u')';
    // With no offers, printf still prints one empty line, which trims to an empty string and so
    // equals the QString() expected by those rows.
    return QString::fromUtf8(r.out).trimmed().replace(u'\n', u' ');
}

} // namespace

class TestDesktopFiles : public QObject
{
    Q_OBJECT

private slots:
    void completion_data();
    void completion();
    void manualPagesRender_data();
    void manualPagesRender();
};

void TestDesktopFiles::completion_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("offered");
    // In a folder with game.dat, scheme.QMS, setup.json and the folder games.
    // clang-format off
    QTest::newRow("command")             << u"quillmark-cli sh"_qs                      << u"show"_qs;
    QTest::newRow("commands and help")   << u"quillmark-cli -"_qs                       << u"--help --version"_qs;
    QTest::newRow("a command's options") << u"quillmark-cli show --"_qs                 << u"--help --json"_qs;
    QTest::newRow("valued options")      << u"quillmark-cli demo games --"_qs           << u"--force --help --local --players"_qs;
    // The trailing space completes an empty word, so every entry of the folder is offered, the
    // folder games included.
    QTest::newRow("a file")              << u"quillmark-cli show "_qs                   << u"game.dat games scheme.QMS setup.json"_qs;
    QTest::newRow("no second operand")   << u"quillmark-cli show game.dat "_qs          << QString();
    QTest::newRow("subcommands")         << u"quillmark-cli scheme "_qs                 << u"load save"_qs;
    QTest::newRow("after a subcommand")  << u"quillmark-cli scheme load sch"_qs         << u"scheme.QMS"_qs;
    QTest::newRow("second file")         << u"quillmark-cli import setup.json ga"_qs    << u"game.dat games"_qs;
    QTest::newRow("option names")        << u"quillmark-cli set game.dat gr"_qs         << u"gravity="_qs;
    QTest::newRow("more option names")   << u"quillmark-cli set game.dat gravity=5 --force mi"_qs << u"mine_delay="_qs;
    QTest::newRow("folders only")        << u"quillmark-cli demo ga"_qs                 << u"games"_qs;
    QTest::newRow("a file option")       << u"quillmark-cli export game.dat -o s"_qs    << u"scheme.QMS setup.json"_qs;
    QTest::newRow("after an option's value") << u"quillmark-cli export -o out.json "_qs << u"game.dat games scheme.QMS setup.json"_qs;
    QTest::newRow("a folder option")     << u"quillmark-cli doctor --game-dir g"_qs     << u"games"_qs;
    QTest::newRow("an address")          << u"quillmark-cli demo games --players "_qs   << QString();
    QTest::newRow("unknown command")     << u"quillmark-cli frob "_qs                   << QString();
    // clang-format on
}

void TestDesktopFiles::completion()
{
    // Without bash-completion's functions the generated script cannot be run as bash would run it,
    // so the row is skipped rather than failed.
    if (!QFile::exists(BashCompletion))
        QSKIP("bash-completion is not installed (scripts/install-deps --tests)");
    QFETCH(QString, line);
    QFETCH(QString, offered);
    // Each row gets a fresh temporary folder, which is deleted when it goes out of scope, so the
    // offered names never depend on what an earlier row left behind.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Opening for writing creates each file empty; the QFile closes at the end of each pass.
    for (const char* name : {"game.dat", "scheme.QMS", "setup.json"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(folder.path()).mkdir(u"games"_qs));
    QCOMPARE(complete(line, folder.path()), offered);
}

void TestDesktopFiles::manualPagesRender_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("sections");
    // Sections both pages must have; each row adds the one section that belongs only to that page.
    const QStringList common{u"NAME"_qs, u"SYNOPSIS"_qs, u"DESCRIPTION"_qs, u"FILES"_qs, u"NETWORK"_qs};
    QTest::newRow("quillmark") << u"quillmark.1"_qs << common + QStringList{u"OPTIONS"_qs};
    QTest::newRow("quillmark-cli") << u"quillmark-cli.1"_qs << common + QStringList{u"COMMANDS"_qs};
}

// The page renders without a warning of man's formatter, as lintian checks it,
// and has its sections.
void TestDesktopFiles::manualPagesRender()
{
    QFETCH(QString, page);
    QFETCH(QStringList, sections);
    QProcess man;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A fixed width and the C.UTF-8 locale make the rendering independent of the terminal and of
    // the user's language.
    env.insert(u"MANWIDTH"_qs, u"80"_qs);
    env.insert(u"LC_ALL"_qs, u"C.UTF-8"_qs);
    man.setProcessEnvironment(env);
    // --warnings makes the formatter report warnings on stderr, -E UTF-8 sets the output encoding,
    // -l reads the given file instead of searching the manual, and -P cat sends the page to stdout
    // without a pager.
    man.start(u"man"_qs,
              {u"--warnings"_qs, u"-E"_qs, u"UTF-8"_qs, u"-l"_qs, u"-P"_qs, u"cat"_qs, Made + page});
    // waitForStarted fails when the program cannot be started, which is taken to mean man is
    // missing.
    if (!man.waitForStarted(10000)) QSKIP("man is not installed");
    QVERIFY(man.waitForFinished(30000));
    const QByteArray err = man.readAllStandardError();
    const QString text = QString::fromUtf8(man.readAllStandardOutput());
    QCOMPARE(man.exitCode(), 0);
    // Any stderr output fails the row and is printed as the message.
    QVERIFY2(err.isEmpty(), err.constData());
    // A section heading stands alone on its own unindented line, so a newline on each side keeps a
    // word in the body text from matching.
    for (const QString& section : std::as_const(sections))
        QVERIFY2(text.contains(u'\n' + section + u'\n'), qPrintable(section));
}

QTEST_GUILESS_MAIN(TestDesktopFiles)
#include "test_desktopfiles.moc"
