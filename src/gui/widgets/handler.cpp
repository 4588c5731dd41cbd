/*
 * Runs an event handler under an Inbox busy scope and shows any exception it throws in the error
 * box: a QuillError's text, a standard exception's what(), or else a fixed text.
 */
#include "gui/widgets/handler.h"

#include "core/error.h"
#include "core/net/inbox.h"
#include "gui/widgets/dialogs.h"

#include <exception>

void runHandler(QWidget* owner, const std::function<void()>& handler)
{
    Inbox::BusyScope busy;
    try {
        handler();
    } catch (const QuillError& error) {
        Dialogs::error(owner, error.text());
    } catch (const std::exception& error) {
        Dialogs::error(owner, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        Dialogs::error(owner, QStringLiteral("Unknown error"));
    }
}
