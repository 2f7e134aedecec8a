// Loading and flattening a large server list, next to a plain parse of the same text.
#include "app/launcher_state.h"
#include "app/model_loading.h"
#include "model/t_server_info.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kGroups = 100;
// Each server's tag is s % kGroups, so every group gets 100 servers.
constexpr int kServers = 10000;

// A list shaped like the real ones: every server carries every key, numbers sometimes as text.
const QString& listText() {
    // Built on the first call only; every benchmark then shares the same text.
    static const QString text = [] {
        QJsonArray groups;
        for (int g = 0; g < kGroups; ++g)
            groups.append(
                QJsonObject{{"name", QStringLiteral("电信%1区").arg(g)}, {"tag", g}, {"hide", 0}});
        QJsonArray servers;
        // mainsrvid is a number when s % 3 is nonzero and text otherwise (s = 4 gives 4, s = 3
        // gives "3"); srvip is empty for even s.
        for (int s = 0; s < kServers; ++s)
            servers.append(QJsonObject{
                {"name_color", "#00ff00"},
                {"srvid", QString::number(100000 + s)},
                {"srvname", QStringLiteral("青云%1服").arg(s)},
                {"port", QString::number(7000 + s % 100)},
                {"beta", "0"},
                {"state", s % 4 + 1},
                {"urlsuffix", "u"},
                {"mainsrvid", s % 3 ? QJsonValue(s) : QJsonValue(QString::number(s))},
                {"tag", s % kGroups},
                {"proxyport", "-1"},
                {"srvip", s % 2 ? QStringLiteral("gf%1.example.com").arg(s) : QString()},
                {"srvcocospc", s % 3},
                {"pc_urlsuffix", "pc"},
                {"three_urlsuffix", "three"},
            });
        const QJsonObject list{
            {"resURL", "http://res.example.com/"},
            {"srvRoot", "game.example.com"},
            {"resURL_win", "http://res.example.com/win/"},
            {"resVerPc", "1.0.0"},
            {"serverGroup", groups},
            {"whitelist", QJsonArray{"10.0.0.1", " 10.0.0.2 "}},
            {"custom",
             QJsonObject{{"hideCopyright", 0},
                         {"copyright1_pc", "c1"},
                         {"copyright2_pc", "c2"},
                         {"agetipsImage", QJsonObject{{"visible", 1}, {"clickTips", "tips"}}}}},
            {"serverData", servers},
        };
        // Indented output, so the parsed text carries the whitespace a formatted file would.
        return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented));
    }();
    return text;
}

void BM_PlainParse(benchmark::State& state) {
    // Converted once before the loop, so only fromJson is timed.
    const QByteArray bytes = listText().toUtf8();
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(document);
    }
    // Throughput counts the UTF-8 size once per iteration.
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_PlainParse)->Unit(benchmark::kMillisecond);

// The same, starting from the text as the loader gets it.
void BM_PlainParseOfText(benchmark::State& state) {
    const QString& text = listText();
    for (auto _ : state) {
        // Here the UTF-8 conversion sits inside the loop and is timed with the parse.
        QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(BM_PlainParseOfText)->Unit(benchmark::kMillisecond);

// Parse, groups, servers and the flat rows; freeing the model is not counted.
void BM_LoadServerList(benchmark::State& state) {
    const QString& text = listText();
    // One launcher state serves every iteration; only the model is new each time.
    qor::LauncherState launcher;
    for (auto _ : state) {
        auto info = std::make_unique<qor::TServerInfo>();
        qor::loadServerList(launcher, *info, text, nullptr);
        // The flattened list must hold one row per server, 10000.
        if (info->ServerList().Count() != kServers)
            state.SkipWithError("wrong number of rows");
        // Timing pauses around the reset, so the model's destruction stays out of the measurement.
        state.PauseTiming();
        info.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadServerList)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main, which reads the benchmark's own command-line flags.
BENCHMARK_MAIN();
