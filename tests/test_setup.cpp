// The setup of a game: its text form, copying it, its differences and its JSON document.
#include "core/error.h"
#include "core/game/setup.h"
#include "core/rules/setupdiff.h"
#include "core/rules/setupjson.h"
#include "support/testsupport.h"

#include <QTest>
#include <functional>

using namespace GameLayout;

using Change = std::function<void(GameImage&)>;
// Declaring Change as a metatype lets each data row carry a lambda that edits a copy of the game.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(GameImage)

namespace {

// Every byte set, none zero; the counts within what the file allows.
GameImage filled(int seed)
{
    // Every byte gets (offset * 7 + seed) % 255 + 1, which always lies between 1 and 255. A zero
    // byte therefore never hides a field that merging failed to copy.
    GameImage image;
    for (int offset = 0; offset < FileSize; ++offset)
        image.setByte(offset, (offset * 7 + seed) % 255 + 1);
    image.setByte(1127, 6);  // TeamCount
    image.setByte(268, 12);  // PlayerCount
    // LocalPlayerIndex 11 stays below PlayerCount 12, and TeamCount 6 matches the six team
    // records.
    image.setByte(3164, 11); // LocalPlayerIndex
    return image;
}

// Team records are 264 bytes apart, starting at 1128, so this range ends at 2712. The listed
// options are 7 bytes, with 3156 and 3157 together forming Girder Restriction's word, giving 1592
// setup bytes in all.
bool isSetupByte(int offset)
{
    // TeamCount and the six team records, then the option bytes.
    if (offset >= 1127 && offset < 1128 + 6 * 264) return true;
    for (int option : {2715, 2716, 2933, 3126, 3144, 3156, 3157}) {
        if (offset == option) return true;
    }
    return false;
}

// The setup bytes of result come from setup, all others from rest.
void checkMerged(const GameImage& result, const GameImage& setup, const GameImage& rest)
{
    for (int offset = 0; offset < FileSize; ++offset) {
        const GameImage& expected = isSetupByte(offset) ? setup : rest;
        // The loop reports the first offset that differs, with both values, and stops the test
        // there.
        if (result.byte(offset) != expected.byte(offset))
            QFAIL(qPrintable(QStringLiteral("offset %1: %2, expected %3")
                                 .arg(offset)
                                 .arg(result.byte(offset))
                                 .arg(expected.byte(offset))));
    }
}

void putText(GameImage& image, int offset, int width, const QByteArray& text)
{
    // Text shorter than width is padded with zero bytes, so the rest of the old text is
    // overwritten.
    for (int i = 0; i < width; ++i)
        image.setByte(offset + i, i < text.size() ? text[i] : 0);
}

} // namespace

class TestSetup : public QObject
{
    Q_OBJECT

private slots:
    void textFormRoundTrip()
    {
        const GameImage source = filled(3);
        const GameImage base = filled(100);
        const QByteArray text = Setup::encode(source);
        QVERIFY(text.startsWith("QMSETUP1:"));
        // 1592 setup bytes make 530 full base64 groups plus 2 bytes, which is 2124 characters
        // ending in one '='. With the 9-character tag that is 2133.
        QCOMPARE(text.size(), 2133);
        for (char c : text)
            QVERIFY2(c > ' ' && c < 127, "printable ASCII only");
        const std::optional<GameImage> decoded = Setup::decode(text, base);
        QVERIFY(decoded);
        checkMerged(*decoded, source, base);
        QVERIFY(Setup::same(*decoded, source));
        // filled(100) differs from source in every byte, so same must not report the two as equal.
        QVERIFY(!Setup::same(base, source));
    }

