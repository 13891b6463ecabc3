// The GSTR-1 section rules and the marking of the bills of one section.
#include "select/gstsection.h"

#include <algorithm>
#include <cmath>

#include "core/fields.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/taxheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "select/procs.h"
#include "select/selection.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

// DR_1 and DR_2 hold the GSTSECTION period as yyyymmdd text; when both are blank, the firm's
// DATE1..DATE2 is used.
const xb::Var DR_1{"DR_1"}, DR_2{"DR_2"};

bool in(std::string_view v, std::initializer_list<const char*> set) {
    return std::any_of(set.begin(), set.end(), [&](const char* s) { return v == s; });
}

// Types "2" and "5" are left out of this set; sectionsOf reads an empty type as "0", so an empty
// type counts as registered.
bool registered(std::string_view t) { return in(t, {"0", "1", "3", "A", "4", "6", "7", "8", "9", "B", "C", "D", "E"}); }

// Only a single character from "0" to "6" counts: "7", "" and "12" do not.
bool taxedGroup(std::string_view g) { return g.size() == 1 && g[0] >= '0' && g[0] <= '6'; }

// A line is taxed when its summed tax is at least half a cent either way, or when its group is
// taxed.
bool taxedLine(const SectionLine& l) { return std::fabs(l.tax) >= 0.005 || taxedGroup(l.taxGroup); }

bool anyTaxed(const SectionBill& b) { return std::any_of(b.lines.begin(), b.lines.end(), taxedLine); }

bool isNote(std::string_view d) { return in(d, {"1", "2", "4"}); }

// Date values become yyyymmdd, strings are trimmed, and anything else gives an empty string.
std::string ymd(const Value& v) {
    if (v.isDate()) return xb::dateToDtos(v.j());
    return v.isStr() ? xb::alltrim(v.s()) : std::string();
}

// Cents: money compared without the float's last digit.
long long cents(double v) { return std::llround(v * 100); }
// 250000.004 rounds to 25000000 cents and is not over 250000, but 250000.01 is.
bool over(double total, double limit) { return cents(total) > cents(limit); }

}  // namespace

// GSTSECTION accepts only these names; any other section name marks nothing.
const std::vector<std::string>& sectionNames() {
    static const std::vector<std::string> names = {"B2B",   "B2BA",  "B2CL", "B2CLA", "B2CS",  "B2CSA", "CDNR", "CDNRA",
                                                   "CDNUR", "CDURA", "EXP",  "EXPA",  "ATADJ", "AADJA", "EXEMP"};
    return names;
}

// Compared as yyyymmdd text: a bill of 20240731 gets 250000, and one of 20240801 or later gets
// 100000.
double b2clLimit(std::string_view billDate) { return billDate < std::string_view("20240801") ? 250000.0 : 100000.0; }

