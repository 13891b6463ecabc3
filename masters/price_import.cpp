// Item price import from a comma-separated text file or a DBF table, and its screen AIPRG1A.
#include "masters/price_import.h"

#include <cctype>
#include <cmath>
#include <map>
#include <span>

#include "core/csv.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "masters/areas.h"
#include "masters/areas_kit.h"
#include "masters/getfile.h"
#include "masters/items_utils.h"
#include "masters/procs.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/expr/expr.h"
#include "runtime/sys/files.h"
#include "runtime/term/screen.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "ui/ui.h"

namespace kx {

namespace {

using xb::Value;

// Alias under which the source DBF is opened, both for the trial run in priceImportRefusal and for
// the import itself; each of them closes it and reselects the caller's area before returning.
constexpr const char* kSourceAlias = "PRICELST";

// True only when the trimmed text has at least one digit and otherwise only dots, with a sign
// allowed as the first character alone: "-12.5" and "+3" pass, "12,5", "1e3", "." and a cell of
// blanks fail.
bool numberText(const std::string& t) {
    const std::string s = xb::alltrim(t);
    if (s.empty()) return false;
    bool digit = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (std::isdigit(static_cast<unsigned char>(c)))
            digit = true;
        else if (!(c == '.' || ((c == '-' || c == '+') && i == 0)))
            return false;
    }
    return digit;
}

// Columns count from 1; column 0, a negative column or one past the last cell reads as "", so an
// unmapped or short column looks like a blank cell. E.g. cells {"A1"," 12 "} at column 2 give
// "12".
std::string cellAt(const std::vector<std::string>& cells, int column) {
    return column >= 1 && size_t(column) <= cells.size() ? xb::alltrim(cells[size_t(column - 1)]) : std::string();
}

// A value of a DBF expression as text (numbers without their padding).
std::string valueText(const Value& v) {
    // Other kinds of value (dates, logicals, empty) give "", which the import treats as a blank
    // part number.
    if (v.isStr()) return v.s();
    // Formatted with no decimals and trimmed, so a numeric part field holding 1234 gives "1234"
    // and matches a character part number.
    if (v.isNum()) return xb::alltrim(xb::strNum(v.n(), 20, 0));
    return {};
}

// Evaluates a compiled mapping on the current record; false when it fails (what failed in why).
bool evalMapping(const xb::Expr& e, Value& out, std::string* why) {
    // An empty error block is in force while the expression runs, so a failure comes back here as
    // a RuntimeError; its text goes to why and the caller gets false instead of the row stopping
    // the import.
    xb::ErrorBlockScope plain{xb::ErrorBlock{}};
    try {
        out = e.eval();
    } catch (const xb::RuntimeError& err) {
        if (why) *why = xb::errorText(err.error());
        return false;
    }
    return true;
}

// One compiled part expression plus one price entry for each of p.priceFields, so index i of
// prices lines up with field i of pricesOfEdition.
struct Compiled {
    xb::Expr part;
    std::vector<xb::Expr> prices;  // invalid where not given
};

// Compiles the DBF mapping as stored text; "" or why not.
std::string compileMapping(const PriceImport& p, Compiled& c) {
    std::string why;
    c.part = xb::tryCompile(xb::alltrim(p.partField), &why);
    if (!c.part.valid()) return "Invalid field expression: " + xb::alltrim(p.partField);
    c.prices.clear();
    for (const std::string& f : p.priceFields) {
        if (xb::alltrim(f).empty()) {
            // A default, invalid Expr holds the place of a blank field so later indexes stay
            // aligned; importPrices skips it.
            c.prices.emplace_back();
            continue;
        }
        c.prices.push_back(xb::tryCompile(xb::alltrim(f), &why));
        if (!c.prices.back().valid()) return "Invalid field expression: " + xb::alltrim(f);
    }
    return {};
}

// The HSN row of code among the area rows of kind "%" (by name), added under the table lock when
// missing; a row with a blank description takes text. Its code.
std::string hsnRow(const std::string& hsn, const std::string& text) {
    WholeTable area("area", {"ace", "ane", "ane1a", "under"});
    areas::Keep keep;
    if (!area.select()) return {};
    keep.keep(xb::currentArea());
    // Scans the whole table in record order for a row whose ACE starts with "%" and whose trimmed
    // ANE equals hsn; record numbers start at 1, so 0 means not found.
    const auto find = [&]() -> uint32_t {
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::left(ftext("ACE"), 1) == "%" && ftextTrim("ANE") == hsn) return xb::recNo();
        return 0;
    };
    // The first search runs without a lock; only on a miss is the table locked and the search
    // repeated, so a row another station added in between is found rather than added twice.
    uint32_t rec = find();
    if (rec == 0) {
        FILELOCK();
        // The destructor releases the table lock on every way out of this block, including the
        // return right after the new row is written.
        struct Release {
            ~Release() { UN_LOCK(); }
        } release;
        rec = find();
        if (rec == 0) {
            // The new row takes the next "%" code from nextAreaCode, with hsn as its name and text
            // as its description.
            const std::string code = nextAreaCode('%');
            ADDREC();
            xb::fieldPut("ACE", Value::str(code));
            xb::fieldPut("ANE", Value::str(hsn));
            xb::fieldPut("ANE1", Value::str(text));
            xb::dbCommit();
            return code;
        }
    }
    // An existing row is only touched when its description is blank and text is not, and then
    // under a record lock, so a description already there is kept.
    xb::dbGoTo(rec);
    if (ftextTrim("ANE1").empty() && !text.empty()) {
        RECLOCK();
        xb::fieldPut("ANE1", Value::str(text));
        xb::dbCommit();
        xb::dbUnlock();
    }
    return ftextTrim("ACE");
}

