/*
 * Parses Wine's text registry files into a map from lower-cased key path to lower-cased value name
 * to value, and works with prefix folders. parse checks the header line and then reads line by
 * line. A "[key]" line selects the current key, or none when onlyKeys filters it out. Each "name"=
 * or @= line below it is decoded into a string, binary or other value. Lookups lower-case both the
 * key and the name, so they match case-insensitively. The WinePrefix functions locate and
 * recognise prefixes, and resolve Windows paths through the dosdevices drive links, matching each
 * component case-insensitively.
 */
#include "core/platform/winereg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

namespace {

// Gives the value of a hex digit in either case, or -1 for anything else.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// Undoes the escapes of a quoted registry string; stops at the closing
// delimiter and returns the position after it through end.
QString unescape(const QString& line, int start, QChar delimiter, int* end)
{
    QString out;
    int i = start;
    while (i < line.size()) {
        const QChar c = line.at(i);
        if (c == delimiter) {
            ++i;
            break;
        }
        // A backslash that ends the line is kept as a literal character.
        if (c != u'\\' || i + 1 >= line.size()) {
            out += c;
            ++i;
            continue;
        }
        const QChar e = line.at(i + 1);
        i += 2;
        switch (e.unicode()) {
        case 'a':
            out += QChar(7);
            break;
        case 'b':
            out += QChar(8);
            break;
        case 'e':
            out += QChar(27);
            break;
        case 'f':
            out += QChar(12);
            break;
        case 'n':
            out += QChar(10);
            break;
        case 'r':
            out += QChar(13);
            break;
        case 't':
            out += QChar(9);
            break;
        case 'v':
            out += QChar(11);
            break;
        // \x takes up to four hex digits, so "\x41" gives 'A'; with no digits following, it gives
        // a zero character.
        case 'x': {
            int value = 0, digits = 0;
            while (digits < 4 && i < line.size() && hexDigit(line.at(i)) >= 0) {
                value = value * 16 + hexDigit(line.at(i));
                ++i;
                ++digits;
            }
            out += QChar(value);
            break;
        }
        default:
            // An octal escape takes up to three digits, counting the first, so "\101" gives 65,
            // which is 'A'.
            if (e >= u'0' && e <= u'7') {
                int value = e.unicode() - '0', digits = 1;
                while (digits < 3 && i < line.size() && line.at(i) >= u'0' && line.at(i) <= u'7') {
                    value = value * 8 + (line.at(i).unicode() - '0');
                    ++i;
                    ++digits;
                }
                out += QChar(value);
            } else {
                // Any other escaped character stands for itself, so "\\" gives a backslash and
                // "\"" gives a quote.
                out += e;
            }
        }
    }
    // When no delimiter is found, end is the line's length.
    if (end) *end = i;
    return out;
}

// "aa,bb,cc" as bytes; nullopt when any item is not one or two hex digits.
std::optional<QByteArray> hexBytes(const QString& list)
{
    QByteArray bytes;
    // Empty items are skipped, so "0a,ff," gives the two bytes 0x0a and 0xff.
    const QStringList items = list.split(u',', Qt::SkipEmptyParts);
    for (const QString& item : items) {
        const QString digits = item.trimmed();
        if (digits.isEmpty() || digits.size() > 2) return std::nullopt;
        int value = 0;
        for (const QChar c : digits) {
            const int d = hexDigit(c);
            if (d < 0) return std::nullopt;
            value = value * 16 + d;
        }
        bytes.append(static_cast<char>(value));
    }
    return bytes;
}

} // namespace

WineRegistry WineRegistry::parse(const QByteArray& text)
{
    return parse(text, {});
}

