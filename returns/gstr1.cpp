// GSTR1: the GSTR-1 return of a period.
#include "returns/gstr1.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <system_error>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/numbering.h"
#include "core/outside.h"
#include "core/runstate.h"
#include "core/screenkit.h"
#include "core/tables.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "print/gststates.h"
#include "print/output.h"
#include "returns/billreader.h"
#include "returns/gstr1amend.h"
#include "returns/gstr1files.h"
#include "returns/procs.h"
#include "returns/rowwriter.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "select/gstsection.h"
#include "select/selection.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

const xb::Var MHEADGstr1{"MHEAD"}, MVERSIONGstr1{"MVERSION"}, MHSNSIZEGstr1{"MHSNSIZE"}, HSUMMGstr1{"HSUMM"},
    HOMSTATEGstr1{"HOMSTATE"};
const xb::Var FGSTINGstr1{"FGSTIN"}, MCHARSGstr1{"MCHARS"}, SRSFLAGGstr1{"SRSFLAG"}, MCHDGstr1{"MCHD"};
const xb::Var MSALESGstr1{"MSALES"}, MPURCHGstr1{"MPURCH"};

// The message line and the waiting box, through the installed screen kit.
void sayGstr1(int row, const std::string& text) {
    if (ScreenKit* k = screenKit())
        k->message(row, text);
    else
        WARN(row, text);
}

std::string ask(int row, const std::string& text) {
    if (ScreenKit* k = screenKit()) return k->box(row, text);
    return BWARN(row, text);
}

std::string varTextGstr1(const xb::Var& v) {
    const Value x = v.value();
    return x.isStr() ? x.s() : std::string();
}

// What the return reads of the bills and their masters, each master record once a run.
struct Reader : BillMasters {
    explicit Reader(const R1Firm& f) : BillMasters(varTextGstr1(MCHARSGstr1)), firm(f) {}
    const R1Firm& firm;
    SeriesRun seriesRun;  // each bill series' code-book row read once a run
    bool seriesText = SRSFLAGGstr1.value().isLogic() && SRSFLAGGstr1.value().l();

    // The bill's party cells; the party read.
    const BillParty& partyCells(R1Bill& b) {
        const BillParty& p = party(b.partyCode);
        b.partyFound = p.found;
        b.partyType = p.type;
        b.gstinDate = p.gstinDate;
        b.name = p.name;
        b.ca2 = p.ca2;
        b.gstin = p.gstin;
        return p;
    }

    // The text of a place of supply, made once for each code a run meets.
    std::map<std::string, std::string, std::less<>> placeTexts;
    const std::string& placeText(const std::string& code) {
        auto it = placeTexts.find(code);
        if (it == placeTexts.end()) it = placeTexts.emplace(code, states.text(code)).first;
        return it->second;
    }

    // The line's item cells: HSN, description, unit, quantity in the unit, advance.
    void itemCells(R1Line& l, const std::string& code, double qty) {
        const BillItem& it = item(code);
        l.hsn = it.hsn;
        l.hsnText = it.text;
        l.uqc = it.uqc;
        l.qty = qty / it.factor;
        l.advance = it.advance();
        l.service = it.pbase == "3";
    }

    // What the section rules keep over the walk, and where the fields this reader reads lie (a
    // set of fields for each sequence of reads, so that each finds the next field where it looks
    // first).
    SectionWalk sales;
    WalkFields saleHeads, saleLines, purchaseHeads, purchaseLines;

