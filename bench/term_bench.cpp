// Screen redraw on the headless backend: the cost of sending changed cells to the backend.
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/term/headless.h"
#include "runtime/term/screen.h"

namespace {

// Every cell changes between frames (a full-screen list redrawn in another colour).
void BM_FullScreenRedraw(benchmark::State& state) {
    xb::HeadlessTerminal term;
    std::string line(80, 'x');
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int r = 0; r < xb::kRows; ++r) {
            line[0] = char('A' + (frame + r) % 26);
            xb::screen().write(r, 0, line, uint8_t(frame & 1 ? 0x1F : 0x70));
        }
        xb::screen().flush();
    }
    state.SetItemsProcessed(state.iterations() * xb::kRows * xb::kCols);
}
BENCHMARK(BM_FullScreenRedraw);

// One row of 80 changes (a light bar moving down a menu).
void BM_OneRowChanged(benchmark::State& state) {
    xb::HeadlessTerminal term;
    std::string line(80, ' ');
    int frame = 0;
    for (auto _ : state) {
        int r = 4 + frame % 19;
        xb::screen().write(r, 0, line, uint8_t(++frame & 1 ? 0x1F : 0x70));
        xb::screen().flush();
    }
}
BENCHMARK(BM_OneRowChanged);

// Nothing changed: the comparison alone.
void BM_NothingChanged(benchmark::State& state) {
    xb::HeadlessTerminal term;
    xb::screen().flush();
    for (auto _ : state) xb::screen().flush();
}
BENCHMARK(BM_NothingChanged);

// Save and restore of a window over the screen.
void BM_SaveRestoreWindow(benchmark::State& state) {
    xb::HeadlessTerminal term;
    for (auto _ : state) {
        std::string s = xb::saveScreen(4, 10, 22, 70);
        xb::dispBox(4, 10, 22, 70, std::string(xb::kFrameDouble) + " ");
        xb::restScreen(4, 10, 22, 70, s);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_SaveRestoreWindow);

}  // namespace
