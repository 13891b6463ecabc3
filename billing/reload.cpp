// Reopening a saved sales bill into the work tables and the header variables.
#include "billing/reload.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "billing/bizfields.h"
#include "billing/charges.h"
#include "billing/procs.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "billing/voucher_hook.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/split.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"

namespace kx {

namespace {

using xb::Value;

// A header field may have no variable yet, so one is declared public with the value before the
// assignment; an existing one keeps its scope and only takes the value.
void setVarReload(const std::string& name, Value v) {
    if (!xb::findMemvar(name)) xb::declarePublic(name, v);
    xb::assignMemvar(name, std::move(v));
}

// Appends a row to the work table alias with every field of the current record of from.
uint32_t appendCopy(const char* alias, const char* from) {
    // The caller's area is selected again before returning, so a loop that skips through the
    // source table (nara1, bills, bpaid, packing) carries on there.
    const int here = xb::currentArea();
    xb::dbSelectArea(std::string_view(alias));
    xb::dbAppend();
    copyFields(from);
    xb::dbCommit();
    const uint32_t rec = xb::recNo();
    xb::dbSelectArea(here);
    return rec;
}

// The "3" bottom rows (sales) of the bill into nara3; business "i" leaves out the transport
// rows "3q" and "3r".
void reloadBottomRows(const std::string& nkey) {
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("nara1"));
    SETORDER("BBN+BDC");
    const bool transport = rs::MFCODE.text() == "i";
    // Under the BBN+BDC order the bill's "3" rows lie together after the seek. The loop stops at
    // the first BDC not starting with "3", or at the next bill. appendCopy puts nara1 back before
    // each dbSkip.
    for (xb::dbSeek(Value::str(nkey + "3"), 0); !xb::eof() && ftext("BBN") == nkey; xb::dbSkip()) {
        const std::string bdc = ftext("BDC");
        if (bdc.compare(0, 1, "3") != 0) break;
        if (transport && (bdc == "3q" || bdc == "3r")) continue;
        appendCopy("nara3", "nara1");
    }
}

// The manual challans ("99" rows) and the text ("98" rows) of the bill.
void reloadChallansAndText(const std::string& nkey) {
    // The three slots are cleared first, so a bill with fewer challans does not keep the values
    // loaded for the previous bill.
    for (int i = 1; i <= 3; ++i) {
        setVarReload("MBCN" + std::to_string(i), Value::num(0));
        setVarReload("MBCH" + std::to_string(i), Value::str(""));
    }
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("nara1"));
    SETORDER("BBN+BDC");
    std::string text;
    for (xb::dbSeek(Value::str(nkey + "98"), 0); !xb::eof() && ftext("BBN") == nkey && ftext("BDC") == "98";
         xb::dbSkip())
        text += ftext("BGC") + ftext("BOA");
    // The whole text comes back (the save writes it whole), not the 70 characters the header keeps.
    rs::MBON.set(Value::str(xb::rtrim(text)));
    // The "98" rows, in index order, give their BGC and BOA joined. Only the end of the whole text
    // is trimmed, so spaces inside a row's part are kept.
    for (xb::dbSeek(Value::str(nkey + "99"), 0); !xb::eof() && ftext("BBN") == nkey && ftext("BDC") == "99";
         xb::dbSkip()) {
        // SUBT picks the slot. A row whose SUBT is outside 1 to 3 is skipped, and its slot keeps
        // the cleared values.
        const int i = std::atoi(ftext("SUBT").c_str());
        if (i < 1 || i > 3) continue;
        double number = std::atof(xb::alltrim(ftext("BOA")).c_str());
        // A stored number of 1000000 or more loses that amount, so 1000123 comes back as 123.
        if (number >= 1000000) number -= 1000000;
        // The challan date is kept as six yymmdd digits with the century in BGC0. A blank century
        // counts as "19", and a blank date leaves MBCH blank rather than a bare century.
        std::string century = xb::alltrim(ftext("BGC0"));
        if (century.empty()) century = "19";
        const std::string yymmdd = xb::alltrim(ftext("BGC"));
        setVarReload("MBCN" + std::to_string(i), Value::num(number));
        setVarReload("MBCH" + std::to_string(i), Value::str(yymmdd.empty() ? std::string() : century + yymmdd));
    }
}

