#pragma once

#include "core/session/startoptions.h"

#include <QStringList>

// The command line of quillmark.
namespace CommandLine {

struct Result
{
    StartOptions options;
    bool demo = false;
    bool forgetGameFolder = false; // the folder chosen in the window is forgotten before the start
    bool exitNow = false;          // --help or --version was answered
    int exitCode = 0;
    QString output; // what to print (help, version or the one-line error)
};

/** Parses arguments (argv[0] first); a wrong option or a missing value gives exit code 2. */
Result parse(const QStringList& arguments);

} // namespace CommandLine
