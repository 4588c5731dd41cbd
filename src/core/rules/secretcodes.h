#pragma once

#include <QString>

// The hidden panel's codes. The access code opens the panel when typed with
// Ctrl held into the weapon list; the three panel codes are kept in the
// program only scrambled and are turned back into text on each try.
namespace SecretCodes {

inline const QString AccessCode = QStringLiteral("OPENSESAMEWORM");

struct KeyStep
{
    int position;  // the 1-based position of the next expected letter
    bool complete; // the whole access code has just been typed
};

/**
 * One key press on the weapon list. key is a Qt key code (a letter's code is
 * its upper-case character code); ctrl says whether Ctrl is held. Without
 * Ctrl nothing changes; any key but the expected letter starts again at 1.
 */
KeyStep nextKey(int position, int key, bool ctrl);

enum class Code { None, NineWorms, TenWorms, Picture };

/** Unscrambles the three panel codes and says which one text is (case-sensitive). */
Code match(const QString& text);

} // namespace SecretCodes
