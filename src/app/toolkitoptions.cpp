/*
 * Strips the GUI toolkit's own options from a command line so that the rest can be checked as the
 * program's own. Each argument after argv[0] has one dash removed if it starts with two, and is
 * cut at its first "=". The result is then matched against two fixed sets. Options that take a
 * value are dropped together with the next argument, unless the value came after "=". Flags are
 * dropped on their own, and everything else is kept in order.
 */
#include "app/toolkitoptions.h"

#include <QSet>

namespace ToolkitOptions {

QStringList removed(const QStringList& arguments)
{
    // As QGuiApplication and QApplication read them: one dash or two, a value
    // as the next argument or after "=".
    static const QSet<QString> withValue{
        QStringLiteral("-platform"),        QStringLiteral("-platformpluginpath"),
        QStringLiteral("-platformtheme"),   QStringLiteral("-plugin"),
        QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowicon"),
        QStringLiteral("-qwindowtitle"),    QStringLiteral("-session"),
        QStringLiteral("-style"),           QStringLiteral("-stylesheet"),
        QStringLiteral("-display"),         QStringLiteral("-geometry"),
        QStringLiteral("-qmljsdebugger"),
    };
    static const QSet<QString> flags{
        QStringLiteral("-reverse"), QStringLiteral("-widgetcount"), QStringLiteral("-nograb"),
        QStringLiteral("-dograb"),  QStringLiteral("-sync"),        QStringLiteral("-testability"),
    };
    // An empty list gives an empty result, since mid(0, 1) returns nothing.
    QStringList kept = arguments.mid(0, 1);
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString name = arguments[i];
        if (name.startsWith(QStringLiteral("--"))) name.remove(0, 1);
        const qsizetype equals = name.indexOf(u'=');
        if (equals >= 0) name.truncate(equals);
        if (withValue.contains(name)) {
            // "-style fusion" drops both arguments and "--style=fusion" drops only one. A trailing
            // "-style" with nothing after it just ends the loop.
            if (equals < 0) ++i; // and its value
            continue;
        }
        if (!flags.contains(name)) kept.append(arguments[i]);
    }
    return kept;
}

} // namespace ToolkitOptions
