// Any bytes from a game server through the launcher's own read handler
// (ServerProbe::ClientSocketRead): the challenge while one is awaited, then the framed stream
// with its cap, every message through the message coder. The first byte chooses whether a
// challenge is awaited, whether the bytes are taken as they are or mapped onto the game
// alphabet with frame marks (so that the decoding is reached), and whether the input repeats
// past the cap.
#include "browser_rig.h"
#include "fake_browser_view.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace qor;

// The probe of a rig whose socket never connects: what the handler sends goes nowhere.
struct Probe {
    test::FakeBrowserView view;
    test::BrowserRig rig{view};
};

Probe& probe() {
    static int argc = 1;
    static char name[] = "probe_read_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("qor.*=false"));
        return true;
    }();
    static Probe p;
    (void)quiet;
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    Probe& p = probe();
    ProbeFields& fields = p.rig.state.probe;
    fields.FNeedTokenID = data[0] & 1;
    fields.FBufferStr.clear();

    QByteArray stream;
    if (data[0] & 2) {
        stream = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    } else {
        const QByteArray alphabet = p.rig.extension.alphabet64.toLatin1();
        const QByteArray marks("#!=\r+");
        for (std::size_t i = 1; i < size; ++i) {
            const int v = data[i] % (alphabet.size() + marks.size());
            stream.append(v < alphabet.size() ? alphabet[v] : marks[v - alphabet.size()]);
        }
    }
    if ((data[0] >> 6) == 3 && !stream.isEmpty())
        stream = stream.repeated(FrameExtractor::kMaxPending / stream.size() + 2);

    qsizetype at = 0;
    for (std::size_t i = 1; at < stream.size(); ++i) {
        const qsizetype read = std::min<qsizetype>(1 + data[i % size] * 37, stream.size() - at);
        p.rig.probe.ClientSocketRead(QByteArrayView(stream).sliced(at, read));
        at += read;
        if (fields.FBufferStr.pending().size() > FrameExtractor::kMaxPending)
            std::abort();
    }
    return 0;
}
