#pragma once

#include <QString>

// The value rules of the program's numeric boxes and fields.
namespace ValueRules {

/** A box's text read as a decimal integer; a text that is not a number reads as minimum. */
int spinValue(const QString& text, int minimum);

/** value brought into minimum..maximum. */
int clamp(int value, int minimum, int maximum);

/** Decimal text of an integer, as messages carry numbers. */
QString number(int value);

/** The usual text-to-integer conversion into *value; false (value untouched) when the text is not a whole
 * number. */
bool toInt(const QString& text, int* value);

/** "worm" for a difference of 0 or 1, "worms" above. */
QString wormWord(int difference);

} // namespace ValueRules
