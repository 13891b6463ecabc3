// GSTR2A: the portal's GSTR-2A (or GSTR-4A) rows compared with the purchase bills.
#include "returns/gstr2a.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

#include "core/csv.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "print/output.h"
#include "returns/gstr1files.h"
#include "returns/returntables.h"
#include "returns/rowwriter.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "sales/purchase.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

// The columns (1-based) of the portal's sheets.
struct Columns {
    int gstin, supplier, number, date, value, rate, taxable, igst, cgst, sgst, cess;
};
// The GSTR-4A sheet has the GSTIN in column 3, and its value and rate are both read from column 9.
constexpr Columns k2a{1, 2, 3, 5, 6, 9, 10, 11, 12, 13, 14};
constexpr Columns k4a{3, 2, 5, 7, 9, 9, 10, 11, 12, 13, 14};
// A line with fewer cells than this is skipped, but the first data line must have them all or the
// file is refused. Data starts on the file's fourth line.
constexpr size_t kColumns = 14;
constexpr size_t kFirstRow = 4;

// Commas and spaces are removed before strtod, so "1,23,456.50" reads as 123456.5. Text that is
// not a number reads as 0.
double amount(const std::string& cell) {
    std::string t;
    for (char c : cell)
        if (c != ',' && c != ' ') t += c;
    return std::strtod(t.c_str(), nullptr);
}

bool digits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Rounds to two decimals, e.g. 12.3456 gives 12.35.
double paise(double v) { return std::round(v * 100) / 100; }

// The supplier's invoice of a purchase: series and number run together ("DS" and 101: "DS101").
std::string invoiceOf(std::string series, double number) {
    // A series of "%%" counts as none. The number is printed with no decimals, so 101.0 gives
    // "101".
    series = xb::alltrim(series);
    if (series == "%%") series.clear();
    char n[32];
    std::snprintf(n, sizeof n, "%.0f", number);
    return series + n;
}

// Trims, keeps at most 20 characters, then trims again. Both portal numbers and book invoices pass
// through it, so they compare alike.
std::string cut20(const std::string& s) { return xb::alltrim(xb::left(xb::alltrim(s), 20)); }

// "20260412" gives "12/04/26"; text of any other length is returned as it is.
std::string displayDate(const std::string& ymd) {
    return ymd.size() == 8 ? ymd.substr(6, 2) + "/" + ymd.substr(4, 2) + "/" + ymd.substr(2, 2) : ymd;
}

std::string money(double v) {
    char b[32];
    // Adding 0.0 turns a negative zero into a positive one, so "-0.00" is never written.
    std::snprintf(b, sizeof b, "%.2f", paise(v) + 0.0);
    return b;
}

}  // namespace

// Splits on '/' when the text has one, else on '-'. Exactly three all-digit parts are needed. A
// one-digit day or month gets a leading 0 and a two-digit year gets "20", so "5/4/21" gives
// "20210405". The day is only checked to be 1 to 31, for any month.
bool portalDate(std::string_view textIn, std::string& ymd) {
    const std::string text = xb::alltrim(textIn);
    std::vector<std::string> parts = SPLIT0(text, text.find('/') != std::string::npos ? "/" : "-");
    if (parts.size() != 3) return false;
    for (std::string& p : parts) {
        p = xb::alltrim(p);
        if (!digits(p)) return false;
    }
    std::string d = parts[0], m = parts[1], y = parts[2];
    if (d.size() == 1) d = "0" + d;
    if (m.size() == 1) m = "0" + m;
    if (y.size() == 2) y = "20" + y;
    if (d.size() != 2 || m.size() != 2 || y.size() != 4) return false;
    const int dn = std::atoi(d.c_str()), mn = std::atoi(m.c_str()), yn = std::atoi(y.c_str());
    if (yn < 2016 || yn > 2099 || mn < 1 || mn > 12 || dn < 1 || dn > 31) return false;
    ymd = y + m + d;
    return true;
}