    // The bill the sale headers stand on.
    R1Bill bill() {
        // The header table's filter is lifted while the bill is read: the document a note or an
        // amendment refers to may lie outside the period.
        const std::string filter = xb::dbFilter();
        if (!filter.empty()) xb::dbClearFilter();
        WalkFields& h = saleHeads;
        R1Bill b;
        BillHead(&h).into(b);
        b.series = h.view("BTI");
        b.serial = static_cast<long>(h.num("BNK"));
        b.number = printedNumber(b.series, xb::fieldGet("BNK"));
        b.supplyType = h.trimView("SUPLTYPE");
        b.exportType = exportTypeOf(b.supplyType, h);
        b.section7 = b.supplyType == "1" && h.trimView("SECTION7") == "1";
        if (b.supplyType == "2") b.port = h.trimView("ROADP");  // an export keeps its port code there
        b.shipNo = h.trimView("BON");
        b.shipDate = h.trimView("BMD");
        b.refKey = h.trimView("REF_INV");
        const std::string billPos(h.trimView("POS"));
        const std::string operatorCode(h.view("EC_OPR"));
        const std::string refDate(h.trimView("REF_DT"));
        if (!b.refKey.empty() && b.refKey[0] == '@') {
            b.refType = h.trimView("PDOCTYPE");
            b.refPos = states.code(std::string(h.view("PSTATE")));
        }

        // The lines, read in the one walk over them that the section rules make.
        WalkFields& f = saleLines;
        b.lines.reserve(8);
        SectionBill sb;
        readSectionBill(sb, "btemp", "bills", &sales, [&] {
            R1Line l;
            l.taxable = f.num("GSTBASE");
            if (std::fabs(l.taxable) < 0.005) l.taxable = f.num("BAT") + f.num("TAXB");
            const LineTaxes t = lineTaxes(std::string(f.view("BGC")), l.taxable, true, &f);
            t.into(l);
            const std::string code(f.view("BIC"));
            const double qty = f.num("BQY");
            if (editionK && f.trimView("HID") == "1") repairLine(l, t.rate, t.taxGroup);
            itemCells(l, code, qty);
            b.lines.push_back(std::move(l));
        });
        b.sections = sectionsOf(sb);
        b.refDate = sb.refDate.empty() ? refDate : sb.refDate;
        if (!b.refKey.empty() && b.refKey[0] == '@') {
            b.refNumber = portalNumber(b.refKey.substr(1, 10));
            b.refPosText = placeText(b.refPos);
        } else if (sb.refFound) {
            b.refType = sb.refDocType;
            b.refTotal = sb.refTotal;
            referred(b);
        }

        const BillParty& p = partyCells(b);
        if (b.supplyType == "3") {
            b.ecomGstin = party(operatorCode).gstin;
            b.ecomName = party(operatorCode).name;
        }
        b.pos = placeOf(p.state, billPos, b.supplyType);
        b.posText = placeText(b.pos);

        rcSelect("btemp");
        if (!filter.empty()) xb::dbSetFilter(filter);
        return b;
    }

    // The purchase bill the purchase headers stand on, as a reverse-charge or advance voucher of
    // the return (its sections set; none when it is neither). With every, any other bill is read
    // too (its party and lines, no section).
    R1Bill purchase(bool every) {
        WalkFields& h = purchaseHeads;
        R1Bill b;
        b.purchase = true;
        BillHead(&h).into(b);
        b.number = voucherNumber(std::string(h.view("VTYPE")), h.num("VNO"));
        b.refKey = h.trimView("REF_INV");
        const bool reverse = h.trimView("REVERSE") == "1";
        if (!b.refKey.empty() && b.refKey[0] == '@') {
            b.refNumber = portalNumber(b.refKey.substr(1, 10));
            b.refType = h.trimView("PDOCTYPE");
            b.refDate = h.trimView("REF_DT");
        } else if (!b.refKey.empty()) {
            const uint32_t rec = xb::recNo();
            const int order = xb::indexOrd();
            xb::ordSetFocus("pbbn1");
            if (xb::indexOrd() != 0 && xb::dbSeek(Value::str(xb::left(b.refKey, 7)), 0)) {
                b.refType = h.trimView("DOCTYPE");
                b.refDate = h.trimView("BDE");
                b.refNumber = voucherNumber(std::string(h.view("VTYPE")), h.num("VNO"));
            }
            xb::dbSetOrder(order);
            xb::dbGoTo(rec);
        }
        const std::string& d = b.docType;
        if (reverse && d == "0") b.sections = {"B2B"};
        if (reverse && d == "3" && b.refType == "0") b.sections = {"B2BA"};
        if (d == "2") b.sections = {"AT"};
        if (d == "3" && b.refType == "2") b.sections = {"ATA"};
        b.reverseCharge = reverse;
        b.section7 = h.trimView("SUPLTYPE") == "1" && h.trimView("SECTION7") == "1";
        if (b.sections.empty() && !every) return b;

        const BillParty& p = partyCells(b);
        b.pos = xb::alltrim(p.state) > "0" ? states.code(p.state) : firm.homeState;
        b.posText = placeText(b.pos);

        if (rcSelect("pbills")) {
            const uint32_t rec = xb::recNo();
            const int order = xb::indexOrd();
            xb::ordSetFocus("pbbn");
            const bool taxFields = xb::fieldPos("IGST") > 0;
            WalkFields& f = purchaseLines;
            for (xb::dbSeek(Value::str(b.key), 0); !xb::eof() && f.view("BBN") == b.key; xb::dbSkip()) {
                R1Line l;
                l.taxable = f.num("GSTBASE");
                if (std::fabs(l.taxable) < 0.005) l.taxable = f.num("BAT") + f.num("TAXB");
                lineTaxes(std::string(f.view("BGC")), l.taxable, taxFields, &f).into(l);
                itemCells(l, std::string(f.view("BIC")), f.num("BQY"));
                b.lines.push_back(std::move(l));
            }
            xb::dbSetOrder(order);
            xb::dbGoTo(rec);
        }
        rcSelect("pbtemp");
        return b;
    }

