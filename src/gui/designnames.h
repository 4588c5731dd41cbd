#pragma once

#include <vector>

// The controls whose C++ names differ from their names in the window design.
// Every control keeps its design name as its objectName, so tests, readers
// and automation find it by that name; this table leads from there to the
// class and member that own it.
namespace DesignNames {

struct Row
{
    const char* window;     // the window's objectName: "thething", "bugrep" or "doc"
    const char* designName; // the control's objectName
    const char* owner;      // the class and member, e.g. "TeamsPanel::mAddTeamButton"
};

/** Every renamed control of the program's windows. */
const std::vector<Row>& rows();

} // namespace DesignNames
