#pragma once

#include <QStringList>

// The options the GUI toolkit takes for itself (-platform, -style, ...):
// the program's own command line is checked without them before any GUI
// platform loads, so a wrong option is answered without a display.
namespace ToolkitOptions {

/** arguments (argv[0] first) without the toolkit's options and their values. */
QStringList removed(const QStringList& arguments);

} // namespace ToolkitOptions
