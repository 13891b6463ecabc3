// Bill printing through the firm's print formats, the output choice after saving and the bill on
// demand.
#include "print/billprint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <map>
#include <set>
#include <stdexcept>

#include "core/dates_text.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/outside.h"
#include "core/printfiles.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/tables.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "masters/chargeheads.h"
#include "print/billrows.h"
#include "print/billvars_fill.h"
#include "print/bodies.h"
#include "print/diskf.h"
#include "print/einvoice_irn.h"
#include "print/fixedbill.h"
#include "print/format.h"
#include "print/gststates.h"
#include "print/mail.h"
#include "print/output.h"
#include "print/pdf.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "ui/ui.h"

namespace kx {

namespace {

using billrows::Row;
using xb::Value;

using billrows::amount;
using billrows::currentRow;
using billrows::num;
using billrows::put;
using billrows::rateText;
using billrows::round2;
using billrows::Tables;
using billrows::text;
using billrows::trimNum;

std::string quantity(double q) { return xb::strNum(q, 10, 3); }

// A printable bottom row of the bill.
struct Charge {
    std::string code;  // "00000" sub total, "A0000" discount or addition, "D0000" tax
    std::string name, shortName;
    double amount = 0, rate = 0, base = 0;
    bool less = false;
    // The row's class among the bottom totals: 'S' a surcharge (the charge's status "3" or the
    // surcharge GST group "C"), 'O' an other charge kept in its own ledger (status "2" or "4").
    char kind = ' ';
    // How the row's amount is worked (the twelfth character of its option text): '1' a percentage
    // of its base, '2' a rate a unit, else a figure of its own.
    char calc = ' ';
};

// What a format names, by section.
using Switches = FormatNames;

// A detail line as it prints: one bill line, or a run of lines printed as one.
struct Shown {
    Row row;                        // the fields of the first line, its numbers summed over the run
    double amount = 0;              // quantity x rate, summed line by line
    int lines = 1;                  // the bill lines of the run
    int first = 0, last = 0;        // their serials in the bill
    bool mixedRates = false;        // the run's lines have different rates
    std::vector<std::string> ents;  // their line numbers (ENT)
};

const char* const kWalkIn[] = {"*CAS", "*CRE", "**CAS", "**CRE", "***"};

struct Printer;
// The printer of the bill being printed: the group procedures a format names refill from it.
Printer*& activePrinter() {
    static Printer* p = nullptr;
    return p;
}
struct ActiveGuard {
    Printer* was;
    explicit ActiveGuard(Printer* p) : was(activePrinter()) { activePrinter() = p; }
    ~ActiveGuard() { activePrinter() = was; }
    ActiveGuard(const ActiveGuard&) = delete;
    ActiveGuard& operator=(const ActiveGuard&) = delete;
};

struct Printer {
    bool sale = true;
    bool printing = false;
    std::string key, code, letter;
    Row header, party, account;
    std::vector<Row> lines;
    std::vector<Charge> charges;
    Switches sw;
    double mfbr = 72, mfln = 0;
    std::string headerKey, footerKey, detailKey, subKey, breakKey, subFooterKey;
    int lotCount = 16;
    std::set<std::string> unknownReported;
    // The detail line and the bottom row being printed, for the group procedures a format calls.
    struct Current {
        const Shown* line = nullptr;
        int serial = 0;
        bool last = false;
    } current;
    const Charge* currentCharge = nullptr;
    int printedPage = 1;
    int qrLines = 0;  // the print lines the QR image takes
    // The items' month's and year's quantities and price-table rates, read once a bill when the
    // format names them.
    billvars::ItemFiguresMap figures;

    std::string side() const { return sale ? "3" : "2"; }
    std::string billPrefix() const { return sale ? "s" : "x"; }

    // The state of a state letter of the code book (or of a GSTIN's code) as code ":" name, the
    // name as the GST portal spells it (the code book's name for a code the states table lacks).
    static std::string stateOf(const std::string& letter, const std::string& code) {
        const auto named = [](const std::string& c, const std::string& bookName) {
            const std::string name = gstStateName(c);
            return c + ":" + (name.empty() ? bookName : name);
        };
        areas::Keep keep;
        if (!keep.select("sysfirm")) return {};
        SETORDER("VN");
        if (!letter.empty() && letter != " " && xb::dbSeek(Value::str("x" + letter), 0))
            return named(xb::alltrim(xb::fieldGet("CHB").s()), xb::alltrim(xb::fieldGet("VV").s()));
        if (code.size() < 2) return {};
        for (xb::dbSeek(Value::str("x"), 1); !xb::eof() && xb::left(xb::fieldGet("VN").s(), 1) == "x"; xb::dbSkip())
            if (xb::alltrim(xb::fieldGet("CHB").s()) == code.substr(0, 2))
                return named(code.substr(0, 2), xb::alltrim(xb::fieldGet("VV").s()));
        return {};
    }

    static std::string codeBook(const std::string& vn, const char* field) {
        const Row r = Tables::seek("sysfirm", "VN", vn);
        return xb::rtrim(text(r, field));
    }

    void readFormat() {
        areas::Keep keep;
        keep.select("crforms");
        const auto f = [](const char* n) { return xb::fieldGet(n); };
        const std::string k = f("FCO").s() + f("FNO").s();
        headerKey = k + f("FHD1").s();
        footerKey = k + f("FHD2").s();
        detailKey = k + f("FHD3").s();
        subKey = k + f("FHD4").s();
        breakKey = k + f("FHD5").s();
        subFooterKey = xb::alltrim(f("WVL").s()).empty() ? std::string() : k + f("WVL").s();
        for (const auto& [v, s] : {std::pair{&prs::HDR1, headerKey},
                                   {&prs::HDR2, footerKey},
                                   {&prs::HDR3, detailKey},
                                   {&prs::HDR4, subKey},
                                   {&prs::HDR5, breakKey},
                                   {&prs::HDR6, subFooterKey}})
            v->setPublic(Value::str(s));
        prs::MFWD.set(Value::num(f("FWD").n()));
        mfln = f("FLN").n() * 6;
        mfbr = f("FBR").n() * 6;
        if (xb::alltrim(rs::PRNTYPE.text()) == "1" || xb::alltrim(rs::PCONTROL.text()) == "3") mfbr -= 10;
        prs::MFBR.set(Value::num(mfbr));
        bps::MFLN.set(Value::num(mfln));
        rs::W_PTR.set(Value::str(f("PTR").s()));
        prs::W_FIX.set(Value::str(f("FIX").s()));
        // What each section names, for the feature switches.
        sw = scanFormatNames(k, headerKey, detailKey, subKey, footerKey);
        const size_t at = sw.header.find("H232");
        if (at != std::string::npos) {
            const std::string d = xb::alltrim(descriptionOf("H232"));
            const size_t comma = d.find(',');
            if (comma != std::string::npos && std::atoi(d.c_str() + comma + 1) > 0)
                lotCount = std::atoi(d.c_str() + comma + 1);
        }
    }

    std::string descriptionOf(const std::string& name) const {
        areas::Keep keep;
        if (!keep.select("cvftemp")) return {};
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::upper(xb::alltrim(xb::fieldGet("FVN").s())) == name) return xb::fieldGet("FVX1").s();
        return {};
    }

    // A format naming a variable that neither the firm's variables nor the bill printer know is
    // told once; its other lines print.
    void reportUnknownNames() {
        // Once a format a run: the names do not change while it prints bill after bill.
        static std::map<std::string, std::vector<std::string>> checked;
        if (const auto it = checked.find(key + sw.all); it != checked.end()) {
            for (const std::string& n : it->second)
                if (!xb::findMemvar(n)) xb::declarePublic(n, Value::str(""));
            return;
        }
        std::vector<std::string>& unknown = checked[key + sw.all];
        std::set<std::string> known;
        for (const BillVar& v : billVariables()) known.insert(v.name);
        {
            areas::Keep keep;
            if (keep.select("cvforms"))
                for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                    known.insert(xb::upper(xb::alltrim(xb::fieldGet("FVN").s())));
        }
        for (const std::string& name : variableNamesIn(sw.all)) {
            if (known.count(name) || unknownReported.count(name)) continue;
            unknownReported.insert(name);
            unknown.push_back(name);
            WARN(23, "Variable " + name + " is not defined in the format; its lines print blank");
            xb::declarePublic(name, Value::str(""));
        }
    }