// The GST heads of a rate: goods accounts (code "G", TAXSYSTEM "1") named with SGST or IGST whose
// tax rate is the rate; the last matching account of each head wins.
struct GstHeads {
    std::string sgstSale, igstSale, sgstPurchase, igstPurchase;
};
// Two passes. The scan keeps goods accounts ("G" code, TAXSYSTEM "1") whose upper-cased name holds
// SGST or IGST, tagged "S" or "I" plus GP1; a name holding both counts as SGST. The second pass
// keeps codes whose GETTAXRATE is within 0.0001 of rate. GP1 "0" fills both sale and purchase
// heads, "1" only sale, "2" only purchase. Accounts are taken in record order: with G01 (GP1 "1")
// and G02 (GP1 "0") both SGST at the rate, sgstSale and sgstPurchase both end as G02.
GstHeads headsOfRate(double rate) {
    GstHeads h;
    areas::OpenIfNeeded m("master", "mce");
    areas::Keep keep;
    if (!keep.select("master")) return h;
    keep.keep(xb::currentArea());
    std::vector<std::pair<std::string, std::string>> accounts;  // code, GP1
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string code = ftextTrim("MCE"), name = xb::upper(ftext("MNE"));
        if (xb::left(code, 1) != "G" || ftext("TAXSYSTEM") != "1") continue;
        const bool sgst = name.find("SGST") != std::string::npos, igst = name.find("IGST") != std::string::npos;
        if (!sgst && !igst) continue;
        accounts.emplace_back(code, std::string(sgst ? "S" : "I") + ftext("GP1"));
    }
    for (const auto& [code, kind] : accounts) {
        if (std::fabs(GETTAXRATE(code) - rate) > 0.0001) continue;
        const bool sgst = kind[0] == 'S';
        const std::string gp1 = kind.substr(1);
        if (gp1 == "0" || gp1 == "1") (sgst ? h.sgstSale : h.igstSale) = code;
        if (gp1 == "0" || gp1 == "2") (sgst ? h.sgstPurchase : h.igstPurchase) = code;
    }
    return h;
}

