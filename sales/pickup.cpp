// Challans and bills picked into a sales bill (FCHALLAN): the party's pending challans consumed by
// the save, or lines copied from purchase bills; and the procedures of the pick-up by name.
#include "sales/pickup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "accounts/lots.h"
#include "accounts/stock.h"
#include "billing/purreload.h"
#include "billing/reload.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "masters/areas_kit.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/billutils.h"
#include "sales/claims.h"
#include "sales/lines.h"
#include "sales/purchase.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

constexpr int kRowPickup = 16;  // the line-entry box's first row

struct ScreenBack {
    std::string saved = xb::saveScreen();
    ~ScreenBack() { xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved); }
};

// A header of the source table, with its lines' records.
struct Source {
    std::string key, party, series, date;
    double number = 0, total = 0;
    std::vector<uint32_t> lines;
};

// The texts of an array variable (trimmed, blanks left out) and its numbers.
std::vector<std::string> arrayTexts(const xb::Var& v) {
    std::vector<std::string> out;
    if (v.value().isArray())
        for (const Value& x : v.value().a().items)
            if (x.isStr() && !xb::alltrim(x.s()).empty()) out.push_back(xb::alltrim(x.s()));
    return out;
}
void appendTo(const xb::Var& v, const Value& x) {
    std::vector<Value> items;
    if (v.value().isArray()) items = v.value().a().items;
    items.push_back(x);
    v.set(Value::array(items));
}

// The headers of the table under alias that pass, in date and key order, each with its lines in
// the lines table (key order BBN + ENT); with lineTakes only the lines it takes, and only headers
// left with a line.
std::vector<Source> sources(const char* headers, const char* lines, const std::function<bool()>& passes,
                            const std::function<bool()>& lineTakes = {}) {
    std::vector<Source> out;
    areas::Keep keep;
    if (!keep.select(headers)) return out;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string key = ftextTrim("BBN");
        if (xb::deleted() || key.empty() || key.find_first_not_of('0') == std::string::npos || key[0] == '*' ||
            !passes())
            continue;
        out.push_back(
            {ftext("BBN"), ftextTrim("BSC"), ftextTrim("BTI"), ftextTrim("BDE"), fnum("BNK"), fnum("BTOT"), {}});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Source& a, const Source& b) { return a.date + a.key < b.date + b.key; });
    if (!keep.select(lines)) return out;
    SETORDER("BBN+ENT");
    for (Source& s : out)
        for (xb::dbSeek(Value::str(s.key), 0); !xb::eof() && ftext("BBN") == s.key; xb::dbSkip())
            if (!xb::deleted() && (!lineTakes || lineTakes())) s.lines.push_back(xb::recNo());
    if (lineTakes) std::erase_if(out, [](const Source& s) { return s.lines.empty(); });
    return out;
}

std::string sourceText(const Source& s) {
    char t[120];
    std::snprintf(t, sizeof t, "%-12s %s %-5s %-28.28s %14.2f", GETBNO(s.key).c_str(),
                  xb::dtoc(xb::dateFromDtos(s.date)).c_str(), s.party.c_str(), partyFacts(s.party).name.c_str(),
                  s.total);
    return t;
}

std::string lineText(const char* alias, uint32_t rec) {
    areas::Keep keep;
    if (!keep.select(alias)) return {};
    xb::dbGoTo(rec);
    char t[120];
    std::snprintf(t, sizeof t, "%-12s %-5s %-30.30s %12.3f %12.2f", GETBNO(ftext("BBN")).c_str(),
                  ftextTrim("BIC").c_str(), itemFacts(ftextTrim("BIC")).name.c_str(), fnum("BQY"), fnum("BPE"));
    return t;
}

// "Press <Y> for item-wise selection,...": the lines of the picked sources, narrowed to those picked
// in a second list when the operator says so. False when that list was left.
bool chosenLines(const char* alias, const std::vector<const Source*>& picked, std::vector<uint32_t>& out) {
    out.clear();
    for (const Source* s : picked) out.insert(out.end(), s->lines.begin(), s->lines.end());
    if (out.empty()) return false;
    if (xb::upper(BWARN(23, "Press <Y> for item-wise selection,any key for all items of bills/challans")) != "Y")
        return true;
    std::vector<std::string> texts;
    for (uint32_t r : out) texts.push_back(lineText(alias, r));
    std::vector<size_t> which;
    {
        ScreenBack back;
        if (!pickRows("Billing items", texts, true, which)) return false;
    }
    std::vector<uint32_t> narrowed;
    for (size_t i : which) narrowed.push_back(out[i]);
    out = narrowed;
    return !out.empty();
}

