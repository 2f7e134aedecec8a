/*
 * Decides for each installed file whether it matches a package entry. A presence-only file just
 * has to exist; any other file must first have the right size and then the right CRC-32, read in 1
 * MiB blocks. A missing file also counts as good when its renamed twin holds the content.
 * checkInstalled hands out indices from one atomic counter to up to four threads, the calling
 * thread among them, and each thread writes only the slots it took in a result list sized before
 * they start.
 */
#include "update/installed_check.h"

#include "codec/crc32.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace qor {

namespace {

constexpr qint64 kBlock = 1 << 20;
// Two cores already overlap one file's reading with another's checksum; more threads only
// help on a fast disk.
constexpr int kMostThreads = 4;

// The size is compared before any read, so a file of the wrong length costs no I/O. A file that
// exists but cannot be read counts as Differs, not Missing.
InstalledState sameContent(const QString& path, qint64 size, quint32 crc) {
    const QFileInfo info(path);
    if (!info.isFile())
        return InstalledState::Missing;
    if (info.size() != size)
        return InstalledState::Differs;
    const std::optional<quint32> actual = fileCrc32(path);
    return actual && *actual == crc ? InstalledState::Ok : InstalledState::Differs;
}

InstalledState stateOf(const InstalledFile& file) {
    if (file.presenceOnly)
        return QFileInfo(file.path).isFile() ? InstalledState::Ok : InstalledState::Missing;
    const InstalledState state = sameContent(file.path, file.size, file.crc);
    // The renamed file only rescues an original that is Missing; an original that exists but
    // differs stays Differs even when the renamed copy matches.
    if (state == InstalledState::Missing && !file.renamedTo.isEmpty() &&
        sameContent(file.renamedTo, file.size, file.crc) == InstalledState::Ok)
        return InstalledState::Ok;
    return state;
}

} // namespace

std::optional<quint32> fileCrc32(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    const std::unique_ptr<char[]> buffer(new char[kBlock]);
    quint32 crc = 0;
    for (;;) {
        const qint64 n = file.read(buffer.get(), kBlock);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return crc;
        crc = crc32Update(crc, buffer.get(), n);
    }
}

QList<InstalledState> checkInstalled(const QList<InstalledFile>& files,
                                     std::atomic<qint64>& checked,
                                     const std::function<bool()>& stopped) {
    QList<InstalledState> states(files.size(), InstalledState::Missing);
    InstalledState* out = states.data(); // detached once, before the threads share it
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        // The post-increment hands each index to exactly one thread. `stopped` is asked before
        // each file, so the slots not reached keep their initial Missing.
        for (qsizetype i = next++; i < files.size() && !stopped(); i = next++) {
            out[i] = stateOf(files[i]);
            ++checked;
        }
    };
    const int threads = std::clamp<int>(QThread::idealThreadCount(), 1, kMostThreads);
    std::vector<std::thread> helpers;
    // The bound on files.size() keeps threads from idling: with two files and four threads only
    // one helper starts, beside the caller.
    for (int i = 1; i < threads && i < files.size(); ++i)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
    return states;
}

} // namespace qor