// What one row of the list gives an item.
struct RowValues {
    std::string part;
    std::vector<std::pair<std::string, double>> prices;  // field, value (kept ones left out)
    std::string hsn, hsnText;
    bool gst = false;
    double rate = 0;
};

// Writes a row into the item of its part number; false when there is none.
bool writeRow(const RowValues& r, std::map<double, GstHeads>& heads) {
    std::string hsnCode;
    if (!r.hsn.empty()) hsnCode = hsnRow(r.hsn, r.hsnText);
    areas::Keep keep;
    if (!keep.select("product")) return false;
    keep.keep(xb::currentArea());
    if (!xb::ordSetFocus("pdcode")) return false;
    if (!xb::dbSeek(Value::str(xb::padr(r.part, 20)), 0)) return false;
    // The item's record is noted before the heads are looked up and gone back to afterwards, so
    // the write lands on the sought item whatever the head lookup moved.
    const uint32_t rec = xb::recNo();
    const GstHeads* h = nullptr;
    if (r.gst) {
        // heads is shared across the whole import, so master is scanned once for each distinct
        // rate; rows with the same rate reuse the cached heads.
        auto it = heads.find(r.rate);
        if (it == heads.end()) it = heads.emplace(r.rate, headsOfRate(r.rate)).first;
        h = &it->second;
    }
    xb::dbGoTo(rec);
    RECLOCK();
    for (const auto& [field, value] : r.prices) xb::fieldPut(field, Value::num(value));
    if (!hsnCode.empty()) xb::fieldPut("HSNCODE", Value::str(hsnCode));
    if (h) {
        // Only the heads that were found are written; a rate with no IGST account leaves the
        // item's IGST fields as they were.
        const std::pair<const char*, const std::string*> puts[] = {{"SGSTSALE", &h->sgstSale},
                                                                   {"IGSTSALE", &h->igstSale},
                                                                   {"SGSTPURCH", &h->sgstPurchase},
                                                                   {"IGSTPURCH", &h->igstPurchase}};
        for (const auto& [field, code] : puts)
            if (!code->empty()) xb::fieldPut(field, Value::str(*code));
    }
    xb::dbCommit();
    xb::dbUnlock();
    return true;
}

// The lines of a text file, without their line ends.
std::vector<std::string> textLines(const std::string& file) {
    std::vector<std::string> lines;
    const std::string text = xb::memoRead(file);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line != "\x1A") lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

}  // namespace

// MVL "K" gives three fields and any other value five; the order matches the captions of
// kDbfK/kCsvK and kDbfA/kCsvA, so answer i of the form fills field i.
std::vector<std::string> pricesOfEdition() {
    if (rs::MVL.text() == "K") return {"IPE1", "IPE2", "MRP"};
    return {"IPE1", "IPE1A", "IPE3", "IPE2", "MRP"};
}

std::vector<std::string> priceLineCells(const std::string& line) {
    std::string text = line;
    RSTRING(text, '"', ',');
    std::vector<std::string> cells;
    // A line that splitCsvLine rejects yields no cells, so all its columns read blank and the row
    // is passed over.
    if (!splitCsvLine(text, cells)) cells.clear();
    return cells;
}

// On false, price is left as it was.
bool cellPrice(const std::vector<std::string>& cells, int column, double& price) {
    const std::string cell = cellAt(cells, column);
    if (!numberText(cell)) return false;
    price = xb::valText(cell).n();
    return true;
}

