// A small program on the real terminal: a framed form with a text, a number and a date field.
// After the read it shows what was entered, then the code of each key pressed until Esc. Used by the end-to-end test.
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "runtime/runtime.h"
#include "runtime/term/format.h"
#include "runtime/term/get.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/settings.h"

int main() {
    xb::initRuntime();
    if (!xb::useTerminal()) {
        std::fprintf(stderr, "termdemo: needs a terminal\n");
        return 1;
    }
    xb::settings().dateFormat = "dd/mm/yy";
    xb::settings().epoch = 1950;
    xb::setColor("W+/BG+,BG+/N, , ,W+/BG+");
    xb::cls();
    xb::dispBox(2, 5, 10, 60, std::string(xb::kFrameDouble) + " ", "W+/G+");
    xb::say(3, 20, std::string_view("TERMINAL DEMO"), "W+/G+");
    xb::say(5, 8, std::string_view("Name  :"), "W+/G+");
    xb::say(6, 8, std::string_view("Amount:"), "W+/G+");
    xb::say(7, 8, std::string_view("Date  :"), "W+/G+");
    xb::say(23, 0, std::string_view("Type the fields; Enter moves on, Esc leaves"), "W+/B");

    xb::Value name = xb::Value::str(std::string(20, ' '));
    xb::Value amount = xb::Value::numw(0, 9, 2);
    xb::Value date = xb::Value::date(0);
    std::vector<xb::Get> gets;
    gets.emplace_back(5, 16, name, "@!", "NAME");
    gets.emplace_back(6, 16, amount, "999999.99", "AMOUNT");
    gets.emplace_back(7, 16, date, "", "DATE");
    bool changed = xb::readModal(gets);

    std::string line = "RESULT: [" + name.s() + "] " + xb::termfmt::transform(amount, "999999.99") + " " +
                       xb::termfmt::transform(date, "") + (changed ? " changed" : " unchanged");
    xb::say(20, 0, std::string_view(line), "W+/B");
    // Then every key pressed is shown as its code and shift state, until Esc.
    xb::say(21, 0, std::string_view("Press keys, Esc ends"), "W+/B");
    std::deque<std::string> last;  // the last eight keys
    xb::setEventMask(xb::INKEY_ALL);
    for (;;) {
        int k = xb::inkey(0);
        if (k == xb::K_ESC) break;
        std::string where;
        if (k >= xb::K_MOUSEMOVE && k <= xb::K_NCMOUSEMOVE)
            where = "@" + std::to_string(xb::mRow()) + "," + std::to_string(xb::mCol());
        last.push_back(std::to_string(k) + where + "/" + std::to_string(xb::lastKeyShift()));
        if (last.size() > 8) last.pop_front();
        std::string keys = "KEYS:";
        for (const std::string& s : last) keys += " " + s;
        xb::clearArea(22, 0, 22, 79);
        xb::say(22, 0, std::string_view(keys), "W+/B");
    }
    xb::endTerminal();
    return 0;
}