// A bill can land in several sections, appended in the order of the take calls below; a bill whose
// party was not found gets none.
std::vector<std::string> sectionsOf(const SectionBill& b) {
    std::vector<std::string> out;
    if (!b.partyFound) return out;
    const std::string& d = b.docType;
    const std::string t = xb::alltrim(b.partyType).empty() ? std::string("0") : xb::alltrim(b.partyType);
    const bool onOrAfter = b.billDate >= b.gstinDate;
    const bool before = !onOrAfter;
    const bool taxed = anyTaxed(b);
    const bool exportBill = b.supplyType == "2";
    const double limit = b2clLimit(b.billDate);
    // The referred invoice of a note or an amendment is judged by its own date.
    const double refLimit = b2clLimit(b.refDate.empty() ? b.billDate : b.refDate);
    // A B2CL party is type "5", or type "1" billed before its GSTIN date.
    const bool b2clParty = t == "5" || (t == "1" && before);
    const std::string& rt = b.refDocType;
    const bool small = !over(b.total, limit);
    auto take = [&](bool rule, const char* section) {
        if (rule) out.emplace_back(section);
    };

    // A note against a large invoice to an unregistered party goes to its own sections, never
    // into the small-bill summary.
    const bool cdnur = taxed && isNote(d) && t == "5" && b.refFound && over(std::fabs(b.refTotal), refLimit);
    const bool cdura =
        taxed && d == "3" && b.refFound && isNote(rt) && t == "5" && over(std::fabs(b.refTotal), refLimit);
    const bool domestic = taxed && !exportBill;
    take(domestic && d == "0" && registered(t) && onOrAfter, "B2B");
    take(domestic && d == "3" && registered(t) && b.refFound && !isNote(rt) && onOrAfter, "B2BA");
    take(domestic && d == "0" && b2clParty && over(b.total, limit), "B2CL");
    take(domestic && d == "3" && b.refFound && rt == "0" && b2clParty && over(b.total, limit), "B2CLA");
    // Party "2" always qualifies; "5" only when the bill is within the limit; the other registered
    // types only before the GSTIN date and within the limit; "0" only before the GSTIN date.
    take(domestic && !cdnur && d != "3" &&
             (t == "2" || (t == "5" && small) ||
              (in(t, {"1", "3", "4", "6", "7", "8", "9", "A", "B", "C", "D", "E"}) && before && small) ||
              (t == "0" && before)),
         "B2CS");
    take(domestic && !cdura && d == "3" && b.refFound && rt != "3" &&
             (t == "2" || (t == "5" && small) || (t == "1" && before && small) || (t == "0" && before)),
         "B2CSA");
    // A plain bill with a line of item "o0000" is taken here even when it is untaxed or an export.
    take((taxed && isNote(d) && registered(t) && onOrAfter) ||
             (d == "0" &&
              std::any_of(b.lines.begin(), b.lines.end(), [](const SectionLine& l) { return l.item == "o0000"; })),
         "CDNR");
    take(taxed && d == "3" && b.refFound && isNote(rt) && registered(t) && onOrAfter, "CDNRA");
    take(cdnur, "CDNUR");
    take(cdura, "CDURA");
    take(taxed && d == "0" && exportBill, "EXP");
    take(taxed && d == "3" && exportBill && b.refFound && rt == "0", "EXPA");
    // Advance lines are adjusted by the bill that carries them; an amendment of a known document
    // amends the adjustment instead.
    const bool advance =
        std::any_of(b.lines.begin(), b.lines.end(), [](const SectionLine& l) { return taxedLine(l) && l.advance; });
    // An amendment counts only when its referred bill was found.
    const bool amends = d == "3" && b.refFound;
    take(advance && !amends, "ATADJ");
    take(advance && amends, "AADJA");
    // Any line with neither tax nor a taxed group adds EXEMP, so a bill with mixed lines gets its
    // taxed section and EXEMP as well.
    take(std::any_of(b.lines.begin(), b.lines.end(),
                     [](const SectionLine& l) { return std::fabs(l.tax) < 0.005 && !taxedGroup(l.taxGroup); }),
         "EXEMP");
    return out;
}

// The first match in take order wins: a B2B bill that also has exempt lines returns "B2B".
std::string sectionOf(const SectionBill& b) {
    const std::vector<std::string> all = sectionsOf(b);
    return all.empty() ? std::string() : all.front();
}

namespace {

// Selects an area by alias; false when it is not open.
bool selectAlias(std::string_view alias) {
    const int a = xb::areaOf(alias);
    if (a == 0) return false;
    xb::dbSelectArea(a);
    return true;
}

// The group is cached by head for the whole walk, so GETTAXGRP runs once for each distinct head.
std::string taxGroupOf(SectionWalk& w, const std::string& head) {
    auto it = w.taxGroup.find(head);
    if (it != w.taxGroup.end()) return it->second;
    return w.taxGroup[head] = GETTAXGRP(head);
}

// An item is an advance when its PBASE is "5". The lookup uses product's current order and
// restores its record and the selected area. A product area that is not open gives false, and that
// result is cached too.
bool advanceItem(SectionWalk& w, const std::string& item) {
    auto it = w.advance.find(item);
    if (it != w.advance.end()) return it->second;
    bool adv = false;
    const int keep = xb::currentArea();
    if (selectAlias("product")) {
        const uint32_t rec = xb::recNo();
        if (xb::dbSeek(Value::str(item), 0)) adv = xb::alltrim(ftext("PBASE")) == "5";
        xb::dbGoTo(rec);
    }
    xb::dbSelectArea(keep);
    return w.advance[item] = adv;
}

// The party's registration type and GSTIN date; not found when the party is missing.
const SectionWalk::Party& partyOf(SectionWalk& w, const std::string& code) {
    auto it = w.party.find(code);
    if (it != w.party.end()) return it->second;
    SectionWalk::Party p;
    const int keep = xb::currentArea();
    if (selectAlias("master")) {
        const uint32_t rec = xb::recNo();
        if (xb::dbSeek(Value::str(code), 0)) {
            p.found = true;
            p.type = xb::alltrim(ftext("PVAT"));
            p.gstinDate = xb::alltrim(ftext("GSTNDT"));
        }
        xb::dbGoTo(rec);
    }
    xb::dbSelectArea(keep);
    return w.party[code] = p;
}

}  // namespace