// Checks run in order: the file, then the part mapping, and for a DBF only, the compile and a
// trial on the first record. A text file needs nothing more because its columns are only read when
// it is imported.
std::string priceImportRefusal(const PriceImport& p) {
    const std::string name = xb::alltrim(p.file);
    if (name.empty() || !xb::fileExists(name)) return "File " + name + " not found ";
    if (p.dbf ? xb::alltrim(p.partField).empty() : p.partColumn <= 0) return "Key Field/position of part not defined";
    if (!p.dbf) return {};
    Compiled c;
    if (std::string why = compileMapping(p, c); !why.empty()) return why;
    // Each expression is tried on the first record: a name the file lacks or a function stored
    // text may not call is refused before anything is written.
    const int caller = xb::currentArea();
    // Area 0 opens the list in an area of its own; the caller's area is reselected on every path
    // out.
    xb::dbSelectArea(0);
    if (!xb::dbUseArea(true, name, kSourceAlias, 1, true) || !xb::used()) {
        xb::dbSelectArea(caller);
        return "File " + name + " not found ";
    }
    std::string why;
    xb::dbGoTop();
    Value v;
    if (!evalMapping(c.part, v, &why)) why = "Invalid field expression: " + xb::alltrim(p.partField) + " " + why;
    // The loop stops at the first failure, so why names only the first bad expression; blank
    // (invalid) entries are not tried.
    for (size_t i = 0; why.empty() && i < c.prices.size(); ++i)
        if (c.prices[i].valid() && !evalMapping(c.prices[i], v, &why))
            why = "Invalid field expression: " + xb::alltrim(p.priceFields[i]) + " " + why;
    xb::dbCloseArea();
    xb::dbSelectArea(caller);
    return why;
}

bool importPrices(const PriceImport& p, PriceImportCount& count, std::string* why) {
    // Every check runs before product is opened, so a refused import writes nothing and leaves
    // count as it was.
    if (std::string refusal = priceImportRefusal(p); !refusal.empty()) {
        if (why) *why = refusal;
        return false;
    }
    const std::vector<std::string> fields = pricesOfEdition();
    // product is opened with all six of its indexes, so every index follows the written prices;
    // pdcode is the order writeRow seeks on.
    WholeTable product("product", {"xiic", "xiin", "xiin1", "pdcode", "xigp3", "xigp5"});
    if (!product.select()) {
        if (why) *why = "File product not found ";
        return false;
    }
    std::map<double, GstHeads> heads;
    // A blank part number is counted as passed without touching any table. Otherwise the code is
    // shown on row 23, and the row counts as updated or passed depending on whether writeRow found
    // the item.
    const auto take = [&](const RowValues& r) {
        if (xb::alltrim(r.part).empty()) {
            ++count.passed;
            return;
        }
        WARN(23, "Transfering code:" + r.part);
        if (writeRow(r, heads))
            ++count.updated;
        else
            ++count.passed;
    };
    // Every line is a row, a heading line included; its heading text is sought as a part number,
    // misses and is counted as passed. E.g. "A100,12.50,,18" with part column 1, price columns
    // {2,3} and rate column 4 gives part A100, IPE1 12.5 only (column 3 is blank) and a GST rate
    // of 18.
    if (!p.dbf) {
        for (const std::string& line : textLines(xb::alltrim(p.file))) {
            const std::vector<std::string> cells = priceLineCells(line);
            RowValues r;
            r.part = cellAt(cells, p.partColumn);
            // Bounded by the shorter of the two lists, so extra price columns are ignored and
            // missing ones keep their fields.
            for (size_t i = 0; i < fields.size() && i < p.priceColumns.size(); ++i) {
                double price = 0;
                if (cellPrice(cells, p.priceColumns[i], price)) r.prices.emplace_back(fields[i], price);
            }
            // The HSN code is upper-cased before it is matched against ANE; its description is
            // kept as typed.
            r.hsn = xb::upper(cellAt(cells, p.hsnColumn));
            r.hsnText = cellAt(cells, p.hsnTextColumn);
            r.gst = cellPrice(cells, p.gstRateColumn, r.rate);
            take(r);
        }
        return true;
    }
    Compiled c;
    // Its result is not checked because priceImportRefusal has already compiled the same text
    // without error.
    compileMapping(p, c);
    const int caller = xb::currentArea();
    xb::dbSelectArea(0);
    if (!xb::dbUseArea(true, xb::alltrim(p.file), kSourceAlias, 1, true) || !xb::used()) {
        xb::dbSelectArea(caller);
        if (why) *why = "File " + xb::alltrim(p.file) + " not found ";
        return false;
    }
    const int source = xb::currentArea();
    // The DBF path sets no HSN code or GST rate. A part expression that fails on a record leaves
    // the part blank, so the row is passed; a failing price expression only drops that price.
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        RowValues r;
        Value v;
        if (evalMapping(c.part, v, nullptr)) r.part = xb::alltrim(valueText(v));
        for (size_t i = 0; i < fields.size() && i < c.prices.size(); ++i) {
            if (!c.prices[i].valid() || !evalMapping(c.prices[i], v, nullptr)) continue;
            // A numeric value is used as it is, and a character value only when numberText accepts
            // it; any other value drops that price.
            if (v.isNum())
                r.prices.emplace_back(fields[i], v.n());
            else if (v.isStr() && numberText(v.s()))
                r.prices.emplace_back(fields[i], xb::valText(v.s()).n());
        }
        take(r);
        // writeRow selects other tables, so the source is reselected before dbSkip; otherwise the
        // skip would move through product.
        xb::dbSelectArea(source);
    }
    xb::dbCloseArea();
    xb::dbSelectArea(caller);
    return true;
}

