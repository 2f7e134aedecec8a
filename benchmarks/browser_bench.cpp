// The browser fill (ShowServerList) of 10,000 servers in 100 groups against the window port
// without widgets: the rules' own cost, the rows made in one update bracket.
#include "fake_browser_view.h"
#include "fake_window.h"
#include "server_list_bench.h"

#include "account/qor_game_sdk.h"
#include "common/status_line.h"
#include "datfile/extension_block.h"
#include "directory/directory_state.h"
#include "directory/host_resolver.h"
#include "directory/launcher_values.h"
#include "directory/server_browser.h"
#include "directory/server_probe.h"
#include "model/t_server_info.h"
#include "model/whitelist.h"

#include <QCoreApplication>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

namespace {

using namespace qor;

using bench::addServers;
using bench::NoStatus;
using bench::Values;

struct Browser {
    explicit Browser(bool withCombo) {
        addServers(info, 1);
        view.addTree(8);
        if (withCombo)
            view.addCombo();
        window.resolutionItems = {"1280x800", "1920x1080", "1024x768", "800x600"};
    }

    LauncherExtension extension = LauncherExtension::defaults();
    DirectoryState state;
    TServerInfo info;
    Whitelist whitelist;
    std::unique_ptr<TQorGameSdk> accountClient;
    NoStatus status;
    test::FakeBrowserView view;
    test::FakeLauncherView window;
    DirectoryWindow parts{view, window, window, window, window, window};
    Values values;
    SystemHostResolver resolver;
    QTcpSocket socket;
    ServerProbe probe{{state, info, whitelist, accountClient},
                      {status, parts, values, resolver},
                      socket,
                      extension};
    ServerBrowser browser{state, info, parts, values, probe};
};

void BM_ShowServerList(benchmark::State& run) {
    Browser b(run.range(0) != 0);
    for (auto _ : run)
        b.browser.ShowServerList();
    if (b.view.trees[0]->changesOutsideUpdate != 0 || b.view.trees[0]->rowCount() != 10100)
        run.SkipWithError("the fill left its update bracket");
    run.SetItemsProcessed(run.iterations() * 10000);
}
BENCHMARK(BM_ShowServerList)->Arg(0)->Arg(1)->ArgName("dropdown")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
