#pragma once

#include <QString>

#include <exception>
#include <stdexcept>
#include <utility>

class QWidget;

namespace ui {

// An error that ends the running handler and is reported in the standard error box.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message);
    QString message() const;
};

// A file or folder that cannot be read, created, written or deleted.
class IoError : public Error {
public:
    using Error::Error;
};

// Shows the standard error box for an error that reached the end of a handler.
void reportError(QWidget* parent, const std::exception& error);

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
        reportError(parent, std::runtime_error("Unknown error"));
    }
    return false;
}

} // namespace ui