// rows is cleared first; when a message is returned it keeps the rows read before the bad line.
std::string readPortalRows(std::string_view text, bool gstr4a, const std::string& file, std::vector<PortalRow>& rows) {
    rows.clear();
    const std::vector<std::vector<std::string>> lines = readCsvText(text);
    if (lines.size() < kFirstRow) return "Invalid no. of rows in " + file;
    if (lines[kFirstRow - 1].size() < kColumns) return "Invalid no. of columns in " + file;
    const Columns& c = gstr4a ? k4a : k2a;
    for (size_t i = kFirstRow - 1; i < lines.size(); ++i) {
        const std::vector<std::string>& l = lines[i];
        if (l.size() < kColumns) continue;
        const auto cell = [&](int col) { return xb::alltrim(l[size_t(col - 1)]); };
        PortalRow r;
        r.gstin = xb::upper(cell(c.gstin));
        r.number = cut20(cell(c.number));
        // For GSTR-2A, a line with no GSTIN or a number ending in "-total" (in any case) is a
        // subtotal and is skipped.
        if (!gstr4a) {
            const std::string n = xb::lower(r.number);
            if (r.gstin.empty() || (n.size() >= 6 && n.compare(n.size() - 6, 6, "-total") == 0)) continue;
        }
        if (!portalDate(cell(c.date), r.date)) {
            // i is 0-based from the first line of the text, so i + 1 is the line number in the
            // file, padded on the left to width 6.
            const std::string no = std::to_string(i + 1);
            return "Invalid invoice date format on row no. " + std::string(no.size() < 6 ? 6 - no.size() : 0, ' ') +
                   no + " in " + file;
        }
        r.supplier = cell(c.supplier);
        r.value = amount(cell(c.value));
        r.rate = amount(cell(c.rate));
        r.taxable = amount(cell(c.taxable));
        r.igst = amount(cell(c.igst));
        r.cgst = amount(cell(c.cgst));
        r.sgst = amount(cell(c.sgst));
        r.cess = amount(cell(c.cess));
        rows.push_back(std::move(r));
    }
    return {};
}

