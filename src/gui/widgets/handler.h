#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <type_traits>
#include <utility>

// Every event handler of the windows runs through runHandler: it marks the
// GUI as busy (received messages wait), and an error that leaves the handler
// ends it and is shown in the error box. No exception reaches Qt.
void runHandler(QWidget* owner, const std::function<void()>& handler);

namespace HandlerSlot {

/**
 * A slot that runs a member handler through runHandler; the error box
 * belongs to the owner's window (a widget, or a panel with window()).
 */
template <typename Owner, typename... Args> auto guarded(Owner* owner, void (Owner::*handler)(Args...))
{
    return [owner = QPointer<Owner>(owner), handler](Args... args) {
        if (owner) runHandler(owner->window(), [&] { (owner->*handler)(args...); });
    };
}

/** The same for a callable, which takes the signal's arguments or none. */
template <typename Owner, typename Handler> auto guarded(Owner* owner, Handler handler)
{
    return [owner = QPointer<Owner>(owner), handler = std::move(handler)](auto&&... args) mutable {
        if (!owner) return;
        runHandler(owner->window(), [&] {
            if constexpr (std::is_invocable_v<Handler&, decltype(args)...>)
                handler(args...);
            else
                handler();
        });
    };
}

} // namespace HandlerSlot

/**
 * Connects a control's signal to a handler of owner through the error
 * wrapper: the one way the windows connect a control to a handler, so no
 * handler can skip it. handler is a member function of owner or a callable.
 */
template <typename Sender, typename Signal, typename Owner, typename Handler>
QMetaObject::Connection connectHandler(Sender* control, Signal signal, Owner* owner, Handler handler)
{
    return QObject::connect(control, signal, owner, HandlerSlot::guarded(owner, std::move(handler)));
}