// Where pending challans are kept: the sales bills for a sale, the purchases for a purchase (each
// with its own kind of claim).
struct ChallanBook {
    const char* headers;
    const char* lines;
    bool purchase;
};
ChallanBook challanBook() {
    static const xb::Var CCH{"CCH"};
    if (xb::alltrim(CCH.text()) == "x") return {"pbtemp", "pbills", true};
    return {"btemp", "bills", false};
}

// FCHALL0 for a pending challan's line (record rec of the book's lines): the line as the challan
// holds it becomes a work line of the bill in hand, with the challan's series, number and date and
// the line's lot rows; on a GST bill it carries no old-style line tax.
bool challanWorkLine(const ChallanBook& book, uint32_t rec, const Source& from) {
    areas::Keep keep;
    if (!keep.select(book.lines)) return false;
    xb::dbGoTo(rec);
    // The lot rows of the challan's line go with it to the bill's line.
    const std::string owner = std::string(book.purchase ? "p" : "q") + ftext("BBN") + ftext("ENT");
    const std::string ent = nextLineEntry();
    xb::dbSelectArea(std::string_view("tbill"));
    xb::dbAppend();
    copyFields(book.lines);
    xb::fieldPut("BBN", Value::str(xb::padr(rs::SBBN.text(), 7)));
    xb::fieldPut("ENT", Value::str(ent));
    xb::fieldPut("CREF", Value::str(xb::left(from.series, 1)));
    xb::fieldPut("CHLN", Value::num(from.number, 0));
    xb::fieldPut("CHLD", Value::str(from.date));
    if (areas::gstSystem()) {
        xb::fieldPut("BAX", Value::num(0, 2));
        xb::fieldPut("BAX1", Value::num(0, 2));
    }
    xb::dbCommit();
    const uint32_t line = xb::recNo();
    // A purchase challan's line brings its manufacturer's details too.
    if (book.purchase) loadMakerDetails(owner.substr(1), line);
    MODPACK(owner, line);
    return true;
}

// The pending challans of the party of the bill in hand (the bill itself and challans taken already
// left out) as the book holds them now.
std::vector<Source> pendingOf(const ChallanBook& book) {
    const std::string party = xb::padr(xb::alltrim(rs::MBSC.text()), 5);
    const std::string self = xb::padr(rs::SBBN.text(), 7);
    const std::vector<std::string> taken = arrayTexts(rs::FBBN);
    return sources(book.headers, book.lines, [&] {
        const std::string key = ftext("BBN");
        return ftext("BSC") == party && ftextTrim("BCE1") == "1" && key != self &&
               std::find(taken.begin(), taken.end(), xb::alltrim(key)) == taken.end();
    });
}

// The sources picked (which, of all) each claimed for this node under kind ("" claims nothing; one
// another node holds is refused with its number), so that no other node takes it meanwhile; then
// read again into now, as another node may have taken or changed it while the list was shown: one
// no longer there is told (gone + its number) and left out.
std::vector<const Source*> claimedAgain(const std::vector<Source>& all, const std::vector<size_t>& which,
                                        std::string_view kind, const std::function<std::vector<Source>()>& reread,
                                        std::vector<Source>& now, const std::string& gone) {
    std::vector<std::string> claimed;
    for (size_t i : which) {
        if (!kind.empty()) {
            if (const std::string holder = claimPickedBill(all[i].key, kind); !holder.empty()) {
                refuseClaimedBill(all[i].key, holder, kind);
                continue;
            }
        }
        claimed.push_back(all[i].key);
    }
    std::vector<const Source*> picked;
    if (claimed.empty()) return picked;
    now = reread();
    for (const std::string& key : claimed) {
        const auto it = std::find_if(now.begin(), now.end(), [&](const Source& s) { return s.key == key; });
        if (it == now.end()) {
            BWARN(23, gone + GETBNO(key) + rs::GM.text());
            continue;
        }
        picked.push_back(&*it);
    }
    return picked;
}