// --- the screen ----------------------------------------------------------------------------------

namespace {

// The captions of the mapping form.
const char* const kDbfA[] = {
    "Enter field (Price list-1)     :", "Enter field (Price list-2)     :", "Enter field (List  price)      :",
    "Enter field (Cost price)       :", "Enter field (MRP)              :"};
const char* const kDbfK[] = {
    "Enter field (SellingPrice)     :", "Enter field (Cost Price)       :", "Enter field (MRP)              :"};
const char* const kCsvA[] = {
    "Enter column no of Price-1 value:", "Enter column no of Price-2 value:", "Enter column no of ListPrice value:",
    "Enter column no of CostPrice value:", "Enter column no MRP value         :"};
const char* const kCsvK[] = {
    "Enter column no of Price-1 value:", "Enter column no of Price-2 value:", "Enter column no MRP value         :"};

constexpr int kCol = 4;

// One question of the form at row: the caption, the answer after it.
bool askAt(int row, const std::string& caption, Value& v, const std::string& picture) {
    // The answer starts one column after the caption, so captions of different widths each get
    // their field right after them.
    xb::dispOutAt(row, kCol, caption);
    GetsField f;
    f.row = row;
    f.col = kCol + int(caption.size()) + 1;
    f.mode = picture;
    GETS(v, f);
    // Esc or stepping back both return false; askMapping tells them apart only by position, going
    // back one question or leaving at the first.
    return !(f.esc || f.back);
}

// The mapping of the form; false after Esc.
bool askMapping(PriceImport& p) {
    // Edition K has three price captions and any other edition five, matching pricesOfEdition.
    const bool k = rs::MVL.text() == "K";
    std::vector<std::string> captions;
    if (p.dbf) {
        captions.push_back("Enter field name of part no    :");
        for (const char* c : k ? std::span<const char* const>(kDbfK) : std::span<const char* const>(kDbfA))
            captions.push_back(c);
    } else {
        captions.push_back("Enter column no product code :");
        for (const char* c : k ? std::span<const char* const>(kCsvK) : std::span<const char* const>(kCsvA))
            captions.push_back(c);
        captions.push_back("Enter column no HSN Code          :");
        captions.push_back("Enter column no HSN Description   :");
        captions.push_back("Enter column no GST Rate          :");
    }
    std::vector<Value> answers;
    // DBF answers start as ten blanks of text; column answers start as 0, which means not given.
    for (size_t i = 0; i < captions.size(); ++i)
        answers.push_back(p.dbf ? Value::str(std::string(10, ' ')) : Value::num(0));
    Value confirm = Value::str("Y");
    xb::clearArea(7, 0, 22, 79);
    for (size_t i = 0; i < captions.size(); ++i) xb::dispOutAt(8 + int(i), kCol, captions[i]);
    xb::dispOutAt(9 + int(captions.size()), kCol, "Confirm ? ");
    // i runs one past the last caption so that the Confirm question is asked last. Stepping back
    // from the first question abandons the form; from any other question it goes back one, keeping
    // the answers already typed.
    for (size_t i = 0; i <= captions.size();) {
        const bool last = i == captions.size();
        const bool ok = last ? askAt(9 + int(captions.size()), "Confirm ? ", confirm, "!")
                             : askAt(8 + int(i), captions[i], answers[i], p.dbf ? "X" : "'99'");
        if (!ok) {
            if (i == 0) return false;
            --i;
            continue;
        }
        // Any answer other than Y abandons the mapping and nothing in p is set.
        if (last && xb::upper(xb::alltrim(confirm.s())) != "Y") return false;
        ++i;
    }
    // A non-numeric answer reads as 0, that is, not given.
    const auto column = [&](size_t i) { return answers[i].isNum() ? int(answers[i].n()) : 0; };
    if (p.dbf) {
        p.partField = xb::alltrim(answers[0].s());
        for (size_t i = 1; i < answers.size(); ++i) p.priceFields.push_back(xb::alltrim(answers[i].s()));
        return true;
    }
    p.partColumn = column(0);
    // A text form has the part caption, the price captions and three more (HSN code, description,
    // GST rate); e.g. edition K: 1 + 3 + 3 = 7 captions, so prices = 3, HSN at 4, description at 5
    // and rate at 6.
    const size_t prices = captions.size() - 4;
    for (size_t i = 1; i <= prices; ++i) p.priceColumns.push_back(column(i));
    p.hsnColumn = column(prices + 1);
    p.hsnTextColumn = column(prices + 2);
    p.gstRateColumn = column(prices + 3);
    return true;
}

}  // namespace