// The spot payment of the bill from its narration "m" + key: account, voucher key, series and
// number, new and old.
void reloadSpotPayment(const std::string& key) {
    // The narration is split at commas. A missing part reads as empty, so a short or empty
    // narration leaves the later variables blank or zero.
    const std::vector<std::string> p = split(readNarration("m" + key, "000"), ',');
    auto part = [&](size_t i) { return i < p.size() ? xb::alltrim(p[i]) : std::string(); };
    rs::MEPMTCODE.setPublic(Value::str(part(0)));
    rs::MEPMTTVR.setPublic(Value::str(part(1)));
    rs::MVOUTYPE.setPublic(Value::str(part(2)));
    rs::MVOUNO.setPublic(Value::num(std::atof(part(3).c_str())));
    // The O variables start as copies of the M ones, so the values the bill was saved with stay
    // after the entry changes the M values.
    rs::OEPMTCODE.setPublic(rs::MEPMTCODE.value());
    rs::OEPMTTVR.setPublic(rs::MEPMTTVR.value());
    rs::OVOUTYPE.setPublic(rs::MVOUTYPE.value());
    rs::OVOUNO.setPublic(rs::MVOUNO.value());
    // A narration that exists but names no account gets "ACASH" as its account.
    if (!readNarration("m" + key, "000").empty() && rs::MEPMTCODE.text().empty())
        rs::MEPMTCODE.setPublic(Value::str("ACASH"));
}

// The vehicle details into their variables.
void reloadVehicle(const std::string& vehDtl) {
    // When VEH_DTL has fewer than nine parts, every vehicle variable is set blank, and the weights
    // are set to zero.
    const VehicleDetails v = splitVehicleDetails(vehDtl);
    rs::MVEHTYPE.setPublic(Value::str(v.type));
    rs::MVEHNO.setPublic(Value::str(v.number));
    rs::MGROSS.setPublic(Value::num(std::atof(v.gross.c_str()), 2));
    rs::MTARE.setPublic(Value::num(std::atof(v.tare.c_str()), 2));
    rs::MTAREDT.setPublic(Value::str(v.tareDate));
    rs::MTARETM.setPublic(Value::str(v.tareTime));
    rs::MGROSSDT.setPublic(Value::str(v.grossDate));
    rs::MGROSSTM.setPublic(Value::str(v.grossTime));
    rs::MGOODSTYP.setPublic(Value::str(v.goods));
}

// Business "g": the five job lines, kept joined by "~" across D10, D10C, D10Q, D10E, CNAME and
// BPART, into AN1 to AN5, each 70 wide.
void reloadJobLines() {
    std::string joined;
    // The six fields are joined in this order before splitting. Lines past the last "~" part come
    // back as 70 blanks: "A~B" gives AN1 "A" and AN2 "B", each padded to 70, and AN3 to AN5 blank.
    for (const char* f : {"D10", "D10C", "D10Q", "D10E", "CNAME", "BPART"}) joined += ftext(f);
    const std::vector<std::string> lines = split(xb::rtrim(joined), '~');
    for (int i = 1; i <= 5; ++i)
        setVarReload("AN" + std::to_string(i),
                     Value::str(xb::padr(size_t(i - 1) < lines.size() ? lines[size_t(i - 1)] : std::string(), 70)));
}

}  // namespace

VehicleDetails splitVehicleDetails(std::string_view vehDtl) {
    const std::vector<std::string> p = split(std::string(vehDtl), '|');
    VehicleDetails v;
    // Nine parts are needed. Parts past the ninth are ignored. The type, the number and the goods
    // keep their leading spaces, while the other parts are trimmed on both sides.
    if (p.size() <= 8) return v;
    v.type = xb::rtrim(p[0]);
    v.number = xb::rtrim(p[1]);
    v.gross = xb::alltrim(p[2]);
    v.tare = xb::alltrim(p[3]);
    v.tareDate = xb::alltrim(p[4]);
    v.tareTime = xb::alltrim(p[5]);
    v.grossDate = xb::alltrim(p[6]);
    v.grossTime = xb::alltrim(p[7]);
    v.goods = xb::rtrim(p[8]);
    return v;
}

