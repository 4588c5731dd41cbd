#pragma once

// The program's look, the same on every system.
namespace Look {

/**
 * Makes Qt's Fusion style the application's style: it draws every control in
 * the colours of its window (the Windows styles draw white fields whatever the
 * window's colours). The fonts the windows ask for fall back to common ones
 * where they are missing (a Wine prefix without Windows' fonts would otherwise
 * get whatever it finds, in which edits may show no text). Best called before
 * the application object exists, so that no other style is ever loaded.
 */
void useProgramStyle();

} // namespace Look
