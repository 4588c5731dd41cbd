/*
 * Turns a game image into JSON text with a stable key order, and reads such text back onto a copy
 * of an image. Export builds a Node tree, because QJsonObject would sort the keys, then prints it
 * with short plain containers kept on one line. Import parses with QJsonDocument; an Importer then
 * walks the object key by key and writes each value into its copy. At the first bad key, type or
 * range it throws a QuillError naming the JSON path. The format is checked before any value and
 * network_game after all of them.
 */
#include "core/rules/setupjson.h"

#include "core/error.h"
#include "core/game/weaponnames.h"
#include "core/rules/optionrules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>
#include <limits>
#include <vector>

using namespace GameLayout;

namespace SetupJson {
namespace {

// ---------------------------------------------------------------- export

// A JSON value that keeps its members in the order they were added
// (QJsonObject sorts them, which would scatter the weapons).
struct Node
{
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    // Holds the value of both Number and Bool nodes; a bool is stored as 0 or 1.
    qint64 number = 0;
    QString string;
    std::vector<QString> keys; // Object only, one per child
    // For an Object, children[i] belongs to keys[i]; only the keyed add overloads keep the two
    // vectors the same length.
    std::vector<Node> children;

    static Node null() { return {}; }
    static Node boolean(bool b)
    {
        Node n;
        n.kind = Kind::Bool;
        n.number = b;
        return n;
    }
    static Node integer(qint64 v)
    {
        Node n;
        n.kind = Kind::Number;
        n.number = v;
        return n;
    }
    static Node text(const QString& s)
    {
        Node n;
        n.kind = Kind::String;
        n.string = s;
        return n;
    }
    static Node array()
    {
        Node n;
        n.kind = Kind::Array;
        return n;
    }
    static Node object()
    {
        Node n;
        n.kind = Kind::Object;
        return n;
    }
    // Returns the stored child so the caller can fill it in place. That reference lasts only until
    // the next add to the same parent, which may reallocate children.
    Node& add(Node child)
    {
        children.push_back(std::move(child));
        return children.back();
    }
    Node& add(const char* key, Node child)
    {
        keys.push_back(QString::fromLatin1(key));
        return add(std::move(child));
    }
    Node& add(const QString& key, Node child)
    {
        keys.push_back(key);
        return add(std::move(child));
    }
    bool isContainer() const { return kind == Kind::Array || kind == Kind::Object; }
};

QByteArray quoted(const QString& s)
{
    QByteArray out = "\"";
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u == u'"')
            out += "\\\"";
        else if (u == u'\\')
            out += "\\\\";
        else if (u < 0x20)
            out += QByteArray("\\u00") + QByteArray::number(u, 16).rightJustified(2, '0');
        else
            out += QString(c).toUtf8();
    }
    return out + '"';
}

// Short containers of plain values go on one line (a worm, a player); the rest one child a line.
constexpr int InlineWidth = 100;

QByteArray write(const Node& node, int depth);

// Prefixes the key only for objects; array children are written bare.
QByteArray member(const Node& parent, std::size_t i, int depth)
{
    QByteArray out;
    if (parent.kind == Node::Kind::Object) out = quoted(parent.keys[i]) + ": ";
    return out + write(parent.children[i], depth);
}

