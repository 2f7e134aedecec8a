// The browser fill (ShowServerList) of 10,000 servers in 100 groups on the main window's real
// tree and drop-down, offscreen: the fill, then the events it left and one paint of the window,
// which is what the player waits for.
#include "server_list_bench.h"

#include "controls/tu_combobox.h"
#include "controls/tu_tree_view.h"
#include "forms/server_controls.h"
#include "forms/tree_colours.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace qor;

struct Window {
    explicit Window(bool withCombo) {
        bench::prepare(rig);
        surface.resize(977, 656);
        tree = new TuTreeView(&surface);
        tree->setGeometry(20, 20, 240, 500);
        tree->OnAdvancedCustomDrawItem = serverTreeRowLook;
        controls.append(tree);
        if (withCombo) {
            auto* combo = new TuServerCombobox(&surface);
            combo->setGeometry(300, 20, 240, 24);
            controls.append(combo);
        }
        surface.show();
        // Without the remember box the settings file's server is selected.
        rig.window.rememberBox = false;
    }

    QWidget surface;
    TuTreeView* tree = nullptr;
    QList<QWidget*> controls;
    WindowServerControls servers{[this] { return controls; }};
    test::BrowserRig rig{servers};
};

int rowCount(const TuTreeView& tree) {
    int rows = tree.topLevelItemCount();
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        rows += tree.topLevelItem(i)->childCount();
    return rows;
}

void BM_ShowServerListOnWidgets(benchmark::State& run) {
    Window w(run.range(0) != 0);
    for (auto _ : run) {
        w.rig.browser.ShowServerList();
        QCoreApplication::processEvents();
        w.surface.repaint();
    }
    const TuTreeNode* selected = w.tree->selectedNode();
    if (rowCount(*w.tree) != 10100 || !selected || selected->Text() != u"青云5000服-新服")
        run.SkipWithError(QStringLiteral("the tree was not filled as expected: %1 rows, %2")
                              .arg(rowCount(*w.tree))
                              .arg(selected ? selected->Text() : QStringLiteral("none"))
                              .toStdString()
                              .c_str());
    run.SetItemsProcessed(run.iterations() * 10000);
}
BENCHMARK(BM_ShowServerListOnWidgets)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("dropdown")
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