// The header is read at the current record of the header area. Without a walk the caches last only
// for this call. The selected area, and the record and order of the tables it seeks in, are put
// back.
bool readSectionBill(SectionBill& b, std::string_view header, std::string_view lines, SectionWalk* walk,
                     const std::function<void()>& eachLine) {
    // The reset keeps fields of an earlier bill from carrying over when one SectionBill is reused,
    // as GSTSECTION does.
    b = SectionBill{};
    SectionWalk single;
    SectionWalk& w = walk ? *walk : single;
    const int keep = xb::currentArea();
    if (!selectAlias(header)) return false;
    WalkFields& h = w.header;
    const std::string bbn(h.view("BBN"));
    b.docType = h.trimView("DOCTYPE");
    b.billDate = h.trimView("BDE");
    b.supplyType = h.trimView("SUPLTYPE");
    b.refKey = h.view("REF_INV");
    b.total = h.num("BTOT");
    const std::string party(h.view("BSC"));
    // The referred document, when the key names a bill of this table.
    const std::string ref = xb::alltrim(b.refKey);
    // A blank key, or one starting with "@", is not sought. Otherwise its first 7 characters are
    // sought on bbn1 in the same header table, read through h, and the record and order are
    // restored so the header stays on its own bill.
    if (!ref.empty() && ref[0] != '@') {
        const uint32_t rec = xb::recNo();
        const int order = xb::indexOrd();
        xb::ordSetFocus("bbn1");
        // An order of 0 after ordSetFocus means bbn1 is not available, and the lookup is skipped.
        if (xb::indexOrd() != 0 && xb::dbSeek(Value::str(xb::left(ref, 7)), 0)) {
            b.refFound = true;
            b.refDocType = h.trimView("DOCTYPE");
            b.refTotal = h.num("BTOT");
            b.refDate = h.trimView("BDE");
        }
        xb::dbSetOrder(order);
        xb::dbGoTo(rec);
    }
    if (selectAlias(lines)) {
        const int area = xb::currentArea();
        const uint32_t rec = xb::recNo();
        const int order = xb::indexOrd();
        xb::ordSetFocus("bbn");
        if (xb::indexOrd() != 0) {
            WalkFields& f = w.lines;
            b.lines.reserve(8);
            for (xb::dbSeek(Value::str(bbn), 0); !xb::eof() && f.view("BBN") == bbn; xb::dbSkip()) {
                SectionLine l;
                for (const char* name : {"IGST", "CGST", "SGST", "CESS", "QTYCESS"}) l.tax += f.num(name);
                l.item = f.view("BIC");
                // The group is only needed when the line's tax is zero, since any tax already
                // makes the line taxed.
                if (std::fabs(l.tax) < 0.005) l.taxGroup = taxGroupOf(w, std::string(f.view("BGC")));
                b.lines.push_back(std::move(l));
                // The callback runs with the line's record current and may select another area, so
                // the line area is reselected before the skip.
                if (eachLine) {
                    eachLine();
                    xb::dbSelectArea(area);
                }
            }
        }
        xb::dbSetOrder(order);
        xb::dbGoTo(rec);
    }
    // Only taxed lines can be advance lines.
    for (SectionLine& l : b.lines)
        if (taxedLine(l)) l.advance = advanceItem(w, l.item);
    const SectionWalk::Party& p = partyOf(w, party);
    b.partyFound = p.found;
    if (p.found) {
        b.partyType = p.type;
        b.gstinDate = p.gstinDate;
    }
    xb::dbSelectArea(keep);
    return b.partyFound;
}