void compareGstr2a(std::vector<PortalRow>& rows, const std::vector<BookSupplier>& suppliers,
                   std::vector<BookBill>& bills) {
    // The invoices: the rows of one GSTIN, number and date.
    std::map<std::string, std::vector<PortalRow*>> invoices;
    // Portal lines with the same GSTIN, number and date, one per rate, form one invoice that is
    // flagged as a whole. The pointers stay valid because rows is not resized in this function.
    for (PortalRow& r : rows) invoices[r.gstin + "|" + r.number + "|" + r.date].push_back(&r);
    std::map<std::string, std::vector<const BookSupplier*>> byGstin;
    // Suppliers are grouped by trimmed, upper-case GSTIN. Several accounts may share one GSTIN,
    // and billsOf gathers the bills of all of them.
    for (const BookSupplier& s : suppliers) byGstin[xb::upper(xb::alltrim(s.gstin))].push_back(&s);
    const auto portalTax = [](const std::vector<PortalRow*>& inv) {
        double t = 0;
        for (const PortalRow* r : inv) t += r->tax();
        return paise(t);
    };
    const auto flag = [](std::vector<PortalRow*>& inv, char f) {
        for (PortalRow* r : inv) r->flag = f;
    };
    const auto billsOf = [&](const std::string& gstin) {
        std::vector<BookBill*> out;
        auto s = byGstin.find(gstin);
        if (s == byGstin.end()) return out;
        std::set<std::string> codes;
        for (const BookSupplier* b : s->second) codes.insert(b->code);
        for (BookBill& b : bills)
            if (codes.count(b.party)) out.push_back(&b);
        return out;
    };
    // Both amounts are rounded before subtracting, and the difference is rounded again, so noise
    // below a paisa never tips the limits below.
    const auto apart = [](double a, double b) { return paise(std::fabs(paise(a) - paise(b))); };

    // First pass: the supplier's bill of the invoice number.
    for (auto& [key, inv] : invoices) {
        PortalRow& first = *inv.front();
        auto s = byGstin.find(first.gstin);
        // A GSTIN that no supplier account carries is flagged 'G' on every line of the invoice.
        if (s == byGstin.end()) {
            flag(inv, 'G');
            continue;
        }
        BookBill* found = nullptr;
        // The first bill with the same cut invoice number is taken, even if an earlier invoice
        // already marked it.
        for (BookBill* b : billsOf(first.gstin))
            if (cut20(b->invoice) == first.number) {
                found = b;
                break;
            }
        // The invoice keeps 'I' for the next passes and takes the book name of the GSTIN's first
        // supplier account, when that name is not empty.
        if (!found) {
            for (PortalRow* r : inv) {
                if (!s->second.front()->name.empty()) r->supplier = s->second.front()->name;
                r->flag = 'I';
            }
            continue;
        }
        // A tax gap above 1.00 marks the bill "2" and flags the lines 'T', e.g. 180.00 on the
        // portal against 181.50 in the books; a gap up to 1.00 gives "1" and 'Y'.
        const bool differs = apart(portalTax(inv), found->tax) > 1.0 + 1e-9;
        found->mark = differs ? "2" : "1";
        flag(inv, differs ? 'T' : 'Y');
    }
    // Second pass: one bill of the supplier of the invoice date whose tax is within 2.
    for (auto& [key, inv] : invoices) {
        PortalRow& first = *inv.front();
        if (first.flag != 'I') continue;
        BookBill* only = nullptr;
        int count = 0;
        for (BookBill* b : billsOf(first.gstin))
            if (b->mark.empty() && b->date == first.date && apart(portalTax(inv), b->tax) < 2.0 - 1e-9) {
                only = b;
                ++count;
            }
        if (count == 1) {
            only->mark = "1";
            flag(inv, 'Y');
        }
    }
    // Third pass: the invoice in the books under any supplier.
    for (auto& [key, inv] : invoices) {
        PortalRow& first = *inv.front();
        if (first.flag != 'I') continue;
        const BookBill* only = nullptr;
        int count = 0;
        for (const BookBill& b : bills)
            if (cut20(b.invoice) == first.number && b.date == first.date) {
                only = &b;
                ++count;
            }
        // One bill with this number and date under some other supplier account, with tax within
        // 2.00, turns the flag to 'G'. That bill is not marked.
        if (count == 1 && apart(portalTax(inv), only->tax) < 2.0 - 1e-9) flag(inv, 'G');
    }
}

std::string gstr2aMismatches(const std::vector<PortalRow>& rows) {
    std::vector<std::string> lines = {"INVDT,INVNO,GSTIN,supplier,INVAMT,TAXRATE,TAXABLE,igst,CGST,SGST,CESS"};
    for (const PortalRow& r : rows) {
        // Matched invoices are left out; 'I' falls through to the last reason.
        if (r.flag == 'Y') continue;
        const char* why = r.flag == 'G'   ? "GSTIN Not found in Supplier Master"
                          : r.flag == 'T' ? "Tax amount differs"
                                          : "Not found in purchase invoices";
        lines.push_back(csvRow({displayDate(r.date), r.number, r.gstin, r.supplier, money(r.value), money(r.rate),
                                money(r.taxable), money(r.igst), money(r.cgst), money(r.sgst), money(r.cess), why}));
    }
    return joinLines(lines);
}

