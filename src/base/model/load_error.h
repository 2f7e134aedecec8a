// A document that lacks a part the loaders cannot do without.
#pragma once

#include <QString>

#include <stdexcept>

namespace qor {

class ModelLoadError : public std::runtime_error {
public:
    explicit ModelLoadError(const QString& reason)
        : std::runtime_error(reason.toStdString()), reason_(reason) {}
    const QString& reason() const { return reason_; }

private:
    QString reason_;
};

} // namespace qor
