/*
 * Reads three launchers' files from raw bytes: Steam's VDF through Vdf::parse, Lutris YAML through
 * yaml-cpp and Heroic JSON through QJsonDocument. Malformed input yields an empty list or string,
 * never an error.
 */
#include "core/platform/launcherfiles.h"

#include "core/platform/vdf.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <yaml-cpp/yaml.h>

namespace LauncherFiles {

QStringList steamLibraries(const QByteArray& vdf)
{
    QStringList libraries;
    const auto entries = Vdf::parse(vdf);
    if (!entries) return libraries;
    for (const Vdf::Entry& top : *entries) {
        // Matched without case; every top-level libraryfolders block is read.
        if (top.key.compare(QStringLiteral("libraryfolders"), Qt::CaseInsensitive) != 0) continue;
        for (const Vdf::Entry& library : top.children) {
            // Libraries are numbered "0", "1", ...; beside them older files keep counters.
            bool numbered = false;
            library.key.toInt(&numbered);
            if (!numbered) continue;
            // Since 2021 each is a block with its "path"; before, the value was the path.
            const Vdf::Entry* path = library.isBlock ? library.child(QStringLiteral("path")) : &library;
            // A block without a plain, non-empty path is skipped.
            if (path && !path->isBlock && !path->value.isEmpty()) libraries.append(path->value);
        }
    }
    return libraries;
}

QString lutrisPrefix(const QByteArray& yaml)
{
    try {
        const YAML::Node root = YAML::Load(yaml.toStdString());
        if (!root.IsMap()) return {};
        const YAML::Node game = root["game"];
        if (!game.IsMap()) return {};
        const YAML::Node prefix = game["prefix"];
        if (!prefix.IsScalar()) return {};
        return QString::fromStdString(prefix.Scalar());
    } catch (const YAML::Exception&) {
        return {};
    }
}

QStringList heroicPrefixes(const QByteArray& json)
{
    QStringList prefixes;
    // Invalid JSON gives an empty object, so nothing is listed; entries that are not objects, such
    // as "version", give no winePrefix and are skipped.
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // {"<app name>": {"winePrefix": "...", ...}, "version": "v0", "explicit": true}
    const QJsonObject top = document.object();
    for (auto it = top.constBegin(); it != top.constEnd(); ++it) {
        const QString prefix = it->toObject().value(QStringLiteral("winePrefix")).toString();
        if (!prefix.isEmpty()) prefixes.append(prefix);
    }
    return prefixes;
}

} // namespace LauncherFiles