void AIPRG1A() {
    const std::string saved = xb::saveScreen();
    for (;;) {
        xb::clearArea(3, 0, 22, 79);
        BOX(4, 30, 7, 50);
        // MENUCH returns 0 on Esc, which leaves the screen; 1 picks a DBF table and 2 a text file.
        const int kind = MENUCH(Value::array({Value::str("5|32|DBF File|"), Value::str("6|32|CSV File|")}), 1, false);
        if (kind == 0) break;
        PriceImport p;
        p.dbf = kind == 1;
        std::string file;
        Value typed = Value::str(xb::padr(p.dbf ? "E:\\csvfiles\\*.dbf" : "E:\\csvfiles\\*.csv", 30));
        // The file question repeats until chooseSourceFile returns a name or the user escapes,
        // which goes back to the menu.
        for (;;) {
            WARN(23, "Enter external text file name ");
            if (!askAt(5 + 4, "Enter file name                :", typed, "X")) break;
            file = chooseSourceFile(xb::alltrim(typed.s()));
            if (!file.empty()) break;
        }
        if (file.empty()) continue;
        p.file = file;
        if (!askMapping(p)) continue;
        PriceImportCount count;
        std::string why;
        // A refusal is shown and the screen returns to the menu; nothing has been written at that
        // point.
        if (!importPrices(p, count, &why)) {
            kit::refuse(why);
            continue;
        }
        BWARN(23, "Prices updated:" + std::to_string(count.updated) +
                      "  Rows passed over:" + std::to_string(count.passed) + rs::GM.text());
    }
    // The screen saved on entry is put back over the whole terminal.
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
}

namespace {

// Adapter for the procedure table; it takes no arguments from the caller and returns an empty
// Value.
Value aiprg1aProc(xb::Args&) {
    AIPRG1A();
    return Value();
}

const xb::ProcDef kPriceImportProcDefs[] = {
    {"AIPRG1A", aiprg1aProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

// Exposed for mastersProcTables, which lists it last.
const xb::ProcTable kPriceImportProcs = kPriceImportProcDefs;

}  // namespace kx
