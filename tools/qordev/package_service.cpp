/*
 * Serves configured files as byte-range downloads with scripted faults. addPackageService reads
 * the "packages" section, where each key is a URL path and each value a package, and registers one
 * handler per path. A package holds one or more file versions, header switches, a rate limit and
 * an ordered fault list. Under the package's mutex, each request takes the next fault and picks
 * the version. answer then builds ETag and Last-Modified from the file as it is on disk, resolves
 * one byte range against If-Range, and applies the range and total shifts. A BodyStream then sends
 * the bytes with the fault's cut and stall and the rate limit.
 */
#include "package_service.h"

#include "dev_config.h"
#include "router.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace qor::dev {

namespace {

// The largest piece read and written in one call of the content provider, and also the read
// buffer's size.
constexpr qint64 kChunk = 256 * 1024;

// Thrown by the parsing helpers and caught once in addPackageService, which turns the reason into
// a failed Status.
struct ConfigError {
    QString reason;
};

// One request's misbehaviour; a default Fault changes nothing. cutAt and stallAt are absolute file
// offsets, with -1 meaning none. A version of 0 or more switches the served version for this
// request and later ones. rangeShift moves a range's first offset, and totalShift changes the
// total stated in Content-Range.
struct Fault {
    qint64 cutAt = -1;
    int version = -1;
    bool ignoreRange = false;
    qint64 rangeShift = 0;
    qint64 totalShift = 0;
    qint64 stallAt = -1;
    int stallMs = 5000;
};

// Parsed once and shared by the copies of the path's handler. The fields above the mutex are only
// read after parsing; the ones below it change per request and are guarded by it.
struct Package {
    QStringList versions;
    bool etag = true;
    bool lastModified = true;
    qint64 rateKib = 0;
    std::vector<Fault> faults;

