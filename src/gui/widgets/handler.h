#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

// Every event handler of the windows runs through runHandler: it marks the
// GUI as busy (received messages wait), and an error that leaves the handler
// ends it and is shown in the error box. No exception reaches Qt.
void runHandler(QWidget* owner, const std::function<void()>& handler);

/**
 * A slot that runs a member handler through runHandler, for connect(); the
 * error box belongs to the owner's window (a widget, or a panel with window()).
 */
template <typename Owner, typename... Args> auto guarded(Owner* owner, void (Owner::*handler)(Args...))
{
    return [owner = QPointer<Owner>(owner), handler](Args... args) {
        if (owner) runHandler(owner->window(), [&] { (owner->*handler)(args...); });
    };
}