    void textFormRefusesBadInput_data()
    {
        QTest::addColumn<QByteArray>("text");
        const GameImage game = filled(3);
        const QByteArray good = Setup::encode(game);
        const QByteArray tag("QMSETUP1:");
        const QByteArray payload = good.mid(tag.size());
        auto withPayloadChar = [&](int at, char c) {
            QByteArray text = good;
            text[tag.size() + at] = c;
            return text;
        };
        GameImage seven = game;
        seven.setByte(1127, 7);
        GameImage lots = game;
        lots.setByte(1127, 255);
        // The last data character carries two padding bits that must be zero.
        const QByteArray alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
        // The payload ends in a single '=', so its last data character sits at size - 2. Its two
        // lowest bits are the padding.
        const qsizetype last = payload.size() - 2;
        // The encoder leaves those padding bits zero, so setting bit 0 always yields a different
        // character and a non-zero padding.
        const char padded = alphabet[alphabet.indexOf(payload[last]) | 1];

        QTest::newRow("empty") << QByteArray();
        QTest::newRow("tag only") << tag;
        QTest::newRow("no tag") << payload;
        QTest::newRow("other version") << QByteArray("QMSETUP2:") + payload;
        QTest::newRow("tag in lower case") << QByteArray("qmsetup1:") + payload;
        QTest::newRow("bad character") << withPayloadChar(100, '*');
        QTest::newRow("blank inside") << withPayloadChar(100, ' ');
        QTest::newRow("url alphabet") << withPayloadChar(100, '-');
        QTest::newRow("zero byte") << withPayloadChar(100, '\0');
        QTest::newRow("truncated") << good.left(good.size() - 4);
        QTest::newRow("one character more") << good + 'A';
        QTest::newRow("line break at the end") << good + '\n';
        // 1593 bytes and 1591 bytes both encode to 2124 characters, the same as a good text. The
        // decoder has to refuse them by the decoded byte count, not by the text length.
        QTest::newRow("one byte too long") << tag + (Setup::bytes(game) + 'x').toBase64();
        QTest::newRow("one byte short") << tag + Setup::bytes(game).chopped(1).toBase64();
        QTest::newRow("padding bits set") << withPayloadChar(int(last), padded);
        // Only six team records exist, so team counts of 7 and 255 are refused even though the
        // bytes decode.
        QTest::newRow("team count 7") << Setup::encode(seven);
        QTest::newRow("team count 255") << Setup::encode(lots);
    }

    void textFormRefusesBadInput()
    {
        QFETCH(QByteArray, text);
        QVERIFY(!Setup::decode(text, filled(100)));
    }

    void applyCopiesTheSetupOnly()
    {
        const GameImage from = filled(3);
        const GameImage before = filled(100);
        GameImage to = before;
        Setup::apply(from, to);
        checkMerged(to, from, before);
    }

