/*
 * Downloads a URL into a file, continuing from the file's current size through a Range request.
 * transferWithResume opens the file, asks for the bytes from its end (with If-Range when a
 * validator is known) and lets FileSink judge the answer's head. A 200 restarts the file, a 206 is
 * checked against the offset asked for, the known total and the validator, and a 416 means the
 * file is already whole when it is exactly the total long. The sink gathers the body into large
 * writes, paced by the optional rate limiter, and updates the counters, the digest and the written
 * hook. Once send returns, the function flushes, then turns the sink's mode, the cancel flag, any
 * refusal and the file size into a TransferOutcome. ResumePoint is read and updated, so the caller
 * keeps it from one attempt to the next.
 */
#include "update/resumable_transfer.h"

#include "net/http_access.h"
#include "net/http_cancel.h"
#include "update/ordered_digest.h"
#include "update/rate_limiter.h"

#include <QFile>

#include <chrono>
#include <memory>

namespace qor {

namespace {

// Pieces from the network are gathered into writes of this size.
constexpr qsizetype kWriteBlock = 1 << 20;
// The rate limiter is asked in slices, and no more is read ahead of it.
constexpr qint64 kLimitSlice = 64 * 1024;
// Apart from the final call made after the transfer, the written hook is called at most about once
// a second.
constexpr auto kWrittenEvery = std::chrono::seconds(1);

// Accepts only ASCII digits, with no sign or spaces. At most 18 digits keeps the value below the
// qint64 limit. "0042" gives 42; "" or "-1" gives nothing.
std::optional<qint64> decimal(QByteArrayView text) {
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Waiting until a head is accepted; Write after a 200 or 206; AlreadyWhole after an acceptable
// 416; HandedOver once onHead takes the answer.
enum class Mode { Waiting, Write, AlreadyWhole, HandedOver };

// Takes the answer into the file, or refuses it before a byte of the file changed.
class FileSink final : public IHttpBodySink {
public:
    FileSink(QFile& file, qint64 start, ResumePoint& resume, TransferCounters counters,
             const TransferHooks& hooks, HttpCancel* cancel)
        : file_(file), start_(start), resume_(resume), counters_(counters), hooks_(hooks),
          cancel_(cancel), lastWritten_(std::chrono::steady_clock::now()) {
        buffer_.reserve(kWriteBlock);
    }

    // onHead is asked first. Its error becomes a refusal. A handover returns a failure so that no
    // body is delivered, while the mode lets the caller report HandedOver rather than Failed. Any
    // other status fails without a refusal, and the caller then sees no response.
    Status begin(const HttpHead& head) override {
        if (hooks_.onHead) {
            const Result<bool> handOver = hooks_.onHead(head, start_);
            if (!handOver)
                return refuse(handOver.error());
            if (*handOver) {
                mode_ = Mode::HandedOver;
                return fail(QStringLiteral("handed over"));
            }
        }
        if (head.status == 200)
            return beginWhole(head);
        if (head.status == 206)
            return beginPart(head);
        if (head.status == 416)
            return beginUnsatisfiable(head);
        return fail(QStringLiteral("the server answered HTTP %1").arg(head.status));
    }

    // fetched counts every body byte before the limiter. With a limit, each slice of at most 64
    // KiB waits for its share, and a cancel during a wait ends the answer.
    Status write(QByteArrayView piece) override {
        if (mode_ != Mode::Write)
            return {}; // the body of a 416
        if (hooks_.fetched)
            *hooks_.fetched += piece.size();
        if (hooks_.limiter && hooks_.limiter->limited()) {
            // Handed on slice by slice at the limit's pace.
            while (!piece.isEmpty()) {
                const QByteArrayView slice = piece.first(std::min(piece.size(), kLimitSlice));
                if (!hooks_.limiter->take(slice.size(),
                                          [this] { return cancel_ && cancel_->isCancelled(); }))
                    return fail(QStringLiteral("stopped"));
                if (const Status taken = take(slice); !taken)
                    return taken;
                piece = piece.sliced(slice.size());
            }
            return {};
        }
        return take(piece);
    }

    // done counts bytes as soon as they are taken, before they reach the file. An empty buffer
    // lets a large piece go straight to the file without a copy. Pieces of 300 KiB are joined
    // until the fourth makes 1200 KiB, which is then written at once.
    Status take(QByteArrayView piece) {
        received_ += piece.size();
        counters_.done.store(at_ + received_);
        if (buffer_.isEmpty() && piece.size() >= kWriteBlock)
            return put(piece);
        buffer_.append(piece);
        return buffer_.size() >= kWriteBlock ? flush() : Status();
    }

    // Whatever is still gathered goes to the file.
    Status flush() {
        if (buffer_.isEmpty())
            return {};
        const Status written = put(buffer_);
        buffer_.clear();
        return written;
    }

    Mode mode() const { return mode_; }
    // True only when writing began at a non-zero offset and at least one byte arrived, meaning
    // that earlier content was extended rather than restarted.
    bool appended() const { return mode_ == Mode::Write && at_ > 0 && received_ > 0; }
    // Where the file must end for the answer to be whole; -1 when the answer does not say.
    qint64 expectedEnd() const { return expectedEnd_; }
    const QString& refusal() const { return refusal_; }

private:
    // The file is emptied before anything else changes, and the digest restarts because the bytes
    // it had seen are gone. A missing or malformed Content-Length leaves the total at -1.
    Status beginWhole(const HttpHead& head) {
        // The range was ignored or the content changed: the file starts again.
        if (!file_.resize(0) || !file_.seek(0))
            return refuse(
                QStringLiteral("cannot empty %1: %2").arg(file_.fileName(), file_.errorString()));
        const std::optional<qint64> length = decimal(head.header("Content-Length").trimmed());
        resume_ = {validatorOf(head), length.value_or(-1)};
        if (hooks_.digest)
            hooks_.digest->restart();
        startWriting(0, resume_.total);
        return {};
    }

    Status beginPart(const HttpHead& head) {
        const QByteArray value = head.header("Content-Range");
        const std::optional<ContentRange> range = parseContentRange(value);
        if (!range || range->first < 0)
            return refuse(QStringLiteral("the partial answer has no usable Content-Range (\"%1\")")
                              .arg(QString::fromLatin1(value)));
        if (range->first != start_)
            return refuse(QStringLiteral("the server sent bytes from %1 where %2 was asked")
                              .arg(range->first)
                              .arg(start_));
        // Only compared when both totals are known; an unknown side lets the answer through.
        if (range->total >= 0 && resume_.total >= 0 && range->total != resume_.total)
            return refuse(QStringLiteral("the content is now %1 bytes long, not %2")
                              .arg(range->total)
                              .arg(resume_.total));
        const std::optional<qint64> length = decimal(head.header("Content-Length").trimmed());
        if (length && *length != range->last - range->first + 1)
            return refuse(QStringLiteral("Content-Range \"%1\" does not match its %2 bytes")
                              .arg(QString::fromLatin1(value))
                              .arg(*length));
        const QByteArray validator = validatorOf(head);
        // A validator that is missing on either side is not held against the answer. A first
        // validator is adopted so that later attempts can send If-Range.
        if (!resume_.validator.isEmpty() && !validator.isEmpty() && validator != resume_.validator)
            return refuse(QStringLiteral("the partial answer is of another version"));
        if (resume_.validator.isEmpty())
            resume_.validator = validator;
        if (range->total >= 0)
            resume_.total = range->total;
        startWriting(start_, resume_.total);
        expectedEnd_ = resume_.total >= 0 ? resume_.total : range->last + 1;
        return {};
    }

    Status beginUnsatisfiable(const HttpHead& head) {
        const std::optional<ContentRange> range = parseContentRange(head.header("Content-Range"));
        const qint64 total = range && range->total >= 0 ? range->total : resume_.total;
        if (total != start_)
            return refuse(
                QStringLiteral("the server cannot send bytes from %1 (HTTP 416)").arg(start_));
        resume_.total = total;
        mode_ = Mode::AlreadyWhole;
        counters_.total.store(total);
        counters_.done.store(total);
        return {};
    }

    // An unknown total is shown as 0. beginPart may afterwards replace expectedEnd_.
    void startWriting(qint64 at, qint64 total) {
        mode_ = Mode::Write;
        at_ = at;
        expectedEnd_ = total;
        counters_.total.store(total >= 0 ? total : 0);
        counters_.done.store(at);
    }

    // The digest is only told about bytes that have reached the file, up to file offset at_ +
    // written_.
    Status put(QByteArrayView bytes) {
        if (file_.write(bytes.data(), bytes.size()) != bytes.size())
            return fail(
                QStringLiteral("cannot write %1: %2").arg(file_.fileName(), file_.errorString()));
        written_ += bytes.size();
        if (hooks_.digest)
            hooks_.digest->available(at_ + written_);
        if (hooks_.written && std::chrono::steady_clock::now() - lastWritten_ >= kWrittenEvery) {
            lastWritten_ = std::chrono::steady_clock::now();
            hooks_.written(at_ + written_);
        }
        return {};
    }

    // A recorded refusal makes the caller report Failed with appended false, rather than an answer
    // that broke off and could be continued.
    Status refuse(const QString& reason) {
        refusal_ = reason;
        return fail(reason);
    }

    QFile& file_;
    const qint64 start_;
    ResumePoint& resume_;
    TransferCounters counters_;
    const TransferHooks& hooks_;
    HttpCancel* cancel_;
    // Starts at construction, so the first written call waits a full second.
    std::chrono::steady_clock::time_point lastWritten_;
    Mode mode_ = Mode::Waiting;
    qint64 at_ = 0;       // file offset of the answer's first byte
    qint64 received_ = 0; // body bytes taken
    qint64 written_ = 0;  // of them, in the file
    qint64 expectedEnd_ = -1;
    QString refusal_;
    QByteArray buffer_;
};

// The size is read from the file when the outcome is built.
TransferOutcome ended(TransferEnd end, const QFile& file, bool appended, QString reason = {}) {
    return {end, appended, file.size(), std::move(reason)};
}

} // namespace

// A weak ETag ("W/") is passed over because it cannot back an If-Range. Last-Modified is used
// instead and may be empty.
QByteArray validatorOf(const HttpHead& head) {
    const QByteArray etag = head.header("ETag").trimmed();
    if (!etag.isEmpty() && !etag.startsWith("W/"))
        return etag;
    return head.header("Last-Modified").trimmed();
}

std::optional<ContentRange> parseContentRange(QByteArrayView value) {
    const QByteArray text = value.trimmed().toByteArray();
    if (!text.toLower().startsWith("bytes "))
        return std::nullopt;
    const QByteArray spec = text.mid(6).trimmed();
    const qsizetype slash = spec.indexOf('/');
    if (slash < 0)
        return std::nullopt;
    const QByteArrayView span = QByteArrayView(spec).first(slash);
    const QByteArrayView totalText = QByteArrayView(spec).sliced(slash + 1);
    ContentRange range;
    if (totalText != "*") {
        const std::optional<qint64> total = decimal(totalText);
        if (!total)
            return std::nullopt;
        range.total = *total;
    }
    if (span == "*")
        return range.total >= 0 ? std::optional(range) : std::nullopt;
    const qsizetype dash = span.indexOf('-');
    if (dash < 0)
        return std::nullopt;
    const std::optional<qint64> first = decimal(span.first(dash));
    const std::optional<qint64> last = decimal(span.sliced(dash + 1));
    if (!first || !last || *last < *first || (range.total >= 0 && *last >= range.total))
        return std::nullopt;
    range.first = *first;
    range.last = *last;
    return range;
}

TransferOutcome transferWithResume(HttpAccess& http, const QUrl& url, const QString& path,
                                   ResumePoint& resume, const TransferOptions& options,
                                   HttpCancel* cancel, TransferCounters counters,
                                   const TransferHooks& hooks) {
    QFile file(path);
    // Kept as it is: only a 200 empties it.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return {TransferEnd::Failed, false, 0,
                QStringLiteral("cannot open %1: %2").arg(path, file.errorString())};
    // A new file gives 0, so the request asks for "bytes=0-" and carries no If-Range.
    const qint64 start = file.size();
    if (!file.seek(start))
        return ended(TransferEnd::Failed, file, false,
                     QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));

