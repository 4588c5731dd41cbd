#include "cli/doctor.h"

#include "core/platform/setupcheck.h"

#include <QDir>
#include <cstdio>

namespace Doctor {
namespace {

constexpr int ExitProblem = 1;
constexpr int ExitUsage = 2;

int usage()
{
    std::fputs("usage: quillmark-cli doctor [--game-dir DIR] [--listen ADDRESS]\n", stderr);
    return ExitUsage;
}

} // namespace

int run(const QStringList& args)
{
    SetupCheck::Inputs inputs;
    inputs.workingFolder = QDir::currentPath();
    inputs.ports = SetupCheck::messagePorts();
    for (qsizetype i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return usage();
        if (args[i] == QStringLiteral("--game-dir")) {
            inputs.gameDir = args[i + 1];
        } else if (args[i] == QStringLiteral("--listen")) {
            if (!inputs.listen.setAddress(args[i + 1])) return usage();
        } else {
            return usage();
        }
    }
    bool allOk = true;
    for (const SetupCheck::Finding& finding : SetupCheck::run(inputs)) {
        const QString line =
            finding.ok ? QStringLiteral("ok: ") + finding.text
                       : QStringLiteral("problem: ") + finding.text + QStringLiteral(" fix: ") + finding.fix;
        std::fprintf(stdout, "%s\n", line.toUtf8().constData());
        allOk = allOk && finding.ok;
    }
    // A report that could not be written is no report.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return ExitProblem;
    return allOk ? 0 : ExitProblem;
}

} // namespace Doctor
