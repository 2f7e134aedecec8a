// Host lookups for the probe, without blocking the window thread.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace qor {

// The text contains a dotted IPv4 address anywhere.
bool IsIPAddress(const QString& text);

class IHostResolver {
public:
    virtual ~IHostResolver() = default;
    // Looks the host up and calls `done` later on the calling thread, never inside this call,
    // with the last IPv4 address of the lookup in dotted form, or an empty text when the
    // lookup fails. `done` is not called once `context` is gone.
    virtual void ResolveHost(const QString& host, QObject* context,
                             std::function<void(const QString& address)> done) = 0;
};

// The system's host lookup (in the background; the window keeps running).
class SystemHostResolver : public IHostResolver {
public:
    void ResolveHost(const QString& host, QObject* context,
                     std::function<void(const QString& address)> done) override;
};

} // namespace qor
