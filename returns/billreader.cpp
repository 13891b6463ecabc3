// The bills' masters as the GST returns read them.
#include "returns/billreader.h"

#include <cctype>
#include <cstdint>
#include <tuple>

#include "core/fields.h"
#include "core/screenkit.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "print/einvoice_bill.h"
#include "print/gststates.h"
#include "returns/gstr1rows.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "select/selection.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

// Returns false and leaves the current area as it was when xb::areaOf gives 0, meaning no area
// holds the alias; callers use the false to skip the reads of that table.
bool rcSelect(std::string_view alias) {
    const int a = xb::areaOf(alias);
    if (a == 0) return false;
    xb::dbSelectArea(a);
    return true;
}

// The state rows of SYSFIRM are the run of VN keys that begin with "x". The rest of VN, trimmed,
// is the letter, and the first two characters of CHB are the code: VN "xA" with CHB "09" maps "A"
// to "09". A later row with the same letter or code overwrites the earlier one.
BillStates::BillStates() {
    areas::Keep keep;
    if (!rcSelect("SYSFIRM")) return;
    xb::dbSetOrder(1);
    for (xb::dbSeek(Value::str("x"), 1); !xb::eof() && xb::left(ftext("VN"), 1) == "x"; xb::dbSkip()) {
        const std::string letter = xb::alltrim(ftext("VN").substr(1));
        const std::string code = xb::left(xb::alltrim(ftext("CHB")), 2);
        const std::string name = xb::alltrim(ftext("VV"));
        byLetter[letter] = {code, name};
        nameOfCode[code] = name;
    }
}

std::string BillStates::code(const std::string& letterOrCode) const {
    const std::string s = xb::alltrim(letterOrCode);
    // Only the length and the first character are checked, so "27" and "2A" are both returned as
    // they stand, while "M" goes through the letter map.
    if (s.size() == 2 && std::isdigit(static_cast<unsigned char>(s[0]))) return s;
    auto it = byLetter.find(s);
    return it == byLetter.end() ? std::string() : it->second.first;
}

std::string BillStates::text(const std::string& code) const {
    // The portal's spelling wins. Without it, a code found in the book gives code "-" name, such
    // as "09-" followed by that name, and an unknown code gives "".
    if (std::string pos = gstPlaceOfSupply(code); !pos.empty()) return pos;  // the portal's spelling
    auto it = nameOfCode.find(code);
    return it == nameOfCode.end() ? std::string() : code + "-" + it->second;
}

BillHead::BillHead(WalkFields* fields) {
    WalkFields byName;
    // Without a walk's fields, a local WalkFields looks each field up by name. BBN and BSC are
    // kept as stored (untrimmed) while BDE and DOCTYPE are trimmed.
    WalkFields& f = fields ? *fields : byName;
    key = f.view("BBN");
    date = f.trimView("BDE");
    docType = f.trimView("DOCTYPE");
    partyCode = f.view("BSC");
    total = f.num("BTOT");
}

namespace {

// Every character of the list becomes a blank.
std::string blankOut(std::string s, const std::string& chars) {
    for (char& c : s)
        if (chars.find(c) != std::string::npos) c = ' ';
    return s;
}

// The HSN code, its description and the unit of an item read through the aliases, for items
// opened elsewhere than the tax heads read them.
void itemByAlias(const std::string& code, BillItem& i) {
    const GstItem g = readGstItem(code);
    i.hsn = g.hsn;
    i.text = g.text;
    i.uqc = g.uqc;
    i.factor = g.factor;
}

}  // namespace

// Each code is read once a run, and a miss is kept too (found false) so it is not sought again.
// Entries of an unordered_map keep their address when the map grows, so the returned reference
// stays valid across later calls.
const BillParty& BillMasters::party(const std::string& code) {
    if (auto it = parties_.find(code); it != parties_.end()) return it->second;
    BillParty p;
    areas::Keep keep;
    if (rcSelect("master")) {
        xb::dbSetOrder(1);
        if (xb::dbSeek(Value::str(code), 0)) {
            p.found = true;
            p.type = xb::alltrim(ftext("PVAT"));
            p.gstinDate = xb::alltrim(ftext("GSTNDT"));
            p.name = blankOut(xb::alltrim(ftext("MNE")), blanked_);
            p.ca2 = blankOut(xb::alltrim(ftext("CA2")), blanked_);
            p.state = xb::alltrim(ftext("DIST"));
        }
    }
    // The GSTIN is sought in customer whether or not master held the code, so a party missing from
    // master can still carry a GSTIN.
    if (rcSelect("customer")) {
        xb::dbSetOrder(1);
        if (xb::dbSeek(Value::str(code), 0)) p.gstin = xb::alltrim(ftext("CDL"));
    }
    return parties_[code] = p;
}

