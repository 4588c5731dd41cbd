/*
 * Free helpers with no shared state: text-to-integer parsing with a fallback, clamping, number
 * formatting and the singular or plural of "worm".
 */
#include "core/rules/valuerules.h"

#include <algorithm>

namespace ValueRules {

bool toInt(const QString& text, int* value)
{
    // Like the run-time library's conversion: optional blanks, sign, digits; nothing else.
    const QString trimmed = text.trimmed();
    // Eleven characters is the longest int text, a sign and ten digits as in -2147483648, so
    // longer text fails without parsing.
    if (trimmed.isEmpty() || trimmed.size() > 11) return false;
    bool ok = false;
    const qlonglong parsed = trimmed.toLongLong(&ok, 10);
    // Parsing as 64-bit lets 2147483648 parse and then fail the range check instead of wrapping.
    if (!ok || parsed < INT_MIN || parsed > INT_MAX) return false;
    *value = static_cast<int>(parsed);
    return true;
}

int spinValue(const QString& text, int minimum)
{
    int value = 0;
    // "abc" with minimum 3 gives 3.
    return toInt(text, &value) ? value : minimum;
}

int clamp(int value, int minimum, int maximum)
{
    return std::clamp(value, minimum, maximum);
}

QString number(int value)
{
    return QString::number(value);
}

QString wormWord(int difference)
{
    // Negative differences also take the singular.
    return difference <= 1 ? QStringLiteral("worm") : QStringLiteral("worms");
}

} // namespace ValueRules