    bool readBill() {
        const std::string bbn = xb::alltrim(rs::SBBN.text());
        header = Tables::seek(sale ? "btemp" : "pbtemp", "BBN", bbn);
        if (header.empty()) return false;
        const std::string bsc = text(header, "BSC");
        account = Tables::seek("master", "MCE", bsc);
        party = Tables::seek("customer", "CCC", bsc);
        lines.clear();
        {
            areas::Keep keep;
            keep.select(sale ? "bills" : "pbills");
            SETORDER("BBN");
            for (xb::dbSeek(Value::str(bbn), 1); !xb::eof() && xb::fieldGet("BBN").s() == bbn; xb::dbSkip())
                lines.push_back(currentRow());
        }
        charges.clear();
        double rows = 0, linesTotal = 0;
        for (const Row& l : lines) linesTotal += num(l, "BAT");
        charges.push_back({"00000", "Sub total :", "", round2(linesTotal), 0, 0, false});
        {
            areas::Keep keep;
            keep.select("nara1");
            SETORDER("BBN");
            const std::string k = billPrefix() + bbn;
            std::vector<Row> found;
            for (xb::dbSeek(Value::str(k), 1); !xb::eof() && xb::fieldGet("BBN").s() == k; xb::dbSkip())
                found.push_back(currentRow());
            for (const Row& r : found) {
                const std::string bdc = text(r, "BDC");
                if (bdc.size() < 2 || bdc.substr(0, 1) != side()) continue;
                if (text(r, "CHARGX") == "1" || text(r, "FPRINT") == "1") {
                    continue;
                }
                Charge c;
                const std::string vn = side() + bdc.substr(1, 1);
                c.name = codeBook(vn, "VV");
                c.shortName = codeBook(vn, "MCN2");
                c.amount = num(r, "BNET");
                c.base = num(r, "WBOA");
                c.rate = std::atof(text(r, "BOA").substr(0, 10).c_str());
                const std::string g = xb::alltrim(text(r, "GSTGROUP"));
                c.code = g.empty() ? "A0000" : "D0000";
                c.less = c.amount < 0;
                if (c.code == "D0000" && c.rate == 0) c.rate = num(r, "EXRATE");
                const std::string status = text(r, "BOA").substr(std::min<size_t>(10, text(r, "BOA").size()), 1);
                c.calc = xb::padr(text(r, "BOA"), 12)[11];
                if (status == "3" || g == "C")
                    c.kind = 'S';
                else if (status == "2" || status == "4")
                    c.kind = 'O';
                rows += c.amount;
                charges.push_back(c);
            }
        }
        const double ro = round2(num(header, "BTOT") - round2(linesTotal + rows));
        charges.push_back({"D0000", "Round Off", "R/O", ro, 0, 0, ro < 0});
        figures = billvars::itemFigures(lines, text(header, "BDE"), sale, soldRows(), priceRows() || priceTotals(),
                                        heldRows());
        return true;
    }

    // The further detail rows a format turns on after each line: the item's quantities this month
    // and this year (C135, C136), its price-table rates and values (C159, C160), its excise, bag
    // weight and detail (C132, C127, C353) and the stock held before the bill (C113); the
    // footer's price-table totals (B160..B162).
    bool soldRows() const { return sw.has(sw.detail, "C135") || sw.has(sw.detail, "C136"); }
    bool heldRows() const { return sw.has(sw.detail, "C113"); }
    bool priceRows() const { return sw.has(sw.detail, "C159") || sw.has(sw.detail, "C160"); }
    bool exciseRows() const {
        return sw.has(sw.detail, "C132") || sw.has(sw.detail, "C127") || sw.has(sw.detail, "C353");
    }
    bool priceTotals() const {
        return sw.has(sw.footer, "B159") || sw.has(sw.footer, "B160") || sw.has(sw.footer, "B161") ||
               sw.has(sw.footer, "B162");
    }

    // Fills the variables whose source is a field of the row of that letter.
    void fillFromSources(char from, const Row& r) const {
        struct Source {
            std::string name, kind, field;
        };
        using Sources = std::map<char, std::vector<Source>>;
        static const std::array<Sources, 2> bySide = [] {
            std::array<Sources, 2> m;  // a purchase's, a sale's
            for (const BillVar& v : billVariables())
                for (int side = 0; side < 2; ++side) {
                    const std::string src = v.sourceFor(side == 1);
                    const size_t colon = src.find(':');
                    if (src.size() < 3 || colon == std::string::npos || !v.blankGroup().empty()) continue;
                    m[size_t(side)][src[0]].push_back({v.name, src.substr(1, colon - 1), src.substr(colon + 1)});
                }
            return m;
        }();
        const Sources& bySource = bySide[sale ? 1 : 0];
        const auto it = bySource.find(from);
        if (it == bySource.end()) return;
        for (const Source& v : it->second) {
            if (v.kind == "d")
                put(v.name, DTFORMAT(text(r, v.field)));
            else if (v.kind == "a")
                put(v.name, num(r, v.field) == 0 ? std::string() : amount(num(r, v.field)));
            else
                put(v.name, xb::rtrim(text(r, v.field)));
        }
    }

    void blankAll() {
        PHEAD0A(headerKey);
        for (const BillVar& v : billVariables()) put(v.name, " ");
    }

    void fillFirm() {
        put("H001", xb::rtrim(rs::CN.text()));
        put("H003", xb::rtrim(rs::CN1.text()));
        put("H007", xb::rtrim(rs::CN3.text()));
        const std::string st = stateOf("", xb::alltrim(rs::CN3.text()));
        put("H233", st);
        put("HG04", st);
    }

    void fillHeader(int page) {
        fillFromSources('h', header);
        fillFromSources('p', party);
        fillFromSources('m', account);
        const std::string series = sale ? text(header, "BTI") : text(header, "VTYPE");
        const double number = sale ? num(header, "BNK") : num(header, "VNO");
        put("H008",
            (std::isalnum(static_cast<unsigned char>(series.empty() ? ' ' : series[0])) ? xb::upper(series) + "-"
                                                                                        : std::string()) +
                trimNum(number, 0));
        put("H009", DTFORMAT(text(header, "BDE")));
        put("H010", text(header, "BCE") == "1" ? "Cash Bill  " : "Credit Bill");
        std::string name = xb::rtrim(text(account, "MNE"));
        const std::string cname = xb::rtrim(text(header, "CNAME"));
        for (const char* w : kWalkIn)
            if (xb::alltrim(name) == w) name = cname;
        put("H011", name);
        const std::string gstin = xb::alltrim(text(party, "CDL"));
        const std::string firmGstin = xb::alltrim(rs::CN3.text());
        const std::string st = stateOf(text(account, "DIST"), gstin);
        put("H101", st);
        put("HG18", st);
        const Row area =
            text(account, "CA3").empty() ? Row() : Tables::seek("sysfirm", "VN", "f" + text(account, "CA3"));
        put("H100", xb::rtrim(text(area, "VV")));
        if (!xb::alltrim(text(header, "D1")).empty())
            put("H031", xb::rtrim(text(Tables::seek("area1", "ACE", text(header, "D1")), "ANE")));
        // Supply type: as the bill says, else by the states of the firm and the party.
        const std::string sup = xb::alltrim(text(header, "SUPLTYPE"));
        std::string supply;
        if (sup == "1")
            supply = "Inter-State";
        else if (sup == "2")
            supply = "Export";
        else if (sup == "3")
            supply = "E-Commerce";
        else if (sup == "0")
            supply = "Intra-State";
        else {
            const std::string partyState = st.substr(0, std::min<size_t>(2, st.size()));
            supply = partyState.empty() || firmGstin.size() < 2 || partyState == firmGstin.substr(0, 2) ? "Intra-State"
                                                                                                        : "Inter-State";
        }
        put("HG03", supply);
        put("HG08", documentType());
        put("H047", std::to_string(page));
        put("H095", "Y");
        // The IRN of the bill: "p" + key, line "000", values split at "|".
        const std::string irn = readNarration("p" + xb::alltrim(rs::SBBN.text()), "000");
        std::vector<std::string> parts = SPLIT0(irn, "|");
        parts.resize(4);
        put("H289", xb::alltrim(parts[0]));
        put("H290", xb::alltrim(parts[1]));
        put("H301", xb::alltrim(parts[2]));
        put("H302", xb::alltrim(parts[3]));
        // The acknowledgement date of the IRN in display form.
        const std::string ack = xb::alltrim(parts[3]);
        put("H303",
            ack.size() == 8 && std::all_of(ack.begin(), ack.end(), [](char ch) { return ch >= '0' && ch <= '9'; })
                ? DTFORMAT(ack)
                : ack);
        billvars::fillHeader(header, account, sale);
    }

