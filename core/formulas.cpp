// Stored formulas of formula-priced items, the entry-type choice and list filters, the selection
// check against the criteria table, numeric picture fitting and the cleaning of print files.
#include <cmath>

#include "core/firm_internal.h"
#include "core/formulas_areas.h"
#include "core/runstate_main.h"
#include "core/screenkit.h"
#include "core/taxheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/expr/expr.h"
#include "runtime/sys/files.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"

namespace kx {

using areas::Keep;

namespace {

constexpr int kItemArea = 3;    // work area "c": product
constexpr int kBprodArea = 25;  // raw-material rows when opened here

// The eight formula parameters i_0 .. i_7.
struct Params {
    // Slots the caller does not set stay 0. CALC_EXPR fills i_0, i_1, i_2 and i_4, fatAndSnf
    // writes the fat result into i_5 and the SNF result into i_3, and the fat and SNF rate
    // formulas write i_6 and i_7.
    double i[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

// Evaluates the formula stored under key with the parameters; false when there is none.
bool evalFormula(std::string_view key, const Params& p, double& out) {
    const std::string text = formulaText(key);
    if (text.empty()) return false;
    std::string err;
    // A formula that does not compile is reported on row 23 and still returns true with out 0.
    // Callers then treat it as a formula that gave zero, not as a missing one.
    if (!xb::tryCompile(text, &err).valid()) {
        firm::message(23, "Invalid formula " + xb::alltrim(key) + ": " + err);
        out = 0;
        return true;
    }
    // The eight parameters are bound by position to the names i_0 to i_7 that the stored text
    // uses.
    xb::Value block = xb::compileBlock(text, {"i_0", "i_1", "i_2", "i_3", "i_4", "i_5", "i_6", "i_7"});
    xb::Value r = xb::evalBlock(block, {xb::Value::num(p.i[0], 4), xb::Value::num(p.i[1], 4), xb::Value::num(p.i[2], 4),
                                        xb::Value::num(p.i[3], 4), xb::Value::num(p.i[4], 4), xb::Value::num(p.i[5], 4),
                                        xb::Value::num(p.i[6], 4), xb::Value::num(p.i[7], 4)});
    out = r.n();
    return true;
}

// A blank key or "#0000" means no formula, so that step is skipped and its result stays 0.
bool hasKey(const std::string& key) {
    std::string k = xb::alltrim(key);
    return !k.empty() && k != "#0000";
}

// Seeks the item in work area c (order 1) and leaves it selected; false when not there.
bool seekItem(std::string_view item) {
    // The item is padded to five characters, e.g. "12" becomes "12   ". Area c stays selected even
    // when the seek fails, so callers rely on their Keep to restore the selection.
    xb::dbSelectArea(kItemArea);
    if (!xb::used()) return false;
    xb::dbSetOrder(1);
    return xb::dbSeek(xb::Value::str(xb::padr(xb::alltrim(item), 5)), 0);
}

// Needs the run-state MFCODE to be "9" and the selected record's PBASE1 to be "0".
bool formulaPriced() { return xb::alltrim(rs::MFCODE.text()) == "9" && ftext("PBASE1") == "0"; }

// Steps 2 and 3 of the rate formula on the item the selected area stands on.
void fatAndSnf(Params& p, double& fat, double& snf) {
    // Fat runs first and is stored in i_5 before the SNF formula runs, so the SNF formula can use
    // it. Swapping the two would feed SNF a zero fat. Both results are rounded to 3 decimals.
    const std::string fatKey = ftext("FAT_EXPR"), snfKey = ftext("SNF_EXPR");
    fat = snf = 0;
    double v = 0;
    if (hasKey(fatKey) && evalFormula(fatKey, p, v)) fat = areas::round(v, 3);
    p.i[5] = fat;
    if (hasKey(snfKey) && evalFormula(snfKey, p, v)) snf = areas::round(v, 3);
    p.i[3] = snf;
}

}  // namespace

// Looks up the key, padded to five, in the area aliased AREA under order 1. It joins ANE, ANE1 and
// ANE2, then trims the result. It returns empty when AREA is not open, the key is absent, or the
// text is "**".
std::string formulaText(std::string_view key) {
    Keep keep;
    if (!keep.keepAlias("AREA")) return {};
    areas::select("AREA");
    xb::dbSetOrder(1);
    if (!xb::dbSeek(xb::Value::str(xb::padr(xb::alltrim(key), 5)), 0)) return {};
    std::string t = xb::alltrim(ftext("ANE") + ftext("ANE1") + ftext("ANE2"));
    return t == "**" ? std::string() : t;
}

// The rate formula runs only when i0 is nonzero, and each rate formula runs only when its fat or
// SNF is positive. The rate is rounded half away to DEC_SPR decimals, e.g. 31.456 with DEC_SPR 2
// gives 31.46.
double CALC_EXPR(std::string_view item, double i0, double i1, double i2, double i4) {
    Params p;
    p.i[0] = i0, p.i[1] = i1, p.i[2] = i2, p.i[4] = i4;
    double fat = 0, snf = 0, rate = 0;
    {
        // The guard is scoped so the caller's area is back before the results are published.
        Keep keep;
        keep.keep(kItemArea);
        if (seekItem(item) && formulaPriced()) {
            const std::string rateKey = ftext("RATE_EXPR"), fatRate = ftext("FAT_RATE"), snfRate = ftext("SNF_RATE");
            const int dec = int(fnum("DEC_SPR"));
            fatAndSnf(p, fat, snf);
            double v = 0;
            if (hasKey(fatRate) && fat > 0 && evalFormula(fatRate, p, v)) p.i[6] = v;
            if (hasKey(snfRate) && snf > 0 && evalFormula(snfRate, p, v)) p.i[7] = v;
            if (hasKey(rateKey) && i0 != 0 && evalFormula(rateKey, p, v)) rate = areas::round(v, dec);
        }
    }
    // Published even when the item is missing or not formula-priced; then they are zeros.
    rs::XFATS.setPublic(xb::Value::num(fat, 3));
    rs::XSNFS.setPublic(xb::Value::num(snf, 3));
    rs::I_6.setPublic(xb::Value::num(p.i[6], 4));
    rs::I_7.setPublic(xb::Value::num(p.i[7], 4));
    return rate;
}

// Finds the BPROD row of the product whose IIC1 matches raw and takes its RAW_EXPR key. That
// formula is evaluated with the raw item's fat and SNF and rounded to 8 decimals. The result is 0
// when there is no such row.
double PROD_EXPR(std::string_view product, std::string_view raw, double i0, double i1, double i2) {
    Keep keep;
    bool opened = false;
    // When no area has the alias BPROD, the table is opened in area 25. The function gives up with
    // 0 if area 25 is already in use.
    if (xb::areaOf("BPROD") == 0) {
        xb::dbSelectArea(kBprodArea);
        if (xb::used()) return 0;
        const std::string base = folders::xdi().empty() ? std::string("bprod") : folders::xdi() + "\\bprod";
        if (!xb::dbUseArea(false, base, "BPROD", 1)) return 0;
        xb::dbSetIndex(base);
        opened = true;
    } else {
        keep.keepAlias("BPROD");
    }
    double result = 0;
    std::string rawKey;
    areas::select("BPROD");
    xb::dbSetOrder(1);
    // For product "12" the key is "a12   ". The loop walks only the rows whose ACT0+IIC equals
    // that key.
    const std::string key = "a" + xb::padr(xb::alltrim(product), 5);
    for (xb::dbSeek(xb::Value::str(key), 0); !xb::eof() && ftext("ACT0") + ftext("IIC") == key; xb::dbSkip()) {
        if (xb::alltrim(ftext("IIC1")) == xb::alltrim(raw)) {
            rawKey = ftext("RAW_EXPR");
            break;
        }
    }
    if (!rawKey.empty()) {
        keep.keep(kItemArea);
        if (seekItem(raw) && formulaPriced()) {
            Params p;
            p.i[0] = i0, p.i[1] = i1, p.i[2] = i2;
            double fat = 0, snf = 0, v = 0;
            fatAndSnf(p, fat, snf);
            if (hasKey(rawKey) && evalFormula(rawKey, p, v)) result = areas::round(v, 8);
        }
    }
    // BPROD is selected again by alias before closing, because seekItem left area c selected. It
    // is closed only when opened here.
    if (opened && areas::select("BPROD")) xb::dbCloseArea();
    return result;
}

// A blank answer passes, meaning all entries. Repeats are allowed, so "02" passes and "13" fails.
bool entryTypesValid(std::string_view answer) {
    for (char c : xb::alltrim(answer))
        if (c != '0' && c != '1' && c != '2') return false;
    return true;
}

// The box and row 23 are saved and restored on every exit. Without a kit, get is never called, so
// esc stays true and DENTRY is left unchanged.
void F11() {
    const std::string saved = xb::saveScreen(12, 29, 14, 50);
    const std::string saved23 = xb::saveScreen(23, 0, 23, 79);
    ScreenKit* kit = screenKit();
    if (kit)
        kit->frame(12, 29, 14, 50);
    else
        xb::dispBox(12, 29, 14, 50);
    firm::message(23, "Define entry type combination of <0,1,2> <Space>=All entries");
    xb::Value answer = xb::Value::str(xb::padr(rs::DENTRY.text(), 3));
    for (;;) {
        xb::say(13, 31, "Entry type:");
        // Flags are reset each pass. Back asks again, and an invalid answer shows a box and asks
        // again.
        bool back = false, esc = true;
        if (kit) kit->get(13, 43, answer, back, esc);
        if (esc) break;
        if (back) continue;
        if (!entryTypesValid(answer.s())) {
            firm::box(12, "Invalid entry-type,Allow only the combination of 0,1,2");
            continue;
        }
        rs::DENTRY.setPublic(xb::Value::str(xb::alltrim(answer.s())));
        break;
    }
    xb::restScreen(12, 29, 14, 50, saved);
    xb::restScreen(23, 0, 23, 79, saved23);
}

// Mode "0" filters the current table, but not SYSMAIN. With billsFlag "Y", the filter is chosen by
// which fields the table has. A nonblank DENTRY adds "eflag $ dentry", e.g. DENTRY "01" with
// billsFlag "N" gives just that test.
void FLTR(std::string_view mode, std::string_view billsFlag) {
    const std::string m = xb::alltrim(mode);
    const bool entries = !xb::alltrim(rs::DENTRY.text()).empty();
    if (m == "0") {
        if (!xb::used() || xb::upper(xb::aliasName()) == "SYSMAIN") return;
        std::string filter;
        if (xb::alltrim(billsFlag) == "Y") {
            if (xb::fieldPos("BBN") && xb::fieldPos("BCE1") && xb::fieldPos("ACTS"))
                filter = "bbn # \"*\" .AND. bce1 # \"1\" .AND. acts # \"1\"";
            else if (xb::fieldPos("TVR"))
                filter = "tvr # \"*\"";
            if (!filter.empty() && entries) filter = "eflag $ dentry  .AND. " + filter;
        }
        if (filter.empty() && entries) filter = "eflag $ dentry";
        if (!filter.empty()) xb::dbSetFilter(filter);
        // Moves to the first record the new filter lets through.
        xb::dbGoTop();
        return;
    }
    // Other modes reopen SYSMAIN in area 36 with a firm filter when TFIRMS is nonblank, then go
    // back to the caller's area. Mode "1" also clears that area's filter.
    if (!xb::alltrim(rs::TFIRMS.text()).empty() && xb::areaOf("SYSMAIN") > 0) {
        const int caller = xb::currentArea();
        xb::dbSelectArea(xb::areaOf("SYSMAIN"));
        xb::dbCloseArea();
        if (openSysmain(36)) xb::dbSetFilter("vn=\"c\" .AND. substr(vn,2,1) $ tfirms");
        xb::dbSelectArea(caller);
    }
    if (m == "1" && xb::used()) xb::dbClearFilter();
}

// Always returns true. A blank filter or no open table leaves any filter as it was.
bool SETFILTER(std::string_view filter) {
    if (!xb::alltrim(filter).empty() && xb::used()) xb::dbSetFilter(filter);
    return true;
}

// Every value needs a row matching its kind and code, or a row of its kind plus ten asterisks,
// which accepts any code. An empty list gives true, and a table that cannot be opened gives false.
bool CHKVAL(const std::vector<std::string>& values) {
    Keep keep;
    bool opened = false;
    if (xb::areaOf("ARRFILE") == 0) {
        const std::string base = folders::ydi().empty() ? std::string("arrfile") : folders::ydi() + "\\arrfile";
        if (!xb::dbUseArea(true, base, "ARRFILE", 1)) return false;
        xb::dbSetIndex(base);
        opened = true;
    } else {
        keep.keepAlias("ARRFILE");
        areas::select("ARRFILE");
    }
    xb::dbSetOrder(1);
    bool all = true;
    for (const std::string& v : values) {
        const std::string kind = xb::padr(xb::left(v, 2), 2);
        const std::string code = xb::padr(xb::substr(v, 3, 10, true), 10);
        if (!xb::dbSeek(xb::Value::str(kind + "**********"), 0) && !xb::dbSeek(xb::Value::str(kind + code), 0)) {
            all = false;
            break;
        }
    }
    if (opened) xb::dbCloseArea();
    return all;
}

namespace {

// The width counts the point, e.g. width 8 with dec 2 gives "99999.99". When there is no room for
// an integer digit, the picture is all nines, e.g. width 5 with dec 4 gives "99999".
std::string nines(int width, int dec) {
    if (dec <= 0 || dec >= width - 1) return std::string(size_t(std::max(width, 1)), '9');
    return std::string(size_t(width - dec - 1), '9') + "." + std::string(size_t(dec), '9');
}

// The largest value of the same picture: width 8 with dec 2 gives 100000 - 0.01 = 99999.99.
double pictureMax(int width, int dec) {
    if (dec <= 0 || dec >= width - 1) return std::pow(10.0, std::max(width, 1)) - 1;
    return std::pow(10.0, width - dec - 1) - std::pow(10.0, -dec);
}

}  // namespace

// Gives up decimals until the value fits: first one fewer, then two fewer (only from 3), otherwise
// none. Example: width 8, dec 3, value 12345.5 exceeds 9999.999 but fits 99999.99, so dec becomes
// 2.
void CHKPIC(double value, std::string& picture, int width, int& dec) {
    if (dec >= width - 1) dec = 0;
    const double max = pictureMax(width, dec);
    if (value > max) {
        if (dec >= 2 && value <= pictureMax(width, dec - 1))
            dec -= 1;
        else if (dec >= 3 && value <= pictureMax(width, dec - 2))
            dec -= 2;
        else
            dec = 0;
    } else if (value < 0 && -value > max / 10) {
        // A negative value larger than a tenth of the maximum drops to 0 decimals.
        dec = 0;
    }
    picture = nines(width, dec);
}

// Returns 0 when the file is missing or the work copy cannot be written; otherwise it returns the
// number of lines written. Lines are split at carriage returns, capped at 663 characters,
// right-trimmed and rewritten with CR LF endings.
long PRN_REM(std::string_view dosFile) {
    if (!xb::fileExists(dosFile)) return 0;
    const std::string data = xb::memoRead(dosFile);
    const std::string pc = xb::alltrim(rs::PCONTROL.text());
    // Control sequences are stripped only when PCONTROL is "0", "1" or "2".
    const bool clean = pc == "0" || pc == "1" || pc == "2";
    const std::string E = "\x1b";
    const std::vector<std::string> seqs = {
        E + "M" + E + "W1", E + "W0" + E + "P", E + "M" + E + "-1", E + "-0" + E + "P", E + "M" + E + "G",
        E + "H" + E + "P",  E + "W1\x0f",       "\x12" + E + "W0",  E + "W1",           E + "W0"};
    const std::vector<std::string> tail = {E + "M", E + "P", E + "G", E + "H", E + "4",
                                           E + "5", "\x0f",  "\x12",  "\x0c"};
    // Each match is erased along with extra following characters, clipped at the line's end. The
    // search resumes at the same spot, so a sequence that the erase joins together is removed too.
    auto removeAll = [](std::string& s, const std::string& seq, size_t extra) {
        for (size_t p = s.find(seq); p != std::string::npos; p = s.find(seq, p))
            s.erase(p, std::min(seq.size() + extra, s.size() - p));
    };
    std::string out;
    long count = 0;
    size_t pos = 0;
    bool first = true;
    while (pos < data.size()) {
        size_t cr = data.find('\r', pos);
        const bool last = cr == std::string::npos;
        std::string line = data.substr(pos, last ? std::string::npos : cr - pos);
        pos = last ? data.size() : cr + 1;
        // Drops the LF left from a CR LF pair at the start of the next line.
        if (!line.empty() && line[0] == '\n') line.erase(0, 1);
        if (line.size() > 663) line.resize(663);
        if (last && line.empty()) break;  // nothing after the last carriage return
        if (clean) {
            for (const auto& s : seqs) removeAll(line, s, 0);
            removeAll(line, E + "C$", 1);
            removeAll(line, E + "CH", 1);
            removeAll(line, E + "C\x18", 1);
            removeAll(line, E + "j$", 0);
            for (const auto& s : tail) removeAll(line, s, 0);
        }
        line = xb::rtrim(line);
        // Only the very first line is dropped when it is blank; later blank lines are kept.
        if (first && line.empty()) {
            first = false;
            continue;
        }
        first = false;
        out += line + "\r\n";
        ++count;
    }
    // The lines are written to pfile0.txt in the node work folder, then copied over the original
    // file.
    const std::string work = folders::ydi().empty() ? std::string("pfile0.txt") : folders::ydi() + "\\pfile0.txt";
    if (!xb::memoWrit(work, out, false)) return 0;
    xb::copyFiles(work, dosFile);
    return count;
}

}  // namespace kx
