// The installation data of the sales register: its print variables, the demo firm's register
// format and the demo bills of the second month.
#include "tools/dorvu/registerdata.h"

#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/runstate_firm.h"
#include "print/billvars.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "tools/dorvu/billforms.h"
#include "tools/dorvu/tree.h"

namespace dorvu {

namespace {

using xb::Value;

// The variables the sales register body fills: name, description, print size (-1 trimmed).
struct Var {
    const char* name;
    const char* description;
    int size;
};

// Each entry is registered under both register formats. The row's FNO is the format plus the
// name's first letter, so H001 under "0111" becomes FNO "0111H" with FVN "H001".
const Var kVars[] = {
    {"H001", "firm name", -1},
    {"H002", "firm's second name line", -1},
    {"H003", "page number", 4},
    {"H004", "start date", 10},
    {"H005", "last date", 10},
    {"H059", "sales filter", -1},
    {"H062", "today", 10},
    {"HG01", "GST block switch", -1},
    {"HG04", "firm GSTIN", 15},
    {"HG05", "firm state", -1},
    {"HG30", "tax-head headings", -1},
    {"HG31", "goods-head headings", -1},
    {"HG32", "goods-head column pairs", -1},
    {"HG33", "tax-head column pairs", -1},
    {"C001", "serial in report", 5},
    {"C002", "bill number", 10},
    {"C003", "bill date", 11},
    {"C004", "payment kind", 7},
    {"C005", "party name", 30},
    {"C006", "party address", 30},
    {"C054", "bill total", -1},
    {"C071", "serial in group", 5},
    {"C072", "party area", 20},
    {"C074", "first bill of a page", 1},
    {"C088", "party code", 5},
    {"C326", "items of the bill", -1},
    {"C439", "bill date dd/mm/yyyy", 10},
    {"C440", "series", 2},
    {"C441", "number", 8},
    {"C442", "party GSTIN", 15},
    {"D301", "line serial", 4},
    {"D302", "item name", 30},
    {"D303", "quantity", -1},
    {"D304", "rate", -1},
    {"D305", "amount", -1},
    {"B001", "total label", 14},
    {"B006", "cash bills", -1},
    {"B007", "cash bills amount", -1},
    {"B008", "credit bills", -1},
    {"B009", "credit bills amount", -1},
    {"B050", "bill totals", -1},
    {"BD59", "groups", -1},
};

// The GST block's numbered values: bill (CG), totals (BG), lines (DG).
const int kBlockNumbers[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 15, 18, 19, 20,
                             22, 23, 28, 30, 31, 32, 33, 34, 35, 36, 37, 46, 47, 50};
// Numbers that give only a bill value (CGnn), with no BGnn total. For example, 48 gives CG48,
// which kRegister prints.
const int kBillOnly[] = {40, 41, 42, 43, 44, 45, 48};
// Numbers that give line values DG01 to DG24, printed with two digits.
const int kLineNumbers[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};

// One row of a report body. section is the band letter that ends the chforms key. nr is stored in
// NR; in these tables a 0 row always follows a row of the same section.
struct Line {
    char section;
    int nr;
    const char* nd1;
};

// "GST SALES REGISTER" on 80 columns: page head, two lines a bill, one a bill line, the grand total.
const Line kRegister[] = {
    {'H', 1, "PADC(H001,80)"},
    {'H', 1, "PADC('GST SALES REGISTER FROM '+H004+' TO '+H005,80)"},
    {'H', 1, "REPLICATE('-',80)+HG01"},
    {'H', 1, "'Date        Bill No    Party                          GSTIN'"},
    {'H', 1, "'  Class        Supply      State              Taxable      GST'"},
    {'H', 0, "'   Invoice   Other'"},
    {'H', 1, "'      HSN         Rate%      Taxable          GST      Invoice'"},
    {'H', 1, "REPLICATE('-',80)"},
    {'C', 1, "PADR(C003,12)+PADR(C002,11)+PADR(C005,31)+C442"},
    {'C', 1, "SPACE(2)+PADR(CG48,13)+PADR(CG41,12)+PADR(CG42,16)"},
    {'C', 0, "PADL(CG07,11)+PADL(CG18,9)+PADL(CG15,10)+PADL(CG47,7)"},
    {'D', 1, "SPACE(6)+PADR(DG08,10)+PADL(DG16,12)+PADL(DG07,13)"},
    {'D', 0, "PADL(DG18,13)+PADL(DG15,13)"},
    {'B', 1, "REPLICATE('-',80)"},
    {'B', 1, "PADR(B001,14)+'Taxable:'+PADL(BG07,10)+' IGST:'+PADL(BG02,9)"},
    {'B', 0, "' SGST:'+PADL(BG04,9)+' CGST:'+PADL(BG06,9)"},
    {'B', 1, "SPACE(14)+'GST:'+PADL(BG18,10)+' Invoice:'+PADL(BG15,10)"},
    {'B', 0, "' Other:'+PADL(BG47,8)"},
    {'B', 1, "SPACE(14)+'Rates IGST:'+BG01+'% SGST:'+BG03+'% CGST:'+BG05+'%'"},
    {'B', 1, "REPLICATE('-',80)"},
};

// A table of the firm folder: where the firm's table set holds it open (with its indexes), that
// area; else opened exclusively for the life of the guard (the caller re-indexes).
class FirmTable {
public:
    // If the firm's table set already holds the table open, that area is selected and area_ stays
    // 0, so the destructor leaves it open. Otherwise the folder is searched for a file whose
    // lowercased name is name + ".dbf", so "CRFORMS.DBF" is found too. It is opened under the
    // alias "RG" + name, and the function throws when the file is absent or will not open.
    FirmTable(const std::filesystem::path& dir, const char* name) {
        if (const int open = xb::areaOf(name)) {
            xb::dbSelectArea(open);
            return;
        }
        std::filesystem::path file;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (xb::lower(e.path().filename().string()) == std::string(name) + ".dbf") file = e.path();
        if (file.empty() || !xb::dbUseArea(true, dosName(file), std::string("RG") + name, 0))
            throw std::runtime_error(std::string("cannot open ") + name + " in " + dir.string());
        area_ = xb::currentArea();
    }
    // Closes only an area this guard opened, and only if it can still select it.
    ~FirmTable() {
        if (area_ && xb::dbSelectArea(area_)) xb::dbCloseArea();
    }
    // Copying is removed so that two guards can never close the same area.
    FirmTable(const FirmTable&) = delete;
    FirmTable& operator=(const FirmTable&) = delete;

private:
    int area_ = 0;
};

// Selecting by alias is not enough on its own: an area without a table has an empty alias name,
// and that case throws too. Returns the selected area number.
int openAlias(const char* alias) {
    if (!xb::dbSelectArea(std::string_view(alias)) || xb::aliasName(xb::currentArea()).empty())
        throw std::runtime_error(std::string("the demo firm's ") + alias + " is not open");
    return xb::currentArea();
}

// The code after the highest of those beginning with the letter in the field.
std::string nextCode(const char* alias, const char* field, const std::string& letter, int width) {
    openAlias(alias);
    const uint32_t keep = xb::recNo();
    int high = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string c = xb::alltrim(xb::fieldGet(field).s());
        if (c.size() == size_t(width) && c.compare(0, letter.size(), letter) == 0)
            high = std::max(high, std::atoi(c.c_str() + letter.size()));
    }
    // The record pointer is put back where it was, so the scan leaves the table positioned as the
    // caller had it.
    xb::dbGoTo(keep);
    char code[16];
    std::snprintf(code, sizeof code, "%s%0*d", letter.c_str(), int(width - letter.size()), high + 1);
    return code;
}

// Adds one record to the table under alias. Numbers are stored with two decimals. The row is
// committed and unlocked before returning, and the function throws if the append is refused.
void appendNumbered(const char* alias, const std::vector<std::pair<const char*, std::string>>& texts,
                    const std::vector<std::pair<const char*, double>>& numbers) {
    openAlias(alias);
    if (!xb::dbAppend()) throw std::runtime_error(std::string("cannot add to the demo firm's ") + alias);
    for (const auto& [f, v] : texts) xb::fieldPut(f, Value::str(v));
    for (const auto& [f, v] : numbers) xb::fieldPut(f, Value::num(v, 2));
    xb::dbCommit();
    xb::dbUnlock();
}

void append(const char* alias, const std::vector<std::pair<const char*, std::string>>& values) {
    appendNumbered(alias, values, {});
}

// "GST PURCHASE REGISTER" on 80 columns: as the sales register, with the reverse-charge mark of the
// bill and the stock mark of the line.
const Line kPurchaseRegister[] = {
    {'H', 1, "PADC(H001,80)"},
    {'H', 1, "PADC('GST PURCHASE REGISTER FROM '+H004+' TO '+H005,80)"},
    {'H', 1, "REPLICATE('-',80)+HG01"},
    {'H', 1, "'Date        Bill No    Supplier                       GSTIN'"},
    {'H', 1, "'  Class        RCM  State                   Taxable      GST'"},
    {'H', 0, "'   Invoice   Other'"},
    {'H', 1, "'      HSN         Rate%      Taxable          GST      Invoice Stock'"},
    {'H', 1, "REPLICATE('-',80)"},
    {'C', 1, "PADR(C003,12)+PADR(C002,11)+PADR(C005,31)+C442"},
    {'C', 1, "SPACE(2)+PADR(CG48,13)+PADR(CG49,5)+PADR(CG42,23)"},
    {'C', 0, "PADL(CG07,11)+PADL(CG18,9)+PADL(CG15,10)+PADL(CG47,7)"},
    {'D', 1, "SPACE(6)+PADR(DG08,10)+PADL(DG16,12)+PADL(DG07,13)"},
    {'D', 0, "PADL(DG18,13)+PADL(DG15,13)+' '+D327"},
    {'B', 1, "REPLICATE('-',80)"},
    {'B', 1, "PADR(B001,14)+'Taxable:'+PADL(BG07,10)+' IGST:'+PADL(BG02,9)"},
    {'B', 0, "' SGST:'+PADL(BG04,9)+' CGST:'+PADL(BG06,9)"},
    {'B', 1, "SPACE(14)+'GST:'+PADL(BG18,10)+' Invoice:'+PADL(BG15,10)"},
    {'B', 0, "' Other:'+PADL(BG47,8)"},
    {'B', 1, "SPACE(14)+'Rates IGST:'+BG01+'% SGST:'+BG03+'% CGST:'+BG05+'%'"},
    {'B', 1, "REPLICATE('-',80)"},
};

// The values only the purchase register fills.
const Var kPurchaseVars[] = {
    {"CG49", "reverse charge Y/N", 1},
    {"C206", "kept in stock Y/N", 1},
    {"D327", "line kept in stock Y/N", 1},
    {"C087", "voucher quantity", -1},
    {"C094", "payment days", -1},
    {"C095", "unpaid", -1},
    {"C068", "line discounts", -1},
    {"C383", "interest rate 1", -1},
    {"C384", "interest rate 2", -1},
    {"C385", "interest rate 3", -1},
    {"C386", "slab 2 after days", -1},
    {"C387", "slab 3 after days", -1},
    {"C388", "interest a day 1", -1},
    {"C389", "interest a day 2", -1},
    {"C390", "interest a day 3", -1},
    {"C391", "days 1", -1},
    {"C392", "days 2", -1},
    {"C393", "days 3", -1},
    {"C394", "interest 1", -1},
    {"C395", "interest 2", -1},
    {"C396", "interest 3", -1},
    {"C397", "interest of the bill", -1},
    {"B397", "interest total", -1},
};

// "VOUCHER" on 80 columns: the voucher's head, a line a posting with its debit and credit columns,
// the totals and the total in words.
const Line kVoucher[] = {
    {'H', 1, "PADC(H001,80)"},
    {'H', 1, "PADR(H006,20)+'No. '+PADR(H007,12)+'Date: '+H008"},
    {'H', 0, "SPACE(14)+'Page '+H003"},
    {'H', 1, "REPLICATE('-',80)"},
    {'H', 1, "PADR('Account',31)+PADR('City',21)"},
    {'H', 0, "PADL('Debit',12)+PADL('Credit',13)"},
    {'H', 1, "REPLICATE('-',80)"},
    {'C', 1, "PADR(C003,30)+' '+PADR(C004,20)+' '+C054+' '+C055"},
    {'P', 1, "PADL('continued',80)"},
    {'B', 1, "REPLICATE('-',80)"},
    {'B', 1, "PADR('Total',52)+B001+' '+B002"},
    {'B', 1, "LEFT(B003,80)"},
};

// "STOCK VOUCHER" on 80 columns: the voucher's head, a line a row, the count of lines.
const Line kStockVoucher[] = {
    {'H', 1, "PADC(H001,80)"},
    {'H', 1, "'Voucher: '+PADR(H004,30)+'Date: '+H005"},
    {'H', 1, "REPLICATE('-',80)"},
    {'C', 1, "PADL(C001,3)+' '+PADR(C002,30)+' '+PADR(C003,4)+' '+C004+' '"},
    {'C', 0, "PADR(C005,10)+' '+PADR(C006,14)+PADL(ALLTRIM(C007),8)"},
    {'B', 1, "REPLICATE('-',80)"},
    {'B', 1, "'Items: '+B001"},
};

// "STOCK CHECKLIST" on 80 columns: the period, a line a row with its voucher, item, movement and
// quantity, the count of rows.
const Line kStockChecklist[] = {
    {'H', 1, "PADC(H001,80)"},
    {'H', 1, "PADC('STOCK CHECKLIST FROM '+H004+' TO '+H005,80)"},
    {'H', 1, "REPLICATE('-',80)"},
    {'C', 1, "PADR(C019,11)+PADR(C018,12)+PADR(C002,30)+' '"},
    {'C', 0, "PADR(C005,10)+PADL(ALLTRIM(C007),12)"},
    {'B', 1, "REPLICATE('-',80)"},
    {'B', 1, "'Rows: '+B001"},
};

// "ITEM-WISE SALES REGISTER" on 80 columns: page head, a line band of date, bill, item, quantity,
// price, value and the two taxes, the totals band with quantity and value.
const Line kItemRegister[] = {
    {'H', 1, "PADR(H001,40)+H004+' TO '+H005"},
    {'C', 1, "PADR(C019,12)+PADR(C018,8)+PADR(LEFT(C002,20),21)"},
    {'C', 0, "PADL(C005,8)+PADL(C006,9)+PADL(C007,10)"},
    {'C', 0, "PADL(C031,8)+PADL(C032,8)"},
    {'B', 1, "PADR(LEFT(F003,20),50)+PADL(B005,10)+PADL(B007,12)"},
};

// The stock statement (025) and the item ledger (027) of the demo firm, 80 columns.
const Line kStockStatement[] = {
    {'H', 1, "H001"},
    {'H', 1, "'STOCK STATEMENT FROM '+H005+' TO '+H006"},
    {'H', 1, "REPLICATE('-',80)"},
    {'H', 1, "PADR('Particulars',25)+PADL('Opening',9)+PADL('Purchase',9)"},
    {'H', 0, "PADL('Receipt',9)+PADL('Sales',9)+PADL('Issue',9)+PADL('Closing',10)"},
    {'H', 1, "REPLICATE('-',80)"},
    {'C', 1, "PADR(LEFT(C002,24),25)+PADL(C012,9)+PADL(C013,9)+PADL(C014,9)"},
    {'C', 0, "PADL(C017,9)+PADL(C018,9)+PADL(C020,10)"},
    {'B', 1, "PADR('Total',25)+PADL(B012,9)+PADL(B013,9)+PADL(B014,9)"},
    {'B', 0, "PADL(B017,9)+PADL(B018,9)+PADL(B020,10)"},
};
const Line kItemLedger[] = {
    {'H', 1, "'ITEM LEDGER: '+ALLTRIM(H007)+'  '+ALLTRIM(H015)"},
    {'H', 1, "'BALANCE B/F'+PADL(ALLTRIM(H009),12)"},
    {'C', 1, "PADR(C001,9)+PADR(C003,6)+PADR(LEFT(C004,20),21)"},
    {'C', 0, "PADL(ALLTRIM(C017),12)+PADL(ALLTRIM(C018),12)+PADL(C019,12)"},
    {'B', 1, "PADR('BALANCE C/F',48)+PADL(B127,12)"},
};
// The goods-head summary: the head's name, value, net amount, taxable base and tax a row.
const Line kSummary[] = {
    {'H', 1, "H001"},
    {'H', 1, "H006"},
    {'H', 1, "H004+' to '+H005"},
    {'H', 1, "'Sales only'+H022"},
    {'H', 1, "PADR('Summary head',26)+PADL('Value',13)+PADL('Net amount',13)"},
    {'H', 0, "PADL('Taxable',13)+PADL('Tax',13)"},
    {'C', 1, "PADR(LEFT(C001,25),26)+PADL(C004,13)+PADL(C005,13)"},
    {'C', 0, "PADL(C008,13)+PADL(C009,13)"},
    {'B', 1, "PADR(B001,26)+PADL(B004,13)+PADL(B005,13)"},
    {'B', 0, "PADL(B008,13)+PADL(B009,13)"},
};

// The active format number 1 of the report code with its lines, when the firm has none.
int installFormat(const std::filesystem::path& firmDir, const char* code, const char* title, const Line* lines,
                  size_t count) {
    // Counts the crforms row and each chforms row added. key is the report code plus format number
    // 1, for example "011" gives "0111".
    int added = 0;
    const std::string key = std::string(code) + "1";
    {
        FirmTable cr(firmDir, "crforms");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && xb::fieldGet("FCO").s() == code && xb::fieldGet("FNO").s() == "1") return added;
        xb::dbAppend();
        const std::pair<const char*, const char*> texts[] = {
            {"FCO", code}, {"FNO", "1"},  {"FNA", title}, {"ACT", "Y"},  {"PTR", "0"},  {"FIX", " "},
            {"FHD1", "H"}, {"FHD2", "B"}, {"FHD3", "C"},  {"FHD4", "D"}, {"FHD5", "P"}, {"WVL", "F"}};
        for (const auto& [f, v] : texts) xb::fieldPut(f, Value::str(v));
        xb::fieldPut("FWD", Value::num(8, 2));
        xb::fieldPut("FLN", Value::num(12, 2));
        xb::fieldPut("FBR", Value::num(11, 2));
        xb::fieldPut("FCOL", Value::num(1));
        xb::dbCommit();
        xb::dbUnlock();
        ++added;
    }
    FirmTable ch(firmDir, "chforms");
    int seq = 0;
    char last = ' ';
    for (size_t i = 0; i < count; ++i) {
        const Line& l = lines[i];
        // SEQ restarts at 5 when the section letter changes and rises by 5 within a run. In
        // kRegister the H rows get 5 to 40, C gets 5 to 15, D 5 and 10, and B 5 to 35.
        seq = l.section == last ? seq + 5 : 5;
        last = l.section;
        xb::dbAppend();
        // NN joins key and band, for example "0111C" for the bill band of the sales register.
        xb::fieldPut("NN", Value::str(key + l.section));
        xb::fieldPut("SEQ", Value::num(seq));
        xb::fieldPut("NR", Value::num(l.nr));
        xb::fieldPut("NC", Value::num(0, 4));
        xb::fieldPut("ND1", Value::str(l.nd1));
        xb::fieldPut("KFILE", Value::str("0"));
        xb::dbCommit();
        xb::dbUnlock();
        ++added;
    }
    xb::dbCommit();
    return added;
}

}  // namespace

