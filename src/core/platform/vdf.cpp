/*
 * Parses KeyValues text into a tree of Entry values with a small recursive reader. next splits the
 * bytes into tokens: text, braces, end, or Bad for an unclosed string. readEntries pairs each text
 * key with a text value or a braced block, and recurses for each block. Any unexpected token fails
 * the whole parse, so parse returns either the full tree or nullopt, never part of one.
 * Entry::child finds a key case-insensitively.
 */
#include "core/platform/vdf.h"

namespace Vdf {
namespace {

constexpr int MaxDepth = 32;

class Reader
{
public:
    explicit Reader(const QByteArray& text) : mText(text) {}

    // Entries up to the end of the text (depth 0) or a closing brace.
    bool readEntries(std::vector<Entry>& entries, int depth)
    {
        for (;;) {
            Token key = next();
            // End is valid only at the top level and a closing brace only inside a block, so both
            // an unclosed block and a stray "}" fail.
            if (key.kind == Kind::End) return depth == 0;
            if (key.kind == Kind::Close) return depth > 0;
            if (key.kind != Kind::Text) return false;
            skipCondition();
            Entry entry;
            entry.key = key.text;
            const Token value = next();
            if (value.kind == Kind::Text) {
                entry.value = value.text;
            } else if (value.kind == Kind::Open) {
                // A block opens only when its entries would sit at depth 31 or less: at depth 30 a
                // brace recurses to 31, and at depth 31 it fails, which bounds the recursion.
                if (depth + 1 >= MaxDepth) return false;
                entry.isBlock = true;
                if (!readEntries(entry.children, depth + 1)) return false;
            } else {
                return false;
            }
            skipCondition();
            entries.push_back(std::move(entry));
        }
    }

private:
    enum class Kind { Text, Open, Close, End, Bad };
    struct Token
    {
        Kind kind;
        QString text;
    };

    void skipSpaceAndComments()
    {
        while (mPos < mText.size()) {
            const char c = mText.at(mPos);
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++mPos;
            } else if (c == '/' && mPos + 1 < mText.size() && mText.at(mPos + 1) == '/') {
                while (mPos < mText.size() && mText.at(mPos) != '\n')
                    ++mPos;
            } else {
                break;
            }
        }
    }

    // "[$WIN32]" after a key or value: the entry holds on every system here.
    void skipCondition()
    {
        skipSpaceAndComments();
        if (mPos < mText.size() && mText.at(mPos) == '[') {
            const qsizetype end = mText.indexOf(']', mPos);
            // An unclosed "[" swallows the rest of the text, which then reads as End.
            mPos = end < 0 ? mText.size() : end + 1;
        }
    }

    Token next()
    {
        skipSpaceAndComments();
        if (mPos >= mText.size()) return {Kind::End, {}};
        const char c = mText.at(mPos);
        if (c == '{') {
            ++mPos;
            return {Kind::Open, {}};
        }
        if (c == '}') {
            ++mPos;
            return {Kind::Close, {}};
        }
        if (c == '"') return quoted();
        const qsizetype start = mPos;
        while (mPos < mText.size()) {
            const char b = mText.at(mPos);
            // A bare word ends at whitespace, a brace or a quote, so "key{" yields the text "key"
            // and then Open.
            if (b == ' ' || b == '\t' || b == '\r' || b == '\n' || b == '{' || b == '}' || b == '"') break;
            ++mPos;
        }
        return {Kind::Text, QString::fromUtf8(mText.mid(start, mPos - start))};
    }

    Token quoted()
    {
        QByteArray bytes;
        ++mPos;
        while (mPos < mText.size()) {
            const char c = mText.at(mPos++);
            if (c == '"') return {Kind::Text, QString::fromUtf8(bytes)};
            if (c == '\\' && mPos < mText.size()) {
                const char e = mText.at(mPos++);
                // Only \n and \t are translated; any other escaped byte, including a quote or a
                // backslash, is kept as itself.
                bytes.append(e == 'n' ? '\n' : e == 't' ? '\t' : e);
            } else {
                bytes.append(c);
            }
        }
        // Running off the end inside quotes gives Bad, which readEntries rejects.
        return {Kind::Bad, {}};
    }

    // A reference, so the QByteArray passed in must outlive the Reader, as it does inside parse.
    const QByteArray& mText;
    qsizetype mPos = 0;
};

} // namespace

const Entry* Entry::child(const QString& name) const
{
    for (const Entry& entry : children) {
        if (entry.key.compare(name, Qt::CaseInsensitive) == 0) return &entry;
    }
    return nullptr;
}

std::optional<std::vector<Entry>> parse(const QByteArray& text)
{
    std::vector<Entry> entries;
    Reader reader(text);
    if (!reader.readEntries(entries, 0)) return std::nullopt;
    return entries;
}

} // namespace Vdf