WineRegistry WineRegistry::parse(const QByteArray& text, const QStringList& onlyKeys)
{
    WineRegistry registry;
    // The wanted keys as the file spells them (backslashes doubled), so a
    // header of another key is passed over before anything is decoded.
    QList<QByteArray> wanted;
    for (const QString& key : onlyKeys)
        wanted.append(QString(key).replace(QStringLiteral("\\"), QStringLiteral("\\\\")).toLatin1() + ']');
    const auto isWanted = [&wanted](QByteArrayView header) {
        for (const QByteArray& key : std::as_const(wanted)) {
            // The comparison is case-insensitive over the length of the wanted key; any text after
            // ']' in the header is not looked at.
            if (header.size() >= key.size() && qstrnicmp(header.data(), key.constData(), key.size()) == 0)
                return true;
        }
        // With no keys named, every header is accepted.
        return wanted.isEmpty();
    };
    qsizetype pos = 0;
    const auto nextLine = [&text, &pos](QByteArrayView* line) {
        // pos equal to the size is still allowed, so text that ends in '\n' yields one last empty
        // line, which the loop skips.
        if (pos > text.size()) return false;
        qsizetype end = text.indexOf('\n', pos);
        if (end < 0) end = text.size();
        *line = QByteArrayView(text).sliced(pos, end - pos);
        if (line->endsWith('\r')) line->chop(1);
        pos = end + 1;
        return true;
    };
    QByteArrayView raw;
    // The header must match exactly once trimmed; anything else gives an empty registry.
    if (!nextLine(&raw) || raw.trimmed() != "WINE REGISTRY Version 2") return registry;
    QHash<QString, Value>* current = nullptr;
    while (nextLine(&raw)) {
        qsizetype start = 0;
        while (start < raw.size() && (raw.at(start) == ' ' || raw.at(start) == '\t'))
            ++start;
        if (start >= raw.size() || raw.at(start) == ';' || raw.at(start) == '#') continue;
        if (raw.at(start) == '[') {
            if (!isWanted(raw.sliced(start + 1))) {
                // Clearing current makes the loop skip this key's value lines until the next
                // header.
                current = nullptr;
                continue;
            }
            // The path is decoded from after '[' up to ']', which undoes the doubled backslashes.
            // A key that appears twice merges into the same map.
            const QString path = unescape(QString::fromLatin1(raw), int(start + 1), u']', nullptr);
            current = &registry.mKeys[path.toLower()];
            continue;
        }
        if (!current) continue;
        const QString line = QString::fromLatin1(raw);
        QString name;
        int pos = int(start);
        // '@' names the key's default value, stored under the empty name.
        if (line.at(start) == u'@') {
            pos = int(start) + 1;
        } else if (line.at(start) == u'"') {
            name = unescape(line, int(start) + 1, u'"', &pos);
        } else {
            continue;
        }
        while (pos < line.size() && line.at(pos) == u' ')
            ++pos;
        if (pos >= line.size() || line.at(pos) != u'=') continue;
        ++pos;
        while (pos < line.size() && line.at(pos) == u' ')
            ++pos;
        QString data = line.mid(pos);
        Value value;
        if (data.startsWith(u"hex")) {
            // A long list goes on over the next lines, each ending in a backslash.
            QByteArrayView more;
            // Each continued line is trimmed and appended after the trailing backslash is dropped.
            while (data.endsWith(u'\\') && nextLine(&more)) {
                data.chop(1);
                data += QString::fromLatin1(more).trimmed();
            }
            // Only a plain "hex:" list becomes Binary. "hex(N):" values and malformed lists are
            // still stored, but as Other.
            if (data.startsWith(u"hex:")) {
                if (auto bytes = hexBytes(data.mid(4))) {
                    value.type = Value::Type::Binary;
                    value.bytes = *bytes;
                }
            }
        } else {
            for (const QString& prefix : {QStringLiteral("str:"), QStringLiteral("str(2):")}) {
                if (data.startsWith(prefix)) {
                    data = data.mid(prefix.size());
                    break;
                }
            }
            // Data that is not quoted (dword: and the like) is stored with type Other.
            if (data.startsWith(u'"')) {
                value.type = Value::Type::String;
                value.text = unescape(data, 1, u'"', nullptr);
            }
        }
        (*current)[name.toLower()] = value;
    }
    return registry;
}