// GSTSECTION walks btemp on order 1 from the first record at or after the start date while BDE is
// at most the end date. It sets each record's GST_SEC mark: on only when the bill belongs to the
// wanted section. An unknown name clears the wanted section, so every mark in the range is turned
// off. Party "L0000" is never marked.
void GSTSECTION(std::string_view section) {
    const int keep = xb::currentArea();
    SectionWalk walk;
    std::string wanted = xb::upper(xb::alltrim(section));
    const auto& names = sectionNames();
    if (std::find(names.begin(), names.end(), wanted) == names.end()) wanted.clear();

    // With the filter cleared on bills, the line walk sees every line of each bill.
    if (selectAlias("bills")) xb::dbClearFilter();
    const bool yearRange = xb::alltrim(DR_1.text()).empty() && xb::alltrim(DR_2.text()).empty();
    const std::string from = yearRange ? ymd(rs::DATE1.value()) : xb::alltrim(DR_1.text());
    const std::string to = yearRange ? ymd(rs::DATE2.value()) : xb::alltrim(DR_2.text());
    if (selectAlias("btemp")) {
        xb::dbClearFilter();
        xb::dbSetOrder(1);
        std::string shown;
        SectionBill bill;
        WalkFields& f = walk.header;
        for (xb::dbSeek(Value::str(from), 1); !xb::eof() && f.trimView("BDE") <= to; xb::dbSkip()) {
            const uint32_t rec = xb::recNo();
            bool on = false;
            if (f.trimView("BSC") != "L0000" && !wanted.empty()) {
                const std::string date(f.view("BDE"));
                // The message changes only when the date changes, not once per bill.
                if (date != shown) {
                    WARN(23, "Checking bills for the date :" + date + " ");
                    shown = date;
                }
                if (readSectionBill(bill, "btemp", "bills", &walk)) {
                    const std::vector<std::string> all = sectionsOf(bill);
                    on = std::find(all.begin(), all.end(), wanted) != all.end();
                }
                xb::dbSelectArea(xb::areaOf("btemp"));
            }
            // Each record in the range gets a mark, so earlier marks there are overwritten either
            // way.
            setMark("btemp", rec, "GST_SEC", on);
        }
        // btemp is left on order 1 at its top record.
        xb::dbSetOrder(1);
        xb::dbGoTop();
    }
    WARN(23, "");
    xb::dbSelectArea(keep);
}

namespace {

using xb::Args;

// GETSECTION(@found, @section, document type, party type, GSTIN date, @tax group, header, lines):
// the section of the bill the header table stands on.
Value pGETSECTION(Args& a) {
    // Arguments 6 and 7 name the header and line tables, btemp and bills by default. Arguments 2
    // to 4, when strings, replace the values read from the tables. A party that is not found still
    // gives no section whatever they say.
    SectionBill b;
    const std::string header = a.count() > 6 && a[6].isStr() ? a.text(6) : std::string("btemp");
    const std::string lines = a.count() > 7 && a[7].isStr() ? a.text(7) : std::string("bills");
    readSectionBill(b, header, lines);
    if (a.count() > 2 && a[2].isStr()) b.docType = xb::alltrim(a.text(2));
    if (a.count() > 3 && a[3].isStr()) b.partyType = xb::alltrim(a.text(3));
    if (a.count() > 4 && a[4].isStr()) b.gstinDate = xb::alltrim(a.text(4));
    const std::string s = sectionOf(b);
    a[0] = Value::logic(!s.empty());
    // The section is written back with a trailing space, and only when one is found.
    if (!s.empty()) a[1] = Value::str(s + " ");
    return Value::logic(!s.empty());
}

Value pGSTSECTION(Args& a) {
    GSTSECTION(a.text(0));
    return Value();
}

const xb::ProcDef kGstSectionProcDefs[] = {
    {"GETSECTION", pGETSECTION},
    {"GSTSECTION", pGSTSECTION, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kGstSectionProcs = kGstSectionProcDefs;

}  // namespace kx
