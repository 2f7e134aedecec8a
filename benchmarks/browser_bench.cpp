// The browser fill (ShowServerList) of 10,000 servers in 100 groups against the window port
// without widgets: the rules' own cost, the rows made in one update bracket.
#include "fake_browser_view.h"
#include "server_list_bench.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace qor;

// The browser over fake server controls.
struct Browser {
    explicit Browser(bool withCombo) {
        view.addTree(8);
        if (withCombo)
            view.addCombo();
        bench::prepare(rig, 1);
    }

    test::FakeBrowserView view;
    test::BrowserRig rig{view};
};

void BM_ShowServerList(benchmark::State& run) {
    Browser b(run.range(0) != 0);
    for (auto _ : run)
        b.rig.browser.ShowServerList();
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