    std::string documentType() const {
        if (xb::alltrim(rs::F_GSTSYS.text()) != "1") return "VAT Invoice";
        const std::string t = xb::alltrim(text(header, "DOCTYPE"));
        if (t.empty() || t == "0") return "GST Invoice";
        if (t == "1") {
            const bool negative = num(header, "BTOT") < 0;
            return (negative == sale) ? "Credit Note" : "Debit Note";
        }
        if (t == "2") return "Refund Voucher";
        if (t == "3") return "Amendment In Bill";
        return "Debit Note";
    }

    // The QR image of the bill, when the format names H291: vintrel writes it in the work folder,
    // and the line that prints H291 carries the image code, so the PDF shows the image there.
    void makeQrImage() {
        qrLines = 0;
        if (sw.all.find("H291") == std::string::npos) return;
        const std::string file = folders::ydi() + "\\BillPng.PNG";
        put("H291", printImageCode(file));
        std::string width = "72", height = "72";
        {
            areas::Keep keep;
            keep.select("chforms");
            SETORDER("NN");
            xb::dbSeek(Value::str(key), 1);
            for (; !xb::eof() && xb::left(xb::fieldGet("NN").s(), 4) == key; xb::dbSkip())
                if (xb::upper(xb::fieldGet("ND1").s()).find("H291") != std::string::npos) {
                    const std::string w = xb::alltrim(xb::fieldGet("KVALUE").s()),
                                      h = xb::alltrim(xb::fieldGet("UVAR").s());
                    if (!w.empty()) width = w;
                    if (!h.empty()) height = h;
                    break;
                }
        }
        // The HSN of the line of the largest taxable value (the first on ties).
        std::string hsn;
        double best = -1e300;
        for (const Row& l : lines) {
            const double taxable = taxableOf(l);
            if (taxable > best) {
                best = taxable;
                hsn = hsnOf(text(l, "BIC"));
            }
        }
        // A bill with the portal's signed QR code prints that code; others the bill's own text.
        const std::string signedCode = signedQr(xb::alltrim(rs::SBBN.text()));
        const std::string qr =
            !signedCode.empty()
                ? signedCode
                : "SupplGSTIN:" + xb::alltrim(rs::CN3.text()) + " CustGSTIN:" + xb::alltrim(text(party, "CDL")) +
                      " InvNo:" + xb::alltrim(xb::findMemvar("H008")->s()) + " InvDt:" + DTFORMAT(text(header, "BDE")) +
                      " InvAmt:" + trimNum(num(header, "BTOT"), 2) + " ItemLines:" + std::to_string(lines.size()) +
                      " MainHSN:" + xb::left(hsn, 8) + " IRN:" + xb::findMemvar("H289")->s();
        put("H292", qr);
        std::string why;
        if (!runOutside("vintrel.exe", {vintrelArgument(qr, file, width, height)}, &why, true)) {
            WARN(23, "QR image not made: " + why);
            put("H291", " ");
            return;
        }
        qrLines = printImageLines(printImageCode(file), printPageLength());
    }

    // The item's HSN code: its HSNCODE names a row of the coded list area ("%" + 4 digits).
    static std::string hsnOf(const std::string& item) {
        const std::string code = xb::alltrim(text(Tables::seek("product", "IIC", item), "HSNCODE"));
        if (code.empty()) return {};
        if (code[0] != '%') return code;
        return xb::alltrim(text(Tables::seek("area", "ACE", code), "ANE"));
    }
    // The name of the coded-list row (area) that the item's field names when it begins with lead
    // ("%" its HSN code, "^" its unit quantity code): field of that row; else the field's own text
    // (own) or nothing.
    static std::string itemCodeName(const std::string& item, const char* itemField, char lead, const char* field,
                                    bool own) {
        const std::string code = xb::alltrim(text(Tables::seek("product", "IIC", item), itemField));
        if (code.empty() || code[0] != lead) return own ? code : std::string();
        return xb::alltrim(text(Tables::seek("area", "ACE", code), field));
    }

    // The GST of a line by kind: a sale's line holds it so, a purchase's by its two tax heads.
    GstAmounts lineGst(const Row& l) const {
        GstAmounts g;
        if (sale) {
            g.igst = num(l, "IGST");
            g.cgst = num(l, "CGST");
            g.sgst = num(l, "SGST");
            g.cess = num(l, "CESS");
            return g;
        }
        g.add(gstPartOf(text(l, "BTC")), num(l, "BAX"));
        g.add(gstPartOf(text(l, "BTC1")), num(l, "BAX1"));
        return g;
    }

    static double taxableOf(const Row& l) {
        const double base = num(l, "GSTBASE");
        return base != 0 ? base : num(l, "BAT");
    }

    double lineRate(const Row& l) const { return GETTAXRATE(text(l, "BGC")); }

    // Detail sections naming a variable of the same-item summary: consecutive lines of one item,
    // whatever their rates, print as one.
    bool sameItemSummary() const {
        for (const char* n : {"C053", "C054", "C055", "C056", "C069", "C070"})
            if (sw.has(sw.detail, n)) return true;
        return false;
    }
    // Rates worked back from amounts (C013, C056) with four decimals instead of two.
    bool fourDecimalRates() const { return sw.has(sw.detail, "C164") || sw.has(sw.detail, "C323"); }
    std::string workedRate(double r) const {
        const int dec = fourDecimalRates() ? 4 : 2;
        return xb::strNum(xb::roundHalfAway(r, dec), 10, dec);
    }
    // A weighbridge-hall or business "f" format: its header alone prints (H200 "H").
    bool headerOnly() const { return sw.has(sw.header, "H199") && xb::alltrim(rs::MFCODE.text()) == "f"; }

    // The line's variables; last: the bill's last detail line.
    void fillLine(const Shown& s, int serial, bool last) {
        current = {&s, serial, last};
        const Row& l = s.row;
        const Row item = Tables::seek("product", "IIC", text(l, "BIC"));
        fillFromSources('l', l);
        fillFromSources('i', item);
        if (!sale) {
            // A purchase line keeps its tax by head, not by kind.
            const GstAmounts g = lineGst(l);
            const auto put2 = [](const char* n, double v) { put(n, v == 0 ? std::string() : amount(v)); };
            put2("CG04", g.igst);
            put2("CG05", g.cgst);
            put2("CG06", g.sgst);
            put2("CG07", g.cess);
        }
        put("C001", std::to_string(serial));
        std::string desc = xb::rtrim(text(item, "D1"));
        if (desc.empty()) desc = xb::rtrim(text(item, "IIN"));
        put("C002", desc);
        const double q = num(l, "BQY"), bat = num(l, "BAT");
        // A run of lines at different rates shows the rate its amount works out to.
        const double rate = s.mixedRates && q != 0 ? s.amount / q : num(l, "BPE");
        put("C011", quantity(q));
        put("C014", rateText(rate));
        put("C021", amount(round2(s.amount)));
        put("C013", q == 0 ? std::string() : workedRate((bat + num(l, "BAX") + num(l, "BAX1")) / q));
        // The same-item summary: the lines of the run, their quantity and amount, the amount a unit
        // and the serials of its first and last lines.
        put("C053", std::to_string(s.lines));
        put("C054", quantity(q));
        put("C055", amount(round2(s.amount)));
        put("C056", q == 0 ? std::string() : workedRate(s.amount / q));
        put("C069", std::to_string(s.first));
        put("C070", std::to_string(s.last));
        const double tr = lineRate(l);
        put("C019", xb::strNum(tr, 6, 2));
        put("C018", tr == 0 ? xb::left(xb::alltrim(text(Tables::seek("master", "MCE", text(l, "BTC")), "BREIF")), 6)
                            : xb::strNum(tr, 6, 2));
        put("C106", last ? "Y" : "N");
        for (const char* n : {"C342", "C343", "C344", "C345"}) put(n, " ");
        const std::string hsn = hsnOf(text(l, "BIC"));
        put("CG01", hsn == "NONE" ? std::string() : hsn);
        put("CG02", xb::strNum(tr, 6, 2));
        put("CG03", amount(taxableOf(l)));
        fillLineGst(l);
        // Lot numbers of the line ("q"/"x" + bill key, the line's number): joined with "+".
        const std::string lots = readNarration(std::string(sale ? "q" : "x") + text(l, "BBN"), text(l, "ENT"));
        std::vector<std::string> list;
        for (const std::string& p : SPLIT0(lots, ","))
            if (!xb::alltrim(p).empty()) list.push_back(xb::alltrim(p));
        std::string joined;
        for (size_t i = 0; i < list.size() && int(i) < lotCount; ++i) joined += (i ? "+" : "") + list[i];
        put("C095", joined);
        put("C351", list.empty() ? std::string() : std::to_string(list.size()));
        // The long description and raw-material rows print after the line, not on it.
        putLongRow(nullptr);
        putRawRow(nullptr, 0);
        billvars::fillLine(l, item, list, lotCount);
        billvars::fillDairyLine(l);
        if (soldRows() || priceRows() || exciseRows() || heldRows())
            billvars::fillFurtherLine(l, item, figures[text(l, "BIC")]);
    }

