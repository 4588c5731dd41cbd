#pragma once

#include "core/error.h"

#include <QList>
#include <QString>
#include <QStringList>

// Wrong usage of a quillmark-cli command (exit status 2): the text says what
// is wrong in one line; the command's usage follows it.
class UsageError : public QuillError
{
public:
    using QuillError::QuillError;
};

// The arguments of one quillmark-cli command, split into its options and its
// operands (paths, NAME=VALUE). Options may stand anywhere. An argument that
// starts with '-' is an option or a usage error, never a path: a file named
// so is given as ./-name.
class Arguments
{
public:
    enum class Takes { Nothing, Text, Path };
    struct Option
    {
        QString name; // with its dashes: "--force", "-o"
        Takes takes = Takes::Nothing;
    };

    /** Splits args; --help and -h are known to every command. */
    Arguments(const QStringList& args, const QList<Option>& options);

    /** --help or -h was given: the command prints its usage and does nothing else. */
    bool help() const { return mHelp; }
    /** The first problem found (an unknown option, a missing value); empty when none. */
    const QString& problem() const { return mProblem; }

    bool isSet(const QString& name) const;
    /** The value of an option that takes one; empty when it is not given. */
    QString value(const QString& name) const;
    const QStringList& operands() const { return mOperands; }
    /** The operands, which must be count; raises UsageError otherwise. */
    const QStringList& operands(qsizetype count) const;

private:
    QStringList mOperands;
    QList<std::pair<QString, QString>> mGiven;
    QString mProblem;
    bool mHelp = false;
};
