/*
 * Runs a handler with the inbox marked busy and shows any exception it throws as an error dialog
 * over owner, so none leaves this function.
 */
#include "handler.h"

#include "dialogs.h"
#include "error.h"
#include "net/inbox.h"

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