    // The line's GST rates by kind from its goods head (CG08 IGST, CG09 CGST, CG10 SGST, CG15 cess
    // percent, CG16 cess per unit), its total GST (CG17), its value with GST (CG18), the HSN's
    // description (CG19) and the unit quantity code (CG20).
    void fillLineGst(const Row& l) const {
        const GstRates r = gstRates(text(l, "BGC"));
        const auto rate = [](double v) { return v == 0 ? std::string() : xb::strNum(v, 6, 2); };
        put("CG08", rate(r.integrated));
        put("CG09", rate(r.central));
        put("CG10", rate(r.state));
        put("CG15", rate(r.cessPct));
        put("CG16", rate(r.cessUnit));
        const GstAmounts g = lineGst(l);
        const double gst = round2(g.igst + g.cgst + g.sgst + g.cess);
        put("CG17", amount(gst));
        put("CG18", amount(round2(taxableOf(l) + gst)));
        put("CG19", itemCodeName(text(l, "BIC"), "HSNCODE", '%', "ANE1", false));
        put("CG20", xb::upper(itemCodeName(text(l, "BIC"), "UQC", '^', "ANE", true)));
    }

    // The lines as they print: merged by item, rate and bag size (C172), consecutive lines of
    // one item and rate summed (C114), consecutive lines of one item at any rate summed (the
    // same-item summary).
    std::vector<Shown> printedLines() const {
        std::vector<Shown> out;
        const bool merge = sw.has(sw.detail, "C172"), same = sw.has(sw.detail, "C114"), summary = sameItemSummary();
        auto add = [](Shown& into, const Shown& from) {
            for (const auto& [f, v] : from.row)
                if (v.isNum() && f != "BPE" && f != "BSD" && f != "BIL" && f != "MRP" && f != "FATRATE" &&
                    f != "CLRRATE")
                    into.row[f] = Value::num(num(into.row, f) + v.n());
            into.mixedRates = into.mixedRates || from.mixedRates || num(into.row, "BPE") != num(from.row, "BPE");
            into.amount += from.amount;
            into.lines += from.lines;
            into.first = std::min(into.first, from.first);
            into.last = std::max(into.last, from.last);
            into.ents.insert(into.ents.end(), from.ents.begin(), from.ents.end());
        };
        auto sameKey = [&](const Row& a, const Row& b) {
            return text(a, "BIC") == text(b, "BIC") && num(a, "BPE") == num(b, "BPE") &&
                   (!merge || text(a, "BBH") == text(b, "BBH"));
        };
        for (size_t i = 0; i < lines.size(); ++i) {
            const Row& l = lines[i];
            Shown one{l, round2(num(l, "BQY") * num(l, "BPE")), 1, int(i + 1), int(i + 1), false, {text(l, "ENT")}};
            if (merge) {
                auto it = std::find_if(out.begin(), out.end(), [&](const Shown& o) { return sameKey(o.row, l); });
                if (it != out.end()) {
                    add(*it, one);
                    continue;
                }
            } else if (same && !out.empty() && sameKey(out.back().row, l)) {
                add(out.back(), one);
                continue;
            }
            out.push_back(std::move(one));
        }
        if (!summary) return out;
        std::vector<Shown> runs;
        for (Shown& s : out) {
            if (!runs.empty() && text(runs.back().row, "BIC") == text(s.row, "BIC"))
                add(runs.back(), s);
            else
                runs.push_back(std::move(s));
        }
        return runs;
    }

    void fillCharge(const Charge& c) {
        currentCharge = &c;
        prs::MFVX2.set(Value::str(c.code));
        if (c.code == "00000") {
            put("D001", c.name);
            put("D002", amount(c.amount));
            return;
        }
        if (c.code == "A0000") {
            // A discount as the built-in layout words it by how it is worked: a percentage of its
            // base, a rate a unit, or a net figure.
            if (c.less && c.calc != '1')
                put("D003", discountText(c.calc == '2' ? "2" : "1", c.base, c.rate));
            else
                put("D003", (c.less ? "Discount on Rs." : "Addition on Rs.") + trimNum(c.base, 2) +
                                (c.rate != 0 ? " @ " + trimNum(c.rate, 2) + "%" : std::string()));
            put("D004", amount(c.amount));
            return;
        }
        std::string name = sw.has(sw.subDetail, "D021") && !c.shortName.empty() ? xb::left(c.shortName, 12) : c.name;
        if (sw.has(sw.subDetail, "D031")) {
            std::string cut;
            for (char ch : name)
                if (!std::isdigit(static_cast<unsigned char>(ch)) && ch != '%' && ch != '.') cut += ch;
            name = xb::rtrim(cut);
        }
        put("D005", name);
        put("D006", amount(c.amount));
        put("D007", c.rate != 0 && !sw.has(sw.subDetail, "D022") ? " @ " + trimNum(c.rate, 2) + "%" : std::string());
        put("D008", c.base != 0 ? "% on Rs. " + trimNum(c.base, 2) : std::string());
        // The same row's pieces: " on Rs." with the base, the rate and the base as figures, and the
        // whole text of the row.
        put("D009", c.base != 0 ? " on Rs." + trimNum(c.base, 2) : std::string());
        put("D010", c.rate != 0 ? xb::strNum(c.rate, 6, 2) : std::string());
        put("D011", c.base != 0 ? amount(c.base) : std::string());
        put("D012", name + (c.rate != 0 ? " @ " + trimNum(c.rate, 2) + "%" : std::string()) +
                        (c.base != 0 ? " on Rs." + trimNum(c.base, 2) : std::string()));
    }

