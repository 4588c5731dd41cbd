/*
 * Parses one command's arguments in a single left-to-right pass. Each argument becomes the help
 * flag, an operand, or a known option with its value. Problems are recorded, not thrown, so
 * callers check help() and then problem() after construction. isSet and value look options up by
 * exact name, and operands(count) turns a wrong operand count into a UsageError.
 */
#include "cli/arguments.h"

#include <algorithm>

Arguments::Arguments(const QStringList& args, const QList<Option>& options)
{
    // Only the first problem is kept, so the message names the earliest fault while parsing goes
    // on to the end.
    const auto fail = [this](const QString& problem) {
        if (mProblem.isEmpty()) mProblem = problem;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h")) {
            mHelp = true;
            continue;
        }
        if (!arg.startsWith(u'-')) {
            mOperands.append(arg);
            continue;
        }
        const auto option =
            std::find_if(options.begin(), options.end(), [&](const Option& o) { return o.name == arg; });
        if (option == options.end()) {
            fail(QStringLiteral("unknown option '%1' (a path that starts with - is written ./%1)").arg(arg));
            continue;
        }
        QString value;
        if (option->takes != Takes::Nothing) {
            if (i + 1 >= args.size()) {
                fail(QStringLiteral("missing value after %1").arg(arg));
                continue;
            }
            // A Text option takes its value even if it starts with a dash, so "--local -1" passes
            // here; only Path options reject such values.
            value = args[++i];
            if (option->takes == Takes::Path && value.startsWith(u'-')) {
                fail(QStringLiteral("%1 needs a path, not '%2' (a path that starts with - is written ./%2)")
                         .arg(arg, value));
                continue;
            }
        }
        // A repeated option is still appended, but value() scans from the front and returns the
        // first one given.
        if (isSet(arg)) fail(QStringLiteral("%1 given twice").arg(arg));
        mGiven.append({arg, value});
    }
}

bool Arguments::isSet(const QString& name) const
{
    return std::any_of(mGiven.begin(), mGiven.end(), [&](const auto& given) { return given.first == name; });
}

QString Arguments::value(const QString& name) const
{
    for (const auto& given : mGiven) {
        if (given.first == name) return given.second;
    }
    return {};
}

const QStringList& Arguments::operands(qsizetype count) const
{
    // For example, with count 1 and operands ["a", "b"], this reports "unexpected argument 'b'".
    if (mOperands.size() < count) throw UsageError(QStringLiteral("too few arguments"));
    if (mOperands.size() > count)
        throw UsageError(QStringLiteral("unexpected argument '%1'").arg(mOperands[count]));
    return mOperands;
}
