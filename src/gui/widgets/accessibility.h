#pragma once

class QWidget;

// Screen readers and automation find every control of a window by a name:
// its caption, the caption of the label that names it, or its hint.
namespace Accessibility {

/** Gives each control of window without an accessible name one (and its hint as description). */
void describeControls(QWidget* window);

} // namespace Accessibility
