/*
 * Sets the Fusion style for widget applications and registers fallback faces for the fonts the
 * windows ask for.
 */
#include "gui/widgets/look.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

namespace Look {

void useProgramStyle()
{
    // A program without windows has no use for a style.
    if (QCoreApplication::instance() && !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // Also reached when no application object exists yet, since the check above returns only for a
    // non-widget application.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QStringList sans = {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                              QStringLiteral("Arial"), QStringLiteral("Tahoma")};
    // Each requested face falls back to a close match first, then to the common sans faces in the
    // order listed.
    QFont::insertSubstitutions(QStringLiteral("Comic Sans MS"),
                               QStringList{QStringLiteral("Comic Neue")} + sans);
    QFont::insertSubstitutions(QStringLiteral("Impact"),
                               QStringList{QStringLiteral("DejaVu Sans Condensed")} + sans);
    QFont::insertSubstitutions(QStringLiteral("Sans Serif"), QStringList{QStringLiteral("Segoe UI")} + sans);
}

} // namespace Look
