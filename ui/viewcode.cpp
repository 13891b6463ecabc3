// The line layouts of the record browser's view codes: the column headings of each code (HVIEW)
// and the line and row-23 message of the current record (HVIEW1, with HVIEW1A for the second half
// of the codes). Columns are joined with DVIEW2 so that the browser can draw the separators.
#include <algorithm>
#include <string>
#include <vector>

#include "core/conv.h"
#include "core/dates_text.h"
#include "core/runstate.h"
#include "runtime/dbf/dbf.h"
#include "runtime/expr/expr.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "ui/browse.h"
#include "ui/ui_internal.h"

namespace kx {

namespace {

using xb::Value;

std::string fld(std::string_view name) {
    if (xb::fieldPos(name) == 0) return {};
    Value v = xb::fieldGet(name);
    return v.isStr() ? v.s() : xb::padText(v);
}
std::string fldTrim(std::string_view name) { return xb::rtrim(fld(name)); }
double fldNum(std::string_view name) {
    if (xb::fieldPos(name) == 0) return 0;
    Value v = xb::fieldGet(name);
    return v.isNum() ? v.n() : 0;
}

bool isAccountCode(std::string_view c) { return c == "1" || c == "B" || c == "E"; }
bool isItemCode(std::string_view c) {
    return c.size() == 1 && std::string_view("248Iis^K").find(c[0]) != std::string_view::npos;
}

// The value of a listed field name on the current record, as text.
std::string listedValue(const std::string& name) {
    Value v;
    try {
        v = xb::evalText(name);
    } catch (...) {
        return {};
    }
    if (v.isNum()) return xb::alltrim(MAKESTR(v));
    return xb::alltrim(xb::padText(v));
}

// "(value)" for every field listed in GFLDLIST.
std::string listedFields() {
    std::string out;
    if (!rs::GFLDLIST.exists()) return out;
    const Value& list = rs::GFLDLIST.get();
    if (!list.isArray()) return out;
    for (const Value& n : list.a().items)
        if (n.isStr() && !xb::alltrim(n.s()).empty()) out += "(" + listedValue(xb::alltrim(n.s())) + ")";
    return out;
}

std::string sep1() { return rs::V_1.exists() && rs::V_1.get().isStr() ? rs::V_1.text() : "\xB3"; }

// The party's row of the customer table when that table is open; the caller's area is kept.
struct PartyRow {
    std::string phone, gstin, kind, agent;
};
PartyRow partyRow(const std::string& code) {
    PartyRow p;
    if (xb::areaOf("customer") == 0) return p;
    const int caller = xb::currentArea();
    xb::dbSelectArea(std::string_view("customer"));
    const uint32_t rec = xb::recNo();
    if (xb::dbSeek(Value::str(code), 0)) {
        p.phone = fldTrim("CPE");
        p.gstin = fldTrim("CDL");
        p.kind = fldTrim("PVAT");
        p.agent = fldTrim("MCE");
    }
    xb::dbGoTo(rec);
    xb::dbSelectArea(caller);
    return p;
}

ViewLine accountLine() {
    ViewLine l;
    const std::string mce = fld("MCE");
    const PartyRow p = partyRow(mce);
    std::string mobile;
    std::string phone = p.phone;
    if (size_t cut = phone.find_first_of(",/"); cut != std::string::npos) {
        mobile = xb::alltrim(phone.substr(cut + 1));
        phone = xb::alltrim(phone.substr(0, cut));
    }
    l.text = DVIEW2({{0, fldTrim("MNE")}, {36, xb::left(mce, 1)}, {40, fldTrim("CUCODE")}, {51, phone},
                     {63, mobile}, {73, mce}},
                    &l.seps);
    std::vector<std::string> parts;
    const double disc = fldNum("WDISC");
    if (disc != 0) parts.push_back("P.Disc:" + xb::alltrim(MAKESTR(disc, 6, 2)));
    if (!p.gstin.empty()) parts.push_back("GST:" + p.gstin);
    parts.push_back("Ph:" + p.phone);
    parts.push_back("Ar:" + fldTrim("CA3"));
    parts.push_back("St:" + xb::left(p.gstin, 2));
    parts.push_back("Ty:" + dealerKind(p.kind.empty() ? ' ' : p.kind[0]));
    parts.push_back("Ag:" + p.agent);
    l.msg = listedFields();
    for (size_t i = 0; i < parts.size(); ++i) l.msg += (i == 0 ? "" : sep1()) + parts[i];
    return l;
}

ViewLine itemLine() {
    ViewLine l;
    l.text = DVIEW2({{0, fldTrim("IIN")}, {44, fldTrim("IIC")}, {51, MAKESTR(fldNum("IPE1"), 12, 2)},
                     {64, MAKESTR(fldNum("IQU"), 13, 3)}},
                    &l.seps);
    l.msg = listedFields();
    return l;
}

std::string seriesType(char kind, const std::string& doctype) {
    const bool sales = kind == '8';
    const char d = doctype.empty() ? ' ' : doctype[0];
    switch (d) {
        case '0':
        case ' ': return sales ? "Sales" : "Purch";
        case '1': return sales ? "CrNote" : "DbNote";
        case '2': return sales ? "Refund" : "Advance";
        case '3': return "Amend";
        default: return sales ? "DbNote" : "TDS/TCS";
    }
}

// Code "3": code-book rows of sysfirm/sysmain and the user list of sysmain.
ViewLine codeBookLine() {
    ViewLine l;
    const std::string vn = fld("VN");
    const char kind = vn.empty() ? ' ' : vn[0];
    const std::string code = vn.size() > 1 ? vn.substr(1, 1) : std::string(" ");
    if (kind == 'u') {
        l.text = code + ":" + xb::rtrim(unscramble(xb::left(fld("VV"), 10), kConvKeyName));
        return l;
    }
    std::string text = code + ":" + fldTrim("VV");
    if (kind == '2' || kind == '3' || kind == 'w') {
        const std::string prefix = kind == '2' ? "bbbb" : kind == '3' ? "aaaa" : "cccc";
        bool valid = false;
        if (xb::areaOf("customer") > 0) {
            const int caller = xb::currentArea();
            xb::dbSelectArea(std::string_view("customer"));
            const uint32_t rec = xb::recNo();
            valid = xb::dbSeek(Value::str(prefix + code), 0);
            xb::dbGoTo(rec);
            xb::dbSelectArea(caller);
        }
        l.text = DVIEW2({{0, text}, {44, valid ? "Valid" : "Undef"}, {51, fldTrim("CH1")}, {56, fldTrim("CH2")},
                         {61, xb::alltrim(fld("SEQ"))}},
                        &l.seps);
    } else if (kind == 'g') {
        static const char* kSch[] = {"Trading Sch.", "P. & L. Sch.", "B.Sheet Sch.", "Debtors/Creditors"};
        const std::string ch1 = fld("CH1");
        const char c = ch1.empty() ? ' ' : ch1[0];
        l.text = DVIEW2({{0, text}, {44, c >= '0' && c <= '3' ? kSch[c - '0'] : "Fixed Assets"}}, &l.seps);
    } else if (kind == '8' || kind == 'j' || kind == 'k') {
        std::string variant = fldTrim("CH1");
        l.text = DVIEW2({{0, text}, {44, seriesType(kind, fld("DOCTYPE")) + "-" + (variant.empty() ? "0" : variant)}},
                        &l.seps);
    } else {
        l.text = text;
    }
    return l;
}

// Code "9": the firm list.
ViewLine firmLine() {
    ViewLine l;
    const std::string vn = fld("VN");
    const std::string letter = vn.size() > 1 ? vn.substr(1, 1) : std::string(" ");
    std::string name = fldTrim("VV"), year;
    const Value sd = xb::fieldPos("SD") ? xb::fieldGet("SD") : Value();
    const Value ed = xb::fieldPos("ED") ? xb::fieldGet("ED") : Value();
    if (sd.isDate() && ed.isDate() && sd.j() && ed.j())
        year = std::to_string(xb::dateYear(sd.j())) + "-" + xb::right(std::to_string(xb::dateYear(ed.j())), 2);
    if (fld("CH4") == "0") {
        name = "********************";
        year = "*******";
    }
    l.text = DVIEW2({{0, letter + ":" + name}, {46, year}, {56, "(" + fldTrim("DI") + ")"}}, &l.seps);
    return l;
}

// Codes "e" and "f": area and other code lists.
ViewLine areaLine() {
    ViewLine l;
    const std::string under = fldTrim("UNDER");
    l.text = DVIEW2({{0, fldTrim("ANE")}, {44, fldTrim("ACE")}, {51, under.empty() ? "Self" : under}}, &l.seps);
    return l;
}

}  // namespace

std::string dealerKind(char kind) {
    static const char* kKinds[] = {"Registerd-HomeState",  "Registerd-OutState",    "Unregistered-HomeState",
                                   "Composition-HomeState", "UID Dealer-HomeState", "UnRegisterd-OutState",
                                   "OverSeas",              "Sez-Dlr-HomeState",     "ISD-Dlr-HomeState",
                                   "E-Comm-operator-HomeState", "Composition-OutState", "E-Comm-Outstate",
                                   "Sez-Dlr-OutState",      "Isd-Dlr-OutState",      "UID Dealer-OutState",
                                   "TIN-Dealers"};
    int i = -1;
    if (kind >= '0' && kind <= '9') i = kind - '0';
    else if (kind >= 'A' && kind <= 'F') i = 10 + (kind - 'A');
    return i < 0 ? std::string() : kKinds[i];
}

std::string HVIEW(std::string_view code) {
    std::vector<std::pair<int, std::string>> cols;
    if (isAccountCode(code))
        cols = {{36, "Grp"}, {40, "PCode"}, {51, "Phone"}, {63, "Mobile"}, {73, "Code"}};
    else if (isItemCode(code))
        cols = {{0, "Particulars"}, {44, "Item Code"}, {51, "S.Price"}, {64, "Stock"}};
    else if (code == "e" || code == "f")
        cols = {{44, "Code"}, {51, "Owner"}};
    else if (code == "l" || code == "\x40")
        cols = {{44, "Code"}};
    std::string out;
    for (const auto& [at, text] : cols) {
        if (out.size() < size_t(at) + text.size()) out.resize(size_t(at) + text.size(), ' ');
        out.replace(size_t(at), text.size(), text);
    }
    return out;
}

bool HVIEW1A(std::string_view code, ViewLine& line) {
    if (code == "e" || code == "f") {
        line = areaLine();
        return true;
    }
    if (code == "l") {
        line.text = DVIEW2({{0, fldTrim("MNE")}, {44, fldTrim("MCE")}}, &line.seps);
        return true;
    }
    if (code == "\x40") {
        line.text = DVIEW2({{0, fldTrim("ANE")}, {44, fldTrim("ACE")}}, &line.seps);
        return true;
    }
    return false;
}

ViewLine HVIEW1(std::string_view code) {
    ViewLine l;
    if (HVIEW1A(code, l)) return l;
    if (isAccountCode(code)) return accountLine();
    if (isItemCode(code)) return itemLine();
    if (code == "3") return codeBookLine();
    if (code == "9") return firmLine();
    // A code without its own layout: the first fields of the record, side by side.
    std::vector<std::pair<int, std::string>> cols;
    int at = 0;
    for (int i = 1; i <= xb::fieldCount() && cols.size() < 4 && at < 78; ++i) {
        std::string t = xb::alltrim(xb::padText(xb::fieldGet(i)));
        cols.emplace_back(at, t);
        at += std::max(8, std::min(30, int(t.size()) + 2));
    }
    l.text = DVIEW2(cols, &l.seps);
    return l;
}

}  // namespace kx
