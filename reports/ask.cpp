// Small pieces the report dialogs share.
#include "reports/ask.h"

#include "core/libstate.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "ui/ui.h"

namespace kx::ask {

// An absent variable gives 0, a date value gives its julian number, a text is trimmed and parsed
// as "yyyymmdd", and any other type gives 0.
int32_t runDate(const xb::Var& v) {
    if (!v.exists()) return 0;
    const xb::Value& d = v.get();
    if (d.isDate()) return d.j();
    return d.isStr() ? xb::dateFromDtos(xb::alltrim(d.s())) : 0;
}

int across(int row, int col, const std::vector<std::string>& opts, int first) {
    xb::Value prompts = xb::Value::array();
    for (const std::string& o : opts) {
        // Each prompt is "row|col|text|", and the next option starts two columns past the text.
        // "Yes" at col 10 puts the next option at col 15.
        prompts.a().items.push_back(xb::Value::str(std::to_string(row) + "|" + std::to_string(col) + "|" + o + "|"));
        col += int(o.size()) + 2;
    }
    return MENUCH(prompts, first, false);
}

bool date(xb::Value& v, int row, int col, bool inYear) {
    for (;;) {
        GetsField f;
        f.row = row;
        f.col = col;
        f.mode = "d";  // four-digit years
        GETS(v, f);
        if (f.esc || f.back) return false;
        const int32_t from = runDate(rs::DATE1), to = runDate(rs::DATE2);
        // The year bounds DATE1 and DATE2 are read again on every try, so they track the run
        // state.
        if (inYear && (v.j() < from || v.j() > to)) {
            BWARN(23, " Beyond the financial year:Press any key to acknowledge");
            continue;
        }
        return true;
    }
}

}  // namespace kx::ask