    // A purchase voucher's number: the number alone without a series, else the series, "-" and
    // the number, as the portal takes it (no apostrophe before a series that sorts before "A").
    static std::string voucherNumber(const std::string& seriesIn, double no) {
        const std::string series = xb::alltrim(seriesIn);
        const std::string n = xb::alltrim(MAKESTR(no, 8, 0));
        if (series.empty()) return n;
        return portalNumber(series + "-" + n);
    }

    // A sale bill's number as the bill prints it (GETBILLNO), as the portal takes it.
    std::string printedNumber(const std::string& series, const Value& number) const {
        return portalNumber(GETBILLNO(series, number, seriesText));
    }

    // The export type the bill states: the header's EXPTYPE, else for an export the type the
    // entry keeps in BINSP ("0" with payment of tax, "1" without); "" when none is stated.
    static std::string exportTypeOf(const std::string& supplyType, WalkFields& h) {
        return statedExportType(h.view("EXPTYPE"), h.view("BINSP"), supplyType);
    }

    bool editionK = xb::upper(xb::alltrim(varTextGstr1(rs::MVL))) == "K";

    // A line of edition K marked HID "1" gets its taxable value and its tax from the goods
    // head's rate, written under the record's lock (left as it is when the lock fails).
    static void repairLine(R1Line& l, double rate, const std::string& group) {
        if (!xb::rLock()) return;
        const double base = xb::fieldGet("BAT").n() + xb::fieldGet("TAXB").n();
        const double tax = base * rate / 100;
        l.taxable = base;
        l.igst = group == "0" ? r1round(tax) : 0;
        l.cgst = l.sgst = group == "0" ? 0 : r1round(tax / 2);
        xb::fieldPut("GSTBASE", Value::num(base, 2));
        xb::fieldPut("IGST", Value::num(l.igst, 2));
        xb::fieldPut("CGST", Value::num(l.cgst, 2));
        xb::fieldPut("SGST", Value::num(l.sgst, 2));
        xb::dbCommit();
        xb::dbRUnlock(xb::recNo());
    }

    // The place of supply: the firm's state, else the party's, else the bill's own for a supply
    // of type "1" that names one.
    std::string placeOf(const std::string& partyState, const std::string& billPos, const std::string& supplyType) {
        std::string pos = firm.homeState;
        if (xb::alltrim(partyState) > "0") pos = states.code(partyState);
        if (billPos > "0" && supplyType == "1") pos = states.code(billPos);
        return pos;
    }

    // The referred sale bill: its printed number, its place of supply, and the number and date of
    // the invoice it refers to in turn when it is a note.
    void referred(R1Bill& b) {
        areas::Keep keep;
        if (!rcSelect("btemp")) return;
        WalkFields& h = saleHeads;
        const uint32_t rec = xb::recNo();
        const int order = xb::indexOrd();
        xb::ordSetFocus("bbn1");
        if (xb::indexOrd() != 0 && xb::dbSeek(Value::str(xb::left(b.refKey, 7)), 0)) {
            b.refNumber = printedNumber(std::string(h.view("BTI")), xb::fieldGet("BNK"));
            const std::string supply(h.trimView("SUPLTYPE"));
            const std::string pos(h.trimView("POS"));
            const std::string partyCode(h.view("BSC"));
            const std::string type(h.trimView("DOCTYPE"));
            const std::string ref(h.trimView("REF_INV"));
            const std::string refDate(h.trimView("REF_DT"));
            if ((type == "1" || type == "2" || type == "4") && !ref.empty()) {
                if (ref[0] == '@') {
                    b.refRefNumber = portalNumber(ref.substr(1, 10));
                    b.refRefDate = refDate;
                } else if (xb::dbSeek(Value::str(xb::left(ref, 7)), 0)) {
                    b.refRefNumber = printedNumber(std::string(h.view("BTI")), xb::fieldGet("BNK"));
                    b.refRefDate = h.trimView("BDE");
                }
            }
            b.refPos = placeOf(party(partyCode).state, pos, supply);
            b.refPosText = placeText(b.refPos);
        }
        xb::dbSetOrder(order);
        xb::dbGoTo(rec);
    }
};