namespace {

// Customer records that are not deleted and whose CDL field starts with a 15-character GSTIN
// become suppliers. Their names are then looked up by code in master, order 1; a code not found
// keeps an empty name.
std::vector<BookSupplier> bookSuppliers() {
    std::vector<BookSupplier> out;
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("customer"));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted()) continue;
        const std::string gstin = xb::upper(xb::alltrim(xb::left(ftext("CDL"), 15)));
        if (gstin.size() != 15) continue;
        BookSupplier s{xb::alltrim(ftext("CCC")), gstin, {}};
        out.push_back(std::move(s));
    }
    xb::dbSelectArea(std::string_view("master"));
    xb::dbSetOrder(1);
    for (BookSupplier& s : out)
        if (xb::dbSeek(Value::str(s.code), 0)) s.name = xb::alltrim(ftext("MNE"));
    return out;
}

// The purchase tax of a bill: its GST rows (group "0" to "5") and the rows of head TG019.
double purchaseTax(const std::string& key) {
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("nara1"));
    xb::dbSetOrder(1);
    double tax = 0;
    const std::string bbn = "x" + key;
    for (xb::dbSeek(Value::str(bbn), 1); !xb::eof() && ftext("BBN") == bbn; xb::dbSkip()) {
        if (xb::deleted()) continue;
        const std::string g = xb::alltrim(ftext("GSTGROUP"));
        if ((g.size() == 1 && g[0] >= '0' && g[0] <= '5') || xb::alltrim(ftext("BGC")) == "TG019") tax += fnum("BNET");
    }
    return paise(tax);
}

// Only records whose key starts with 'z' are bills. Each bill's tax is read in a second loop,
// which goes back to the bill by record number before purchaseTax reads its key.
std::vector<BookBill> bookBills() {
    std::vector<BookBill> out;
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("pbtemp"));
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string key = ftext("BBN");
        if (xb::deleted() || key.empty() || key[0] != 'z') continue;
        BookBill b;
        b.rec = xb::recNo();
        b.party = xb::alltrim(ftext("BSC"));
        b.invoice = invoiceOf(ftext("BNK2"), fnum("BNK"));
        b.date = xb::alltrim(ftext("BNK1"));
        out.push_back(std::move(b));
    }
    for (BookBill& b : out) {
        xb::dbSelectArea(std::string_view("pbtemp"));
        xb::dbGoTo(b.rec);
        b.tax = purchaseTax(ftext("BBN"));
    }
    return out;
}

// Clears the screen and lists the steps. It returns true only when the answer is Y in either case.
bool stepsAccepted(bool gstr4a, const std::string& templ) {
    xb::cls();
    xb::dispOutAt(0, 0, xb::left(rs::CN.text(), 50) + "  Compare-" + (gstr4a ? "GSTR4A" : "GSTR2A"));
    const std::string name = gstr4a ? "GSTR4Tmp.CSV" : "GSTR2Tmp.CSV";
    const std::vector<std::string> lines = {
        gstr4a ? "Steps to compare GSTR4A  from purchases!" : "Steps to compare GSTR2A (B2B) from purchases!",
        "1. Download the " + std::string(gstr4a ? "GSTR-4A" : "GSTR-2A") + " of the period from the GST portal",
        "2. Open the template file " + name + " in the folder " + templ,
        "3. Set the date format of the invoice date column to dd-MM-yyyy",
        "4. Copy the B2B rows of the downloaded sheet into the template",
        "   (Columns should be copied starting with rowno : 4 )",
        "5. Save the template as CSV and close it",
        "6. Verified purchase bills get <*> in the purchase list",
        "7. Mismatched rows are listed in Gstr2a_M.csv of the same folder",
        "8. Mark a purchase verified by hand with <F1> in the purchase list",
    };
    int r = 3;
    for (const std::string& l : lines) xb::dispOutAt(r++, 4, l);
    return xb::upper(BWARN(23, "Press <Y> if you completed above steps,Any key to exit")) == "Y";
}

}  // namespace