// The pairs already present in cvforms, trimmed, are collected first, so a rerun adds only the
// variables that are missing. Deleted rows do not count as present. Returns the number of rows
// added, including the demo's format rows.
int installRegisterFormats(const std::filesystem::path& firmDir, bool demo) {
    int added = 0;
    FirmTable cv(firmDir, "cvforms");
    std::set<std::string> have;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted())
            have.insert(xb::alltrim(xb::fieldGet("FNO").s()) + "|" + xb::alltrim(xb::fieldGet("FVN").s()));
    // Registers one variable under FNO = format + the name's first letter, with type 'C' and no
    // decimals unless given. It is skipped when the pair exists.
    auto var = [&](const std::string& name, const std::string& description, int size,
                   const std::string& format = "0111", char type = 'C', int dec = 0) {
        const std::string fno = format + name[0];
        if (have.count(fno + "|" + name)) return;
        xb::dbAppend();
        xb::fieldPut("FNO", Value::str(fno));
        xb::fieldPut("FVN", Value::str(name));
        xb::fieldPut("FVX1", Value::str(description));
        xb::fieldPut("FVT", Value::str(std::string(1, type)));
        xb::fieldPut("FVS", Value::num(size));
        xb::fieldPut("FVD", Value::num(dec));
        xb::fieldPut("FNO0", Value::str("1"));
        xb::dbCommit();
        xb::dbUnlock();
        ++added;
    };
    // Both register codes get the same variables: 0111 for sales (011) and 0121 for purchases
    // (012).
    for (const char* format : {"0111", "0121"}) {
        for (const Var& v : kVars) var(v.name, v.description, v.size, format);
        char name[8];
        for (int n : kBlockNumbers) {
            // "%02d" pads the number, so 7 gives CG07 and BG07, stored under FNO "0111C" and
            // "0111B" respectively.
            std::snprintf(name, sizeof name, "CG%02d", n);
            var(name, "GST value of the bill", -1, format);
            std::snprintf(name, sizeof name, "BG%02d", n);
            var(name, "GST value of the total", -1, format);
        }
        for (int n : kBillOnly) {
            std::snprintf(name, sizeof name, "CG%02d", n);
            var(name, "GST detail of the bill", -1, format);
        }
        for (int n : kLineNumbers) {
            std::snprintf(name, sizeof name, "DG%02d", n);
            var(name, "GST value of the line", -1, format);
        }
    }
    xb::dbCommit();
    // The purchase register's own values, under its report code.
    for (const Var& v : kPurchaseVars) var(v.name, v.description, v.size, "0121");
    // The variables of the report bodies, under their report codes.
    for (const kx::ReportVar& r : kx::reportVariables())
        var(r.var.name, r.var.description, r.var.size, r.code + "1", r.var.type, r.var.dec);
    xb::dbCommit();
    // A firm that is not the demo gets the variables only. For the demo, installFormat skips any
    // code that already has a format 1.
    if (!demo) return added;
    added += installFormat(firmDir, "011", "GST SALES REGISTER", kRegister, std::size(kRegister));
    added += installFormat(firmDir, "012", "GST PURCHASE REGISTER", kPurchaseRegister, std::size(kPurchaseRegister));
    added += installFormat(firmDir, "055", "ITEM-WISE SALES REGISTER", kItemRegister, std::size(kItemRegister));
    added += installFormat(firmDir, "025", "STOCK STATEMENT", kStockStatement, std::size(kStockStatement));
    added += installFormat(firmDir, "027", "ITEM LEDGER", kItemLedger, std::size(kItemLedger));
    added += installFormat(firmDir, "057", "GOODS HEAD SUMMARY", kSummary, std::size(kSummary));
    return added;
}

