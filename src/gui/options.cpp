// Game options: six boxes whose values go into GameData on every change and,
// in a network game, to the other players when the box is left.
#include "gui/thething.h"

#include "core/net/nmmsg.h"
#include "core/rules/valuerules.h"
#include "gui/widgets/spinedit.h"

using namespace GameLayout;

namespace {

// Writes the box's value into GameData at the option's offset and raises ValueChanged, which
// optionExit reads to decide whether to send.
void storeByteOption(Tthething& w, const SpinEdit* box, int offset)
{
    w.GameData.setByte(offset, box->value());
    w.ValueChanged = true;
}

} // namespace

void Tthething::GravityChange()
{
    storeByteOption(*this, Gravity, GameLayout::Gravity);
}
void Tthething::FrictionChange()
{
    storeByteOption(*this, Friction, GameLayout::Friction);
}
void Tthething::BoobysChange()
{
    storeByteOption(*this, Boobys, BoobyCrates);
}
void Tthething::RopeswingsChange()
{
    storeByteOption(*this, Ropeswings, RopeSwings);
}
void Tthething::MineacChange()
{
    storeByteOption(*this, Mineac, MineDelay);
}

// The girder restriction takes two bytes: the high byte at GirderRestriction + 1, v / 256 (300
// gives 1), and the whole value passed for the byte at GirderRestriction.
void Tthething::GirdresChange()
{
    const int v = Girdres->value();
    GameData.setByte(GirderRestriction + 1, v / 256);
    GameData.setByte(GirderRestriction, Girdres->value());
    ValueChanged = true;
}

void Tthething::SendOptionValue(SpinEdit* control, TNMMsg* client)
{
    // The one-byte sender name carries the box's Tag, which tells the receiver which option the
    // text value belongs to.
    client->FromName = QByteArray(1, static_cast<char>(control->Tag));
    client->SendMsg(ValueRules::number(control->value()).toLatin1());
}

void Tthething::LogOwnOptionChange(SpinEdit* control)
{
    log(QStringLiteral(">>>>You Changed ") + control->objectName() + QStringLiteral(" to ") +
        ValueRules::number(control->value()));
}

namespace {

void optionExit(Tthething& w, SpinEdit* box)
{
    // Sends only when a change happened since the last exit and the game is networked; each player
    // from entry 1 on gets the value through the one shared message object, whose Host is reset
    // before every send.
    if (w.ValueChanged && w.IsNetworkGame) {
        for (int p = 1; p < w.GameData.usedPlayerCount(); ++p) {
            w.changes->Host = w.PlayerAddresses.at(p);
            w.SendOptionValue(box, w.changes);
        }
        w.LogOwnOptionChange(box);
    }
    // Cleared on every exit, so leaving a box again without a change sends nothing.
    w.ValueChanged = false;
}

} // namespace

void Tthething::GravityExit()
{
    optionExit(*this, Gravity);
}
void Tthething::FrictionExit()
{
    optionExit(*this, Friction);
}
void Tthething::BoobysExit()
{
    optionExit(*this, Boobys);
}
void Tthething::RopeswingsExit()
{
    optionExit(*this, Ropeswings);
}
void Tthething::MineacExit()
{
    optionExit(*this, Mineac);
}

void Tthething::girdfc5resExit()
{
    // Clamped to 65535, the most the two bytes written by GirdresChange can hold, before the value
    // goes out.
    if (Girdres->value() > 65535) Girdres->setValue(65535);
    optionExit(*this, Girdres);
}