void MODCOST(std::string_view key, uint32_t rec) {
    if (!xb::areaOf("bpaid") || !xb::areaOf("tbpaid2")) return;
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("bpaid"));
    // bpaid's order is read here and put back at the end, so the caller's order stands.
    const int order = xb::indexOrd();
    xb::dbSetOrder(1);
    const std::string k(key);
    std::vector<uint32_t> rows;
    // The comparison is a prefix match on TVR + ENT, so a key shorter than the two fields together
    // picks up every row that begins with it.
    for (xb::dbSeek(Value::str(k), 0); !xb::eof() && (ftext("TVR") + ftext("ENT")).compare(0, k.size(), k) == 0;
         xb::dbSkip())
        rows.push_back(xb::recNo());
    // The records are gathered first and copied afterwards. Copying moves between areas, and a
    // skip from the copied record would rely on the pointer staying put.
    for (uint32_t r : rows) {
        xb::dbSelectArea(std::string_view("bpaid"));
        xb::dbGoTo(r);
        const uint32_t w = appendCopy("tbpaid2", "bpaid");
        xb::dbSelectArea(std::string_view("tbpaid2"));
        xb::dbGoTo(w);
        // BTOT1 ties each copied row to its work line in tbill.
        xb::fieldPut("BTOT1", Value::num(rec));
        xb::dbCommit();
    }
    xb::dbSelectArea(std::string_view("bpaid"));
    xb::dbSetOrder(order);
}

namespace {

// Whether a live issue row of packing draws on the lot; packing is selected and stays so.
bool lotIssued(const std::string& lotNo) {
    const int order = xb::indexOrd();
    SETORDER("LOTNO");
    bool found = false;
    // The scan stops at the first live row with ACT "I". A deleted issue row does not count.
    for (xb::dbSeek(Value::str(lotNo), 0); !found && !xb::eof() && ftext("LOTNO") == lotNo; xb::dbSkip())
        found = !xb::deleted() && ftext("ACT") == "I";
    xb::dbSetOrder(order);
    return found;
}

}  // namespace

void MODPACK(std::string_view key, uint32_t rec) {
    if (!xb::areaOf("packing") || !xb::areaOf("tpacking")) return;
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("packing"));
    const int order = xb::indexOrd();
    SETORDER("ROEN");
    // ROEN is compared whole, so the key is padded with spaces to 11 characters. A longer key
    // matches no row.
    const std::string k = xb::padr(key, 11);
    std::vector<uint32_t> rows;
    for (xb::dbSeek(Value::str(k), 0); !xb::eof() && ftext("ROEN") == k; xb::dbSkip())
        if (!xb::deleted()) rows.push_back(xb::recNo());
    for (uint32_t r : rows) {
        xb::dbSelectArea(std::string_view("packing"));
        xb::dbGoTo(r);
        // A receipt keeps its record (and so its lot number) when the line is saved again; one
        // already drawn on is marked so that its lot is not changed.
        const bool issued = ftext("ACT") == "R" && lotIssued(ftext("LOTNO"));
        // lotIssued moved packing's pointer and order, so the receipt row is selected again before
        // it is copied.
        xb::dbGoTo(r);
        const uint32_t w = appendCopy("tpacking", "packing");
        xb::dbSelectArea(std::string_view("tpacking"));
        xb::dbGoTo(w);
        xb::fieldPut("P_REC", Value::num(r));
        // P_REC1, HDF4 and RECT are written only when tpacking's structure has them.
        if (xb::fieldPos("P_REC1") > 0) xb::fieldPut("P_REC1", Value::num(r));
        if (xb::fieldPos("HDF4") > 0) xb::fieldPut("HDF4", Value::str(issued ? "Y" : " "));
        if (xb::fieldPos("RECT") > 0) xb::fieldPut("RECT", Value::num(rec));
        xb::dbCommit();
    }
    xb::dbSelectArea(std::string_view("packing"));
    xb::dbSetOrder(order);
}