// O_PRG reads "GST" for the run; Restore puts the old value back on every return path. A choice of
// 15 compares GSTR-4A, and any other choice compares GSTR-2A.
void GSTR2A(int choice) {
    const Value oldPrg = rs::O_PRG.value();
    struct Restore {
        Value prg;
        ~Restore() { rs::O_PRG.set(prg); }
    } restore{oldPrg};
    rs::O_PRG.set(Value::str("GST"));
    areas::Keep keepArea;
    const bool gstr4a = choice == 15;
    const std::string xdi = folders::xdi();
    if (!stepsAccepted(gstr4a, xdi)) return;
    const std::string name = gstr4a ? "gstr4tmp.csv" : "gstr2tmp.csv";
    const std::string file = xdi + "\\" + name;
    const std::filesystem::path host = xb::hostFileName(file, true);
    std::error_code ec;
    // An empty host name means the path could not be mapped, so nothing is read.
    if (host.empty()) {
        BWARN(23, "Cannot read " + file + rs::GM.text());
        return;
    }
    // A template missing from the firm folder is copied from the program folder. One already there
    // is left alone, so the rows the user pasted into it are the ones read.
    if (!std::filesystem::exists(host, ec)) {
        const std::filesystem::path shipped = xb::hostFileName(folders::czdi() + "\\" + name);
        if (shipped.empty() || !std::filesystem::exists(shipped, ec)) {
            BWARN(23, "Template file " + name + " is missing in the program folder " + folders::czdi() + rs::GM.text());
            return;
        }
        if (!std::filesystem::copy_file(shipped, host, ec)) {
            BWARN(23, "Cannot copy " + name + " into " + xdi + rs::GM.text());
            return;
        }
    }
    // The template through the import's reader: a byte-order mark dropped, UTF-8 in the tables'
    // code page, a line too long refused.
    std::vector<std::string> lines;
    std::string why = readSourceLines(host.string(), ',', lines);
    std::string text;
    // The lines are joined again with "\n" so readPortalRows parses the text as the import's
    // reader delivered it.
    for (const std::string& l : lines) text += l + "\n";
    std::vector<PortalRow> rows;
    if (why.empty()) why = readPortalRows(text, gstr4a, file, rows);
    if (!why.empty()) {
        BWARN(23, why + rs::GM.text());
        return;
    }
    // One progress message is shown for each row read.
    for (size_t i = 0; i < rows.size(); ++i)
        WARN(23, "Adding rows " + std::to_string(i + 1) + " out of " + std::to_string(rows.size()));
    // Each table is opened with its index; the names of any that failed are shown together and end
    // the run.
    ReturnTables tables({{"customer", {"ccc"}}, {"master", {"mce"}}, {"pbtemp", {"pbbn1"}}, {"nara1", {"nara1"}}});
    if (!tables.missing().empty()) {
        BWARN(23, "Unable to open " + tables.missing() + rs::GM.text());
        return;
    }
    std::vector<BookBill> bills = bookBills();
    compareGstr2a(rows, bookSuppliers(), bills);
    {
        areas::Keep keep;
        xb::dbSelectArea(std::string_view("pbtemp"));
        for (const BookBill& b : bills)
            if (!b.mark.empty()) {
                xb::dbGoTo(b.rec);
                setVerified(b.mark);
            }
    }
    const std::string out = xdi + "\\Gstr2a_M.csv";
    if (!writeReturnText(out, gstr2aMismatches(rows))) {
        BWARN(23, "Cannot write " + out + rs::GM.text());
        return;
    }
    BWARN(23, "Mismatched gstin or invoices are stored in " + out + rs::GM.text());
    why.clear();
    // A viewer that fails only warns; the file is already written.
    if (!runViewer("sarnop.exe", out, false, &why)) WARN(23, why);
}

namespace {

Value pGSTR2A(xb::Args& a) {
    // With no number given, the choice defaults to 12, the GSTR-2A comparison.
    GSTR2A(int(a.num(0, 12)));
    return Value();
}

const xb::ProcDef kGstr2aProcDefs[] = {
    {"GSTR2A", pGSTR2A, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kGstr2aProcs = kGstr2aProcDefs;

}  // namespace kx
