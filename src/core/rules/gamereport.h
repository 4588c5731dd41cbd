#pragma once

#include "core/game/gameimage.h"

#include <QJsonObject>
#include <QString>

// Readable and JSON descriptions of a game's setup (quillmark-cli show).
namespace GameReport {

QJsonObject toJson(const GameImage& image);
QString toTable(const GameImage& image);

} // namespace GameReport
