#pragma once

// The program's look, the same on every system.
namespace Look {

/**
 * Makes Qt's Fusion style the application's style: it draws every control in
 * the colours of its window (the Windows styles draw white fields whatever the
 * window's colours). Best called before the application object exists, so that
 * no other style is ever loaded.
 */
void useProgramStyle();

} // namespace Look
