// The message line and the warning box of the installed screen kit, and the plain exit.
#include <cstdio>

#include "core/firm_internal.h"
#include "core/screenkit.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/term/screen.h"

namespace kx {

namespace {
ScreenKit* g_kit = nullptr;
}  // namespace

void setScreenKit(ScreenKit* kit) { g_kit = kit; }
ScreenKit* screenKit() { return g_kit; }

void ScreenKit::frame(int top, int left, int bottom, int right) { xb::dispBox(top, left, bottom, right); }

void ScreenKit::get(int, int, xb::Value&, bool& back, bool& esc) {
    back = false;
    esc = true;
}

namespace firm {

void message(int row, std::string_view text) {
    if (g_kit)
        g_kit->message(row, text);
    else
        std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
}

std::string box(int row, std::string_view text) {
    if (g_kit) return g_kit->box(row, text);
    std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
    return {};
}

void quitPlain() {
    xb::dbCloseAll();
    xb::quit();
}

}  // namespace firm
}  // namespace kx