void GETOLDGST(Value& list, std::string_view goodsHead) {
    if (!list.isArray()) list = Value::array();
    auto add = [&](const std::string& code) {
        const std::string c = xb::rtrim(code);
        // Entries are compared after trailing spaces are trimmed, so a head is added once however
        // it was padded, and a blank head is never added.
        if (c.empty()) return;
        for (const Value& e : list.a().items)
            if (e.isStr() && xb::rtrim(e.s()) == c) return;
        list.a().items.push_back(Value::str(c));
    };
    auto headsOf = [&](std::string_view head) {
        {
            areas::Keep keep;
            xb::dbSelectArea(std::string_view("master"));
            SETORDER("MCE");
            // The head is looked up in master padded to 5. An unknown head, or one whose TAXSYSTEM
            // is not "1", adds nothing. The inner block restores the area before GETGSTHEAD runs.
            if (!xb::dbSeek(Value::str(xb::padr(head, 5)), 0) || ftext("TAXSYSTEM") != "1") return false;
        }
        for (const std::string& h : GETGSTHEAD(head)) add(h);
        return true;
    };
    // When the goods head is not a GST head, the TCS and TDS heads are left out as well.
    if (!headsOf(goodsHead)) return;
    const std::string tcs = xb::alltrim(rs::MTCSHEAD.text()), tds = xb::alltrim(rs::MTDSHEAD.text());
    // A TCS head of TZ001 or TZ006 counts as no TCS head, so the TDS head, if any, is added
    // instead. Only a TCS head has its own GST heads added.
    if (!tcs.empty() && tcs != "TZ001" && tcs != "TZ006") {
        add(tcs);
        headsOf(tcs);
    } else if (!tds.empty()) {
        add(tds);
    }
}

