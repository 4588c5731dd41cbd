// Scheme files: saving and loading the weapon stocks and game options.
#include "gui/thething.h"

#include "core/rules/schemefile.h"
#include "core/rules/valuerules.h"
#include "gui/widgets/dialogs.h"
#include "gui/widgets/imagebutton.h"
#include "gui/widgets/spinedit.h"

#include <QListWidget>
#include <QMenu>
#include <QSlider>

using namespace GameLayout;

namespace {

const QString SchemeFilter = QStringLiteral("Quillmark Scheme File|*.QMS");

} // namespace

void Tthething::schemeClick()
{
    schemepop->popup(popupPoint(scheme));
}
void Tthething::schemeMouseDown()
{
    scheme->showDown();
}
void Tthething::schemeMouseUp()
{
    scheme->showUp();
}

void Tthething::SaveScheme1Click()
{
    const QString name =
        Dialogs::saveFileName(this, QStringLiteral("Save Scheme"), SchemeFolder, SchemeFilter);
    if (name.isEmpty()) return;
    SaveScheme(name);
}

void Tthething::LoadScheme1Click()
{
    const QString name =
        Dialogs::openFileName(this, QStringLiteral("Open Scheme"), SchemeFolder, SchemeFilter);
    if (name.isEmpty()) return;
    LoadScheme(name);
    setWindowTitle(Caption);
}

void Tthething::SaveScheme(const QString& fileName)
{
    SchemeFile::save(fileName, GameData);
}

void Tthething::LoadScheme(const QString& fileName)
{
    // The whole file is read before anything is applied: a short file is refused whole.
    const QByteArray scheme = SchemeFile::read(fileName);
    const auto at = [&](int offset) { return static_cast<int>(static_cast<quint8>(scheme.at(offset))); };

    for (int b = 0; b < SchemeFile::Blocks; ++b) {
        for (int i = 0; i < WeaponCount; ++i)
            GameData.setByte(weaponStock(b, i), at(SchemeFile::blockStart(b) + i));
        // Each box is set right after its byte; its change handler stores the
        // box's value back, so every field ends with the last block's value.
        const int o = SchemeFile::optionStart(b);
        GameData.setByte(GameLayout::Gravity, at(o));
        Gravity->setValue(at(o));
        GameData.setByte(GameLayout::Friction, at(o + 1));
        Friction->setValue(at(o + 1));
        GameData.setByte(RopeSwings, at(o + 2));
        Ropeswings->setValue(at(o + 2));
        GameData.setByte(MineDelay, at(o + 3));
        Mineac->setValue(at(o + 3));
        GameData.setByte(BoobyCrates, at(o + 4));
        Boobys->setValue(at(o + 4));
        GameData.setByte(GirderRestriction, at(o + 5));
        GameData.setByte(GirderRestriction + 1, at(o + 6));
        Girdres->setValue(at(o + 5) + 256 * at(o + 6));
    }

    // The weapon value list shows the stocks of the selected team: refill it,
    // or picking a weapon would copy an old value back over the loaded stock.
    if (wepislist->count() == WeaponCount) {
        for (int i = 0; i < WeaponCount; ++i)
            wepislist->item(i)->setText(ValueRules::number(GameData.weaponStock(SelectedTeam, i)));
        const int row = wepislist->currentRow();
        if (row >= 0 && row < WeaponCount && wepamount->isEnabled()) {
            wepamount->setValue(GameData.weaponStock(SelectedTeam, row));
            wepslide->setValue(wepamount->value());
        }
    }
    // The 9th and 10th worms' health are stocks too.
    if (Worms->count() > 0) rebuildWormList(false);
}
