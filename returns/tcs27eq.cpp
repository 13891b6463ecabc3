// TCS27EQ: the collectee annexure of form 27EQ.
#include "returns/tcs27eq.h"

#include <algorithm>
#include <cmath>

#include "core/csv.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "returns/billreader.h"
#include "returns/gstr1rows.h"
#include "returns/procs.h"
#include "returns/returntables.h"
#include "returns/rowwriter.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/codepage.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "select/selection.h"

namespace kx {

using xb::Value;

namespace {

// Commas become blanks and the ends are trimmed, so a party name cannot split the CSV cell it
// lands in; e.g. "Rao, K " gives "Rao  K".
std::string noCommas(std::string s) {
    std::replace(s.begin(), s.end(), ',', ' ');
    return xb::alltrim(s);
}

// "yyyymmdd" as the display form "dd/mm/yy" when it makes a date, else "".
std::string shownDate(const std::string& ymd) {
    // Both the length and dateFromDtos are checked, so a short or unparseable value shows as an
    // empty cell; e.g. "20240331" gives "31/03/24".
    if (ymd.size() != 8 || xb::dateFromDtos(ymd) == 0) return {};
    return ymd.substr(6, 2) + "/" + ymd.substr(4, 2) + "/" + ymd.substr(2, 2);
}

}  // namespace

// Bills merge into one row per key: the PAN when summary is "0", the bill key when it is "1",
// otherwise party code plus bill key. The rate is appended to that key, so two bills of one PAN
// with different rates give two rows. Only the first bill of a key sets the row's texts; later
// bills only add to its amounts.
void Tcs27Rows::add(const TcsBill& b) {
    const bool panWise = summary_ == "0";
    const std::string head = panWise ? b.pan : summary_ == "1" ? b.key : b.partyCode + b.key;
    const std::string key = head + r1num(b.rate, 4, 8);
    auto at = byKey_.find(key);
    if (at == byKey_.end()) {
        // The row's index is rows_.size() before the push_back below, so byKey_ points at the row
        // about to be added.
        at = byKey_.emplace(key, rows_.size()).first;
        TcsRow r;
        // Position 1 is a running serial number: the first row is 1, the second is 2, and so on.
        r.num[1] = double(rows_.size() + 1);
        r.text[2] = "02";
        r.text[3] = b.pan;
        r.text[4] = noCommas(b.name) + " " + noCommas(b.ca2) + (panWise ? "" : " " + noCommas(b.number));
        if (!panWise) r.text[14] = b.date;
        // Surcharge and cess rates are percentages of the base rate; e.g. rate 1, surcharge 10 and
        // cess 4 give 1 + 14 * 1 / 100 = 1.14.
        const double effective = b.rate + (b.surchargeRate + b.cessRate) * b.rate / 100;
        r.num[15] = effective;
        r.text[20] = b.gstin;
        rows_.push_back(std::move(r));
    }
    // The reference is taken after any push_back, so vector growth cannot leave it dangling.
    TcsRow& r = rows_[at->second];
    const double collected = b.tcs + b.surcharge + b.cess;
    r.num[5] += b.base;
    r.num[9] += b.tcs;
    r.num[10] += b.surcharge;
    r.num[11] += b.cess;
    r.num[12] += collected;
    // Positions 12 and 13 both receive the full amount collected (TCS plus surcharge plus cess).
    r.num[13] += collected;
    if (!panWise) {
        // Status and last date are overwritten by each bill merged into the row, so the bill added
        // last decides them; settled amounts add up.
        r.text[17] = b.paid == "0" ? "Paid" : b.paid == "1" ? "PartPd" : "Unpaid";
        r.num[18] += b.settled;
        r.text[19] = shownDate(b.lastDate);
    }
}

// Rows without a number at col add nothing; the sum is rounded by r1round.
double Tcs27Rows::total(int col) const {
    double t = 0;
    for (const TcsRow& r : rows_)
        if (auto n = r.num.find(col); n != r.num.end()) t += n->second;
    return r1round(t);
}

std::string tcs27Sheet(const Tcs27Rows& rows, const std::vector<R1Cell>& layout, const std::string& to,
                       const std::string& firm, const std::string& tan) {
    // Heading cells that take run values, keyed by (heading line, position); all other non-"S"
    // heading cells stay empty.
    const std::map<std::pair<int, int>, std::string> values = {
        {{3, 2}, shownDate(to)}, {{4, 4}, firm}, {{5, 4}, tan}, {{8, 2}, r1num(rows.total(9))}};
    // The cells of a layout line, by position.
    const auto line = [&](const std::string& part, int rowNo, const std::function<std::string(const R1Cell&)>& of) {
        // Cells are keyed by colSeq, so a later layout cell with the same position replaces an
        // earlier one.
        std::map<int, std::string> cells;
        for (const R1Cell& c : layout)
            if (c.section == "MAIN" && c.subpart == part && c.rowNo == rowNo && c.colSeq > 0) cells[c.colSeq] = of(c);
        std::string out;
        // The line runs up to the highest position, and gaps become empty cells; positions 1 and 3
        // give "a,,c". A line with no cells gives "".
        const int width = cells.empty() ? 0 : cells.rbegin()->first;
        for (int p = 1; p <= width; ++p) {
            if (p > 1) out += ",";
            if (auto c = cells.find(p); c != cells.end()) out += c->second;
        }
        return out;
    };
    std::vector<std::string> lines;
    for (int n = 1; n <= 14; ++n)
        lines.push_back(line("HEADE", n, [&](const R1Cell& c) {
            if (c.valType == "S") return csvCell(c.content);
            auto v = values.find({n, c.colSeq});
            return v == values.end() ? std::string() : csvCell(xb::outsideText(v->second));
        }));
    for (const TcsRow& r : rows.rows())
        lines.push_back(line("DLINE", 5, [&](const R1Cell& c) {
            if (c.valType == "X" || c.valType == "S") {
                auto t = r.text.find(c.colNo);
                return t == r.text.end() ? std::string() : csvCell(xb::outsideText(t->second));
            }
            auto n = r.num.find(c.colNo);
            // Numbers are written with the layout cell's own number of decimals.
            return n == r.num.end() ? std::string() : r1num(n->second, c.dec);
        }));
    lines.emplace_back();
    lines.emplace_back();
    std::string totals = "Totals";
    // The totals line has "Totals" followed by 12 commas for positions 2 to 13; only positions 5,
    // 9, 12 and 13 carry totals.
    for (int p = 2; p <= 13; ++p) {
        totals += ",";
        if (p == 5 || p == 9 || p == 12 || p == 13) totals += r1num(rows.total(p));
    }
    lines.push_back(totals);
    return joinLines(lines);
}

namespace {

// A slot that is left without a number reads as 0.
double slotNum(const Value& v) { return v.isNum() ? v.n() : 0; }

// The TCS rows of the bill cch + key through GET_TCS; false when it has no TCS of group "A".
bool readTcs(const std::string& billKey, TcsBill& b) {
    // GET_TCS receives the group and key by reference, followed by nine result slots; the group
    // starts as "N" and is read back afterwards.
    Value group = Value::str("N"), key = Value::str(billKey);
    Value s[9];
    xb::ArgList args;
    args.addRef(group);
    args.addRef(key);
    for (Value& v : s) args.addRef(v);
    xb::callProc("GET_TCS", std::move(args));
    // Slots 2, 5 and 8 hold the TCS, surcharge and cess amounts. An absolute total below 0.005
    // counts as no TCS, as does any group other than "A".
    const double amount = std::fabs(slotNum(s[2])) + std::fabs(slotNum(s[5])) + std::fabs(slotNum(s[8]));
    if (amount < 0.005 || xb::alltrim(group.isStr() ? group.s() : std::string()) != "A") return false;
    // Sales give the amounts negative: they are negated (the base is not).
    b.base = slotNum(s[0]);
    b.rate = std::fabs(slotNum(s[1]));
    b.tcs = std::fabs(slotNum(s[2]));
    b.surchargeRate = std::fabs(slotNum(s[4]));
    b.surcharge = std::fabs(slotNum(s[5]));
    b.cessRate = std::fabs(slotNum(s[7]));
    b.cess = std::fabs(slotNum(s[8]));
    return true;
}

// The settlement rows of a bill (bpaid kind + key): their amounts and the date of the voucher
// found last (trans TDE of a "T" voucher, else "2" + the last 7 characters of its key).
void readSettlement(const std::string& kindKey, TcsBill& b) {
    areas::Keep keep;
    // Both the bpaid table and its bpaid2 order are needed; without either, the bill keeps zero
    // settled and no date.
    if (!rcSelect("bpaid") || !xb::ordSetFocus("bpaid2")) return;
    std::string voucher;
    // Seeks without soft seek and walks while BILLCODE + BBN still equals the key. Deleted rows
    // are skipped, so the voucher kept is that of the last live row.
    for (xb::dbSeek(Value::str(kindKey), 0); !xb::eof() && ftext("BILLCODE") + ftext("BBN") == kindKey; xb::dbSkip()) {
        if (xb::deleted()) continue;
        b.settled += fnum("TAT");
        voucher = ftext("TVR");
    }
    if (voucher.empty()) return;
    if (voucher[0] == 'T' && rcSelect("trans") && xb::ordSetFocus("tvr")) {
        if (xb::dbSeek(Value::str(voucher), 1)) b.lastDate = xb::alltrim(ftext("TDE"));
    } else if (voucher.size() >= 7) {
        // The date is "2" followed by the voucher's last seven characters; a voucher shorter than
        // 7 characters leaves the date empty.
        b.lastDate = "2" + voucher.substr(voucher.size() - 7);
    }
}

// The firm's TAN from its row of sysmain (opened for the moment when no area holds it).
std::string firmTan() {
    // When sysmain is already in an area, its record pointer is put back afterwards; otherwise it
    // is opened in the lowest free area and closed again.
    areas::Keep keep;
    const bool open = rcSelect("sysmain");
    if (!open) {
        xb::dbSelectArea(0);
        if (!openSysmain(0)) return {};
    }
    std::string xvn = xb::alltrim(rs::XVN.text());
    // A one-character XVN is sought as "c" plus that character.
    if (xvn.size() == 1) xvn = "c" + xvn;
    const uint32_t rec = xb::recNo();
    std::string tan;
    // The TAN stays "" when the row is not found or the table has no TANNO field.
    if (xb::dbSeek(Value::str(xvn), 0) && xb::fieldPos("TANNO") > 0) tan = xb::alltrim(ftext("TANNO"));
    if (open)
        xb::dbGoTo(rec);
    else
        xb::dbCloseArea();
    return tan;
}

// A variable that is unset or not text reads as "".
std::string varTextTcs27eq(const char* name) {
    const Value v = xb::Var{name}.value();
    return v.isStr() ? xb::alltrim(v.s()) : std::string();
}

}  // namespace

std::string TCS27EQ(const std::string& folderIn, const std::string& from, const std::string& to,
                    const std::string& sales, const std::string& purchase, const std::string& summary) {
    const std::string folder = xb::alltrim(folderIn);
    areas::Keep keep;
    // The TCS rows by bill key, the settlement rows by bill and the vouchers by key.
    const ReturnTables tables({{"nara1", {"nara1"}}, {"bpaid", {"bpaid1", "bpaid2"}}, {"trans", {"tde1", "tvr"}}});
    Tcs27Rows rows(summary);
    BillMasters masters;
    // The GSTIN is cut to 15 characters. The PAN comes from the customer row's CTX, and stays
    // empty when that row is not found.
    const auto party = [&](const std::string& code, TcsBill& b) {
        const BillParty& p = masters.party(code);
        b.partyCode = code;
        b.name = p.name;
        b.ca2 = p.ca2;
        b.gstin = p.gstin.substr(0, std::min<size_t>(15, p.gstin.size()));
        areas::Keep k;
        if (rcSelect("customer") && xb::dbSeek(Value::str(code), 0)) b.pan = xb::alltrim(ftext("CTX"));
    };
    const auto walk = [&](bool purchases, const std::string& choice) {
        // Choice "2" skips that side entirely. Otherwise billPicked filters each bill by the
        // choice with "31" for sales or "32" for purchases; returning true moves on to the next
        // bill.
        if (choice == "2") return;
        const char* alias = purchases ? "pbtemp" : "btemp";
        walkBillPeriod(alias, purchases ? "pbde" : "bde", from, to, "Processing bill of dated: ", [&] {
            if (!billPicked(choice, purchases ? "32" : "31")) return true;
            TcsBill b;
            b.key = ftext("BBN");
            b.date = xb::alltrim(ftext("BDE"));
            b.paid = xb::alltrim(ftext("BTE"));
            b.number =
                xb::alltrim(ftext(purchases ? "VTYPE" : "BTI")) + "-" + r1num(fnum(purchases ? "VNO" : "BNK"), 0);
            const std::string partyCode = xb::alltrim(ftext("BSC"));
            // The TCS key is prefixed "x" for purchases and "s" for sales. Bills without group-A
            // TCS are dropped here, before any party lookup.
            if (!readTcs((purchases ? "x" : "s") + b.key, b)) return true;
            party(partyCode, b);
            // Settlements are only read when rows are not PAN-wise, the only case in which add
            // uses them.
            if (summary != "0") readSettlement((purchases ? "B" : "A") + b.key, b);
            rows.add(b);
            return true;
        });
    };
    // Only one side is walked: sales, unless sales is "2", in which case purchases. The filters
    // left on the temporary and bill tables are cleared afterwards.
    if (sales != "2") {
        if (rcSelect("btemp") && sales == "1") MRP5XX();
        walk(false, sales);
        for (const char* alias : {"btemp", "bills"})
            if (rcSelect(alias)) xb::dbClearFilter();
    } else {
        if (rcSelect("pbtemp") && purchase == "1") MRP5YY();
        walk(true, purchase);
        for (const char* alias : {"pbtemp", "pbills"})
            if (rcSelect(alias)) xb::dbClearFilter();
    }
    // The file's month comes from characters 5 and 6 of the last date; e.g. "20240331" gives
    // T27EQ_03.csv. A date shorter than 6 characters gives "00".
    const std::string mm = to.size() >= 6 ? to.substr(4, 2) : std::string("00");
    const std::string file = folder + "\\T27EQ_" + mm + ".csv";
    std::vector<std::string> box = {"Important !", "27-EQ is prepared in the path & name " + file,
                                    "Press <Y> to accept message"};
    // When gstr1h cannot be selected or the write fails, the message's second line becomes the
    // failure, and that line is what the call returns.
    if (!rcSelect("gstr1h") ||
        !writeReturnText(file, tcs27Sheet(rows, readLayout("TCS27"), to, varTextTcs27eq("FIRMNAME"), firmTan())))
        box[1] = "Cannot write " + file;
    returnBox(box);
    return box[1];
}

namespace {

Value pTCS27EQ(xb::Args& a) {
    // A missing or non-text argument passes as "".
    auto txt = [&](size_t i) { return a.count() > i && a[i].isStr() ? xb::alltrim(a.text(i)) : std::string(); };
    return Value::str(TCS27EQ(txt(0), txt(1), txt(2), txt(3), txt(4), txt(5)));
}

const xb::ProcDef kTcs27eqProcDefs[] = {
    {"TCS27EQ", pTCS27EQ, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kTcs27eqProcs = kTcs27eqProcDefs;

}  // namespace kx
