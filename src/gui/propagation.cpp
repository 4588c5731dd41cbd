// The host's changes applied on this copy (one receiver per port), and the
// failure handlers of the host's senders. A field that should be a number
// and is not stops the receiver there, silently; indices outside their
// ranges change nothing.
#include "gui/thething.h"

#include "core/rules/valuerules.h"
#include "gui/widgets/spinedit.h"

#include <QComboBox>
#include <QListWidget>

using namespace GameLayout;
using ValueRules::number;

namespace {

// The usual text-to-integer conversion; a text that is not a number stops the receiver.
struct NotANumber
{
};

// The field is read as Latin-1 text. A failed conversion throws NotANumber, which only receive
// catches.
int integerOf(const QByteArray& field)
{
    int value = 0;
    if (!ValueRules::toInt(QString::fromLatin1(field), &value)) throw NotANumber{};
    return value;
}

QString text(const QByteArray& field)
{
    return QString::fromLatin1(field);
}

bool showsHostTeam(const Tthething& w)
{
    // This is true when the team list shows the host's team, so the updates that follow touch the
    // visible rows only then.
    return w.teamsItemIndex() == w.HostTeam;
}

QString hostTeamText(const Tthething& w)
{
    return w.teams->itemText(w.HostTeam);
}

template <typename Receiver> void receive(Receiver&& receiver)
{
    // Only NotANumber is caught here; any other exception leaves the receiver.
    try {
        receiver();
    } catch (const NotANumber&) {
        // Stops here: what was changed before stays changed.
    }
}

} // namespace

void Tthething::changesservMSG(const QByteArray& from, const QByteArray& msg)
{
    receive([&] {
        // Each tag is tested on its own, so a message is checked against every branch. The
        // strength is the first byte of the message, read unsigned as 0..255.
        if (from == "Ca1" && !msg.isEmpty()) {
            const int strength = static_cast<unsigned char>(msg.at(0));
            AddTeam(TeamKind::Computer, true, strength);
            log(QStringLiteral(">>>>Host Added Computer Team, Strength ") + number(strength));
        }
        if (from == "Ca0" && !msg.isEmpty()) {
            const int strength = static_cast<unsigned char>(msg.at(0));
            // The host team's controller stores strength plus ComputerStrengthBase, the same
            // encoding the teams panel reads back.
            GameData.setByte(teamController(HostTeam), strength + ComputerStrengthBase);
            rebuildTeamList();
            log(QStringLiteral(">>>>Host Edited Computer Team to Strength ") + number(strength));
        }
        if (from == "Ha1") {
            const int player = integerOf(msg);
            // The player index is written into the next free team's controller only when a slot is
            // left. The team is added even when no slot is left.
            if (GameData.teamCount() < MaxTeams)
                GameData.setByte(teamController(GameData.teamCount()), player);
            AddTeam(TeamKind::Human, true);
            log(QStringLiteral(">>>Host Added Human Team Controlled by ") +
                (GameImage::validPlayer(player) ? PlayerNames.at(player) : QString()));
        }
        for (SpinEdit* control : {Gravity, Friction, Boobys, Ropeswings, Mineac, Girdres}) {
            // An option control matches when the first byte of the tag equals its Tag. Its value
            // comes from the message text.
            if (!from.isEmpty() && static_cast<unsigned char>(from.at(0)) == control->Tag) {
                control->setValue(integerOf(msg));
                log(QStringLiteral(">>>>Host Changed ") + control->objectName() + QStringLiteral(" to ") +
                    number(control->value()));
            }
        }
    });
}

void Tthething::startsrvMSG(const QByteArray& from, const QByteArray& msg)
{
    receive([&] {
        if (from == "Go") {
            saveGame();
            openGameExecutable();
        }
        if (from == "T") {
            // Team text that is not a number stops the receiver. A team out of range is ignored,
            // and the host and selected team stay as they were.
            const int team = integerOf(msg);
            if (GameImage::validTeam(team)) {
                HostTeam = team;
                SelectedTeam = team;
            }
        }
    });
}

void Tthething::wepchngesrvMSG(const QByteArray& from, const QByteArray& msg)
{
    receive([&] {
        const int weapon = integerOf(from);
        // The weapon index is checked before the value is parsed, so a bad index ends the receiver
        // before anything is changed.
        if (!GameImage::validWeapon(weapon)) return;
        const int value = integerOf(msg);
        GameData.setByte(weaponStock(HostTeam, weapon), value);
        if (showsHostTeam(*this) && weapon < wepislist->count())
            wepislist->item(weapon)->setText(number(value));
        log(QStringLiteral(">>>>Host Changed ") + wepsnames->item(weapon)->text() + QStringLiteral(" to ") +
            number(value) + QStringLiteral(" for team : ") + hostTeamText(*this));
    });
}

void Tthething::wormsservMSG(const QByteArray& from, const QByteArray& msg)
{
    receive([&] {
        const int newCount = integerOf(msg);
        // The new count is stored and shown before the old count is parsed. A bad old count
        // therefore only skips the log line. Equal counts log as zero taken.
        GameData.setByte(wormCount(HostTeam), newCount);
        amountw->setValue(newCount);
        if (showsHostTeam(*this)) rebuildWormList(false);
        const int oldCount = integerOf(from);
        if (newCount > oldCount) {
            const int n = newCount - oldCount;
            log(QStringLiteral(">>>>Host added ") + number(n) + u' ' + ValueRules::wormWord(n) +
                QStringLiteral(" to team : ") + hostTeamText(*this));
        } else {
            const int n = oldCount - newCount;
            log(QStringLiteral(">>>>Host took ") + number(n) + u' ' + ValueRules::wormWord(n) +
                QStringLiteral(" from the team : ") + hostTeamText(*this));
        }
    });
}

void Tthething::energyservMSG(const QByteArray& from, const QByteArray& msg)
{
    receive([&] {
        const int row = integerOf(from);
        const int energyValue = integerOf(msg);
        // Rows below WormRecords are worm energies. Row WormRecords holds the NinthWormWeapon
        // stock and the next row holds TenthWormWeapon. Every row must also be below the host
        // team's worm count.
        if (row < 0 || row > WormRecords + 1 || row >= GameData.wormCount(HostTeam)) return;
        if (row < WormRecords)
            GameData.setWord(wormEnergy(HostTeam, row), energyValue);
        else
            GameData.setByte(weaponStock(HostTeam, row == WormRecords ? NinthWormWeapon : TenthWormWeapon),
                             energyValue);
        if (showsHostTeam(*this) && row < Worms->count()) {
            QString rowText;
            if (row < WormRecords)
                rowText =
                    PristineGameData.wormName(HostTeam, row) + QStringLiteral(" : ") + number(energyValue);
            else if (row == WormRecords)
                rowText = number(energyValue) + QStringLiteral(" : ");
            else
                rowText = text(msg) + QStringLiteral(" : ");
            Worms->item(row)->setText(rowText);
        }
        if (row <= WormRecords)
            log(QStringLiteral(">>>>Host changed worm ") + PristineGameData.wormName(HostTeam, row) +
                QStringLiteral(" to ") + number(energyValue));
    });
}

void Tthething::changesConnectionFailed()
{
    // Every failed sender puts the caption back; only the start message's failure also re-enables
    // the team list.
    setWindowTitle(Caption);
}

void Tthething::startmsgConnectionFailed()
{
    setWindowTitle(Caption);
    if (!teams->isEnabled()) teams->setEnabled(true);
}

void Tthething::wepchngeConnectionFailed()
{
    setWindowTitle(Caption);
}