    FileSink sink(file, start, resume, counters, hooks, cancel);
    HttpRequest request;
    request.url = url;
    request.timeouts = {options.timeouts.connectMs, options.timeouts.stallMs};
    request.maxRedirects = options.maxRedirects;
    request.sink = &sink;
    request.cancel = cancel;
    request.wait = HttpWait::AllEvents; // a worker thread: nothing else waits on its events
    // Byte offsets must count the content as stored, never a compressed form of it.
    if (hooks.limiter && hooks.limiter->limited())
        request.readBuffer = kLimitSlice;
    request.header("Accept-Encoding", "identity");
    if (!options.userAgent.isEmpty())
        request.header("User-Agent", options.userAgent);
    // Sent even from 0, so a 206 answer from byte 0 is handled like any other part.
    request.header("Range", "bytes=" + QByteArray::number(start) + '-');
    // When the content has changed, the server answers 200 and the file restarts rather than
    // mixing two versions.
    if (start > 0 && !resume.validator.isEmpty())
        request.header("If-Range", resume.validator);

    const Result<HttpResponse> response = http.send(request);
    // Flushed whatever happened, so that bytes gathered before a break-off are in the file and the
    // next attempt can continue from them.
    const Status flushed = sink.flush();
    const bool appended = sink.appended();
    if (hooks.written && sink.mode() == Mode::Write)
        hooks.written(file.size());
    // The order of the checks matters: a handover wins over a cancel, and a cancel wins over a
    // flush error or a refusal.
    if (sink.mode() == Mode::HandedOver)
        return ended(TransferEnd::HandedOver, file, false);
    if (cancel && cancel->isCancelled())
        return ended(TransferEnd::Stopped, file, appended, QStringLiteral("stopped"));
    if (!flushed)
        return ended(TransferEnd::Failed, file, appended, flushed.error());
    if (!sink.refusal().isEmpty())
        return ended(TransferEnd::Failed, file, false, sink.refusal());
    if (!response) {
        // No answer at all is a failure; an answer that broke off may be continued.
        const TransferEnd end =
            sink.mode() == Mode::Write ? TransferEnd::Interrupted : TransferEnd::Failed;
        return ended(end, file, appended, response.error());
    }
    if (sink.mode() == Mode::AlreadyWhole)
        return ended(TransferEnd::Complete, file, false);
    const qint64 size = file.size();
    // For example, an expected end of 5000 with a file of 3200 bytes is Interrupted "after 3200 of
    // 5000".
    if (sink.expectedEnd() >= 0 && size != sink.expectedEnd())
        return ended(TransferEnd::Interrupted, file, appended,
                     QStringLiteral("the answer ended after %1 of %2 bytes")
                         .arg(size)
                         .arg(sink.expectedEnd()));
    // Catches a 206 without a total that ends early: with 1000-1999 of a known 5000, the first
    // check passes at 2000, and this one lets the next call continue from there.
    if (resume.total >= 0 && size != resume.total)
        return ended(
            TransferEnd::Interrupted, file, appended,
            QStringLiteral("the server sent up to byte %1 of %2").arg(size).arg(resume.total));
    // Also reached when no length was ever known; the answer is then taken as whole.
    return ended(TransferEnd::Complete, file, appended);
}

} // namespace qor
