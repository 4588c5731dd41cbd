#pragma once

#include <vector>

// The window design's names beside the code names that do their jobs. Every
// control keeps its design name as its objectName, so tests, readers and
// automation find it by that name; the windows and handlers of the design are
// named here only. This table leads from each design name to the class and
// member that own it.
namespace DesignNames {

struct Row
{
    enum class Kind {
        Window,  // designName: the design's class; owner: the class
        Control, // designName: the control's objectName; owner: "Class::member"
        Handler, // designName: the design's handler; owner: "Class::function" that does its job
    };

    const char* window;     // the window's objectName: "thething", "bugrep" or "doc"
    const char* designName; // see Kind
    const char* owner;      // see Kind, e.g. "TeamsPanel::mAddTeamButton"
    Kind kind = Kind::Control;
};

/** Every design name of the program's windows whose code name differs. */
const std::vector<Row>& rows();

} // namespace DesignNames