    void fillBottom() {
        double lineTotal = 0, qty = 0, disc = 0, taxes = 0, surcharges = 0, others = 0, ro = 0;
        for (const Row& l : lines) {
            lineTotal += num(l, "BAT");
            qty += num(l, "BQY");
        }
        for (const Charge& c : charges) {
            if (c.kind == 'S')
                surcharges += c.amount;
            else if (c.kind == 'O')
                others += c.amount;
            else if (c.code == "A0000")
                disc += c.amount;
            else if (c.code == "D0000" && c.name != "Round Off")
                taxes += c.amount;
            if (c.name == "Round Off") ro = c.amount;
        }
        const double total = num(header, "BTOT");
        put("B004", amount(total));
        put("B008", amount(round2(lineTotal)));
        put("B009", amount(round2(disc)));
        put("B010", amount(round2(taxes)));
        put("B011", amount(round2(surcharges)));
        put("B012", amount(round2(others)));
        put("B013", quantity(qty));
        put("B014", amount(ro));
        put("B109", trimNum(total, 2));
        // GST by kind, and by HSN in the order the HSN codes first appear.
        double taxable = 0, cgst = 0, sgst = 0, igst = 0, cess = 0, exempt = 0;
        struct Hsn {
            std::string code;
            double taxable = 0, local = 0, igst = 0, cess = 0;
        };
        std::vector<Hsn> byHsn;
        for (const Row& l : lines) {
            const double t = taxableOf(l);
            const GstAmounts g = lineGst(l);
            taxable += t;
            cgst += g.cgst;
            sgst += g.sgst;
            igst += g.igst;
            cess += g.cess;
            if (lineRate(l) == 0) exempt += t;
            std::string hsn = hsnOf(text(l, "BIC"));
            if (hsn == "NONE") hsn.clear();
            auto it = std::find_if(byHsn.begin(), byHsn.end(), [&](const Hsn& h) { return h.code == hsn; });
            if (it == byHsn.end()) it = byHsn.insert(byHsn.end(), Hsn{hsn});
            it->taxable += t;
            it->local += g.cgst + g.sgst;
            it->igst += g.igst;
            it->cess += g.cess;
        }
        put("BG01", amount(round2(taxable)));
        put("BG02", amount(round2(cgst)));
        put("BG03", amount(round2(sgst)));
        put("BG04", amount(round2(igst)));
        put("BG05", amount(round2(cess)));
        put("BG06", amount(round2(cgst + sgst + igst + cess)));
        put("BG07", amount(total));
        put("BG08", amount(round2(exempt)));
        put("BG09", amount(ro));
        put("BG10", std::to_string(byHsn.size()));
        std::string h61, h62, h63, h64, h67;
        for (const Hsn& h : byHsn) {
            h61 += xb::padr(h.code, 10) + " ";
            h62 += amount(round2(h.taxable)) + " ";
            h63 += amount(round2(h.local)) + " ";
            h64 += amount(round2(h.igst)) + " ";
            h67 += amount(round2(h.cess)) + " ";
        }
        put("BG61", xb::rtrim(h61));
        put("BG62", xb::rtrim(h62));
        put("BG63", xb::rtrim(h63));
        put("BG64", xb::rtrim(h64));
        put("BG67", xb::rtrim(h67));
        billvars::fillFooter(header, lines);
        billvars::fillDairyFooter(lines);
        if (priceTotals()) billvars::fillFurtherFooter(lines, figures);
    }

    void section(const std::string& k) {
        double row = 0;
        PHEAD0(k, row);
    }

    bool breakDue() const { return mfbr < 72 && xb::prow() > mfbr - 1; }

    void pageBreak(int& page, double running) {
        put("E001", amount(round2(running)));
        section(breakKey);
        xb::eject();
        ++page;
        printedPage = page;
        prs::PG.set(Value::num(page));
        put("H047", std::to_string(page));
        put("H095", "Y");
        section(headerKey);
    }

    // One copy: header, lines, bottom rows, footer.
    void printCopy() {
        const ActiveGuard guard(this);
        if (mfln > 0)
            xb::printerOut(std::string("\x1b"
                                       "C") +
                           char(int(mfln)));
        int page = 1;
        printedPage = 1;
        prs::PG.set(Value::num(1));
        blankAll();
        fillFirm();
        fillHeader(page);
        makeQrImage();
        if (headerOnly()) {
            put("H200", "H");
            section(headerKey);
            return;
        }
        section(headerKey);
        const std::vector<Shown> shown = printedLines();
        double running = 0;
        printChallanRows(page, running);
        const bool specials = sw.has(sw.detail, "C342") || sw.has(sw.detail, "C343") || sw.has(sw.detail, "C344") ||
                              sw.has(sw.detail, "C345");
        for (size_t i = 0; i < shown.size(); ++i) {
            if (breakDue()) pageBreak(page, running);
            fillLine(shown[i], int(i + 1), i + 1 == shown.size());
            section(detailKey);
            put("H095", "N");
            running += shown[i].amount;
            printExtraRows(shown[i].row, page, running);
            printPackingRows(shown[i], page, running);
            printDairyRow(shown[i].row, page, running);
            printFurtherRows(shown[i].row, page, running);
            if (specials) {
                // One extra detail line per special detail ("~"-separated values of the line's BBH1).
                const std::vector<std::string> values = SPLIT0(xb::rtrim(text(shown[i].row, "BBH1")), "~");
                for (const std::string& v : values) {
                    if (xb::alltrim(v).empty()) continue;
                    if (breakDue()) pageBreak(page, running);
                    blankLine();
                    std::vector<std::string> p = SPLIT0(v, "|");
                    p.resize(4);
                    for (int k = 0; k < 4; ++k) put("C34" + std::to_string(2 + k), xb::alltrim(p[size_t(k)]));
                    section(detailKey);
                }
            }
        }
        printGoodsHeadRows(page, running);
        // The charge block at the foot of the page when asked for.
        if (xb::alltrim(rs::I_SDTL.text()) == "1" || sw.has(sw.detail, "C107")) {
            const int rows = int(charges.size());
            while (mfbr < 72 && xb::prow() + rows < mfbr - 2) {
                const int before = xb::prow();
                if (!subFooterKey.empty()) section(subFooterKey);
                if (xb::prow() == before) xb::qout("");
            }
        }
        for (const Charge& c : charges) {
            if (breakDue()) pageBreak(page, running);
            fillCharge(c);
            section(subKey);
        }
        prs::MFVX2.set(Value::str(""));
        fillBottom();
        printFooter(page, running);
    }

    // The footer starts at the page-break row (not when the format names B158, nor on a page
    // without breaks). A footer that shows the QR image starts early enough for the image to end
    // inside the page, on the next page when this one has no room left for it.
    void printFooter(int& page, double running) {
        const bool image = qrLines > 1 && sw.has(sw.footer, "H291");
        // The last printer row the footer may start after: its lines and the image's end on the
        // page's last line.
        const int room = image ? printPageLength() - 1 - sectionLines(footerKey) - (qrLines - 1) : 1 << 20;
        if (image && xb::prow() > room) pageBreak(page, running);
        if (!sw.has(sw.footer, "B158") && mfbr < 72)
            while (xb::prow() < std::min<double>(mfbr - 1, room)) xb::qout("");
        // The section printer brings a fixed footer down to the page-break row: no further.
        const double br = prs::MFBR.number();
        if (image) prs::MFBR.set(Value::num(std::min<double>(br, room)));
        section(footerKey);
        prs::MFBR.set(Value::num(br));
    }

    // The long description rows (prodn) of the line's item.
    static std::vector<std::string> longRowsOf(const Row& l) {
        std::vector<std::string> rows;
        areas::OpenIfNeeded open("prodn", "prodn");
        areas::Keep keep;
        if (!keep.select("prodn")) return rows;
        keep.keep(xb::currentArea());
        xb::dbSetOrder(1);
        const std::string item = xb::padr(xb::alltrim(text(l, "BIC")), 5);
        for (xb::dbSeek(Value::str(item), 1); !xb::eof() && xb::fieldGet("IIC").s() == item; xb::dbSkip())
            if (!xb::deleted()) rows.push_back(xb::rtrim(xb::fieldGet("D1").s()));
        return rows;
    }
    // A long description row: C411 "Y" while they print, C412 the row; none: "N" and blank.
    static void putLongRow(const std::string* row) {
        put("C411", row ? "Y" : "N");
        put("C412", row ? *row : std::string(" "));
    }

    // The raw-material rows (rawfile, the formula's rows) of the line's order.
    static std::vector<Row> rawRowsOf(const Row& l) {
        std::vector<Row> rows;
        const std::string ref = xb::alltrim(text(l, "OREC1"));
        if (ref.empty() || ref == "f") return rows;
        areas::OpenIfNeeded open("rawfile", "oen5");
        areas::Keep keep;
        if (!keep.select("rawfile")) return rows;
        keep.keep(xb::currentArea());
        xb::dbSetOrder(1);
        const std::string key = xb::padr(ref, 11);
        for (xb::dbSeek(Value::str(key), 1); !xb::eof() && xb::fieldGet("OEN").s() == key; xb::dbSkip())
            if (!xb::deleted() && xb::alltrim(xb::fieldGet("ACT").s()) != "B") rows.push_back(currentRow());
        return rows;
    }
    // A raw-material row, the serial-th: C401 item, C402 serial, C403 name, C404 composition %, C405
    // the price when ordered, C406 the current price, C407 the row's rate variation; none: blank.
    static void putRawRow(const Row* r, size_t serial) {
        if (!r) {
            for (const char* n : {"C401", "C402", "C403", "C404", "C405", "C406", "C407"}) put(n, " ");
            return;
        }
        put("C401", xb::alltrim(text(*r, "IIC")));
        put("C402", std::to_string(serial));
        put("C403", xb::rtrim(text(*r, "IIN")));
        put("C404", xb::strNum(num(*r, "RAWC"), 6, 2));
        put("C405", amount(num(*r, "PPR")));
        put("C406", amount(num(*r, "CPR")));
        put("C407", amount(num(*r, "NETVAR")));
    }

