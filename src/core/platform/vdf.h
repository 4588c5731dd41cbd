#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// Valve's KeyValues text format (Steam's .vdf files): quoted or bare keys,
// each followed by a quoted or bare value or by a block in braces; "//"
// comments and "[$WIN32]"-style conditions are passed over.
namespace Vdf {

struct Entry
{
    QString key;
    QString value;               // empty for a block
    std::vector<Entry> children; // the entries of a block
    bool isBlock = false;

    /** The first child of that key, compared case-insensitively; null when there is none. */
    const Entry* child(const QString& name) const;
};

/** The top-level entries of a text; nullopt when it is malformed (an unclosed block or string, a key
 * without a value, blocks nested deeper than 32). */
std::optional<std::vector<Entry>> parse(const QByteArray& text);

} // namespace Vdf