// The pending challans of the bill's party: picked, claimed, their lines taken.
bool pendingChallans() {
    const ChallanBook book = challanBook();
    const std::vector<Source> all = pendingOf(book);
    if (all.empty()) return false;
    std::vector<std::string> texts;
    for (const Source& s : all) texts.push_back(sourceText(s));
    std::vector<size_t> which;
    {
        ScreenBack back;
        if (!pickRows("Challans", texts, true, which)) return false;
    }
    std::vector<Source> now;
    const std::vector<const Source*> picked = claimedAgain(
        all, which, book.purchase ? kPurchaseClaim : std::string_view("B"), [&] { return pendingOf(book); }, now,
        "Challan no longer pending: ");
    std::vector<uint32_t> lines;
    if (picked.empty() || !chosenLines(book.lines, picked, lines)) return false;
    bool added = false;
    for (const Source* s : picked) {
        bool any = false;
        for (uint32_t r : lines) {
            if (std::find(s->lines.begin(), s->lines.end(), r) == s->lines.end()) continue;
            if (!challanWorkLine(book, r, *s)) continue;
            appendTo(rs::ITEMR, Value::num(double(r)));
            any = true;
        }
        if (any) appendTo(rs::FBBN, Value::str(s->key));
        added |= any;
    }
    return added;
}

// The answers of a copy: goods account, godown, rate method, discount with its kind, summarising.
struct CopyAnswers {
    std::string goods, godown, method = "5", discKind = "0";
    double discount = 0;
    bool summarise = false;
};

// Where bills of the other side are copied from: purchases into a sale, sales bills into a purchase.
// A copied bill is claimed for this node under its side's kind (a sales bill "B", a purchase
// kPurchaseClaim) until the bill in hand is saved or left; the save marks the copied bills and
// lines LCOPY (a purchase "#", a sales bill "*"), and a marked line is not offered again.
struct CopyBook {
    const char* headers;
    const char* lines;
    const char* linesIndex;  // opened with the lines table where the table set has no lines
    std::string_view claim;  // the claim kind of a copied bill
    const char* mark;        // LCOPY of a line copied before
    const char* sourceRate;  // the rate method that keeps the copied line's rate
    const char* title;
    bool purchase;  // copying into a purchase
};
CopyBook copyBook() {
    if (challanBook().purchase) return {"btemp", "bills", "bbn", "B", "*", "Sale Rate", "Sale Bills from ", true};
    return {"pbtemp", "pbills", "pbbn", kPurchaseClaim, "#", "Pur.Rate", "Purchase Bills from ", false};
}

// A transfer sale (series type "4") takes copied lines in negative, in the godown asked.
bool transferSale(const CopyBook& book) { return !book.purchase && xb::alltrim(rs::MSALER.text()) == "4"; }

bool copyDialog(CopyAnswers& a, const CopyBook& book) {
    const bool asksGodown = book.purchase || transferSale(book);
    xb::clearArea(kRowPickup, 0, 22, 79);
    BOX(kRowPickup, kit::kLeft, 22, kit::kRight, "N", "Y");
    const std::vector<kit::Question> qs = {
        [&] {
            std::string code = a.goods;
            if (kit::Step s = kit::askCode(kRowPickup + 1, "Goods a/c",
                                           "Enter Goods a/c code  or  search letters,<Enter>=item's own", "master", "1",
                                           code, 5, "X", true);
                s != kit::kNext)
                return s;
            code = xb::upper(xb::alltrim(code));
            if (!code.empty() && (code[0] != 'G' || !partyFacts(code).found)) {
                kit::refuse("Only Goods a/c code permissible");
                return kit::kAgain;
            }
            a.goods = code;
            return kit::kNext;
        },
        [&] {
            if (!godownsKept() || !asksGodown) return kit::kSkip;
            std::string code = a.godown;
            bool back = false;
            if (!kit::askText(kRowPickup + 2, "Godown", "Enter Godown/Shop/Branch name/Site", code, 5, back))
                return kit::kBack;
            code = xb::upper(xb::alltrim(code));
            std::string name, supplier;
            if (!godownFacts(code, name, supplier)) {
                kit::refuse("Such godown/shop/barnch name does not exists");
                return kit::kAgain;
            }
            a.godown = code;
            return kit::kNext;
        },
        [&] {
            bool back = false;
            return kit::askOption(
                       kRowPickup + 3, "Rate", "Pickup rate method,To select= &e ",
                       {"Rate list-1", "Rate list-2", "List price", "Cost price", "Last price", book.sourceRate},
                       a.method, back)
                       ? kit::kNext
                       : kit::kBack;
        },
        [&] {
            bool back = false;
            if (!kit::askNumber(kRowPickup + 4, "Discount", "Enter Discount rate of Item", a.discount, "9999.99", back))
                return kit::kBack;
            if (a.discount < 0) {
                kit::refuse("Invalid discount:");
                return kit::kAgain;
            }
            return kit::kNext;
        },
        [&] {
            if (a.discount == 0) return kit::kSkip;
            bool back = false;
            return kit::askOption(kRowPickup + 4, "Disc. base", "Pickup discount type,To select= &e ",
                                  {"Percent", "Net    ", "Per Qty"}, a.discKind, back)
                       ? kit::kNext
                       : kit::kBack;
        },
        [&] {
            std::string c = a.summarise ? "0" : "1";
            bool back = false;
            if (!kit::askOption(kRowPickup + 5, "Summarise", "Summarise items,To select= &e ", {"Yes", "No "}, c, back))
                return kit::kBack;
            a.summarise = c == "0";
            return kit::kNext;
        },
        [&] {
            std::string c = "0";
            bool back = false;
            if (!kit::askOption(kRowPickup + 6, "Confirm", "Confirm entries", {"Yes", "No "}, c, back))
                return kit::kBack;
            return c == "0" ? kit::kNext : kit::kAgain;
        },
    };
    return kit::runChain(qs) == kit::kNext;
}