const BillItem& BillMasters::item(const std::string& code) {
    if (auto it = items_.find(code); it != items_.end()) return it->second;
    BillItem i;
    // When product is open in area 3, the tax-head readers are used directly; otherwise the item
    // is read through the aliases.
    if (xb::areaOf("product") == 3) {
        i.hsn = GETHSNCODE(code, &i.text);
        if (i.hsn == "NONE") i.hsn.clear();
        GETUQC(code, i.uqc, i.factor);
    } else {
        itemByAlias(code, i);
    }
    i.hsn = xb::alltrim(i.hsn);
    // A missing or non-positive factor becomes 1, so quantities divided by it stay defined.
    if (i.factor <= 0) i.factor = 1;
    {
        areas::Keep keep;
        if (rcSelect("product")) {
            xb::dbSetOrder(1);
            // The product key is five characters wide, so the code is padded to five before the
            // seek.
            if (xb::dbSeek(Value::str(xb::padr(code, 5)), 0)) {
                i.pbase = xb::alltrim(ftext("PBASE"));
                // The item screen stores the mark as "Y" or "N"; "1" is taken as "Y".
                const std::string itc = xb::fieldPos("ITCYES") > 0 ? xb::alltrim(ftext("ITCYES")) : std::string();
                i.itc = itc == "Y" || itc == "1";
            }
        }
    }
    return items_[code] = i;
}

const std::pair<double, std::string>& BillMasters::head(const std::string& code) {
    if (auto it = heads_.find(code); it != heads_.end()) return it->second;
    return heads_[code] = {GETTAXRATE(code), GETTAXGRP(code)};
}

// Worked case with no tax fields: taxable 1000 at rate 18 gives tax 180. Tax group "0" puts all
// 180 in IGST; any other group puts 90 in CGST and 90 in SGST, each rounded by r1round. Cess stays
// 0 in that case.
LineTaxes BillMasters::lineTaxes(const std::string& goods, double taxable, bool taxFields, WalkFields* fields) {
    LineTaxes t;
    std::tie(t.rate, t.taxGroup) = head(goods);
    if (taxFields) {
        WalkFields byName;
        WalkFields& f = fields ? *fields : byName;
        t.igst = f.num("IGST");
        t.cgst = f.num("CGST");
        t.sgst = f.num("SGST");
        t.cess = f.num("CESS") + f.num("QTYCESS");
    } else {
        // Purchase lines keep no tax of their own: the goods head's rate gives it.
        const double tax = taxable * t.rate / 100;
        t.igst = t.taxGroup == "0" ? r1round(tax) : 0;
        t.cgst = t.sgst = t.taxGroup == "0" ? 0 : r1round(tax / 2);
    }
    return t;
}

// Nothing is walked when the alias is not open. The record number and order are saved before the
// date order takes focus, and the loop ends at end of file or at the first trimmed BDE after to.
// As "yyyymmdd" text, that comparison follows the calendar.
void walkBillPeriod(std::string_view alias, const std::string& dateOrder, const std::string& from,
                    const std::string& to, const std::string& what, const std::function<bool()>& each) {
    if (!rcSelect(alias)) return;
    const uint32_t rec = xb::recNo();
    const int order = xb::indexOrd();
    xb::ordSetFocus(dateOrder);
    std::string shown;
    WalkFields f;
    for (xb::dbSeek(Value::str(from), 1); !xb::eof() && f.trimView("BDE") <= to; xb::dbSkip()) {
        if (xb::deleted() || f.view("BBN").substr(0, 1) == "*") continue;
        const std::string_view date = f.view("BDE");
        // The message changes only when the date does, so a day with many bills is shown once.
        if (date != shown) {
            shown = date;
            if (ScreenKit* k = screenKit())
                k->message(23, what + shown);
            else
                WARN(23, what + shown);
        }
        const bool more = each();
        // each() may select other areas, so the alias is selected again before the skip moves its
        // record pointer.
        rcSelect(alias);
        if (!more) break;
    }
    xb::dbSetOrder(order);
    xb::dbGoTo(rec);
}

// Any choice other than "1" and "2", such as "0", takes every bill. For "1", the pick list is
// asked for the list prefix joined to this record's BBN.
bool billPicked(const std::string& choice, const char* list) {
    if (choice == "2") return false;
    return choice != "1" || CHKVAL({list + ftext("BBN")});
}

}  // namespace kx
