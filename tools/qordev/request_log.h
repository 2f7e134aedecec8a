// A JSON-lines record of every request qordev received. Secrets never reach it: the values of
// password, SMS code and token members and of credential headers are replaced by "<hidden>";
// a body that is not JSON is recorded by its size only.
#pragma once

#include "common/result.h"

#include <QFile>
#include <QJsonObject>
#include <QString>

#include <mutex>

namespace httplib {
struct Request;
}

namespace qor::dev {

class RequestLog {
public:
    // An empty path records nothing.
    explicit RequestLog(const QString& path);
    Status open();

    // One line, written and flushed before the request is answered.
    void record(const httplib::Request& request);
    // One line for something that is no HTTP request (a game server's connection), with the
    // time added.
    void recordEvent(QJsonObject event);

    // The entry for one request (public for tests of the redaction).
    static QJsonObject entry(const httplib::Request& request);

private:
    QString path_;
    QFile file_;
    std::mutex mutex_;
};

} // namespace qor::dev