// FCHALL00's rate of an item by the copy's method; the source rate for "Pur.Rate" ("Sale Rate").
double copiedRate(const std::string& method, const std::string& item, double sourceRate) {
    const ItemFacts it = itemFacts(item);
    if (method == "0") return it.prices[0];
    if (method == "1") return it.prices[1];
    if (method == "2") return it.prices[2];
    if (method == "3") return it.prices[3];
    if (method == "4") return itemRateFor(item, xb::alltrim(rs::MBSC.text()), billDate());
    return sourceRate;
}

// Lines of bills of the other side copied into the bill in hand: nothing is consumed; the copied
// bills and lines are marked when the bill in hand is saved, and a line so marked is not offered
// again. Each picked bill is claimed and read again after the claim, as another node may have
// copied its lines or removed it while the list was shown.
bool copiedBills() {
    const CopyBook book = copyBook();
    const areas::OpenIfNeeded lineTable(book.lines, book.linesIndex);
    // A transporter's purchase (business "b") may take only the bilties loaded by the supplier.
    const bool sameTruck = book.purchase && xb::alltrim(rs::MFCODE.text()) == "b" &&
                           xb::upper(BWARN(23, "Press <Y> to load bilties of same truck,any key to all")) == "Y";
    const std::string supplier = xb::alltrim(rs::MBSC.text());
    const auto offered = [&] {
        return sources(
            book.headers, book.lines, [&] { return !sameTruck || ftextTrim("LOADING") == supplier; },
            [&] { return ftextTrim("LCOPY") != book.mark; });
    };
    const std::string from = billDate();
    const std::vector<Source> all = offered();
    if (all.empty()) {
        BWARN(23, "No entry found:");
        return false;
    }
    std::vector<std::string> texts;
    for (const Source& s : all) texts.push_back(sourceText(s));
    std::vector<size_t> which;
    {
        ScreenBack back;
        if (!pickRows(book.title + xb::dtoc(xb::dateFromDtos(from)), texts, false, which)) return false;
    }
    std::vector<Source> now;
    const std::vector<const Source*> picked =
        claimedAgain(all, which, book.claim, offered, now, "Bill no longer available: ");
    std::vector<uint32_t> lines;
    if (picked.empty() || !chosenLines(book.lines, picked, lines)) return false;
    CopyAnswers a;
    {
        ScreenBack back;
        if (!copyDialog(a, book)) return false;
    }
    // The lines (summarised by item when asked) in the order picked.
    struct Copied {
        std::string item;
        double qty = 0, rate = 0;
    };
    std::vector<Copied> copies;
    for (uint32_t r : lines) {
        areas::Keep keep;
        if (!keep.select(book.lines)) return false;
        xb::dbGoTo(r);
        const Copied c{ftextTrim("BIC"), std::fabs(fnum("BQY")), fnum("BPE")};
        const auto same = std::find_if(copies.begin(), copies.end(), [&](const Copied& x) { return x.item == c.item; });
        if (a.summarise && same != copies.end())
            same->qty += c.qty;
        else
            copies.push_back(c);
    }
    const double sign = transferSale(book) ? -1 : 1;
    // A purchase line takes the purchase defaults of its item, and its cost-centre shares as one typed.
    const std::function<void()> defaults =
        book.purchase ? std::function<void()>(purchaseLineDefaults) : std::function<void()>();
    bool added = false;
    for (const Copied& c : copies) {
        const bool one = addPickedLine(
            c.item, sign * c.qty, "CREF", "",
            [&](const ItemFacts&) {
                pickedLineGoods(a.goods);
                if (!a.godown.empty()) line::MBED.setPublic(Value::str(a.godown));
                line::MBPE.setPublic(Value::num(copiedRate(a.method, c.item, c.rate), 6));
                line::MBSD.setPublic(Value::num(sign * a.discount, 2));
                line::MBSD1.setPublic(Value::str(a.discount == 0 ? std::string() : a.discKind));
            },
            defaults);
        if (one && book.purchase) {
            const std::vector<uint32_t> work = billLines();
            if (!work.empty()) purchaseLineCosts(work.back());
        }
        added |= one;
    }
    if (!added) return false;
    for (const Source* s : picked) appendTo(rs::R_FBBN, Value::str(s->key));
    for (uint32_t r : lines) appendTo(rs::R_ITEMR, Value::num(double(r)));
    return true;
}

}  // namespace