    std::mutex mutex;
    size_t requests = 0;                // answered so far, repeats of a cut one not counted
    int current = 0;                    // the version served
    std::optional<std::string> lastCut; // Range and If-Range of the last request, if cut
};

// One version of the content as it stands on disk now.
struct Content {
    QString path;
    qint64 size = 0;
    std::string etag;
    std::string lastModified;
};

// Returns fallback when the key is absent. Any other value that is not a whole number throws, for
// example 2.5 or "2".
qint64 number(const QJsonObject& object, const char* key, qint64 fallback, const QString& where) {
    const QJsonValue value = object.value(QLatin1StringView(key));
    if (value.isUndefined())
        return fallback;
    if (!value.isDouble() || value.toDouble() != double(value.toInteger()))
        throw ConfigError{QStringLiteral("%1.%2 must be a whole number").arg(where, key)};
    return value.toInteger();
}

bool flag(const QJsonObject& object, const char* key, bool fallback, const QString& where) {
    const QJsonValue value = object.value(QLatin1StringView(key));
    if (value.isUndefined())
        return fallback;
    if (!value.isBool())
        throw ConfigError{QStringLiteral("%1.%2 must be true or false").arg(where, key)};
    return value.toBool();
}

// Rejects any key not in known, so a misspelt option fails instead of being ignored.
void onlyKeys(const QJsonObject& object, const QStringList& known, const QString& where) {
    for (const QString& key : object.keys())
        if (!known.contains(key))
            throw ConfigError{QStringLiteral("%1: unknown key \"%2\"").arg(where, key)};
}

Fault faultFrom(const QJsonValue& value, const QString& where, qsizetype versions) {
    if (!value.isObject())
        throw ConfigError{QStringLiteral("%1 must be an object").arg(where)};
    const QJsonObject object = value.toObject();
    onlyKeys(
        object,
        {"cut_at", "version", "ignore_range", "range_shift", "total_shift", "stall_at", "stall_ms"},
        where);
    Fault fault;
    fault.cutAt = number(object, "cut_at", -1, where);
    fault.version = int(number(object, "version", -1, where));
    // Only the upper bound is checked; a negative value, such as the default -1, leaves the served
    // version unchanged.
    if (fault.version >= versions)
        throw ConfigError{QStringLiteral("%1.version names no version").arg(where)};
    fault.ignoreRange = flag(object, "ignore_range", false, where);
    fault.rangeShift = number(object, "range_shift", 0, where);
    fault.totalShift = number(object, "total_shift", 0, where);
    fault.stallAt = number(object, "stall_at", -1, where);
    fault.stallMs = int(number(object, "stall_ms", 5000, where));
    return fault;
}

std::shared_ptr<Package> packageFrom(const QJsonValue& value, const QString& where) {
    if (!value.isObject())
        throw ConfigError{QStringLiteral("%1 must be an object").arg(where)};
    const QJsonObject object = value.toObject();
    onlyKeys(object, {"versions", "etag", "last_modified", "rate_kib", "faults"}, where);
    auto package = std::make_shared<Package>();
    const QJsonArray versions = object.value(u"versions").toArray();
    // Each version must name an existing file at the time the configuration is read.
    for (const QJsonValue& version : versions) {
        if (!version.isString() || !QFileInfo(version.toString()).isFile())
            throw ConfigError{
                QStringLiteral("%1.versions: \"%2\" is no file").arg(where, version.toString())};
        package->versions.append(version.toString());
    }
    if (package->versions.isEmpty())
        throw ConfigError{QStringLiteral("%1.versions needs at least one file").arg(where)};
    package->etag = flag(object, "etag", true, where);
    package->lastModified = flag(object, "last_modified", true, where);
    package->rateKib = number(object, "rate_kib", 0, where);
    const QJsonValue faults = object.value(u"faults");
    if (!faults.isUndefined() && !faults.isArray())
        throw ConfigError{QStringLiteral("%1.faults must be an array").arg(where)};
    // An absent faults key reads as an empty array, which gives a package with no faults.
    for (qsizetype i = 0; i < faults.toArray().size(); ++i)
        package->faults.push_back(faultFrom(faults.toArray().at(i),
                                            QStringLiteral("%1.faults[%2]").arg(where).arg(i),
                                            package->versions.size()));
    return package;
}

// The HTTP date format, always in UTC.
std::string httpDate(std::time_t time) {
    // English day and month names whatever the machine's language.
    return QLocale::c()
        .toString(QDateTime::fromSecsSinceEpoch(time, Qt::UTC),
                  QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
        .toStdString();
}

// Size and modification time are read afresh on each request, so a file replaced while the server
// runs gets a new tag and date.
Content contentOf(const Package& package, int version) {
    const QFileInfo info(package.versions[version]);
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    Content content{info.absoluteFilePath(), info.size(), {}, {}};
    // The version's number, its size and its time: another file or the same file rewritten
    // gets another tag.
    content.etag = QStringLiteral("\"%1-%2-%3\"")
                       .arg(version)
                       .arg(content.size, 0, 16)
                       .arg(modified, 0, 16)
                       .toStdString();
    // Whole seconds only, since HTTP dates carry no milliseconds; the ETag still reflects changes
    // of a millisecond.
    content.lastModified = httpDate(std::time_t(modified / 1000));
    return content;
}

// "bytes=A-", "bytes=A-B" or "bytes=-N" as the first offset and the last one (cut to the
// content); nothing for anything else (several ranges included), which gets the whole content.
// A first offset past the end stays as it is: the answer is a 416.
std::optional<std::pair<qint64, qint64>> singleRange(const std::string& header, qint64 size) {
    static const QRegularExpression pattern(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromStdString(header).trimmed());
    if (!match.hasMatch() || (match.captured(1).isEmpty() && match.captured(2).isEmpty()))
        return std::nullopt;
    // The suffix form, with size 1000: "bytes=-100" gives 900..999, and "bytes=-5000" gives
    // 0..999.
    if (match.captured(1).isEmpty()) {
        const qint64 suffix = match.captured(2).toLongLong();
        return std::pair(std::max<qint64>(0, size - suffix), size - 1);
    }
    // With size 1000, "bytes=500-" and "bytes=500-5000" both give 500..999. "bytes=1200-" gives
    // 1200..999, which answer turns into a 416, and "bytes=5-3" gives nothing.
    const qint64 first = match.captured(1).toLongLong();
    if (match.captured(2).isEmpty())
        return std::pair(first, size - 1);
    const qint64 last = match.captured(2).toLongLong();
    if (last < first)
        return std::nullopt;
    return std::pair(first, std::min(last, size - 1));
}

void sleepMs(qint64 ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Streams bytes [from, to) of the file, with the fault's cut and stall and the rate limit.
class BodyStream {
public:
    BodyStream(const QString& path, qint64 from, qint64 to, Fault fault, qint64 rateKib)
        : file_(path), from_(from), to_(to), fault_(fault), rateKib_(rateKib), buffer_(kChunk),
          started_(std::chrono::steady_clock::now()) {}

    // The library passes offset counted from the start of the body, so the file position is from_
    // plus offset. Returning false ends the response early. Each call sends at most one piece,
    // stopping short at the cut or the pending stall so that each happens at its exact offset.
    bool operator()(size_t offset, size_t, httplib::DataSink& sink) {
        // The file is opened on the first call, in the thread that streams the body.
        if (!file_.isOpen() && !file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return false;
        const qint64 at = from_ + qint64(offset);
        if (fault_.cutAt >= 0 && at >= fault_.cutAt)
            return false; // the connection closes here
        if (fault_.stallAt >= 0 && at >= fault_.stallAt) {
            // Cleared first, so the stall happens only once per response.
            fault_.stallAt = -1;
            sleepMs(fault_.stallMs);
        }
        // With a rate limit, pieces of a twentieth of a second each.
        const qint64 chunk =
            rateKib_ > 0 ? std::clamp<qint64>(rateKib_ * 1024 / 20, 1024, kChunk) : kChunk;
        qint64 end = std::min(to_, at + chunk);
        if (fault_.cutAt >= 0)
            end = std::min(end, fault_.cutAt);
        if (fault_.stallAt > at)
            end = std::min(end, fault_.stallAt);
        if (!file_.seek(at))
            return false;
        const qint64 n = file_.read(buffer_.data(), end - at);
        if (n <= 0 || !sink.write(buffer_.data(), size_t(n)))
            return false;
        sent_ += n;
        pace();
        return true;
    }

private:
    // Sleeps until the time at which the bytes sent so far are due at the given rate, counted from
    // construction. At 100 KiB/s, 51200 bytes are due 500 ms after the start. A piece that was
    // sent late is followed by no sleep.
    void pace() {
        if (rateKib_ <= 0)
            return;
        const auto due = started_ + std::chrono::milliseconds(sent_ * 1000 / (rateKib_ * 1024));
        std::this_thread::sleep_until(due);
    }

    QFile file_;
    qint64 from_;
    qint64 to_;
    Fault fault_;
    qint64 rateKib_;
    std::vector<char> buffer_;
    qint64 sent_ = 0;
    std::chrono::steady_clock::time_point started_;
};

// Each new request takes the next fault of the list in order and gets a default Fault once the
// list is used up. A version switch persists in current. The answer is a 200, 206 or 416 built
// from the chosen version.
void answer(Package& package, const httplib::Request& request, httplib::Response& response) {
    Fault fault;
    int version = 0;
    {
        // After a body cut off early, Qt's HTTP client may send the same request once more on
        // its own, and drop the answer: such a repeat gets the same cut and takes no fault of
        // the list.
        const std::string range =
            request.get_header_value("Range") + '\n' + request.get_header_value("If-Range");
        const std::lock_guard lock(package.mutex);
        if (range == package.lastCut) {
            // The repeat reuses the fault just taken, at index requests - 1, without advancing the
            // count.
            fault = package.faults[package.requests - 1];
        } else {
            if (package.requests < package.faults.size())
                fault = package.faults[package.requests];
            ++package.requests;
        }
        package.lastCut = fault.cutAt >= 0 ? std::optional(range) : std::nullopt;
        if (fault.version >= 0)
            package.current = fault.version;
        version = package.current;
    }
    // Read outside the lock; only the version came from the shared state.
    const Content content = contentOf(package, version);
    // The answer is ours to shape, faults included: the library would cut the body to the
    // Range itself. Handlers see the request as const; the object itself is not.
    const_cast<httplib::Request&>(request).ranges.clear();

    if (package.etag)
        response.set_header("ETag", content.etag);
    if (package.lastModified)
        response.set_header("Last-Modified", content.lastModified);
    response.set_header("Accept-Ranges", "bytes");

    std::optional<std::pair<qint64, qint64>> range;
    if (request.has_header("Range") && !fault.ignoreRange)
        range = singleRange(request.get_header_value("Range"), content.size);
    // The range applies only when If-Range matches the current ETag or Last-Modified, and only a
    // validator the package actually sends can match. Otherwise the whole content is sent with
    // 200.
    if (range && request.has_header("If-Range")) {
        const std::string validator = request.get_header_value("If-Range");
        const bool current = (package.etag && validator == content.etag) ||
                             (package.lastModified && validator == content.lastModified);
        if (!current)
            range.reset();
    }
    qint64 first = 0;
    qint64 last = content.size - 1;
    if (range) {
        // Checked before the shift, so a first offset past the end gets a 416 stating the real
        // size.
        if (range->first >= content.size) {
            response.status = 416;
            response.set_header("Content-Range", "bytes */" + std::to_string(content.size));
            return;
        }
        // rangeShift moves the first offset but not the last, and the result is capped at the last
        // byte. With size 1000, "bytes=100-199" and a shift of 10 send 110..199 under
        // Content-Range "bytes 110-199/1000". totalShift changes only the stated total.
        first = std::min(range->first + fault.rangeShift, content.size - 1);
        last = range->second;
        response.status = 206;
        response.set_header("Content-Range", "bytes " + std::to_string(first) + "-" +
                                                 std::to_string(last) + "/" +
                                                 std::to_string(content.size + fault.totalShift));
    } else {
        response.status = 200;
    }
    const qint64 length = last - first + 1;
    // An empty file, or a shift past the range's end, leaves no bytes to send: only the status and
    // a zero length go out.
    if (length <= 0) {
        response.set_header("Content-Length", "0");
        return;
    }
    // The stream sits behind a shared_ptr because the provider must be copyable while BodyStream
    // holds a QFile. This way its file, its progress and its stall state carry over from one call
    // to the next.
    response.set_content_provider(size_t(length), "application/octet-stream",
                                  [stream = std::make_shared<BodyStream>(
                                       content.path, first, last + 1, fault, package.rateKib)](
                                      size_t offset, size_t left, httplib::DataSink& sink) {
                                      return (*stream)(offset, left, sink);
                                  });
}

} // namespace

// Without a "packages" section nothing is registered and the call succeeds. Otherwise every key
// must be a path beginning with "/", and the first bad entry ends the loop with its reason as the
// failure.
Status addPackageService(Router& router, const DevConfig& config) {
    const QJsonValue section = config.raw.value(u"packages");
    if (section.isUndefined())
        return {};
    try {
        if (!section.isObject())
            throw ConfigError{QStringLiteral("packages must be an object")};
        const QJsonObject packages = section.toObject();
        for (auto it = packages.begin(); it != packages.end(); ++it) {
            const QString where = QStringLiteral("packages[\"%1\"]").arg(it.key());
            if (!it.key().startsWith(u'/'))
                throw ConfigError{QStringLiteral("%1: a path begins with \"/\"").arg(where)};
            std::shared_ptr<Package> package = packageFrom(it.value(), where);
            // Escaped so the path matches literally; characters such as '.' would otherwise act as
            // pattern syntax.
            router.get(QRegularExpression::escape(it.key()).toStdString(),
                       [package](const httplib::Request& request, httplib::Response& response) {
                           answer(*package, request, response);
                       });
        }
    } catch (const ConfigError& error) {
        return fail(error.reason);
    }
    return {};
}

} // namespace qor::dev
