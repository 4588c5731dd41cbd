#pragma once

// The network game of the mixed test, a Linux copy and a Windows copy under
// Wine: both sides build the same game and the host makes the same edits,
// whichever system it runs on.
#include "support/testsupport.h"

#include <QComboBox>
#include <QListWidget>
#include <QTest>

namespace MixedGame {

inline const QStringList Addresses = {QStringLiteral("127.0.43.1"), QStringLiteral("127.0.43.2")};

/** The game as the copy of player local finds it before the edits. */
inline GameImage game(int local)
{
    return TestSupport::networkGame(Addresses, local);
}

/**
 * The host's edits, made as a user makes them: gravity 50, team 2's Uzi stock
 * 20 and its worms 5; then the start. Each leaves its box for the next, which
 * sends it.
 */
inline void editAndStart(MainWindow& host)
{
    using TestSupport::control;
    TestSupport::typeInto(control<SpinBox>(&host, "Gravity"), QStringLiteral("50"));
    TestSupport::chooseItem(control<QComboBox>(&host, "teams"), 1);
    TestSupport::clickItem(control<QListWidget>(&host, "wepsnames"), 10); // Uzi
    TestSupport::typeInto(control<SpinBox>(&host, "wepamount"), QStringLiteral("20"));
    TestSupport::typeInto(control<SpinBox>(&host, "amountw"), QStringLiteral("5"));
    TestSupport::focusTo(control<QComboBox>(&host, "teams"));
    QTest::mouseClick(control<ImageButton>(&host, "go"), Qt::LeftButton);
}

/** What every copy's game.dat holds after the edits, for player local. */
inline GameImage edited(int local)
{
    GameImage image = game(local);
    image.setByte(GameLayout::Gravity, 50);
    image.setByte(1422, 20); // team 1 (the second), stock 10 (Uzi)
    image.setByte(1654, 5);  // team 1's worm count
    return image;
}

} // namespace MixedGame