void pickedLineGoods(const std::string& goods) {
    const bool gst = areas::gstSystem();
    if (!goods.empty()) {
        const LineTaxHeads t = lineTaxHeads(goods, gst);
        line::MBGC.setPublic(Value::str(goods));
        line::MBTC.setPublic(Value::str(t.head));
        line::MBTC1.setPublic(Value::str(t.second));
        line::MBOD.setPublic(Value::str(t.form));
        line::MBIL.setPublic(Value::num(t.formPct, 2));
    }
    // On a GST bill the line's tax comes from the bottom rows, as for a line typed.
    if (gst) {
        line::MBTC.setPublic(Value::str(""));
        line::MBTC1.setPublic(Value::str(""));
    }
}

bool FCHALLAN(bool pending) { return pending ? pendingChallans() : copiedBills(); }

bool askBillText(int row, std::string_view label, std::string_view help, std::string& text, int width, bool& back) {
    if (rs::XCW.text() == "O") return kit::askText(row, label, help, text, width, back);
    return askTextWithKey(row, label, help, text, width, back, xb::K_F9, [](std::string& t) {
        if (ORDER()) t = xb::rtrim(rs::MBON.text());
    });
}

namespace {

Value fchallanProc(xb::Args& a) { return Value::logic(FCHALLAN(a.logic(0, true))); }
Value orderProc(xb::Args&) { return Value::logic(ORDER()); }
Value order4Proc(xb::Args& a) {
    std::string party = a.text(0);
    const bool ok = ORDER4(party);
    if (ok) a[0] = Value::str(party);
    return Value::logic(ok);
}
Value termdProc(xb::Args& a) { return Value::logic(TERMD(a.text(0), a.logic(1))); }
Value rawprgProc(xb::Args& a) {
    double variation = 0;
    const bool ok = RAWPRG(a.text(0), a.text(1, "rawfile"), a.text(2, "A"), a.num(3, 0), variation);
    return ok ? Value::num(variation, 2) : Value::logic(false);
}
Value invnoProc(xb::Args&) { return Value::logic(INVNO()); }
Value fchall01Proc(xb::Args&) { return Value::logic(FCHALL01()); }

const xb::ProcDef kPickupProcDefs[] = {
    {"FCHALLAN", fchallanProc, xb::PROC_NOT_FROM_TEXT}, {"ORDER", orderProc, xb::PROC_NOT_FROM_TEXT},
    {"ORDER4", order4Proc, xb::PROC_NOT_FROM_TEXT},     {"TERMD", termdProc, xb::PROC_NOT_FROM_TEXT},
    {"RAWPRG", rawprgProc, xb::PROC_NOT_FROM_TEXT},     {"INVNO", invnoProc, xb::PROC_NOT_FROM_TEXT},
    {"FCHALL01", fchall01Proc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kPickupProcs = kPickupProcDefs;

}  // namespace kx
