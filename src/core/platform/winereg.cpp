#include "core/platform/winereg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

namespace {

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
        case 'x': {
            int value = 0, digits = 0;
            while (digits < 4 && i < line.size() && isxdigit(line.at(i).toLatin1())) {
                value = value * 16 + QString(line.at(i)).toInt(nullptr, 16);
                ++i;
                ++digits;
            }
            out += QChar(value);
            break;
        }
        default:
            if (e >= u'0' && e <= u'7') {
                int value = e.unicode() - '0', digits = 1;
                while (digits < 3 && i < line.size() && line.at(i) >= u'0' && line.at(i) <= u'7') {
                    value = value * 8 + (line.at(i).unicode() - '0');
                    ++i;
                    ++digits;
                }
                out += QChar(value);
            } else {
                out += e;
            }
        }
    }
    if (end) *end = i;
    return out;
}

} // namespace

WineRegistry WineRegistry::parse(const QByteArray& text)
{
    WineRegistry registry;
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != "WINE REGISTRY Version 2") return registry;
    QHash<QString, QString>* current = nullptr;
    for (qsizetype n = 1; n < lines.size(); ++n) {
        QString line = QString::fromLatin1(lines.at(n));
        if (line.endsWith(u'\r')) line.chop(1);
        int start = 0;
        while (start < line.size() && (line.at(start) == u' ' || line.at(start) == u'\t'))
            ++start;
        if (start >= line.size() || line.at(start) == u';' || line.at(start) == u'#') continue;
        if (line.at(start) == u'[') {
            const QString path = unescape(line, start + 1, u']', nullptr);
            current = &registry.mKeys[path.toLower()];
            continue;
        }
        if (!current) continue;
        QString name;
        int pos = start;
        if (line.at(start) == u'@') {
            pos = start + 1;
        } else if (line.at(start) == u'"') {
            name = unescape(line, start + 1, u'"', &pos);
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
        for (const QString& prefix : {QStringLiteral("str:"), QStringLiteral("str(2):")}) {
            if (data.startsWith(prefix)) {
                data = data.mid(prefix.size());
                break;
            }
        }
        if (data.startsWith(u'"')) (*current)[name.toLower()] = unescape(data, 1, u'"', nullptr);
    }
    return registry;
}

WineRegistry WineRegistry::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return parse(file.readAll());
}

std::optional<QString> WineRegistry::stringValue(const QString& keyPath, const QString& valueName) const
{
    const auto key = mKeys.constFind(keyPath.toLower());
    if (key == mKeys.constEnd()) return std::nullopt;
    const auto value = key->constFind(valueName.toLower());
    if (value == key->constEnd()) return std::nullopt;
    return *value;
}

namespace WinePrefix {

QString locate(const QString& wineprefixVariable, const QString& home)
{
    if (!wineprefixVariable.isEmpty()) return wineprefixVariable;
    return home + QStringLiteral("/.wine");
}

QString toUnixPath(const QString& prefix, const QString& windowsPath)
{
    if (windowsPath.size() < 2 || windowsPath.at(1) != u':') return {};
    const QString drive = windowsPath.left(2).toLower();
    const QFileInfo link(prefix + QStringLiteral("/dosdevices/") + drive);
    if (!link.exists()) return {};
    QString path = link.canonicalFilePath();
    const QStringList parts = windowsPath.mid(2).split(u'\\', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QDir dir(path);
        QString match;
        const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString& entry : entries) {
            if (entry == part) {
                match = entry;
                break;
            }
            if (match.isEmpty() && entry.compare(part, Qt::CaseInsensitive) == 0) match = entry;
        }
        // A component that does not exist yet keeps its spelling, so the
        // caller's own "file not found" names the right place.
        path += u'/' + (match.isEmpty() ? part : match);
    }
    return path;
}

} // namespace WinePrefix
