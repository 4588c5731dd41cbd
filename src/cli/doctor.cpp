/*
 * Runs the doctor command's setup check. It gathers the working folder, the port of each catalogue
 * channel, the stored game folder and the optional --game-dir and --listen values into
 * SetupCheck::Inputs, then runs the check. Each finding, search findings first and then checks, is
 * printed as one "ok:" line or one "problem: ... fix: ..." line. The exit status is 1 if any
 * finding failed or standard output could not be written.
 */
#include "cli/doctor.h"

#include "cli/arguments.h"
#include "core/platform/platform.h"
#include "core/platform/setupcheck.h"
#include "core/session/catalogue.h"

#include <QDir>
#include <cstdio>

namespace Doctor {
namespace {

constexpr int ExitProblem = 1;

} // namespace

int run(const Arguments& args)
{
    SetupCheck::Inputs inputs;
    inputs.workingFolder = QDir::currentPath();
    // The six of every peer, and the one on which copies of this program pass whole setups.
    for (int channel = 0; channel < Catalogue::ChannelCount; ++channel)
        inputs.ports.append(Catalogue::port(Catalogue::Channel(channel)));
    // Called only for its check: any operand raises UsageError, which the caller turns into status
    // 2 with the usage.
    args.operands(0);
    const QString gameDir = QStringLiteral("--game-dir");
    const QString listen = QStringLiteral("--listen");
    if (args.isSet(gameDir)) inputs.gameDir = args.value(gameDir);
    // An address that does not parse is a usage error here, not a finding of the report.
    if (args.isSet(listen) && !inputs.listen.setAddress(args.value(listen)))
        throw UsageError(QStringLiteral("--listen needs an IP address, not '%1'").arg(args.value(listen)));
    inputs.storedFolder = Platform::storedGameFolder();
    const SetupCheck::Report report = SetupCheck::run(inputs);
    bool allOk = true;
    for (const SetupCheck::Finding& finding : report.search + report.checks) {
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