int installVoucherFormats(const std::filesystem::path& firmDir) {
    // Sums the rows added for the three formats; the total is 0 when all three already exist.
    return installFormat(firmDir, "014", "VOUCHER", kVoucher, std::size(kVoucher)) +
           installFormat(firmDir, "054", "STOCK VOUCHER", kStockVoucher, std::size(kStockVoucher)) +
           installFormat(firmDir, "065", "STOCK CHECKLIST", kStockChecklist, std::size(kStockChecklist));
}

void saveRegisterDemoBills() {
    // The firm folder is taken from kx::rs::XDI as a DOS path. The rows below go into the tables
    // already open under the aliases master, area, product and btemp, and openAlias throws for any
    // that is not open.
    installRegisterFormats(xb::hostPath(xb::alltrim(kx::rs::XDI.text()), true), true);
    // The exempt sales head with its tax account, and the two items of the second month.
    const std::string exemptTax = nextCode("master", "MCE", "T", 5);
    appendNumbered("master",
                   {{"MCE", exemptTax},
                    {"MNE", "GST EXEMPT"},
                    {"GP", "A"},
                    {"GP1", "0"},
                    {"GSTHEAD", "8"},
                    {"TAXSYSTEM", "1"},
                    {"TAXV", "0"},
                    {"BREIF", "EXEMPT"}},
                   {{"MTR", 0}, {"SCHN", 'T' - 47}});
    const std::string exemptSales = nextCode("master", "MCE", "G", 5);
    appendNumbered("master",
                   {{"MCE", exemptSales},
                    {"MNE", "SALES EXEMPT"},
                    {"GP", "A"},
                    {"GP1", "1"},
                    {"TAXSYSTEM", "1"},
                    {"TAXHEADS", exemptTax},
                    {"CA2", withStockHead(exemptTax, kDemoStockHead)}},
                   {{"SCHN", 'G' - 47}});
    // Area codes here begin with '%'. Each nextCode call runs after the previous append, so the
    // two HSN rows get consecutive codes.
    const std::string padHsn = nextCode("area", "ACE", "%", 5);
    append("area", {{"ACE", padHsn}, {"ANE", "48201000"}, {"ANE1", "REGISTERS, NOTE BOOKS (12%)"}});
    const std::string guideHsn = nextCode("area", "ACE", "%", 5);
    append("area", {{"ACE", guideHsn}, {"ANE", "49011010"}, {"ANE1", "PRINTED BOOKS (EXEMPT)"}});
    // The 12 % goods heads: the masters make them in the order inter-state sales, local sales.
    std::string inter12, local12;
    // Looks up the codes of the two heads by their trimmed names. If a name occurs more than once,
    // the last record wins. A missing head stops the run.
    openAlias("master");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string n = xb::alltrim(xb::fieldGet("MNE").s());
        if (n == "SALES INTER-STATE 12%") inter12 = xb::alltrim(xb::fieldGet("MCE").s());
        if (n == "SALES LOCAL 12%") local12 = xb::alltrim(xb::fieldGet("MCE").s());
    }
    if (inter12.empty() || local12.empty()) throw std::runtime_error("the demo firm has no 12 % sales heads");
    // Product codes are purely numeric and five wide, so after "00004" comes "00005".
    const std::string pad = nextCode("product", "IIC", "", 5);
    appendNumbered("product",
                   {{"IIC", pad},
                    {"IIN", "WRITING PAD A4"},
                    {"HSNCODE", padHsn},
                    {"UQC", "NOS"},
                    {"UT1", "NOS"},
                    {"PBASE", "0"},
                    {"IGSTSALE", inter12},
                    {"SGSTSALE", local12}},
                   {{"IPE1", 60}, {"IPE2", 42}});
    const std::string guide = nextCode("product", "IIC", "", 5);
    appendNumbered("product",
                   {{"IIC", guide},
                    {"IIN", "PRINTED USER GUIDE"},
                    {"HSNCODE", guideHsn},
                    {"UQC", "NOS"},
                    {"UT1", "NOS"},
                    {"PBASE", "0"},
                    {"IGSTSALE", exemptSales},
                    {"SGSTSALE", exemptSales}},
                   {{"IPE1", 250}, {"IPE2", 180}});

    // The three bills of the second month.
    const xb::Value start = kx::rs::DATE1.value();
    int y = 0, m = 0, d = 0;
    // DATE1 may hold a date or a yyyymmdd string; either way it is decoded into y, m and d.
    xb::dateDecode(start.isDate() ? start.j() : xb::dateFromDtos(xb::alltrim(start.isStr() ? start.s() : "")), y, m, d);
    // Gives the yyyymmdd string for a day of the month after DATE1's month.
    const auto may = [&](int day) { return xb::dateToDtos(xb::dateEncode(y, m + 1, day)); };
    // Only item, quantity, rate and goods head are set on each line.
    auto line = [](const std::string& item, double qty, double rate, const std::string& goods) {
        BillLine l;
        l.item = item;
        l.qty = qty;
        l.rate = rate;
        l.goods = goods;
        return l;
    };
    const std::vector<BillLine> first = {line("00003", 2, 1250, "G0002"), line(pad, 10, 60, local12)};
    const std::vector<BillLine> second = {line("00004", 5, 449.90, "G0001")};
    const std::vector<BillLine> third = {line(guide, 4, 250, exemptSales)};
    // The supply type the header entry gives: within the state, or across states for KAVERI.
    const std::pair<const std::vector<BillLine>*, std::pair<const char*, const char*>> bills[] = {
        {&first, {"S0001", "0"}}, {&second, {"S0002", "1"}}, {&third, {"S0004", "0"}}};
    // The days are paired by index with the bills, so the three bills fall on days 3, 8 and 15.
    const int days[] = {3, 8, 15};
    for (size_t i = 0; i < std::size(bills); ++i) {
        // An empty key means the save was refused. Bills saved before that stay saved when this
        // throws.
        const std::string key = saveSaleBill(bills[i].second.first, may(days[i]), *bills[i].first);
        if (key.empty()) throw std::runtime_error("the demo bills of the second month were refused");
        openAlias("btemp");
        // The saved bill is found on order bbn1 by the first seven characters of its key, and its
        // supply type is set from the pair. If the seek or the lock fails, the bill keeps the
        // value the save gave it, without an error.
        if (xb::ordSetFocus("bbn1") && xb::dbSeek(Value::str(xb::left(key, 7)), 0) && xb::rLock()) {
            xb::fieldPut("SUPLTYPE", Value::str(bills[i].second.second));
            xb::dbCommit();
            xb::dbUnlock();
        }
    }
}

}  // namespace dorvu
