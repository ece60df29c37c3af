#pragma once

#include <QString>

#include <stdexcept>

namespace storage {

// An error that ends the running handler; the windows report it in the standard error box (ui::guarded).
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

} // namespace storage