WineRegistry WineRegistry::fromFile(const QString& path, const QStringList& onlyKeys)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return parse(file.readAll(), onlyKeys);
}

const WineRegistry::Value* WineRegistry::find(const QString& keyPath, const QString& valueName) const
{
    const auto key = mKeys.constFind(keyPath.toLower());
    if (key == mKeys.constEnd()) return nullptr;
    const auto value = key->constFind(valueName.toLower());
    return value == key->constEnd() ? nullptr : &*value;
}

std::optional<QString> WineRegistry::stringValue(const QString& keyPath, const QString& valueName) const
{
    const Value* value = find(keyPath, valueName);
    if (!value || value->type != Value::Type::String) return std::nullopt;
    return value->text;
}

std::optional<QByteArray> WineRegistry::binaryValue(const QString& keyPath, const QString& valueName) const
{
    const Value* value = find(keyPath, valueName);
    if (!value || value->type != Value::Type::Binary) return std::nullopt;
    return value->bytes;
}

namespace WinePrefix {

QString locate(const QString& wineprefixVariable, const QString& home)
{
    // A non-empty WINEPREFIX is used whether or not the folder exists.
    if (!wineprefixVariable.isEmpty()) return wineprefixVariable;
    return home + QStringLiteral("/.wine");
}

bool isPrefix(const QString& folder)
{
    const QDir dir(folder);
    // A dosdevices folder is required together with at least one of the two registry files.
    return (QFileInfo(dir.filePath(QStringLiteral("user.reg"))).isFile() ||
            QFileInfo(dir.filePath(QStringLiteral("system.reg"))).isFile()) &&
           QFileInfo(dir.filePath(QStringLiteral("dosdevices"))).isDir();
}

QString enclosing(const QString& folder)
{
    if (folder.isEmpty()) return {};
    // The path is made absolute and cleaned so the walk up ends at the filesystem root.
    QString candidate = QDir::cleanPath(QDir(folder).absolutePath());
    for (;;) {
        if (isPrefix(candidate)) return candidate;
        const QString parent = QFileInfo(candidate).path();
        // The root is its own parent, which ends the search with no prefix.
        if (parent == candidate) return {};
        candidate = parent;
    }
}

bool isProton(const QString& prefix)
{
    const QFileInfo info(QDir::cleanPath(prefix));
    // For example, .../compatdata/123/pfx qualifies through the name of its grandparent folder,
    // and .../pfx qualifies when its parent holds a version file.
    if (info.fileName() != u"pfx") return false;
    const QString compat = info.path();
    return QFileInfo(compat + QStringLiteral("/version")).isFile() ||
           QFileInfo(QFileInfo(compat).path()).fileName() == u"compatdata";
}

QString toUnixPath(const QString& prefix, const QString& windowsPath)
{
    // For "C:\Games\W2" the drive is "c:", and the components are "Games" and "W2".
    if (windowsPath.size() < 2 || windowsPath.at(1) != u':') return {};
    const QString drive = windowsPath.left(2).toLower();
    const QFileInfo link(prefix + QStringLiteral("/dosdevices/") + drive);
    if (!link.exists()) return {};
    // The canonical path follows the drive's symlink to its real folder.
    QString path = link.canonicalFilePath();
    const QStringList parts = windowsPath.mid(2).split(u'\\', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QDir dir(path);
        QString match;
        // Hidden is included so that names starting with a dot can be matched too.
        const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString& entry : entries) {
            if (entry == part) {
                match = entry;
                break;
            }
            // An exact match wins; otherwise the first case-insensitive match in listing order is
            // used.
            if (match.isEmpty() && entry.compare(part, Qt::CaseInsensitive) == 0) match = entry;
        }
        // A component that does not exist yet keeps its spelling, so the
        // caller's own "file not found" names the right place.
        path += u'/' + (match.isEmpty() ? part : match);
    }
    return path;
}

} // namespace WinePrefix