QByteArray write(const Node& node, int depth)
{
    switch (node.kind) {
    case Node::Kind::Null:
        return "null";
    case Node::Kind::Bool:
        return node.number ? "true" : "false";
    case Node::Kind::Number:
        return QByteArray::number(node.number);
    case Node::Kind::String:
        return quoted(node.string);
    case Node::Kind::Array:
    case Node::Kind::Object:
        break;
    }
    const bool object = node.kind == Node::Kind::Object;
    const QByteArray open = object ? "{" : "[";
    const QByteArray close = object ? "}" : "]";
    // Empty containers print as {} or [] at any depth.
    if (node.children.empty()) return open + close;

    // A container may go on one line only when none of its children is an array or an object.
    bool plain = true;
    for (const Node& child : node.children)
        plain = plain && !child.isContainer();
    if (plain) {
        QByteArray line = open;
        for (std::size_t i = 0; i < node.children.size(); ++i)
            line += (i ? ", " : "") + member(node, i, depth);
        line += close;
        // The width test adds the indentation the line will sit at but not its own key. At depth
        // 2, a one-line form of up to 92 bytes is kept.
        if (line.size() + 4 * depth <= InlineWidth) return line;
    }
    // Otherwise each child goes on its own line, four spaces deeper than the closing bracket, with
    // a comma after every child but the last.
    const QByteArray indent(4 * (depth + 1), ' ');
    QByteArray out = open + '\n';
    for (std::size_t i = 0; i < node.children.size(); ++i)
        out += indent + member(node, i, depth + 1) + (i + 1 < node.children.size() ? ",\n" : "\n");
    return out + QByteArray(4 * depth, ' ') + close;
}

// Writes every field of slot k whether or not the slot is in use, including all worm records and
// all weapons. Strength is the controller less ComputerStrengthBase for a computer and null
// otherwise.
Node team(const GameImage& image, int k)
{
    const int controller = image.teamController(k);
    const bool computer = GameImage::isComputerController(controller);
    Node t = Node::object();
    t.add("name", Node::text(image.fieldText(teamName(k), TeamNameSize)));
    t.add("controller", Node::integer(controller));
    t.add("kind", Node::text(computer ? QStringLiteral("computer") : QStringLiteral("human")));
    t.add("strength", computer ? Node::integer(controller - ComputerStrengthBase) : Node::null());
    t.add("worm_count", Node::integer(image.wormCount(k)));
    Node& worms = t.add("worms", Node::array());
    for (int w = 0; w < WormRecords; ++w) {
        Node& worm = worms.add(Node::object());
        worm.add("name", Node::text(image.wormName(k, w)));
        worm.add("energy", Node::integer(image.wormEnergy(k, w)));
    }
    Node& weapons = t.add("weapons", Node::object());
    for (int i = 0; i < WeaponCount; ++i)
        weapons.add(WeaponNames().at(i), Node::integer(image.weaponStock(k, i)));
    return t;
}

// ---------------------------------------------------------------- import

