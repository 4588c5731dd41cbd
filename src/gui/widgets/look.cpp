#include "gui/widgets/look.h"

#include <QApplication>
#include <QStyleFactory>

namespace Look {

void useProgramStyle()
{
    // A program without windows has no use for a style.
    if (QCoreApplication::instance() && !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

} // namespace Look
