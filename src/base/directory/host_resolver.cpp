/*
 * Checks whether text holds a dotted IPv4 address, and resolves host names through Qt's
 * asynchronous lookup.
 */
#include "directory/host_resolver.h"

#include "directory/directory_log.h"

#include <QHostInfo>
#include <QRegularExpression>

namespace qor {

bool IsIPAddress(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("((?:(?:25[0-5]|2[0-4]\\d|((1\\d{2})|([1-9]?\\d)))\\.){3}"
                       "(?:25[0-5]|2[0-4]\\d|((1\\d{2})|([1-9]?\\d))))"));
    return pattern.match(text).hasMatch();
}

void SystemHostResolver::ResolveHost(const QString& host, QObject* context,
                                     std::function<void(const QString& address)> done) {
    QHostInfo::lookupHost(host, context, [host, done = std::move(done)](const QHostInfo& info) {
        QString address;
        // Each IPv4 address overwrites the one before, so the last wins; IPv6 results are skipped.
        for (const QHostAddress& a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol)
                address = a.toString();
        // An empty result is logged with the lookup error, or as "no IPv4 address" when the lookup
        // itself succeeded.
        if (address.isEmpty())
            qCInfo(lcDirectory).noquote()
                << "host" << host << "not resolved:"
                << (info.error() == QHostInfo::NoError ? QStringLiteral("no IPv4 address")
                                                       : info.errorString());
        done(address);
    });
}

} // namespace qor