void MODBILL() {
    // The bill tables are indexed before the seeks below use their orders.
    indexBillTables();
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("btemp"));
    const uint32_t head = xb::recNo();
    const std::string key = ftext("BBN");

    // Header: every field into its "M" variable, then the entry's readings of a few.
    for (const xb::FieldDef& f : xb::dbStruct()) setVarReload("M" + f.name, xb::fieldGet(f.name));
    rs::SBBN.set(Value::str(key));
    rs::FONCE.set(Value::num(head));
    setVarReload("Z_REC", Value::num(head));
    rs::XCW.set(Value::str("O"));
    if (ftext("BCE1") == "1") rs::MBCE.set(Value::str("2"));
    if (xb::alltrim(ftext("STOCK")).empty()) rs::MSTOCK.set(Value::str("0"));
    if (xb::alltrim(ftext("DOCTYPE")).empty()) rs::MDOCTYPE.set(Value::str("0"));
    if (xb::alltrim(ftext("SECTION7")).empty()) setVarReload("MSECTION7", Value::str("0"));
    rs::MCNAME1.set(Value::str(ftext("D10C")));
    // MD10C holds D10C only when D12 is "1". Otherwise it is empty.
    rs::MD10C.setPublic(Value::str(ftext("D12") == "1" ? xb::rtrim(ftext("D10C")) : std::string()));
    rs::MD14.set(Value::str(ftext("D14")));
    rs::DEFLAG.setPublic(Value::str(ftext("EFLAG")));
    rs::OEPMTFLAG.setPublic(Value::str(ftext("EPMTFLAG")));
    rs::OBSC.setPublic(Value::str(ftext("BSC")));
    const std::string business = rs::MFCODE.text();
    if (business == "d" || business == "g" || business == "f" || business == "i") reloadVehicle(ftext("VEH_DTL"));
    if (business == "g") reloadJobLines();
    reloadBusinessFields();

    // Lines, with their lots and bag texts and the tax heads in force.
    for (const char* t : {"tbill", "nara3", "tpacking", "tbpaid2"}) {
        if (!xb::areaOf(t)) continue;
        xb::dbSelectArea(std::string_view(t));
        // Each work table open is emptied. A missing table is skipped.
        if (xb::lastRec()) xb::dbZap();  // an empty one is left as it is
    }
    Value itemr = Value::array(), bags = Value::array(), oldGst = Value::array();
    double kot = 0, ent = 0;
    std::vector<uint32_t> lines;
    xb::dbSelectArea(std::string_view("bills"));
    SETORDER("BBN+ENT");
    // The line records are gathered first, because appendCopy and MODPACK select other tables
    // between the lines.
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") == key; xb::dbSkip()) lines.push_back(xb::recNo());
    for (uint32_t r : lines) {
        xb::dbSelectArea(std::string_view("bills"));
        xb::dbGoTo(r);
        itemr.a().items.push_back(Value::num(r));
        const std::string line = ftext("ENT"), goods = ftext("BGC");
        kot = std::max(kot, fnum("KOT"));
        // ENT is read as a number, so lines "002" and "010" leave B_ENT at 10.
        ent = std::max(ent, std::atof(line.c_str()));
        const uint32_t w = appendCopy("tbill", "bills");
        MODPACK("q" + key + line, w);
        Value bag;
        NARA0("1", bag, "q" + key, line);
        // A bag text that is not a string is stored as "", so AD_BAG keeps one entry per line in
        // the order of ITEMR.
        bags.a().items.push_back(bag.isStr() ? bag : Value::str(""));
        GETOLDGST(oldGst, goods);
    }
    rs::FBBN.set(Value::array({Value::str(key)}));
    rs::ITEMR.set(itemr);
    rs::AD_BAG.set(bags);
    rs::A_OLDGST.setPublic(oldGst);
    // MKOTNO is one past the highest KOT of the lines. KOT values 3 and 5 give 6, and a bill with
    // no lines gives 1.
    rs::MKOTNO.setPublic(Value::num(kot + 1));
    rs::B_ENT.setPublic(Value::num(ent));

    // The bottom rows and the challans are keyed by the CCH letter, or "s" when CCH is empty,
    // followed by the bill key.
    const std::string nkey = (rs::CCH.text().empty() ? std::string("s") : rs::CCH.text()) + key;
    reloadChallansAndText(nkey);
    reloadBottomRows(nkey);
    reloadSpotPayment(key);
    if (rs::F_IRN.text() == "1") rs::MIRN.setPublic(Value::str(readNarration("p" + key, "000")));

    // btemp is left on the bill's header, which the later save and reversal read.
    xb::dbSelectArea(std::string_view("btemp"));
    xb::dbGoTo(head);
}

namespace {

Value modbillProc(xb::Args&) {
    MODBILL();
    return Value();
}
Value modcostProc(xb::Args& a) {
    // A missing second argument gives work record 0.
    MODCOST(a.text(0), static_cast<uint32_t>(a.num(1, 0)));
    return Value();
}
Value modpackProc(xb::Args& a) {
    MODPACK(a.text(0), static_cast<uint32_t>(a.num(1, 0)));
    return Value();
}
// GETOLDGST(list): the goods head of the current record of the selected table.
Value getoldgstProc(xb::Args& a) {
    // Without an argument a fresh array is used. With one, the grown list is stored back into the
    // first argument and also returned.
    Value list = a.count() > 0 ? a[0] : Value::array();
    GETOLDGST(list, ftext("BGC"));
    if (a.count() > 0) a[0] = list;
    return list;
}

// The reload fills the work tables and the bill's state: stored text may not call it.
const xb::ProcDef kReloadProcDefs[] = {
    {"MODBILL", modbillProc, xb::PROC_NOT_FROM_TEXT},
    {"MODCOST", modcostProc, xb::PROC_NOT_FROM_TEXT},
    {"MODPACK", modpackProc, xb::PROC_NOT_FROM_TEXT},
    {"GETOLDGST", getoldgstProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kReloadProcs = kReloadProcDefs;

}  // namespace kx
