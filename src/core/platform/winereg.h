#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// Read-only access to a Wine prefix: its registry files (user.reg,
// system.reg) and its drive links (dosdevices/c: ...). Wine rewrites these
// files while it runs, so nothing here ever writes them.
class WineRegistry
{
public:
    /** Parses the text of a registry file; anything but "WINE REGISTRY Version 2" gives an empty registry. */
    static WineRegistry parse(const QByteArray& text);
    /** The same, keeping only the keys named (as for stringValue()); none named keeps every key. */
    static WineRegistry parse(const QByteArray& text, const QStringList& onlyKeys);
    /** Parses the file at path (only onlyKeys when given); a missing or unreadable file gives an empty
     * registry. */
    static WineRegistry fromFile(const QString& path, const QStringList& onlyKeys = {});

    /** A string value; key paths use single backslashes, names compare case-insensitively. */
    std::optional<QString> stringValue(const QString& keyPath, const QString& valueName) const;
    /** A binary value (written "hex:"); other types, even "hex(N):", give nullopt. */
    std::optional<QByteArray> binaryValue(const QString& keyPath, const QString& valueName) const;

private:
    struct Value
    {
        enum class Type { String, Binary, Other };
        Type type = Type::Other;
        QString text;
        QByteArray bytes;
    };
    const Value* find(const QString& keyPath, const QString& valueName) const;

    QHash<QString, QHash<QString, Value>> mKeys; // lower-cased key path -> lower-cased name -> value
};

namespace WinePrefix {

/** WINEPREFIX when set, else ~/.wine. */
QString locate(const QString& wineprefixVariable, const QString& home);

/** A folder is a prefix when it holds user.reg or system.reg and a dosdevices folder. */
bool isPrefix(const QString& folder);

/** The prefix that folder lies in (folder itself or a folder above it); empty when there is none. */
QString enclosing(const QString& folder);

/**
 * A prefix of Steam's Proton (a "pfx" folder beside Proton's "version" file,
 * or one under steamapps/compatdata): only Proton may run it, as another Wine
 * would convert it to its own version.
 */
bool isProton(const QString& prefix);

/** Maps a Windows path (C:\Games\W2) to the Unix path through dosdevices; empty when it cannot. */
QString toUnixPath(const QString& prefix, const QString& windowsPath);

} // namespace WinePrefix