// The closing box; waits for a key.
void showBox(const std::vector<std::string>& lines) {
    const std::string saved = xb::saveScreen();
    BOX(8, 2, 9 + int(lines.size()), 77, "N", "Y");
    int r = 9;
    for (size_t i = 0; i + 1 < lines.size(); ++i) xb::dispOutAt(r++, 4, xb::left(lines[i], 72));
    // The question's own box takes the row above it: a row is left so that it covers no line.
    ask(r + 1, lines.back());
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
}

}  // namespace

std::vector<std::string> refusedNumbersBox(const std::vector<std::string>& refused, const std::string& errors) {
    const size_t room = 6;  // lines of refused numbers the box has room for
    std::vector<std::string> out(refused.begin(), refused.begin() + long(std::min(room, refused.size())));
    if (refused.size() > room) out.push_back(std::to_string(refused.size()) + " numbers in all, see " + errors);
    if (!refused.empty() && refused.size() <= room) out.push_back("See " + errors);
    return out;
}

bool walkReturnBills(const std::string& from, const std::string& to, const R1Firm& firm, bool everyPurchase,
                     const std::function<bool(R1Bill&)>& sale, const std::function<void(R1Bill&)>& purchase) {
    areas::Keep keep;
    Reader reader(firm);
    if (!rcSelect("btemp")) return false;
    // The sale bills the selection memory lets through.
    MRP5XX();
    const std::string sales = xb::alltrim(varTextGstr1(MSALESGstr1)),
                      purchases = xb::alltrim(varTextGstr1(MPURCHGstr1));
    bool whole = true;
    walkBillPeriod("btemp", "bde", from, to, "Processing sales bill of dated: ", [&] {
        if (!billPicked(sales, "31")) return true;
        R1Bill b = reader.bill();
        whole = sale(b);
        return whole;
    });
    for (const char* alias : {"btemp", "bills"})
        if (rcSelect(alias)) xb::dbClearFilter();
    if (!whole) return false;
    walkBillPeriod("pbtemp", "pbde", from, to, "Processing purchase bill of dated: ", [&] {
        if (!billPicked(purchases, "32")) return true;
        R1Bill b = reader.purchase(everyPurchase);
        if (!b.sections.empty() || everyPurchase) purchase(b);
        return true;
    });
    return true;
}

Gstr1Rows gstr1Rows(const std::string& from, const std::string& to, const R1Firm& firm, std::string& refused) {
    refused.clear();
    Gstr1Rows rows(firm);
    // The sale bills, then the reverse-charge purchases and the advances received.
    const bool whole = walkReturnBills(
        from, to, firm, false,
        [&](R1Bill& b) {
            refused = rows.add(std::move(b));
            return refused.empty();
        },
        [&](R1Bill& b) { rows.add(std::move(b)); });
    if (whole) rows.finish();
    return rows;
}

R1Firm returnFirm(int hsnSize) {
    R1Firm firm;
    firm.gstin = xb::alltrim(varTextGstr1(FGSTINGstr1));
    firm.homeState = firm.gstin.size() >= 2 ? firm.gstin.substr(0, 2) : std::string();
    if (firm.homeState.empty()) firm.homeState = BillStates().code(varTextGstr1(HOMSTATEGstr1));
    const Value size = MHSNSIZEGstr1.value();
    firm.hsnSize = size.isNum() && size.n() > 0 ? int(size.n()) : hsnSize;
    firm.hsnGrouping = xb::alltrim(varTextGstr1(HSUMMGstr1));
    if (firm.hsnGrouping.empty()) firm.hsnGrouping = "2";
    firm.version = xb::alltrim(varTextGstr1(MVERSIONGstr1));
    firm.paiseValues = xb::left(varTextGstr1(MCHDGstr1), 1) == "1";
    firm.today = xb::dateToDtos(xb::today());
    return firm;
}

