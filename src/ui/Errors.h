// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QWidget>

#include <exception>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace ui {

// What the error box says of error, in the interface language.
QString errorText(const std::exception& error);

// Shows the standard error box for an error that reached the end of a handler.
void reportError(QWidget* parent, const std::exception& error);

// The error box for an error that is not even an exception of the standard library.
void reportUnknownError(QWidget* parent);

// Runs one event handler. An error it does not catch ends the handler and is shown in the standard error box;
// it never crosses Qt's event loop, and the program goes on. Returns false when the handler failed.
template <typename Handler> bool guarded(QWidget* parent, Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const std::exception& error) {
        reportError(parent, error);
    } catch (...) {
        reportUnknownError(parent);
    }
    return false;
}

namespace detail {

// Calls handler with a signal's arguments, or with none when it takes none. Decided here rather than inside the
// generic lambda below: clang 14 instantiates the discarded branch of an if constexpr that tests a lambda's own
// parameter pack.
template <typename Handler, typename... Arguments>
void callWithOrWithout(const Handler& handler, const Arguments&... arguments)
{
    if constexpr (std::is_invocable_v<const Handler&, const Arguments&...>)
        handler(arguments...);
    else
        handler();
}

} // namespace detail

// Connects signal of sender to handler, which runs guarded with window as the parent of the error box and as
// the connection's context. The handler takes the signal's arguments, or none.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, QWidget* window, Handler handler)
{
    return QObject::connect(sender, signal, window, [window, handler = std::move(handler)](const auto&... arguments) {
        guarded(window, [&] { detail::callWithOrWithout(handler, arguments...); });
    });
}

} // namespace ui