    // The extra detail lines a format asks for after a line, each with the lines' page breaks:
    // the long description when the detail section names C411 or C412, the raw materials when it
    // names one of C401..C407.
    void printExtraRows(const Row& l, int& page, double running) {
        if (sw.has(sw.detail, "C411") || sw.has(sw.detail, "C412")) {
            for (const std::string& r : longRowsOf(l)) {
                if (breakDue()) pageBreak(page, running);
                putLongRow(&r);
                section(detailKey);
            }
            putLongRow(nullptr);
        }
        const char* const raw[] = {"C401", "C402", "C403", "C404", "C405", "C406", "C407"};
        if (std::any_of(std::begin(raw), std::end(raw), [&](const char* n) { return sw.has(sw.detail, n); })) {
            const std::vector<Row> rows = rawRowsOf(l);
            for (size_t i = 0; i < rows.size(); ++i) {
                if (breakDue()) pageBreak(page, running);
                putRawRow(&rows[i], i + 1);
                section(detailKey);
            }
            putRawRow(nullptr, 0);
        }
    }

    // The packing rows of a line (owner "q" sale, "p" purchase + bill key + line) as the text C232
    // prints: the lot and its second description, then the key, coupon and colour, blank parts
    // left out.
    std::vector<std::string> packingRowsOf(const Shown& s) const {
        std::vector<std::string> rows;
        areas::OpenIfNeeded open("packing", "pack1");
        areas::Keep keep;
        if (!keep.select("packing")) return rows;
        keep.keep(xb::currentArea());
        SETORDER("ROEN");
        const auto field = [](const char* f) { return xb::alltrim(xb::fieldGet(f).s()); };
        for (const std::string& ent : s.ents) {
            const std::string owner = xb::padr((sale ? "q" : "p") + text(s.row, "BBN") + ent, 11);
            for (xb::dbSeek(Value::str(owner), 1); !xb::eof() && xb::fieldGet("ROEN").s() == owner; xb::dbSkip()) {
                if (xb::deleted()) continue;
                std::string t = field("LOTDS");
                const std::string second = field("LOTDS1");
                if (!second.empty()) t += (t.empty() ? "" : " ") + second;
                for (const auto& [label, f] :
                     {std::pair{" Key:", "KEYNO"}, {" Coupon:", "COUPEN"}, {" Colour:", "COLOUR1"}})
                    if (!field(f).empty()) t += label + field(f);
                rows.push_back(xb::alltrim(t));
            }
        }
        return rows;
    }
    // Business "g" formats naming C232: one extra detail line a packing row, with the lines' page
    // breaks.
    void printPackingRows(const Shown& s, int& page, double running) {
        if (!sw.has(sw.detail, "C232") || xb::alltrim(rs::MFCODE.text()) != "g") return;
        const std::vector<std::string> rows = packingRowsOf(s);
        for (const std::string& r : rows) {
            if (breakDue()) pageBreak(page, running);
            blankLine();
            put("C232", r);
            section(detailKey);
        }
        if (!rows.empty()) put("C232", " ");
    }

    // A header naming H049 or H050: before the lines, one detail row a challan of the bill, H049
    // and H050 its number and date; the header's own values (the first challan) after them.
    void printChallanRows(int& page, double running) {
        if (!sw.has(sw.header, "H049") && !sw.has(sw.header, "H050")) return;
        const std::vector<billvars::Challan> challans = billvars::challansOf(text(header, "BBN"), sale);
        for (const billvars::Challan& c : challans) {
            if (breakDue()) pageBreak(page, running);
            blankLine();
            put("H049", c.number);
            put("H050", c.date);
            section(detailKey);
        }
        put("H049", challans.empty() ? std::string() : challans[0].number);
        put("H050", challans.empty() ? std::string() : challans[0].date);
    }

    // A header naming HM01 or a detail section naming C093: after a dairy line, a detail row of
    // its dairy figures (CM01..CM09) and the text C093, the line's other variables blank.
    void printDairyRow(const Row& l, int& page, double running) {
        if (!sw.has(sw.header, "HM01") && !sw.has(sw.detail, "C093")) return;
        if (!billvars::isDairyLine(l)) return;
        if (breakDue()) pageBreak(page, running);
        blankLine();
        billvars::fillDairyLine(l);
        put("C093", billvars::dairyRowText(l));
        section(detailKey);
        put("C093", " ");
    }

    // After a line, a detail row for each further group the detail names, the line's other
    // variables blank: its item's quantities this month and this year (C135, C136); the
    // price-table rates on the day before the bill's date and on it with the values of the line's
    // quantity (C158..C161); the line's excise value, bag weight and item detail (C132, C127,
    // C353); the stock held of its item before the bill's date, its rate and value at first-in
    // first-out cost (C113 with C111, C112).
    void printFurtherRows(const Row& l, int& page, double running) {
        static const std::vector<std::pair<bool (Printer::*)() const, std::vector<const char*>>> groups = {
            {&Printer::soldRows, {"C135", "C136"}},
            {&Printer::priceRows, {"C158", "C159", "C160", "C161"}},
            {&Printer::exciseRows, {"C132", "C127", "C353"}},
            {&Printer::heldRows, {"C111", "C112", "C113"}}};
        if (!soldRows() && !priceRows() && !exciseRows() && !heldRows()) return;
        const Row item = Tables::seek("product", "IIC", text(l, "BIC"));
        for (const auto& [on, names] : groups) {
            if (!(this->*on)()) continue;
            if (breakDue()) pageBreak(page, running);
            blankLine();
            billvars::fillFurtherLine(l, item, figures[text(l, "BIC")]);
            // Only the group's own figures print on its row.
            for (const auto& [other, otherNames] : groups)
                if (other != on)
                    for (const char* n : otherNames) put(n, " ");
            section(detailKey);
        }
        for (const auto& g : groups)
            for (const char* n : g.second) put(n, " ");
    }

    // A detail section naming C224: after the lines, the bill's goods heads with their amounts,
    // three to a detail row.
    void printGoodsHeadRows(int& page, double running) {
        if (!sw.has(sw.detail, "C224")) return;
        for (const std::string& r : billvars::goodsHeadRows(lines, 3)) {
            if (breakDue()) pageBreak(page, running);
            blankLine();
            put("C224", r);
            section(detailKey);
        }
        put("C224", " ");
    }

    // Blanks the line variables before a special-detail line.
    static void blankLine() {
        for (const BillVar& v : billVariables())
            if (v.name[0] == 'C') put(v.name, " ");
    }
};

}  // namespace

void declareBillPrintRunState() {
    declarePrintRunState();
    for (const xb::Var* v : {&bps::YONC, &bps::QPORT0, &bps::Q_PF, &bps::BILLF, &bps::BILLG})
        if (!v->exists()) v->setPublic(Value::str(""));
    if (!bps::PH401.exists()) bps::PH401.setPublic(Value::num(1));
    if (!bps::MFLN.exists()) bps::MFLN.setPublic(Value::num(0));
    if (!rs::SBBN.exists()) rs::SBBN.setPublic(Value::str(""));
}

std::string vintrelArgument(const std::string& qrText, const std::string& file, const std::string& width,
                            const std::string& height) {
    return qrText + "|" + file + "|" + width + "|" + height;
}