    void differencesName_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QStringList>("expected");
        // clang-format off
        QTest::newRow("nothing") << Change([](GameImage&) {}) << QStringList{};
        // The expected lines follow the order in which compare reports differences, not the order
        // of these edits. Team records sit at 1128 + 264 per team. Within a record, weapons start
        // at +20, worm n's energy word is at +102 + 20 × (n − 1) with its name 2 bytes later, and
        // the team name is at +2.
        QTest::newRow("a few changes") << Change([](GameImage& g) {
            g.setByte(2715, 150);                 // Gravity
            g.setWord(3156, 1000);                // Girder Restriction
            g.setByte(1392 + 20 + 18, 9);         // team 2, Sheep
            g.setWord(1128 + 102 + 2 * 20, 99);   // team 1, worm 3
            g.setByte(1656, 0);                   // team 3 becomes human
            // Offset 262 in a team record holds its worm count.
            g.setByte(1920 + 262, 9);             // team 4, worm count
            putText(g, 1392 + 2, 16, "Blue Lagoons");
            putText(g, 1128 + 102 + 20 + 2, 16, "Spudge");
        }) << QStringList{
            QStringLiteral("Gravity: 100 -> 150"),
            QStringLiteral("Girder Restriction: 300 -> 1000"),
            QStringLiteral("Team 1 (Red Menace): worm 3 (Chuck) energy 80 -> 99"),
            QStringLiteral("Team 1 (Red Menace): worm 2 name \"Spadge\" -> \"Spudge\""),
            QStringLiteral("Team 2 (Blue Lagoon): name \"Blue Lagoon\" -> \"Blue Lagoons\""),
            QStringLiteral("Team 2 (Blue Lagoon): Sheep 3 -> 9"),
            QStringLiteral("Team 3 (The Clankers): controller computer strength 40 -> player 0"),
            QStringLiteral("Team 4 (Sheep Shearers): worms 8 -> 9"),
        };
        QTest::newRow("every option") << Change([](GameImage& g) {
            g.setByte(2715, 1); g.setByte(2716, 2); g.setByte(3144, 3);
            g.setByte(3126, 4); g.setByte(2933, 5); g.setWord(3156, 6);
        }) << QStringList{
            QStringLiteral("Gravity: 100 -> 1"),
            QStringLiteral("Friction: 96 -> 2"),
            QStringLiteral("Booby Crates: 10 -> 3"),
            QStringLiteral("Repeat Swings: 5 -> 4"),
            QStringLiteral("Mine Activation Delay: 3 -> 5"),
            QStringLiteral("Girder Restriction: 300 -> 6"),
        };
        QTest::newRow("team added, its slot as stored") << Change([](GameImage& g) {
            g.setByte(1127, 5);
            // A controller byte of 155 + n reads as computer strength n. Team 3's line shows that
            // 0 reads as player 0.
            g.setByte(2184, 155 + 100);
            g.setByte(2184 + 20 + 47, 1);   // Magic Bullet
        }) << QStringList{
            QStringLiteral("Teams: 4 -> 5"),
            QStringLiteral("Team 5 (Spare Ribs): added"),
            QStringLiteral("Team 5 (Spare Ribs): controller player 0 -> computer strength 100"),
            QStringLiteral("Team 5 (Spare Ribs): Magic Bullet 0 -> 1"),
        };
        // A removed team produces only its removal line, with no lines for its fields.
        QTest::newRow("team removed") << Change([](GameImage& g) { g.setByte(1127, 3); })
            << QStringList{QStringLiteral("Teams: 4 -> 3"), QStringLiteral("Team 4 (Sheep Shearers): removed")};
        QTest::newRow("extra worm health and a nameless worm") << Change([](GameImage& g) {
            g.setByte(1128 + 20 + 29, 40);      // team 1, Bungee (the 10th worm's health)
            g.setWord(1128 + 102 + 7 * 20, 5);  // team 1, worm 8 has no name
        }) << QStringList{
            QStringLiteral("Team 1 (Red Menace): worm 8 energy 0 -> 5"),
            QStringLiteral("Team 1 (Red Menace): Bungee 1 -> 40"),
        };
        // Slot 6 is beyond the team count of 4, and the player fields and unused team bytes are
        // outside the setup, so none of these edits is reported.
        QTest::newRow("not the setup") << Change([](GameImage& g) {
            g.setByte(2448 + 20, 77);           // slot 6, not in use
            g.setByte(268, 3);                  // PlayerCount
            putText(g, 286, 46, "10.0.0.1");    // the host's address
            g.setByte(3164, 2);                 // LocalPlayerIndex
            g.setByte(1129, 9);                 // unused byte of a team record
        }) << QStringList{};
        // clang-format on
    }

    void differencesName()
    {
        QFETCH(Change, change);
        QFETCH(QStringList, expected);
        const GameImage before = TestSupport::offlineGame();
        GameImage after = before;
        change(after);
        QCOMPARE(SetupDiff::lines(SetupDiff::compare(before, after)), expected);
    }

    void differenceCarriesItsField()
    {
        const GameImage before = TestSupport::offlineGame();
        GameImage after = before;
        after.setByte(1392 + 20 + 18, 9);
        after.setWord(1392 + 102 + 20, 7);
        const QList<SetupDiff::Difference> differences = SetupDiff::compare(before, after);
        QCOMPARE(differences.size(), 2);
        // Team 2's worm energy is reported before its Sheep stock, although it was changed second.
        const SetupDiff::Difference energy = differences[0];
        QCOMPARE(energy.field, SetupDiff::Field::WormEnergy);
        // team and index are zero-based: team 2 is 1 and worm 2 is 1. For a weapon, index is its
        // offset after the team record's +20, so Sheep is 18.
        QCOMPARE(energy.team, 1);
        QCOMPARE(energy.index, 1);
        QCOMPARE(energy.group, QStringLiteral("Team 2 (Blue Lagoon)"));
        QCOMPARE(energy.name, QStringLiteral("worm 2 (Squelch) energy"));
        const SetupDiff::Difference sheep = differences[1];
        QCOMPARE(sheep.field, SetupDiff::Field::WeaponStock);
        QCOMPARE(sheep.team, 1);
        QCOMPARE(sheep.index, 18);
        QCOMPARE(sheep.before, QStringLiteral("3"));
        QCOMPARE(sheep.after, QStringLiteral("9"));
    }

    void documentRoundTrip_data()
    {
        QTest::addColumn<GameImage>("game");
        GameImage tricky =
            TestSupport::networkGame({QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")}, 1);
        putText(tricky, 1130, 16, "Zo\xEB \"quoted\" \\");            // Latin-1, quotes, backslash
        // The name bytes after the terminating zero must survive an import into the same game
        // unchanged.
        putText(tricky, 1392 + 2, 16, QByteArray("Ab\0garbage", 10)); // bytes after the zero
        putText(tricky, 1232, 16, "\x01\x1F tab\there");
        QTest::newRow("demo") << TestSupport::offlineGame();
        QTest::newRow("every field non-zero") << filled(5);
        QTest::newRow("names to escape, bytes after a zero") << tricky;
    }

    void documentRoundTrip()
    {
        QFETCH(GameImage, game);
        const QByteArray text = SetupJson::exportText(game);
        // Into the same game: no byte changes.
        QVERIFY(SetupJson::importText(text, game) == game);
        // Into another game: every field the document names takes its value.
        const GameImage other = SetupJson::importText(text, filled(77));
        QCOMPARE(SetupJson::exportText(other), text);
    }

    void documentKeepsItsKeyOrder()
    {
        const QByteArray text = SetupJson::exportText(TestSupport::offlineGame());
        QVERIFY(text.startsWith(
            "{\n    \"format\": 1,\n    \"network_game\": false,\n    \"local_player\": 0,\n"
            "    \"player_count\": 0,\n    \"players\": [\n        {\"name\": \"\", \"address\": \"\"},\n"));
        QVERIFY(text.contains("    \"team_count\": 4,\n    \"teams\": [\n        {\n"
                              "            \"name\": \"Red Menace\",\n            \"controller\": 0,\n"
                              "            \"kind\": \"human\",\n            \"strength\": null,\n"
                              "            \"worm_count\": 4,\n            \"worms\": [\n"
                              "                {\"name\": \"Boggy\", \"energy\": 100},\n"));
        QVERIFY(text.contains("            \"weapons\": {\n                \"Bazooka\": 255,\n"
                              "                \"Homing Missile\": 8,\n"));
        // A computer team shows its strength, while a human team has null.
        QVERIFY(text.contains("            \"kind\": \"computer\",\n            \"strength\": 40,\n"));
        QVERIFY(text.endsWith("    \"options\": {\n        \"gravity\": 100,\n        \"friction\": 96,\n"
                              "        \"booby_crates\": 10,\n        \"rope_swings\": 5,\n"
                              "        \"mine_delay\": 3,\n        \"girder_restriction\": 300\n    }\n}\n"));
        QCOMPARE(text.count("\"name\": \"Red Menace\""), 1);
        // Magic Bullet appears six times, once for each team record, although the team count is 4.
        QCOMPARE(text.count("\"Magic Bullet\""), 6);
    }
};

// No widgets are used, so the guiless main is enough.
QTEST_GUILESS_MAIN(TestSetup)
#include "test_setup.moc"