QString typeName(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

QString numberText(double d)
{
    // Whole values below 1e15 in magnitude print without a fraction, so 3.0 reads "3". Other
    // values use up to 15 significant digits, so 2.5 stays "2.5".
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

QString quotedText(const QString& s)
{
    return u'"' + s + u'"';
}

// Applies a document to a copy of the target; the first problem ends it.
class Importer
{
public:
    // Works on a copy, so a failed import leaves the target untouched; image is only meaningful
    // once document has returned.
    explicit Importer(const GameImage& target) : image(target) {}

    void document(const QJsonObject& root)
    {
        checkFormat(root);
        // Keys arrive in the QJsonObject's sorted order, and each one writes its own bytes into
        // the copy.
        for (auto it = root.begin(); it != root.end(); ++it) {
            const QString key = it.key();
            const QJsonValue v = it.value();
            if (key == QStringLiteral("format") || key == QStringLiteral("network_game"))
                continue; // checked before and after the values
            else if (key == QStringLiteral("local_player"))
                image.setByte(LocalPlayerIndex, int(whole(v, key, MaxPlayers - 1)));
            else if (key == QStringLiteral("player_count"))
                image.setByte(PlayerCount, int(whole(v, key, MaxPlayers)));
            else if (key == QStringLiteral("players"))
                players(v, key);
            else if (key == QStringLiteral("team_count"))
                image.setByte(TeamCount, int(whole(v, key, MaxTeams)));
            else if (key == QStringLiteral("teams"))
                teams(v, key);
            else if (key == QStringLiteral("options"))
                options(v, key);
            else
                unknown(key);
        }
        // Checked last because it is compared with the imported image, whose network state follows
        // players[0].address.
        if (root.contains(QStringLiteral("network_game")))
            checkNetworkGame(root[QStringLiteral("network_game")]);
    }

    GameImage image;

private:
    [[noreturn]] static void fail(const QString& path, const QString& problem)
    {
        throw QuillError(path + QStringLiteral(": ") + problem);
    }
    [[noreturn]] static void unknown(const QString& path) { fail(path, QStringLiteral("unknown key")); }
    [[noreturn]] static void wrongType(const QString& path, const QString& expected, const QJsonValue& v)
    {
        fail(path, QStringLiteral("expected ") + expected + QStringLiteral(", found ") + typeName(v));
    }

    // Accepts only a JSON number that is finite, whole and within 0..maximum. Against a maximum of
    // 255, 2.5 fails as not whole, -1 as below 0 and 256 as above 255. The range is checked on the
    // double before the cast.
    static qint64 whole(const QJsonValue& v, const QString& path, qint64 maximum)
    {
        if (!v.isDouble()) wrongType(path, QStringLiteral("a whole number"), v);
        const double d = v.toDouble();
        if (!std::isfinite(d) || d != std::floor(d))
            fail(path, numberText(d) + QStringLiteral(" is not a whole number"));
        if (d < 0) fail(path, numberText(d) + QStringLiteral(" is below 0"));
        if (d > double(maximum))
            fail(path, numberText(d) + QStringLiteral(" is above ") + QString::number(maximum));
        return qint64(d);
    }

    static QJsonObject object(const QJsonValue& v, const QString& path)
    {
        if (!v.isObject()) wrongType(path, QStringLiteral("an object"), v);
        return v.toObject();
    }

    // A shorter array touches only its first entries; later slots keep the target's bytes.
    static QJsonArray array(const QJsonValue& v, const QString& path, int maximum)
    {
        if (!v.isArray()) wrongType(path, QStringLiteral("an array"), v);
        const QJsonArray a = v.toArray();
        if (a.size() > maximum)
            fail(path, QStringLiteral("%1 entries, at most %2").arg(a.size()).arg(maximum));
        return a;
    }

    static QString item(const QString& path, qsizetype i)
    {
        // Builds paths such as "teams[2]", which child extends to "teams[2].name".
        return QStringLiteral("%1[%2]").arg(path).arg(i);
    }
    static QString child(const QString& path, const QString& key) { return path + u'.' + key; }

    // A zero-padded text field. A name equal to the field's text leaves its bytes
    // alone, so bytes after a zero survive an export and import unchanged.
    void name(const QJsonValue& v, const QString& path, int offset, int width)
    {
        if (!v.isString()) wrongType(path, QStringLiteral("a string"), v);
        const QString s = v.toString();
        for (QChar c : s) {
            if (c.unicode() == 0) fail(path, QStringLiteral("contains a zero character"));
            if (c.unicode() > 0xFF)
                fail(path, QStringLiteral("character U+%1 is not Latin-1")
                               .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0')));
        }
        // The width counts characters, which equal Latin-1 bytes because each one was checked to
        // be at most 0xFF.
        if (s.size() > width)
            fail(path, QStringLiteral("%1 is %2 characters long, at most %3")
                           .arg(quotedText(s))
                           .arg(s.size())
                           .arg(width));
        if (image.fieldText(offset, width) == s) return;
        const QByteArray bytes = s.toLatin1();
        for (int i = 0; i < width; ++i)
            image.setByte(offset + i, i < bytes.size() ? bytes[i] : 0);
    }

    void checkFormat(const QJsonObject& root)
    {
        const QString path = QStringLiteral("format");
        if (!root.contains(path))
            fail(path, QStringLiteral("missing (this program reads format %1)").arg(Format));
        // Accepts any non-negative int here, so that a wrong format is reported as a mismatch
        // rather than as a range error.
        const qint64 format = whole(root[path], path, std::numeric_limits<int>::max());
        if (format != Format)
            fail(path, QStringLiteral("%1 is not a format this program reads (%2)").arg(format).arg(Format));
    }

    void checkNetworkGame(const QJsonValue& v)
    {
        const QString path = QStringLiteral("network_game");
        if (!v.isBool()) wrongType(path, QStringLiteral("a boolean"), v);
        // A mismatch fails, whichever way it goes, with a message naming the address that decides
        // the value.
        if (v.toBool() == image.isNetworkGame()) return;
        fail(path, v.toBool() ? QStringLiteral("true, but players[0].address is empty")
                              : QStringLiteral("false, but players[0].address is %1")
                                    .arg(quotedText(image.playerAddress(0))));
    }

    void players(const QJsonValue& v, const QString& path)
    {
        const QJsonArray list = array(v, path, MaxPlayers);
        for (qsizetype j = 0; j < list.size(); ++j) {
            const QString at = item(path, j);
            const QJsonObject player = object(list[j], at);
            for (auto it = player.begin(); it != player.end(); ++it) {
                const QString key = child(at, it.key());
                if (it.key() == QStringLiteral("name"))
                    name(it.value(), key, playerName(int(j)), PlayerNameSize);
                else if (it.key() == QStringLiteral("address"))
                    name(it.value(), key, playerAddress(int(j)), PlayerAddressSize);
                else
                    unknown(key);
            }
        }
    }

    void teams(const QJsonValue& v, const QString& path)
    {
        const QJsonArray list = array(v, path, MaxTeams);
        for (qsizetype k = 0; k < list.size(); ++k)
            team(object(list[k], item(path, k)), item(path, k), int(k));
    }

    void team(const QJsonObject& t, const QString& path, int k)
    {
        for (auto it = t.begin(); it != t.end(); ++it) {
            const QString key = child(path, it.key());
            const QJsonValue v = it.value();
            if (it.key() == QStringLiteral("name"))
                name(v, key, teamName(k), TeamNameSize);
            else if (it.key() == QStringLiteral("controller"))
                image.setByte(teamController(k), int(whole(v, key, 255)));
            else if (it.key() == QStringLiteral("worm_count"))
                image.setByte(wormCount(k), int(whole(v, key, 255)));
            else if (it.key() == QStringLiteral("worms"))
                worms(v, key, k);
            else if (it.key() == QStringLiteral("weapons"))
                weapons(v, key, k);
            else if (it.key() != QStringLiteral("kind") && it.key() != QStringLiteral("strength"))
                unknown(key);
        }
        // "kind" and "strength" describe the controller; they are checked, never applied.
        const int controller = image.teamController(k);
        const bool computer = GameImage::isComputerController(controller);
        if (t.contains(QStringLiteral("kind"))) {
            const QString key = child(path, QStringLiteral("kind"));
            const QJsonValue v = t[QStringLiteral("kind")];
            if (!v.isString()) wrongType(key, QStringLiteral("a string"), v);
            const QString kind = v.toString();
            if (kind != QStringLiteral("human") && kind != QStringLiteral("computer"))
                fail(key, quotedText(kind) + QStringLiteral(" is neither \"human\" nor \"computer\""));
            // Compared with the controller after this team's keys are applied, so a document that
            // changes the controller must give a kind that matches the new value.
            if ((kind == QStringLiteral("computer")) != computer)
                fail(key,
                     QStringLiteral("%1 does not match controller %2").arg(quotedText(kind)).arg(controller));
        }
        if (t.contains(QStringLiteral("strength"))) {
            const QString key = child(path, QStringLiteral("strength"));
            const QJsonValue v = t[QStringLiteral("strength")];
            if (!v.isNull() && !v.isDouble()) wrongType(key, QStringLiteral("a whole number or null"), v);
            const QString given = v.isNull() ? QStringLiteral("null") : numberText(v.toDouble());
            const QString stored =
                computer ? QString::number(controller - ComputerStrengthBase) : QStringLiteral("null");
            // Compared as text, so null matches only a human controller, and a number must equal
            // the stored strength exactly; 3.5 gives "3.5" and never matches.
            if (given != stored)
                fail(key,
                     QStringLiteral("%1 does not match controller %2 (set the controller to 155 + strength)")
                         .arg(given)
                         .arg(controller));
        }
    }

    void worms(const QJsonValue& v, const QString& path, int k)
    {
        const QJsonArray list = array(v, path, WormRecords);
        for (qsizetype w = 0; w < list.size(); ++w) {
            const QString at = item(path, w);
            const QJsonObject worm = object(list[w], at);
            for (auto it = worm.begin(); it != worm.end(); ++it) {
                const QString key = child(at, it.key());
                if (it.key() == QStringLiteral("name"))
                    name(it.value(), key, wormName(k, int(w)), WormNameSize);
                else if (it.key() == QStringLiteral("energy"))
                    image.setWord(wormEnergy(k, int(w)), int(whole(it.value(), key, 65535)));
                else
                    unknown(key);
            }
        }
    }

    void weapons(const QJsonValue& v, const QString& path, int k)
    {
        const QJsonObject stocks = object(v, path);
        for (auto it = stocks.begin(); it != stocks.end(); ++it) {
            const QString key = child(path, it.key());
            // Weapons are keyed by their display name. unknown does not return, so a negative
            // index never reaches setByte.
            const qsizetype i = WeaponNames().indexOf(it.key());
            if (i < 0) unknown(key);
            image.setByte(weaponStock(k, int(i)), int(whole(it.value(), key, 255)));
        }
    }

    void options(const QJsonValue& v, const QString& path)
    {
        const QJsonObject values = object(v, path);
        for (auto it = values.begin(); it != values.end(); ++it) {
            const QString key = child(path, it.key());
            const OptionRules::Option* option = OptionRules::find(it.key());
            // unknown does not return, so option is never null below.
            if (!option) unknown(key);
            // Any value the bytes can hold: a file may carry what the boxes would not allow.
            const qint64 value = whole(it.value(), key, option->twoBytes ? 65535 : 255);
            OptionRules::write(image, *option, int(value));
        }
    }
};

QString lineAndColumn(const QByteArray& text, int offset)
{
    const QByteArray before = text.left(offset);
    const int line = int(before.count('\n')) + 1;
    const int column = int(before.size() - before.lastIndexOf('\n'));
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

} // namespace

QByteArray exportText(const GameImage& image)
{
    Node root = Node::object();
    root.add("format", Node::integer(Format));
    root.add("network_game", Node::boolean(image.isNetworkGame()));
    root.add("local_player", Node::integer(image.localPlayerIndex()));
    root.add("player_count", Node::integer(image.playerCount()));
    Node& players = root.add("players", Node::array());
    for (int j = 0; j < MaxPlayers; ++j) {
        Node& player = players.add(Node::object());
        player.add("name", Node::text(image.playerName(j)));
        player.add("address", Node::text(image.playerAddress(j)));
    }
    root.add("team_count", Node::integer(image.teamCount()));
    Node& teams = root.add("teams", Node::array());
    // All MaxTeams slots and MaxPlayers players are written whether used or not, so importing the
    // same text rewrites every slot.
    for (int k = 0; k < MaxTeams; ++k)
        teams.add(team(image, k));
    Node& options = root.add("options", Node::object());
    for (const OptionRules::Option& option : OptionRules::all())
        options.add(option.key, Node::integer(OptionRules::read(image, option)));
    // The root is written at depth 0 and ends with a newline.
    return write(root, 0) + '\n';
}

GameImage importText(const QByteArray& text, const GameImage& target)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        throw QuillError(
            QStringLiteral("not JSON: %1 at %2").arg(error.errorString(), lineAndColumn(text, error.offset)));
    if (!document.isObject())
        throw QuillError(QStringLiteral("top level: expected an object, found an array"));
    Importer importer(target);
    importer.document(document.object());
    // Reached only when every key has passed; any failure throws before the copy is returned.
    return importer.image;
}

} // namespace SetupJson