namespace {

// Leaves crforms on the row of the format key (4 characters); false when there is none.
bool standOnFormat(const std::string& key) {
    if (key.size() < 4) return false;
    areas::Keep keep;  // the caller's selected area only: crforms stays on the row
    if (!areas::select("crforms")) return false;
    SETORDER("FCO");
    return xb::dbSeek(Value::str(key.substr(0, 4)), 0);
}

// The bill on the built-in layout of the edition, copies PH401 on one output (opened and closed
// here when open); edition "A" has none for a purchase bill.
// Edition "K"'s menu of what to print of a sale bill on the built-in layout: 1 the bill, 2 to 5
// the documents of the documents menu; 0 after Esc.
int editionKDocument() {
    const std::string saved = xb::saveScreen(9, 26, 16, 56);
    BOX(9, 26, 15, 54);
    std::vector<Value> prompts;
    const char* const texts[] = {"Sales Bill   ", "Insurance declaration", "Gate Pass     ", "Policy wise bills stmt",
                                 "Form-18 wise bills stmt"};
    for (int i = 0; i < 5; ++i) prompts.push_back(Value::str(std::to_string(10 + i) + "|28|" + texts[i] + "|"));
    const int c = MENUCH(Value::array(prompts), 1, false);
    xb::restScreen(9, 26, 16, 56, saved);
    return c;
}

// The built-in layout of the edition: edition "A"'s on the page chosen; edition "K"'s sale bill
// of kind "1" on the 6-inch page, else of kind "2" (with its document menu where the firm prints
// insurance declarations).
bool builtInLayout(bool sale, bool printing, bool open, bool sixInch = false) {
    // Edition "A"'s layout prints sale bills only: a purchase bill of either edition prints on the
    // purchase layout of edition "K".
    const bool editionK = xb::alltrim(rs::MVL.text()) != "A" || !sale;
    // Edition "K" offers the bill's documents where the firm prints insurance declarations.
    if (sale && editionK && !sixInch &&
        (xb::alltrim(rs::MVL0.text()) == "C" || xb::alltrim(rs::I_FORM.text()) == "1")) {
        const int c = editionKDocument();
        if (c == 0) return false;
        if (c > 1) {
            printBillDocument(c, xb::alltrim(rs::SBBN.text()));
            return true;
        }
    }
    const int copies = std::max(1, int(bps::PH401.number()));
    if (open) OPRINT("0");
    bool ok = true;
    for (int c = 0; c < copies && ok; ++c)
        ok = editionK ? KSPRG(sixInch ? "1" : "2", printing) : ASPRG(printing, sixInch);
    if (open) OPRINT("1");
    return ok;
}

}  // namespace

bool USPRG(bool printing) {
    declareBillPrintRunState();
    try {
        billVariables();
    } catch (const std::runtime_error& e) {
        WARN(23, e.what());
        return false;
    }
    Printer p;
    p.sale = xb::alltrim(rs::O_PRG.text()) != "2";
    p.printing = printing;
    p.code = p.sale ? "001" : "009";
    const std::string yonc = xb::upper(xb::alltrim(bps::YONC.text()));
    struct RestoreGst {
        std::string v;
        ~RestoreGst() { rs::F_GSTSYS.set(Value::str(v)); }
    } restoreGst{rs::F_GSTSYS.text()};
    Tables t;
    for (const auto& [alias, index] : {std::pair{"crforms", "crforms"},
                                       {"chforms", "chforms"},
                                       {"cvforms", "cvforms"},
                                       {"master", "mce"},
                                       {"customer", "ccc"},
                                       {"product", "xiic"},
                                       {"sysfirm", "sysfirm"},
                                       {"area", "ace"},
                                       {"area1", "ace1"},
                                       {"nara1", "nara1"},
                                       {"nara", "nara"}})
        if (!t.need(alias, index)) return false;
    if (!(p.sale ? t.need("btemp", "bbn1") && t.need("bills", "bbn")
                 : t.need("pbtemp", "pbbn1") && t.need("pbills", "pbbn")))
        return false;
    std::string key = xb::alltrim(bps::QPORT0.text());
    if (yonc == "B" || yonc == "F") {
        key = p.code;
        bool ready = false;
        BRFORMAT(key, bps::Q_PF.text().empty() ? std::string(" ") : bps::Q_PF.text(), ready);
        if (!ready) return false;
    } else if (key != "DEF" && key != "DEFAULT" && !standOnFormat(key)) {
        return false;
    }
    if (key == "DEF" || key == "DEFAULT") return builtInLayout(p.sale, printing, yonc == "R" || yonc == "B");
    p.key = key.substr(0, 4);
    if (!standOnFormat(p.key)) return false;
    CHKVAR(p.key);
    p.readFormat();
    if (!p.readBill()) return false;
    p.reportUnknownNames();
    ENG();
    const int copies = std::max(1, int(bps::PH401.number()));
    const bool openHere = yonc == "R" || yonc == "B";
    // The copies go to one output, each from its own page.
    if (openHere) OPRINT("0");
    // A header-only format (business "f" under H199) prints its header once.
    for (int c = 0; c < (p.headerOnly() ? 1 : copies); ++c) {
        if (c > 0) xb::eject();
        p.printCopy();
        if (p.sale && (printing || xb::alltrim(rs::MVL00.text()) == "M")) billrows::advancePrintCounter(p.sale);
    }
    if (openHere) OPRINT("1");
    return true;
}

bool USPRG() { return USPRG(!rs::SCN1.isTrue()); }

namespace {

// Entry n (1-based) of the by-pass settings of a sales series: digit n of the customer row
// "jjs0" + series character (letters lower case; digits the character 140 places above).
int bypassEntry(const std::string& series, int n) {
    if (series.empty()) return 0;
    const unsigned char s = static_cast<unsigned char>(series[0]);
    const char ch = s <= '9' ? char(s + 140) : char(std::tolower(s));
    Tables t;
    if (!t.need("customer", "ccc")) return 0;
    const Row r = Tables::seek("customer", "CCC", std::string("jjs0") + ch);
    if (r.empty() || text(r, "CCC") != xb::padr(std::string("jjs0") + ch, long(text(r, "CCC").size()))) return 0;
    const std::string all = text(r, "CA1") + text(r, "CA2") + text(r, "CGM");
    if (int(all.size()) < n || !std::isdigit(static_cast<unsigned char>(all[size_t(n - 1)]))) return 0;
    return all[size_t(n - 1)] - '0';
}

const char* const kChoices[] = {"Ignore", "Default", "View", "Disk", "SMS", "Email", "Print"};

// The choice on row 23 from column 40; 0 after Esc.
int chooseOutput(const std::string& billText, int preset) {
    xb::dispOutAt(23, 0, xb::padr(billText, 40));
    xb::dispOutAt(24, 0,
                  xb::padr("To Fix option-Others->Bypass Entries->Prnt(70)->Set No for default choice", xb::kCols));
    int at = preset - 1;
    for (;;) {
        int col = 40;
        for (int i = 0; i < 7; ++i) {
            xb::dispOutAt(23, col, kChoices[i], i == at ? "N/W" : "");
            col += int(std::char_traits<char>::length(kChoices[i])) + 1;
        }
        const int k = xb::inkeyWait(0);
        if (k == xb::K_ESC) return 0;
        if (k == xb::K_ENTER) return at + 1;
        if (k == xb::K_RIGHT) at = (at + 1) % 7;
        if (k == xb::K_LEFT) at = (at + 6) % 7;
        for (int i = 0; i < 7; ++i)
            if (k < 256 && std::toupper(k) == kChoices[i][0] && (i != 5 || k == 'E' || k == 'e')) at = i;
    }
}

}  // namespace

