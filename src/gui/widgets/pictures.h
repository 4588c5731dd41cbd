#pragma once

#include <QPixmap>
#include <QString>

// The program's pictures, kept as resources under :/pictures/.
namespace Pictures {

/** The picture called name, drawn at size; a plain labelled tile when it is missing. */
QPixmap get(const QString& name, QSize size);

} // namespace Pictures
