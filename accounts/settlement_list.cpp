// The line list of the settlement dialogs.
#include "accounts/settlement_list.h"

#include <algorithm>

#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "ui/ui.h"

namespace kx {

LineChoice chooseLine(const LineList& l, const std::vector<std::string>& lines, int start) {
    const int width = l.right - l.left - 1;
    const int page = std::max(1, l.bottom - l.top - 1);
    const int count = int(lines.size()) + 1;  // line 1 and the caller's lines
    auto text = [&](int i) {
        return xb::padr(xb::left(i == 0 ? l.first : lines[size_t(i - 1)], size_t(width)), width);
    };
    BOX(l.top, l.left, l.bottom, l.right);
    if (!l.heading.empty()) xb::dispOutAt(l.top - 1, l.left, xb::padr(l.heading, size_t(l.right - l.left + 1)));
    if (!l.footer.empty()) xb::dispOutAt(l.bottom + 1, l.left, xb::padr(l.footer, size_t(l.right - l.left + 1)));
    WARN(23, l.title);
    int cur = std::clamp(start + 1, 0, count - 1), top = std::max(0, cur - page + 1);
    for (;;) {
        // The window scrolls only as far as needed to keep the bar in view.
        if (cur < top) top = cur;
        if (cur >= top + page) top = cur - page + 1;
        for (int r = 0; r < page; ++r) {
            const int i = top + r;
            if (i < count)
                xb::dispOutAt(l.top + 1 + r, l.left + 1, text(i), i == cur ? "N/W" : "W/N");
            else
                xb::dispOutAt(l.top + 1 + r, l.left + 1, std::string(size_t(width), ' '));
        }
        // Any key not handled here and not in l.keys is ignored, and the page is redrawn.
        const int key = xb::inkey(0);
        switch (key) {
        case xb::K_DOWN:
            cur = std::min(cur + 1, count - 1);
            break;
        case xb::K_UP:
            cur = std::max(cur - 1, 0);
            break;
        case xb::K_PGDN:
            cur = std::min(cur + page, count - 1);
            break;
        case xb::K_PGUP:
            cur = std::max(cur - page, 0);
            break;
        case xb::K_HOME:
            cur = 0;
            break;
        case xb::K_END:
            cur = count - 1;
            break;
        case xb::K_ENTER:
        case xb::K_ESC:
            return {key, cur - 1};
        default:
            if (std::find(l.keys.begin(), l.keys.end(), key) != l.keys.end()) return {key, cur - 1};
        }
    }
}

}  // namespace kx