std::string GSTR1(const std::string& folderIn, const std::string& from, const std::string& to) {
    const std::string folder = xb::alltrim(folderIn);
    const R1Firm firm = returnFirm(8);

    std::string refused;
    const Gstr1Rows rows = gstr1Rows(from, to, firm, refused);
    if (!refused.empty()) {
        ask(23, refused);
        return refused;
    }

    storeWorkRows(rows);

    // The numbers the portal refuses go to the error file and the closing box; the files are
    // written all the same. A run without such numbers leaves no error file of an earlier run.
    const std::string errors = folder + "\\Err_" + (to.size() >= 8 ? to.substr(4, 4) : std::string("0000")) + ".txt";
    std::vector<std::string> refusedNumbers;
    for (const std::string& n : rows.numbersRefused()) refusedNumbers.push_back(refusedNumberText(n));
    if (refusedNumbers.empty())
        eraseReturnFile(errors);
    else
        writeReturnFile(errors, joinLines(refusedNumbers) + "\r\n");

    // The section files.
    const std::string head = xb::alltrim(varTextGstr1(MHEADGstr1));
    const bool excel = head == "0";
    const std::string mm = to.size() >= 6 ? to.substr(4, 2) : std::string("00");
    const std::vector<R1Cell> layout = amendLayout(readLayout("GSTR1"));
    std::vector<std::string> made;
    // The first file that cannot be written (its box said why) ends the writing: the return is
    // not made, and no workbook or JSON is made of the files as they stand.
    std::string unwritten;
    for (const std::string& s : gstr1Sections()) {
        const std::string file = folder + "\\" + s + "_" + mm + ".csv";
        if (!writeReturnText(file, sectionText(rows, layout, s, excel))) {
            unwritten = file;
            break;
        }
        made.push_back(file);
    }
    const std::string list = folder + "\\SECTNR1_" + mm + ".csv";
    if (unwritten.empty() && !writeReturnText(list, billListText(rows))) unwritten = list;
    auto eraseSections = [&] {
        for (const std::string& f : made) eraseReturnFile(f);
    };

    std::string last = list;
    std::string note;
    if (!unwritten.empty()) {
        note = "GSTR-1 not made: cannot write " + unwritten;
    } else if (excel) {
        const std::string book = folder + "\\GSTR1_" + mm + ".xlsx";
        // The workbook maker replaces an earlier book only with a whole one.
        sayGstr1(23, "Creating excel file " + book);
        std::string why;
        const bool ran = runOutside("sextant.exe", {folder + "|" + mm + "|GSTR1"}, &why, true);
        if (ran && returnFileThere(book)) {
            eraseSections();
            last = book;
        } else {
            note = "sextant.exe failed (" + (why.empty() ? std::string("no workbook") : why) +
                   "); the section CSV files stay";
        }
    } else if (head == "2") {
        const std::string period = mm + (to.size() >= 4 ? to.substr(0, 4) : std::string());
        const int v = std::atoi(firm.version.c_str());
        const std::string version = firm.version.size() == 1 && v >= 0 && v < 8 ? firm.version : "3";
        std::string notJson, json, fault;
        try {
            const std::vector<JsonTemplateRow> templateRows = readJsonTemplate("GSTR1", version);
            if (templateRows.empty())
                fault = "the program folder holds no JSON template rows of GSTR-1 version " + version;
            else
                json = gstr1Json(rows, templateRows, period, notJson);
        } catch (const JsonTemplateError& e) {
            fault = e.what();
        }
        if (!fault.empty()) {
            note = "JSON not made: " + fault;
            ask(23, note);
            note += "; the section CSV files stay";
        } else if (!notJson.empty()) {
            note = "JSON of Section " + notJson + " not available";
            ask(23, note);
            note += "; the section CSV files stay";
        } else {
            const std::string file = folder + "\\GSTR1_JSO" + to.substr(4, 4) + ".json";
            if (writeReturnFile(file, json)) {
                eraseSections();
                last = file;
            } else {
                note = "Cannot write " + file + "; the section CSV files stay";
            }
        }
    }
    std::vector<std::string> box = {"Important !", "Details of bills of sections B2CS,EXEMP,HSN,CDNUR ",
                                    "are available in " + list, "GST-Reports are prepared in the folder " + folder};
    // A return not made points to no file of its own.
    if (!unwritten.empty()) box = {"Important !"};
    if (!note.empty()) box.push_back(note);
    if (last != list) box.push_back("The return is in " + last);
    for (const std::string& l : refusedNumbersBox(refusedNumbers, errors)) box.push_back(l);
    box.push_back("Press <Y> to accept message");
    showBox(box);
    if (head == "1" && unwritten.empty()) {
        std::string why;
        if (!runViewer("sarnop.exe", list, true, &why)) sayGstr1(23, why);
    }
    return note.empty() ? box[3] : note;
}

namespace {

Value pGSTR1(xb::Args& a) {
    auto txt = [&](size_t i) { return a.count() > i && a[i].isStr() ? a.text(i) : std::string(); };
    return Value::str(GSTR1(txt(0), xb::alltrim(txt(1)), xb::alltrim(txt(2))));
}

const xb::ProcDef kGstr1ProcDefs[] = {
    {"GSTR1", pGSTR1, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kGstr1Procs = kGstr1ProcDefs;

}  // namespace kx