void BILLPRNT() {
    declareBillPrintRunState();
    areas::Keep keep;
    if (!keep.select("btemp") || xb::eof()) return;
    const std::string series = xb::fieldGet("BTI").s(), bbn = xb::fieldGet("BBN").s();
    const double number = xb::fieldGet("BNK").n();
    const std::string date = DTFORMAT(xb::fieldGet("BDE").s());
    const std::string party = xb::fieldGet("BSC").s(), billDate = xb::fieldGet("BDE").s();
    const std::string shown =
        (std::isalnum(static_cast<unsigned char>(series.empty() ? ' ' : series[0])) ? xb::upper(series)
                                                                                    : std::string()) +
        "-" + trimNum(number, 0);
    const std::string billText = "Bill No: " + shown + " Dtd:" + date;
    int preset = bypassEntry(series, 70) + 1;
    if (preset > 7) preset = 1;
    if (bypassEntry(series, 72) > 0) xb::keyboard("\r");
    int choice = chooseOutput(billText, preset);
    if (choice == 5) {
        std::string message = "Dear Customer, your billNo:" + shown + " dtd:" + mailDate(billDate) +
                              " Amount:" + trimNum(xb::fieldGet("BTOT").n(), 2) +
                              " has been generated,Plz acknowledge.";
        SMSLINE(party, message);
    }
    if (xb::alltrim(rs::Z_NEXT.text()) == "S" || choice == 5) choice = 1;
    if (choice <= 1) return;
    if (choice == 6 && !EMAILGET()) return;
    int copies = std::max(1, bypassEntry(series, 71));
    if (choice == 7 && bypassEntry(series, 71) > 0 && xb::alltrim(rs::MF_TYPE.text()) != "1") {
        bool esc = false;
        copies = askCount("Enter No. of Copies", "'999'", copies, esc);
        if (esc) return;
    }
    rs::SBBN.set(Value::str(bbn));
    rs::O_PRG.set(Value::str("1"));
    const std::string viewFile = viewPrintFile();
    const std::string control = rs::PCONTROL.text();
    const bool desktop = xb::alltrim(rs::PRNTYPE.text()) == "1" || xb::alltrim(rs::PRNTYPE.text()) == "3";
    bool mailed = false;
    for (int c = 0; c < copies; ++c) {
        bps::PH401.set(Value::num(1));
        if (choice >= 3) {
            std::string key = "001";
            bool ready = false;
            BRFORMAT(key, " ", ready);
            if (!ready) break;
            bps::QPORT0.set(Value::str(key));
        } else {
            bps::QPORT0.set(Value::str(xb::alltrim(rs::MVL.text()) == "A" ? "0018" : "0017"));
        }
        bps::YONC.set(Value::str("R"));
        std::string file;
        if (choice == 2 || choice == 3 || (choice == 7 && desktop)) file = viewFile;
        std::string pdf;
        if (choice == 6) {
            MailItem mail;
            mail.name = xb::alltrim(series) + "_" + trimNum(number, 0);
            mail.party = party;
            mail.date = mailDate(billDate);
            if (!EMAILLIN(mail, false, file)) continue;
            mailed = true;
        }
        if (choice == 4) {
            bool disk = false;
            std::string kind = rs::PCONTROL.text();
            file = xb::alltrim(series) + "_" + trimNum(number, 0);
            DISKF(file, disk, kind, pdf, file);
            xb::setPrinterTo("");
            if (!disk || file.empty()) break;
        }
        rs::SCN1.set(Value::logic(!file.empty()));
        rs::MFNAME.set(Value::str(file));
        const bool printed = USPRG(choice == 7);
        // A print file that was not made whole (its box named it) leaves the earlier file of the
        // name: nothing is shown, made into a PDF or mailed of that one.
        if (!file.empty() && (!printed || !printFileMade())) {
            rs::SCN1.set(Value::logic(false));
            if (choice == 6) mailed = false;
            break;
        }
        if (choice == 2 || choice == 3) DVIEW(file);
        if (choice == 7 && desktop) {
            std::string why;
            if (!runPagrel(file, xb::alltrim(rs::PRNTYPE.text()), xb::alltrim(rs::PRNNAME.text()),
                           xb::alltrim(rs::MPFONT.text()), &why))
                WARN(23, why);
        }
        if ((choice == 4 || choice == 6) && xb::alltrim(rs::PCONTROL.text()) == "3") {
            std::string why;
            if (!runPagrel(file, "2", xb::alltrim(rs::PDFDRIVER.text()), xb::alltrim(rs::MPFONT.text()), &why))
                BWARN(23, "PDF file not made: " + (pdf.empty() ? why : pdf + " (" + why + ")"));
        }
        rs::SCN1.set(Value::logic(false));
    }
    // The mails of the copies go together.
    if (mailed) EMAILTXT();
    // The kind asked for a disk file is that file's: a later print to the printer must not go
    // the PDF way (into the work folder's file, never to the printer).
    if (choice == 4) rs::PCONTROL.set(Value::str(control));
}

void FPRINT() {
    declareBillPrintRunState();
    areas::Keep keep;
    if (!keep.select("btemp") || xb::eof()) return;
    // A series without a user format prints on the built-in layout.
    const bool builtIn = xb::fieldGet("TACT").s() == "N";
    rs::SBBN.set(Value::str(xb::fieldGet("BBN").s()));
    rs::O_PRG.set(Value::str("1"));
    // The paper of the built-in layout: edition "A" prints on the 6-inch page; the others ask.
    bool sixInch = true;
    if (builtIn && xb::alltrim(rs::MVL.text()) != "A") {
        std::string size;
        while (size != "1" && size != "2") {
            size = BWARN(23, "Press <1>=Paper 10 by 6 inches <2>=Paper 10 by 12 inches");
            if (xb::lastKey() == xb::K_ESC) return;
        }
        sixInch = size == "1";
    }
    const std::string answer = xb::upper(BWARN(23, "Press <Y>=bill-view <D>=Diskfile <C>=For multiple copies"));
    int copies = 1;
    std::string file;
    const std::string kind = rs::PCONTROL.text();
    if (answer == "C") {
        bool esc = false;
        copies = askCount("Enter No. of copies: ", "'99'", 1, esc);
        if (esc) return;
    } else if (answer == "Y") {
        file = viewPrintFile();
    } else if (answer == "D") {
        bool disk = false;
        std::string control = rs::PCONTROL.text(), pdf;
        DISKF(file, disk, control, pdf);
        xb::setPrinterTo("");
        if (!disk) return;
    } else {
        return;
    }
    bps::PH401.set(Value::num(1));
    bps::QPORT0.set(Value::str("001"));
    for (int c = 0; c < copies; ++c) {
        rs::SCN1.set(Value::logic(!file.empty()));
        rs::MFNAME.set(Value::str(file));
        bps::YONC.set(Value::str(c == 0 ? "B" : "R"));
        if (!(builtIn ? builtInLayout(true, file.empty(), true, sixInch) : USPRG(file.empty()))) break;
        if (c + 1 < copies && xb::inkey() == xb::K_ESC) break;
    }
    if (!file.empty()) DVIEW(file);
    rs::SCN1.set(Value::logic(false));
    if (answer == "D") rs::PCONTROL.set(Value::str(kind));  // the disk file's kind was its own
}

namespace {

xb::Value pUSPRG(xb::Args&) { return Value::logic(USPRG()); }

// The group procedures stored formats name: each fills its group of variables again from the
// bill being printed (the printer has filled them before the section; a format calling one gets
// the same values). Outside a bill print they do nothing and give .F.
template <void (*fill)(Printer&)>
xb::Value groupProc(xb::Args&) {
    Printer* p = activePrinter();
    if (!p) return Value::logic(false);
    fill(*p);
    return Value::logic(true);
}
void headerGroup(Printer& p) {
    p.fillFirm();
    p.fillHeader(p.printedPage);
}
void chargeGroup(Printer& p) {
    if (p.currentCharge) p.fillCharge(*p.currentCharge);
}
void lineGroup(Printer& p) {
    if (p.current.line) p.fillLine(*p.current.line, p.current.serial, p.current.last);
}
void totalsGroup(Printer& p) { p.fillBottom(); }
// The dairy averages: no table of this system holds dairy lines, so they print blank.
void dairyGroup(Printer&) {
    for (const BillVar& v : billVariables())
        if (v.name.rfind("BM", 0) == 0) put(v.name, " ");
}
// The raw-material and long-description groups of the line being printed, from their first
// rows (the printer prints every row as an extra detail line when the format names the group).
void rawGroup(Printer& p) {
    if (!p.current.line) return;
    const std::vector<Row> rows = Printer::rawRowsOf(p.current.line->row);
    Printer::putRawRow(rows.empty() ? nullptr : &rows[0], 1);
}
void longGroup(Printer& p) {
    if (!p.current.line) return;
    const std::vector<std::string> rows = Printer::longRowsOf(p.current.line->row);
    Printer::putLongRow(rows.empty() ? nullptr : &rows[0]);
}

const xb::ProcDef kBillPrintProcDefs[] = {
    {"USPRG", pUSPRG, xb::PROC_NOT_FROM_TEXT},
    {"BILLPRNT", xb::adapt<BILLPRNT>, xb::PROC_NOT_FROM_TEXT},
    {"FPRINT", xb::adapt<FPRINT>, xb::PROC_NOT_FROM_TEXT},
    {"USPRG1", groupProc<headerGroup>},
    {"USPRG2", groupProc<chargeGroup>},
    {"USPRG_C", groupProc<lineGroup>},
    {"USPRG11", groupProc<totalsGroup>},
    {"USPRG12", groupProc<dairyGroup>},
    {"USPRG13", groupProc<rawGroup>},
    {"USPRG14", groupProc<longGroup>},
    {"USPRG15", groupProc<lineGroup>},
    {"USPRG_1", groupProc<lineGroup>},
};

}  // namespace

const xb::ProcTable kBillPrintProcs = kBillPrintProcDefs;

}  // namespace kx
