// The item master: the item screen (AIPRG1), the code proposal (LASTITEM) and the long
// description store (DNARA).
#include "masters/items.h"
#include "core/formulas_areas.h"
#include "core/runstate.h"
#include "core/runstate_main.h"
#include "masters/firms.h"
#include "masters/owntables.h"
#include "masters/procs.h"
#include "masters/recordsave.h"
#include "masters/removal.h"
#include "masters/screenfields.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/locking.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"
#include "ui/entry.h"
#include "ui/pickers.h"
#include "ui/ui.h"

namespace kx {
namespace {

using xb::Value;

// The settings key of the item screen (captions and key behaviour of its fields).
constexpr const char* kItemScreen = "jji0A";

class PositionKeeper {
public:
    PositionKeeper() : rec_(xb::recNo()), ord_(xb::indexOrd()) {}
    ~PositionKeeper() {
        xb::dbSetOrder(ord_);
        xb::dbGoTo(rec_);
    }
    PositionKeeper(const PositionKeeper&) = delete;
    PositionKeeper& operator=(const PositionKeeper&) = delete;

private:
    uint32_t rec_;
    int ord_;
};

// Selects the table open under alias; false (nothing selected) when none is.
bool selectIfOpen(const char* alias) { return xb::areaOf(alias) > 0 && xb::dbSelectArea(std::string_view(alias)); }

// True when code is the code of a live product record; the record's number in *rec.
bool itemExists(const std::string& code, uint32_t* rec = nullptr) {
    PositionKeeper keep;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(code), 0) || ftext("IIC") != code || xb::deleted()) return false;
    if (rec) *rec = xb::recNo();
    return true;
}

// The first live item whose name, else whose brief name, begins with the letters (upper case);
// its record number in *rec.
bool itemBySearchLetters(const std::string& letters, uint32_t* rec) {
    PositionKeeper keep;
    const std::string want = xb::upper(xb::rtrim(letters));
    for (const char* field : {"IIN", "PDCODE"}) {
        for (int n = 1; n <= 10; ++n) {
            const std::string key = xb::upper(xb::alltrim(xb::indexKey(n)));
            if (key.empty()) break;
            if (key != field) continue;
            xb::dbSetOrder(n);
            for (xb::dbSeek(Value::str(want), 1); !xb::eof(); xb::dbSkip()) {
                if (xb::upper(ftext(field)).compare(0, want.size(), want) != 0) break;
                if (xb::deleted()) continue;
                *rec = xb::recNo();
                return true;
            }
        }
    }
    return false;
}

// The first live product record other than skip whose field equals value: sought through the
// field's index (code, name, brief name) so that a save stays quick on a large firm.
bool findOther(const char* field, const std::string& value, uint32_t skip, std::string* name) {
    PositionKeeper keep;
    const std::string want = xb::rtrim(value);
    int order = 0;
    for (int n = 1; n <= 10 && order == 0; ++n) {
        const std::string key = xb::upper(xb::alltrim(xb::indexKey(n)));
        if (key.empty()) break;
        if (key == field) order = n;
    }
    auto hit = [&] {
        if (xb::recNo() == skip || xb::deleted() || xb::rtrim(ftext(field)) != want) return false;
        if (name) *name = xb::rtrim(ftext("IIN"));
        return true;
    };
    if (order > 0 && !want.empty()) {
        xb::dbSetOrder(order);
        for (xb::dbSeek(Value::str(want), 1); !xb::eof() && ftext(field).compare(0, want.size(), want) == 0;
             xb::dbSkip())
            if (hit()) return true;
        return false;
    }
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (hit()) return true;
    return false;
}

}  // namespace

// --- LASTITEM -------------------------------------------------------------------------------------

std::string LASTITEM() {
    areas::Keep area;
    if (!selectIfOpen("product")) return "00001";
    PositionKeeper keep;
    xb::dbSetOrder(1);
    auto digits = [](const std::string& code) {
        int n = 0;
        for (size_t i = 2; i < 5 && i < code.size(); ++i) {
            if (code[i] < '0' || code[i] > '9') return -1;
            n = n * 10 + (code[i] - '0');
        }
        return n;
    };
    for (int c1 = 48; c1 <= 90; ++c1) {
        for (int c2 = 48; c2 <= 90; ++c2) {
            const std::string pair{char(c1), char(c2)};
            // A pair whose highest code has reached 999 is used up.
            if (!xb::dbSeek(Value::str(pair), 0, true)) return pair + "001";
            if (ftext("IIC").substr(2, 3) >= "999") continue;
            // The first number from 001 that no item of the pair has, walking the pair in order.
            int want = 1;
            for (xb::dbSeek(Value::str(pair), 1); !xb::eof() && ftext("IIC").compare(0, 2, pair) == 0; xb::dbSkip()) {
                const int n = digits(ftext("IIC"));
                if (n < want) continue;
                if (n > want) break;
                ++want;
            }
            if (want <= 999) return pair + fmt::format("{:03d}", want);
        }
    }
    return "00001";
}

namespace {

// The code of a new item of a firm of client letter "E": "z" and four digits, the first not in
// use from z0001 (product must be open); "" when all are taken.
std::string lastZItem() {
    areas::Keep area;
    if (!selectIfOpen("product")) return "z0001";
    PositionKeeper keep;
    xb::dbSetOrder(1);
    int want = 1;
    for (xb::dbSeek(Value::str("z"), 1); !xb::eof() && want <= 9999; xb::dbSkip()) {
        const std::string code = ftext("IIC");
        if (code.empty() || code[0] != 'z') break;
        if (code.substr(1, 4).find_first_not_of("0123456789") != std::string::npos) continue;
        const int n = std::atoi(code.substr(1, 4).c_str());
        if (n < want) continue;
        if (n > want) break;
        ++want;
    }
    return want <= 9999 ? fmt::format("z{:04d}", want) : std::string();
}

// The code proposed for a new item: a "z" code for client letter "E", else LASTITEM's.
std::string newItemCode() { return xb::alltrim(rs::MVLX.text()) == "E" ? lastZItem() : LASTITEM(); }

}  // namespace

// --- DNARA ----------------------------------------------------------------------------------------

void DNARA(const std::string& item, std::string& text, const std::string& mode) {
    areas::Keep area;
    if (!selectIfOpen("prodn")) return;
    xb::dbSetOrder(1);
    const std::string code = xb::padr(item, 5);
    if (mode == "1") {
        std::string out;
        xb::dbSeek(Value::str(code), 0);
        for (; !xb::eof() && ftext("IIC") == code; xb::dbSkip())
            out += xb::rtrim(ftext("D1")) + xb::rtrim(ftext("LNBR"));
        text = out;
        return;
    }
    // Frees the old rows: each takes the zero code before it is deleted, so that it can be reused.
    while (xb::dbSeek(Value::str(code), 0) && ftext("IIC") == code) {
        RECLOCK();
        xb::fieldPut("IIC", Value::str("00000"));
        xb::dbDelete();
        xb::dbCommit();
        xb::dbUnlock();
    }
    // Rows end at a line break (CR or the soft break 141, followed by LF) or after 65 characters.
    int seq = 0;
    size_t i = 0;
    while (i < text.size()) {
        std::string row, brk;
        while (i < text.size()) {
            const char c = text[i];
            if ((c == '\r' || c == '\x8D') && i + 1 < text.size() && text[i + 1] == '\n') {
                brk = text.substr(i, 2);
                i += 2;
                break;
            }
            if (row.size() == 65) break;
            row += c;
            ++i;
        }
        GHOST00();
        RECLOCK();
        xb::fieldPut("IIC", Value::str(code));
        xb::fieldPut("SEQ", Value::num(++seq));
        xb::fieldPut("D1", Value::str(row));
        xb::fieldPut("LNBR", Value::str(brk));
        xb::dbCommit();
        xb::dbUnlock();
    }
}

// --- AIPRG1 ---------------------------------------------------------------------------------------

namespace {

// The item's screens: the main screen, the GST screen and the groups box over it, the second
// screen and the vehicle model box over it.
enum Screen { kMain, kGst, kGroups, kSecond, kVehicle };

// How a question is answered: typed, a date, one of the options, a code-book letter of a kind or
// a code of a list (area1 group, or area "#" formulas).
enum class Ask { Typed, Date, Choice, Book, List, Formula, Hsn, Head, Uqc };

// One question of the item screens.
struct ItemQuestion {
    const char* field;
    int nr;             // the field's number in the screen's field rows (its caption and setting)
    const char* label;  // the caption when the firm's settings give none
    Screen screen;
    int row, col;        // where the caption stands; the value follows it
    const char* mode;    // GETS mode or quoted picture
    const char* prompt;  // shown on the message line while the field is read
    Ask ask = Ask::Typed;
    const char* arg = "";  // Book: the code-book kind; List: the area1 group
};

// The questions in the order they are asked: name, descriptions and types, the GST screen, units
// and prices, the groups, the second screen.
const std::vector<ItemQuestion>& questions() {
    static const std::vector<ItemQuestion> q = {
        {"PDCODE", 1, "Brief name/User code", kMain, 4, 2, "x", "Enter Brief name/User code of product"},
        {"IIN", 2, "Name", kMain, 5, 2, "X", "Enter searching name of product upto 50 letters"},
        {"D1", 3, "Description 1", kMain, 6, 2, "X", "Description line 1"},
        {"D2", 4, "Description 2", kMain, 7, 2, "X", "Description line 2"},
        {"D3", 5, "Description 3", kMain, 8, 2, "X", "Description line 3"},
        {"D4", 6, "Description 4", kMain, 9, 2, "X", "Description line 4"},
        {"D5", 7, "Description 5", kMain, 10, 2, "X", "Description line 5"},
        {"IDATE", 8, "Creation date", kMain, 4, 40, "", "Enter creation date of product", Ask::Date},
        {"LOC", 9, "Location", kMain, 11, 2, "x", "Enter location of product"},
        {"PBASE", 10, "Item type", kMain, 11, 40, "", "Pickup type of product", Ask::Choice},
        {"PBASE1", 11, "Second type", kMain, 12, 2, "", "Pickup second type of product", Ask::Choice},
        {"CHKUNIT", 12, "Check-out rule", kMain, 19, 40, "", "Pickup check-out rule of room", Ask::Choice},
        {"CHKTIME", 13, "Check-out hour", kMain, 20, 40, "'99'", "Enter check-out hour (1-24)"},
        {"SIZERULE", 0, "Size rule", kMain, 19, 40, "x", "Enter size rule code of product", Ask::Book, "\x97"},
        {"UQC", 14, "UQC", kGst, 11, 10, "x", "Enter UQC code of GST-System", Ask::Uqc},
        {"UQCNO", 15, "Units per UQC", kGst, 12, 10, "'99999.9999'", "Enter units per UQC"},
        {"SGSTSALE", 16, "Sales head", kGst, 13, 10, "x", "Enter goods head for sales within the state", Ask::Head},
        {"IGSTSALE", 17, "Sales head IGST", kGst, 14, 10, "x", "Enter goods head for sales across states", Ask::Head},
        {"SGSTPURCH", 18, "Purchase head", kGst, 15, 10, "x", "Enter goods head for purchases within the state",
         Ask::Head},
        {"IGSTPURCH", 19, "Purch.head IGST", kGst, 16, 10, "x", "Enter goods head for purchases across states",
         Ask::Head},
        {"ITCYES", 20, "Input tax credit", kGst, 17, 10, "x", "Input tax credit available <Y/N>"},
        {"UT1", 21, "First unit", kMain, 13, 2, "x", "Enter first unit"},
        {"REO", 22, "Minimum stock", kMain, 14, 2, "'99999999.999'", "Enter minimum stock (re-order level)"},
        {"RTDC", 23, "Cost decimals", kMain, 15, 2, "'9'", "Enter decimals of cost price (0-4)"},
        {"IPE2", 24, "Cost price", kMain, 16, 2, "'9999999.9999'",
         "Enter cost price per first unit,<TAB> for taxpaid rate"},
        {"ODQTY", 25, "Min.purchase qty", kMain, 17, 2, "'99999999.999'", "Enter minimum purchase quantity"},
        {"UT2", 26, "Second unit", kMain, 18, 2, "x", "Enter second unit"},
        {"NT2", 27, "Unit factor", kMain, 19, 2, "'99999.9999'", "Enter factor of second unit to first unit"},
        {"DUT", 0, "Split units", kMain, 21, 40, "", "Show quantity in split units", Ask::Choice},
        {"DEC_SPR", 28, "Selling decimals", kMain, 20, 2, "'9'", "Enter decimals of selling price (0-4)"},
        {"IPE1", 29, "Selling price", kMain, 21, 2, "'9999999.9999'", "Enter selling price per first unit"},
        {"LEDT", 30, "Price date", kMain, 22, 2, "", "Enter effective date of prices", Ask::Date},
        {"IPE1A", 31, "2nd selling price", kMain, 13, 40, "'9999999.9999'", "Enter second selling price"},
        {"IPE3", 32, "List price", kMain, 14, 40, "'9999999.9999'", "Enter list price"},
        {"PGC", 33, "Currency", kMain, 15, 40, "x", "Enter currency code of price", Ask::Book, "9"},
        {"MRP", 34, "M.R.P.", kMain, 16, 40, "'9999999.9999'", "Enter maximum retail price"},
        {"GDISC", 35, "General disc.%", kMain, 17, 40, "'999.99'", "Enter general discount % of product"},
        {"NODC", 36, "Qty decimals", kMain, 18, 40, "'9'", "Enter decimals of quantity (0-3)"},
        {"IVC", 37, "Group 0", kGroups, 12, 10, "x", "Enter group-0 of product", Ask::Book, "0"},
        {"IGP1", 38, "Item group 1", kGroups, 13, 10, "x", "Enter item group-1 of product", Ask::Book, "2"},
        {"IGP2", 39, "Item group 2", kGroups, 14, 10, "x", "Enter item group-2 of product", Ask::Book, "7"},
        {"BULK", 40, "Bulk unit", kGroups, 15, 10, "x", "Enter bulk (packing) unit"},
        {"IGP6", 41, "Bulk per unit", kGroups, 16, 10, "'99999.9999'", "Enter bulk units per unit"},
        {"IGP3", 42, "Stock group", kGroups, 17, 10, "x", "Enter stock group code or search letters", Ask::List, "C"},
        {"IGP5", 43, "Size group", kGroups, 18, 10, "x", "Enter size/other group code or search letters", Ask::List,
         "L"},
        {"IGP4", 44, "Size position", kGroups, 19, 10, "'99999'", "Enter position in the size group"},
        {"CLASS", 0, "Class", kVehicle, 5, 12, "X", "Enter class of vehicle"},
        {"MAKER", 0, "Maker", kVehicle, 6, 12, "X", "Enter maker of vehicle"},
        {"HPCC", 0, "H.P./C.C.", kVehicle, 7, 12, "X", "Enter horse power or cubic capacity"},
        {"FUEL", 0, "Fuel", kVehicle, 8, 12, "X", "Enter fuel of vehicle"},
        {"CYLINDER", 0, "Cylinders", kVehicle, 9, 12, "X", "Enter no. of cylinders"},
        {"SEATING", 0, "Seating capacity", kVehicle, 10, 12, "X", "Enter seating capacity"},
        {"UNLADDEN", 0, "Unladen weight", kVehicle, 11, 12, "X", "Enter unladen weight"},
        {"FRONT", 0, "Front axle", kVehicle, 12, 12, "X", "Enter front axle weight"},
        {"REAR", 0, "Rear axle", kVehicle, 13, 12, "X", "Enter rear axle weight"},
        {"OTHERAXLE", 0, "Other axle", kVehicle, 14, 12, "X", "Enter other axle weight"},
        {"TANDEM", 0, "Tandem axle", kVehicle, 15, 12, "X", "Enter tandem axle weight"},
        {"GROSSWT", 0, "Gross weight", kVehicle, 16, 12, "X", "Enter gross vehicle weight"},
        {"TYPEBODY", 0, "Type of body", kVehicle, 17, 12, "X", "Enter type of body"},
        {"FAT_EXPR", 0, "Fat formula", kSecond, 13, 40, "x", "Enter formula code of fat", Ask::Formula},
        {"FAT_RATE", 0, "Fat rate formula", kSecond, 14, 40, "x", "Enter formula code of fat rate", Ask::Formula},
        {"SNF_EXPR", 0, "SNF formula", kSecond, 15, 40, "x", "Enter formula code of SNF", Ask::Formula},
        {"SNF_RATE", 0, "SNF rate formula", kSecond, 16, 40, "x", "Enter formula code of SNF rate", Ask::Formula},
        {"RATE_EXPR", 0, "Rate formula", kSecond, 17, 40, "x", "Enter formula code of rate", Ask::Formula},
        {"VATG", 45, "VAT group", kSecond, 4, 2, "x", "Enter VAT group code or search letters", Ask::List, "U"},
        {"HSNCODE", 46, "HSN code", kSecond, 5, 2, "x", "Enter HSN code or search letters", Ask::Hsn},
        {"HSQTY", 47, "Sale qty unit", kSecond, 6, 2, "", "Pickup entry unit of qty in sales bills", Ask::Choice},
        {"HSUN", 48, "Sale third unit", kSecond, 7, 2, "x", "Enter third unit of sales"},
        {"HSFR", 49, "Sale unit factor", kSecond, 8, 2, "'99999.9999'", "Enter factor of third unit of sales"},
        {"HSPR", 50, "Sale rate unit", kSecond, 9, 2, "", "Pickup entry unit of rate in sales bills", Ask::Choice},
        {"HPQTY", 51, "Purch. qty unit", kSecond, 10, 2, "", "Pickup entry unit of qty in purchase bills", Ask::Choice},
        {"HPUN", 52, "Purch.third unit", kSecond, 11, 2, "x", "Enter third unit of purchases"},
        {"HPFR", 53, "Purch.unit factor", kSecond, 12, 2, "'99999.9999'", "Enter factor of third unit of purchases"},
        {"HPPR", 54, "Purch.rate unit", kSecond, 13, 2, "", "Pickup entry unit of rate in purchase bills", Ask::Choice},
        {"HVQTY", 55, "Stock qty unit", kSecond, 14, 2, "", "Pickup entry unit of qty in stock vouchers", Ask::Choice},
        {"HVUN", 56, "Stock third unit", kSecond, 15, 2, "x", "Enter third unit of stock vouchers"},
        {"HVFR", 57, "Stock unit factor", kSecond, 16, 2, "'99999.9999'",
         "Enter factor of third unit of stock vouchers"},
        {"RUNIT", 58, "Display unit", kSecond, 17, 2, "x", "Enter display unit"},
        {"DIM1", 59, "Dimension 1", kSecond, 4, 40, "'99999.99'", "Enter dimension 1"},
        {"DIM2", 60, "Dimension 2", kSecond, 5, 40, "'99999.99'", "Enter dimension 2"},
        {"DIM3", 61, "Dimension 3", kSecond, 6, 40, "'99999.99'", "Enter dimension 3"},
        {"DIM4", 62, "Dimension 4", kSecond, 7, 40, "'99999.99'", "Enter dimension 4"},
        {"MAXL", 63, "Maximum level", kSecond, 8, 40, "'99999999.999'", "Enter maximum level"},
        {"LOTDTL", 64, "Lot keeping", kSecond, 9, 40, "", "Pickup option to maintain Lot/Batch/Serial of product qty",
         Ask::Choice},
        {"ECC", 65, "ECC", kSecond, 10, 40, "x", "Enter excise classification"},
        {"EXTU", 66, "Extra unit", kSecond, 11, 40, "x", "Enter extra unit"},
    };
    return q;
}

using Values = std::map<std::string, Value>;

// The firm's business type (the second types and the fields that follow them).
std::string businessType() { return xb::alltrim(rs::MFCODE.text()); }

// The options of a question answered by choice; the stored code is the option's position.
std::vector<std::string> choicesOf(const std::string& field) {
    if (field == "PBASE")
        return {"Goods/Raw mat.", "Finished goods", "Store items", "Services", "Fixed assets", "Advances"};
    if (field == "PBASE1") {
        const std::string b = businessType();
        if (b == "9") return {"Milk", "Milk Products", "General"};
        if (b == "b") return {"Delivery items", "General"};
        if (b == "g") return {"Vehicle models", "Spare parts", "Labour heads", "Oil-Lubricants"};
        if (b == "e") return {"SizeRuleItems", "General"};
        if (b == "d") return {"Rooms", "Other charges"};
        return {};
    }
    if (field == "CHKUNIT") return {"Hrs.", "Time"};
    if (field == "DUT") return {"No", "Yes"};
    if (field == "HSQTY" || field == "HPQTY" || field == "HVQTY") {
        // DateTime and TradeSize share the last place: date and time for hotels and business "F".
        const std::string b = businessType();
        return {"First Unit",    "Second Unit", "Third Unit",
                "Size dtl(CUB)", "Weight",      "Mixed unit",
                "Size dtl(SQR)", "Thans indl.", b == "F" || b == "d" ? "DateTime" : "TradeSize"};
    }
    if (field == "HSPR" || field == "HPPR")
        return {"First Unit", "Second Unit", "Third Unit", "Fats", "Formula", "Mixed unit"};
    if (field == "LOTDTL") return {"Item-wise", "Lot-wise", "Ignore", "Purchase-wise", "Piece-wise"};
    return {};
}

// True when a question is asked for the item as answered so far.
bool applies(const ItemQuestion& q, const Values& v) {
    const std::string f = q.field;
    auto text = [&](const char* name) {
        auto it = v.find(name);
        return it == v.end() || it->second.isNil() ? std::string() : xb::alltrim(it->second.s());
    };
    if (f == "PBASE1") return !choicesOf(f).empty();
    if (f == "CHKUNIT") return businessType() == "d" && text("PBASE1") == "0";
    if (f == "CHKTIME") return businessType() == "d" && text("PBASE1") == "0" && text("CHKUNIT") == "1";
    // Purchase heads only for goods and finished goods.
    if (f == "SGSTPURCH" || f == "IGSTPURCH")
        return text("PBASE").empty() || text("PBASE") == "0" || text("PBASE") == "1";
    if (f == "IGP4") return !text("IGP5").empty();
    // Split units need a second unit.
    if (f == "DUT") return !text("UT2").empty();
    if (q.ask == Ask::Formula) return businessType() == "9";
    // Size-rule items and vehicle models.
    if (f == "SIZERULE") return businessType() == "e" && text("PBASE1") == "0";
    if (q.screen == kVehicle) return businessType() == "g" && text("PBASE1") == "0";
    // Vehicle models are kept lot-wise.
    if (f == "LOTDTL") return !(businessType() == "g" && text("PBASE1") == "0");
    return true;
}

// Where the value of a question stands: after its caption of 18 and the colon.
int valueCol(const ItemQuestion& q) { return q.col + 20; }

// A blank value of the product field's type.
Value blankOf(const char* field) {
    const int pos = xb::fieldPos(field);
    const xb::FieldDef d = xb::fieldInfo(pos);
    if (d.type == 'N') return Value::num(0, d.dec);
    return Value::str(std::string(size_t(d.len), ' '));
}

// A code that must be a live row of table alias (index order 1), checked when not blank.
bool codeKnown(const char* alias, const std::string& code, char kind) {
    if (xb::rtrim(code).empty()) return true;
    if (kind && code[0] != kind) return false;
    areas::Keep area;
    if (!selectIfOpen(alias)) return false;
    PositionKeeper keep;
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str(code), 0) && !xb::deleted();
}

// The goods heads one of the four head questions offers for the item's type: the accounts of the
// schedules of that type (services: profit-and-loss schedules, fixed assets: fixed-asset
// schedules, others: trading schedules) as GETSALEPUR lets them serve sales ("S"), purchases ("P")
// or, for services and fixed assets, either ("O").
std::vector<std::string> goodsHeadsFor(const std::string& field, const std::string& itemType) {
    const std::string type = xb::alltrim(itemType);
    const bool other = type == "3" || type == "4";
    const std::string letters = xb::alltrim(type == "3"   ? rs::MPAL.text()
                                            : type == "4" ? rs::M_FIXED.text()
                                                          : rs::MTRADE.text());
    std::vector<std::string> prefixes;
    for (char c : letters) prefixes.emplace_back(1, c);
    const std::string kind = other ? "O" : field.find("SALE") != std::string::npos ? "S" : "P";
    return GETSALEPUR(prefixes, kind);
}

// The refusal of a goods head answer: "" for a blank or a head the item's type offers.
std::string goodsHeadRefusal(const std::string& field, const std::string& head, const std::string& itemType) {
    const std::string code = xb::rtrim(head);
    if (code.empty()) return {};
    if (!codeKnown("master", code, 0)) return "Such account not exists";
    const std::vector<std::string> offered = goodsHeadsFor(field, itemType);
    if (std::find(offered.begin(), offered.end(), code) != offered.end()) return {};
    return field.find("SALE") != std::string::npos ? "Only goods heads of sales are permissible"
                                                   : "Only goods heads of purchases are permissible";
}

// The item's unit quantity code: blank, a key of the code list (kind "^"), or a unit code that a
// row of that kind names (the GST list installed with the data tree: "NOS", "KGS", ...).
bool uqcKnown(const std::string& text) {
    const std::string code = xb::upper(xb::alltrim(text));
    if (code.empty()) return true;
    if (code[0] == '^') return codeKnown("area", text, '^');
    areas::Keep area;
    if (!selectIfOpen("area")) return false;
    PositionKeeper keep;
    xb::dbSetOrder(1);
    xb::dbSeek(Value::str("^"), 1);
    for (; !xb::eof() && ftext("ACE").substr(0, 1) == "^"; xb::dbSkip()) {
        if (xb::deleted()) continue;
        const std::string name = xb::upper(xb::alltrim(ftext("ANE")));
        if (name.substr(0, name.find_first_of(" -")) == code) return true;
    }
    return false;
}

// The number of sizes of a size group (its IAMT in area1); 0 when the group is not found.
int sizesOfGroup(const std::string& group) {
    if (xb::rtrim(group).empty()) return 0;
    areas::Keep area;
    if (!selectIfOpen("area1")) return 0;
    PositionKeeper keep;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(group), 0) || xb::deleted()) return 0;
    return int(xb::fieldGet("IAMT").n());
}

// The check of one answer: "" when it is good, else the message that keeps the question open.
// A duplicate name may be taken after the operator's Y.
std::string checkAnswer(const std::string& field, Values& v, uint32_t self) {
    const auto num = [&](const char* f) { return v[f].n(); };
    const std::string text = v[field].isNil() ? std::string() : v[field].s();
    std::string other;
    if (field == "PDCODE") {
        const std::string msg = itemBriefRefusal(text, self);
        if (!msg.empty()) return msg;
    }
    if (field == "IIN") {
        if (xb::rtrim(text).empty()) return "Enter searching name of product upto 50 letters";
        if (findOther("IIN", text, self, nullptr) &&
            xb::upper(BWARN(23, "Duplicate item name:Press <Y> to accept any-way")) != "Y")
            return "-";  // declined: the question stays open without a further message
    }
    if (field == "REO" && num("REO") < 0) return "Invalid re-order level";
    if ((field == "IPE2" || field == "IPE1" || field == "IPE1A" || field == "IPE3" || field == "MRP") &&
        num(field.c_str()) < 0)
        return "Invalid price";
    if (field == "LOC" && !codeKnown("area", text, 0)) return "Such location does not exists";
    if ((field == "RTDC" || field == "DEC_SPR") && num(field.c_str()) > 4) return "Invalid decimal no.";
    if (field == "NODC" && num("NODC") > 3) return "Invalid decimal no.";
    if ((field == "NT2" || field == "IGP6" || field == "UQCNO") && num(field.c_str()) < 0) return "Invalid fraction";
    if (field == "HSNCODE" && !codeKnown("area", text, '%')) return "Such hsncode does not exist";
    if (field == "UQC" && !uqcKnown(text)) return "Such UQC code does not exist";
    if (field == "SGSTSALE" || field == "IGSTSALE" || field == "SGSTPURCH" || field == "IGSTPURCH") {
        const std::string msg = goodsHeadRefusal(field, text, v["PBASE"].isStr() ? v["PBASE"].s() : std::string());
        if (!msg.empty()) return msg;
    }
    if (field == "ITCYES" && text != "Y" && text != "N" && text != " ") return "Invalid option";
    if (field == "CHKTIME" && (num("CHKTIME") < 1 || num("CHKTIME") > 24)) return "Invalid time/duration:";
    if ((field == "HSFR" || field == "HPFR" || field == "HVFR") && num(field.c_str()) < 0) return "Invalid fraction";
    if (field == "IGP3" && !codeKnown("area1", text, 'C')) return "Such stock group does not exists";
    if (field == "IGP5" && !codeKnown("area1", text, 'L')) return "Such size group does not exists";
    if (field == "VATG" && !codeKnown("area1", text, 'U')) return "Such VAT group does not exists";
    if (field == "IGP4") {
        // The position runs from 1 up to the size group's number of sizes.
        const std::string t = xb::alltrim(text);
        const bool digits = !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
        const int n = digits ? std::atoi(t.c_str()) : 0;
        if (n < 1 || n > sizesOfGroup(v["IGP5"].isStr() ? v["IGP5"].s() : std::string())) return "Invalid position no.";
    }
    if ((field == "FAT_EXPR" || field == "FAT_RATE" || field == "SNF_EXPR" || field == "SNF_RATE" ||
         field == "RATE_EXPR") &&
        xb::alltrim(text) != "#0000" && !codeKnown("area", text, '#'))
        return "Such Formula does not exist";
    return {};
}

// Deletion of the current item after its checks; true when it was removed.
bool deleteItem() {
    const std::string code = ftext("IIC");
    const uint32_t rec = xb::recNo();
    if (xb::upper(BWARN(23, "Are you sure for deletion <Y>")) != "Y") return false;
    if (!hasRight(rs::Z_DEL)) {
        BWARN(23, kUnauthorised);
        return false;
    }
    bool handled = false;
    {
        areas::Keep area;
        // Month totals of quantity or amount.
        if (selectIfOpen("stock2")) {
            PositionKeeper keep;
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof() && !handled; xb::dbSkip()) {
                if (xb::deleted() || ftext("CDE") != code) continue;
                const std::string kind = ftext("CTE");
                if (kind != "0" && kind != "1") continue;
                for (const char* f : {"CRAT", "DRAT", "CRAT1", "DRAT1"})
                    if (std::fabs(xb::fieldGet(f).n()) > 0.0000001) handled = true;
            }
        } else {
            handled = true;  // totals that cannot be read: nothing is removed
        }
        for (const char* t : {"order", "order1", "order2", "order3", "order4"}) {
            if (handled) break;
            if (!selectIfOpen(t)) continue;  // an order table the firm does not keep
            PositionKeeper keep;
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (!xb::deleted() && ftext("OPC") == code) {
                    handled = true;
                    break;
                }
        }
    }
    xb::dbGoTo(rec);
    if (handled) {
        BWARN(23, "Product code can't be removed due to previous handling,Press any key");
        return false;
    }
    RECLOCK();
    xb::dbDelete();
    xb::dbCommit();
    xb::dbUnlock();
    BWARN(23, "Product code successfully removed");
    return true;
}

// The shown text of a value: a figure without the trailing zeros of its decimals.
std::string shownValue(const Value& val) {
    if (val.type() != xb::Type::Num) return val.s();
    std::string shown = fmt::format("{:.4f}", val.n());
    while (shown.find('.') != std::string::npos && (shown.back() == '0' || shown.back() == '.')) {
        const bool dot = shown.back() == '.';
        shown.pop_back();
        if (dot) break;
    }
    return shown;
}

// The shown text of a question's value: the option chosen, a date in the date format, else the
// value itself.
// The HSN code an item's HSN key stands for (the name of its row in the HSN list), with the
// description; a key the list does not hold is shown as it is.
std::string hsnOf(const Value& key, std::string* description) {
    const std::string k = key.isStr() ? xb::rtrim(key.s()) : std::string();
    if (k.empty() || !codeKnown("area", k, '%')) return k;
    areas::Keep area;
    selectIfOpen("area");
    PositionKeeper keep;
    xb::dbSetOrder(1);
    xb::dbSeek(Value::str(k), 0);
    if (description) *description = xb::rtrim(ftext("ANE1"));
    return xb::rtrim(ftext("ANE"));
}

std::string shownOf(const ItemQuestion& q, const Value& val) {
    if (q.ask == Ask::Choice) {
        const std::vector<std::string> options = choicesOf(q.field);
        const std::string code = val.isStr() ? xb::alltrim(val.s()) : std::string();
        if (code.size() == 1 && code[0] >= '0' && size_t(code[0] - '0') < options.size())
            return options[size_t(code[0] - '0')];
        return code;
    }
    if (q.ask == Ask::Date) {
        const int32_t j = val.isStr() ? xb::dateFromDtos(xb::alltrim(val.s())) : 0;
        return j ? xb::dtoc(j) : std::string();
    }
    if (q.ask == Ask::Hsn) {
        // The HSN code itself and as much of its description as fits before the next column.
        std::string description;
        const std::string code = hsnOf(val, &description);
        return xb::left(xb::padr(code + " " + description, 17), 17);
    }
    return shownValue(val);
}

void drawQuestions(Screen screen, const Values& v, const ScreenFields& fields) {
    for (const ItemQuestion& q : questions()) {
        if (q.screen != screen || !applies(q, v)) continue;
        xb::dispOutAt(q.row, q.col, fields.label(q.nr, q.label));
        auto it = v.find(q.field);
        if (it != v.end()) xb::dispOutAt(q.row, valueCol(q), shownOf(q, it->second));
    }
}

// The screen of the question being asked: the GST screen and the groups stand in boxes over the
// main screen; the second screen takes the place of the main one.
void drawScreen(Screen screen, const std::string& code, const Values& v, const ScreenFields& fields) {
    xb::Screen& scr = xb::screen();
    scr.fill(2, 0, 22, xb::kCols - 1, ' ', scr.at(2, 0).attr);
    xb::dispOutAt(2, 2, "Product code: " + code);
    if (screen == kSecond || screen == kVehicle) {
        auto name = v.find("IIN");
        if (name != v.end()) xb::dispOutAt(2, 22, xb::rtrim(name->second.s()));
        xb::dispOutAt(3, 2, "Other details of product");
        drawQuestions(kSecond, v, fields);
        if (screen == kVehicle) {
            BOX(4, 10, 18, 60, "R");
            xb::dispOutAt(4, 12, " Vehicle model details ");
            drawQuestions(kVehicle, v, fields);
        }
        return;
    }
    drawQuestions(kMain, v, fields);
    if (screen == kGst) {
        BOX(9, 8, 18, 62, "R");
        xb::dispOutAt(9, 10, " GST details of product ");
        drawQuestions(kGst, v, fields);
    } else if (screen == kGroups) {
        BOX(11, 8, 20, 62, "R");
        xb::dispOutAt(11, 10, " Groups of product ");
        drawQuestions(kGroups, v, fields);
    }
}

// The values of the item's questions in the current product record.
Values storedValues() {
    Values v;
    for (const ItemQuestion& q : questions()) v[q.field] = xb::fieldGet(q.field);
    return v;
}

// The fields the screen shows, as read from the record, for the test of a change elsewhere.
FieldValues seenOf(const Values& v) {
    FieldValues seen{{"IIC", xb::fieldGet("IIC")}};
    for (const auto& [f, val] : v) seen.emplace_back(f, val);
    return seen;
}

enum class ItemOutcome { Left, Saved, Prev, Next };

// --- the long description of client "C" ------------------------------------------------------------

constexpr size_t kDetailWidth = 65;
constexpr size_t kDetailRows = 99;

// The rows of a long description as DNARA reads it: a row ends at a line break or after 65
// characters.
std::vector<std::string> detailRows(const std::string& text) {
    std::vector<std::string> rows;
    std::string row;
    bool open = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c == '\r' || c == '\x8D') && i + 1 < text.size() && text[i + 1] == '\n') {
            rows.push_back(row);
            row.clear();
            open = false;
            ++i;
            continue;
        }
        if (row.size() == kDetailWidth) {
            rows.push_back(row);
            row.clear();
        }
        row += c;
        open = true;
    }
    if (open || rows.empty()) rows.push_back(row);
    return rows;
}

// The text DNARA stores for rows: a row ended with Enter keeps its line break, a row that wrapped
// at 65 characters runs into the next.
std::string detailText(const std::vector<std::string>& rows, const std::vector<bool>& wrapped) {
    std::string text;
    for (size_t i = 0; i < rows.size(); ++i) {
        text += rows[i];
        if (i + 1 < rows.size() && !wrapped[i]) text += "\r\n";
    }
    return text;
}

// The box of the long description: Enter ends a row, a row wraps at 65 characters, Backspace
// takes back a character; Ctrl-W keeps the text (true), Esc leaves it as it was (false).
bool editDetails(std::string& text) {
    std::vector<std::string> rows = detailRows(text);
    std::vector<bool> wrapped(rows.size(), false);
    for (size_t i = 0; i + 1 < rows.size(); ++i) wrapped[i] = rows[i].size() == kDetailWidth;
    const std::string under = xb::saveScreen(0, 0, xb::kRows - 1, xb::kCols - 1);
    constexpr int kTop = 4, kShown = 16;
    BOX(kTop, 5, kTop + kShown + 1, 5 + int(kDetailWidth) + 3, "R");
    xb::dispOutAt(kTop, 7, " Write more details of products ");
    xb::clearArea(23, 0, 24, xb::kCols - 1);
    xb::dispOutAt(24, 0, "Control-W= To Save and Exit,<ESC>=EXIT without Save");
    bool saved = false;
    for (;;) {
        const size_t first = rows.size() > size_t(kShown) ? rows.size() - size_t(kShown) : 0;
        for (int r = 0; r < kShown; ++r) {
            const size_t at = first + size_t(r);
            xb::dispOutAt(kTop + 1 + r, 7, xb::padr(at < rows.size() ? rows[at] : std::string(), kDetailWidth));
        }
        xb::setPos(kTop + 1 + int(rows.size() - 1 - first), 7 + int(rows.back().size()));
        const int k = xb::inkey(0);
        if (k == xb::K_ESC) break;
        if (k == xb::K_CTRL_W) {
            text = detailText(rows, wrapped);
            saved = true;
            break;
        }
        if (k == xb::K_ENTER) {
            if (rows.size() < kDetailRows) rows.emplace_back(), wrapped.push_back(false);
        } else if (k == xb::K_BS) {
            if (!rows.back().empty()) {
                rows.back().pop_back();
            } else if (rows.size() > 1) {
                rows.pop_back();
                wrapped.pop_back();
                wrapped.back() = false;
            }
        } else if (k >= ' ' && k < 256 && k != 127) {
            if (rows.back().size() == kDetailWidth) {
                if (rows.size() == kDetailRows) continue;
                wrapped.back() = true;
                rows.emplace_back();
                wrapped.push_back(false);
            }
            rows.back() += char(k);
        }
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, under);
    return saved;
}

// The repeat of a stored item: the firms are picked and the item, as stored, is copied to them.
void repeatItem(const std::string& code) {
    std::string firms;
    if (!XCONS1(firms) || firms.empty()) return;
    const int here = xb::currentArea();
    uint32_t rec = 0;
    if (itemExists(xb::padr(code, 5), &rec)) {
        xb::dbGoTo(rec);
        copyItemToFirms(firms);
    }
    xb::dbSelectArea(here);
}

enum class Answer { Taken, Back, Again, Left };

// A code-book letter of kind: a blank is taken, a letter the book has is taken, else the book's
// list of the kind is opened (Esc there asks again).
Answer readBookLetter(const ItemQuestion& q, Value& val) {
    GetsField f;
    f.row = q.row;
    f.col = valueCol(q);
    f.mode = "x";
    std::string code = val.isStr() ? val.s() : std::string();
    switch (bookLetter(f, q.arg, q.label, code)) {
    case BookRead::Left:
        return Answer::Left;
    case BookRead::Back:
        return Answer::Back;
    case BookRead::Again:
        return Answer::Again;
    case BookRead::Taken:
        break;
    }
    val = Value::str(xb::padr(code, 1));
    return Answer::Taken;
}

// The HSN code (the code itself, or the key of its row in the HSN list) and the goods heads (an
// account code or user code): letters, or F1, open the list at them; a code that names nothing is
// left for the check to refuse.
Answer readListCode(const ItemQuestion& q, Value& val) {
    const bool hsn = q.ask == Ask::Hsn;
    GetsField f;
    f.row = q.row;
    f.col = valueCol(q);
    f.mode = "x";
    const std::string stored = val.isStr() ? val.s() : std::string();
    // The HSN code is typed whole (up to ten digits); a goods head is an account code.
    const int width = hsn ? 10 : int(stored.size());
    Value typed = Value::str(xb::padr(hsn ? hsnOf(val, nullptr) : xb::rtrim(stored), size_t(width)));
    const bool listAsked = getsWithList(typed, f);
    if (f.esc) return Answer::Left;
    if (f.back && !f.valid) return Answer::Back;
    std::string code = xb::upper(xb::rtrim(typed.s()));
    if (code.empty() && !listAsked) {
        val = Value::str(std::string(stored.size(), ' '));
        return Answer::Taken;
    }
    // F1 opens the list at what the field holds, as letters shorter than the field do.
    const int letters = listAsked ? int(code.size()) + 1 : width;
    LookUp found = lookUpIn(hsn ? "area" : "master", hsn ? "e" : "1", code, letters, hsn ? "%" : "");
    if (found == LookUp::Unknown && listAsked) {
        // F1 on a code the list lacks opens the whole list, where Ins adds it.
        code.clear();
        found = lookUpIn(hsn ? "area" : "master", hsn ? "e" : "1", code, 1, hsn ? "%" : "");
    }
    if (found == LookUp::Left) return Answer::Again;
    val = Value::str(xb::padr(code, stored.size()));
    return Answer::Taken;
}

// The unit quantity code: typed as the GST unit code, or F1 opens the list of the unit codes
// (where Ins adds one) and the code of the row taken is written.
Answer readUqc(const ItemQuestion& q, Value& val) {
    GetsField f;
    f.row = q.row;
    f.col = valueCol(q);
    f.mode = q.mode;
    const bool listAsked = getsWithList(val, f);
    if (f.esc) return Answer::Left;
    if (f.back && !f.valid) return Answer::Back;
    if (!listAsked) return Answer::Taken;
    std::string key;
    const LookUp found = lookUpIn("area", "e", key, 1, "^");
    if (found == LookUp::Left) return Answer::Again;
    if (found != LookUp::Taken) return Answer::Taken;
    areas::Keep area;
    if (!selectIfOpen("area")) return Answer::Again;
    PositionKeeper keep;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(key), 0)) return Answer::Again;
    const std::string name = xb::upper(xb::alltrim(ftext("ANE")));
    val = Value::str(xb::padr(name.substr(0, name.find_first_of(" -")), val.s().size()));
    return Answer::Taken;
}

// Reads one question's answer into val.
Answer readAnswer(const ItemQuestion& q, Value& val) {
    if (q.ask == Ask::Choice) {
        SpcCall c;
        for (const std::string& o : choicesOf(q.field)) c.options.push_back(o);
        c.count = int(c.options.size());
        c.row = q.row;
        c.col = valueCol(q);
        c.help = q.prompt;
        const std::string code = val.isStr() ? xb::alltrim(val.s()) : std::string();
        c.choice = code.size() == 1 && code[0] >= '0' && code[0] <= '9' ? code : "0";
        SPC(c);
        if (c.esc) return Answer::Left;
        // A blank code reads as the first option and stays blank when that is kept.
        if (!(code.empty() && c.choice == "0")) val = Value::str(c.choice);
        return Answer::Taken;
    }
    if (q.ask == Ask::Book) return readBookLetter(q, val);
    if (q.ask == Ask::Hsn || q.ask == Ask::Head) return readListCode(q, val);
    if (q.ask == Ask::Uqc) return readUqc(q, val);
    GetsField f;
    f.row = q.row;
    f.col = valueCol(q);
    f.mode = q.mode;
    if (q.ask == Ask::Date) {
        Value d = Value::date(val.isStr() ? xb::dateFromDtos(xb::alltrim(val.s())) : 0);
        f.mode = "";
        GETS(d, f);
        if (f.esc) return Answer::Left;
        if (f.back && !f.valid) return Answer::Back;
        val = Value::str(d.j() ? xb::dateToDtos(d.j()) : std::string(8, ' '));
        return Answer::Taken;
    }
    if (q.ask == Ask::List) {
        // Letters open the list of the group at them; the list is drawn over the screen, which
        // comes back once it closes.
        areas::Keep area;
        if (selectIfOpen("area1")) {
            f.lookup = "Y";
            f.kind = "f";
            f.group = q.arg;
            f.blankOk = true;
        }
        const std::string under = xb::saveScreen(0, 0, xb::kRows - 1, xb::kCols - 1);
        const bool listAsked = getsWithList(val, f);
        xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, under);
        if (f.esc) return Answer::Left;
        if (f.back && !f.valid) return Answer::Back;
        if (listAsked) {
            // F1 shows the group's list at what the field holds.
            std::string code = xb::rtrim(val.s());
            LookUp r = lookUpIn("area1", "f", code, int(code.size()) + 1, q.arg);
            if (r == LookUp::Unknown) {
                // Letters of no row of the group: the whole group's list, where Ins adds one.
                code.clear();
                r = lookUpIn("area1", "f", code, 1, q.arg);
            }
            if (r == LookUp::Left) return Answer::Again;
            if (r == LookUp::Taken) val = Value::str(xb::padr(code, val.s().size()));
        }
        return Answer::Taken;
    }
    GETS(val, f);
    if (f.esc) return Answer::Left;
    if (f.back && !f.valid) return Answer::Back;
    return Answer::Taken;
}

// The goods head whose tax a tax-paid cost price holds: the purchase head within the state, else
// (items without purchase heads) the sales head.
std::string costPriceHead(Values& v) {
    for (const char* f : {"SGSTPURCH", "SGSTSALE"}) {
        const std::string head = v[f].isStr() ? xb::rtrim(v[f].s()) : std::string();
        if (!head.empty()) return head;
    }
    return {};
}

// After the selling price changed from old: on Y the second selling price moves in the same
// proportion, rounded to the selling decimals.
void offerSecondPrice(Values& v, double old) {
    const double now = v["IPE1"].n(), second = v["IPE1A"].n();
    if (old <= 0 || std::fabs(now - old) < 0.00005 || second == 0) return;
    if (xb::upper(BWARN(23, "Press  <Y> to change second selling price accoardingly")) != "Y") return;
    const int dec = std::clamp(int(v["DEC_SPR"].n()), 0, 4);
    v["IPE1A"] = Value::num(xb::roundHalfAway(second * now / old, dec), 4);
}

// True when some answer differs from what the screen opened with.
bool typedOver(const Values& first, const Values& now) {
    for (const auto& [field, val] : now) {
        const auto it = first.find(field);
        if (it == first.end() || !sameValue(it->second, val)) return true;
    }
    return false;
}

// The screen of one item: the record number to change, 0 for a new item with the proposed code.
// Saved when the item was stored; from the menu (neighbours) a stored item may be left for the
// one before or after it in name order (U, D). R stores the item and copies it to the firms
// the operator picks.
ItemOutcome editItem(std::string code, uint32_t rec, bool neighbours = false) {
    Values v;
    FieldValues seen;
    if (rec) {
        xb::dbGoTo(rec);
        v = storedValues();
        seen = seenOf(v);
    } else {
        for (const ItemQuestion& q : questions()) v[q.field] = blankOf(q.field);
        // A new item: goods kept item-wise, made today, entered in the first units.
        const std::string today = xb::dateToDtos(xb::today());
        v["IDATE"] = Value::str(today);
        v["LEDT"] = Value::str(today);
        v["PBASE"] = Value::str("0");
        v["PBASE1"] = Value::str("A");  // "A" while the second type is not asked
        for (const char* f : {"LOTDTL", "HSQTY", "HSPR", "HPQTY", "HPPR", "HVQTY"}) v[f] = Value::str("0");
        // Oil traders keep their stock in litres.
        const std::string client = xb::alltrim(rs::MVLX.text());
        if (client == "I" || client == "k") v["BULK"] = Value::str(xb::padr("Ltrs", v["BULK"].s().size()));
    }
    Values first = v;  // what the screen shows as stored, to tell typed entries
    // Client "C" writes more details of the item after its location; kept here until it is saved.
    std::optional<std::string> details;
    const bool detailsAsked = xb::alltrim(rs::MVLX.text()) == "C";
    const auto& qs = questions();
    const ScreenFields fields(kItemScreen);
    size_t i = 0;
    bool back = false;  // the last move went back a question
    while (true) {
        drawScreen(i < qs.size() ? qs[i].screen : kSecond, code, v, fields);
        if (i == qs.size()) {
            std::string prompt = "Press <Y>=To confirm";
            if (neighbours && rec) prompt += "  <U>=Prev.item  <D>=Next item";
            prompt += "  <R>=Repeat";
            const std::string answer = xb::upper(BWARN(23, prompt));
            if (answer == "\x1B" || answer.empty()) {
                if (!(typedOver(first, v) || details) || leaveUnsaved()) return ItemOutcome::Left;
                continue;
            }
            if (neighbours && rec && (answer == "U" || answer == "D"))
                return answer == "U" ? ItemOutcome::Prev : ItemOutcome::Next;
            if (answer != "Y" && answer != "R") {
                i = qs.size() - 1;
                continue;
            }
            // Every value is checked against its field before the first write.
            FieldValues values;
            for (const ItemQuestion& q : qs) values.emplace_back(q.field, v[q.field]);
            std::string why;
            const SaveResult r = saveItem(code, values, rec, seen, &why);
            if (r == SaveResult::Saved) {
                // The long description goes with the item, never before it.
                if (details) DNARA(code, *details, "0");
                if (answer == "R") repeatItem(code);
                return ItemOutcome::Saved;
            }
            BWARN(23, why);
            if (r == SaveResult::Refused) {
                i = 0;
                continue;
            }
            xb::dbGoTo(rec);
            if (xb::deleted()) return ItemOutcome::Left;
            v = storedValues();
            seen = seenOf(v);
            first = v;
            i = 0;
            continue;
        }
        const ItemQuestion& q = qs[i];
        // A question that does not apply to the item as answered is passed in the direction
        // the operator is going.
        if (!applies(q, v)) {
            if (back && i > 0)
                --i;
            else
                ++i, back = false;
            continue;
        }
        WARN(23, q.prompt);
        Value val = v[q.field];
        fields.arm(q.nr);
        const std::string field = q.field;
        // At the cost price Tab ends the read as itself: the price is worked out from a tax-paid rate.
        const Value tabFlag = rs::TABFLAG.exists() ? rs::TABFLAG.get() : Value::logic(false);
        if (field == "IPE2") rs::TABFLAG.setPublic(Value::logic(true));
        const Answer a = readAnswer(q, val);
        if (field == "IPE2") rs::TABFLAG.setPublic(tabFlag);
        if (a == Answer::Taken && field == "IPE2" && xb::lastKey() == xb::K_TAB) {
            double price = val.n();
            TAXPAID0(price, costPriceHead(v), int(v["RTDC"].n()), q.row, valueCol(q));
            val = Value::num(price, 4);
        }
        if (a == Answer::Left) {
            // Nothing is stored; entries typed are thrown away only when the operator says so.
            if (!typedOver(first, v) || leaveUnsaved()) return ItemOutcome::Left;
            continue;
        }
        if (a == Answer::Again) continue;
        if (a == Answer::Back) {
            if (i > 0) --i;
            back = true;
            continue;
        }
        back = false;
        Value before = v[q.field];
        v[q.field] = val;
        const std::string msg = checkAnswer(q.field, v, rec);
        if (!msg.empty()) {
            if (msg != "-") BWARN(23, msg);
            v[q.field] = before;
            continue;
        }
        // Vehicle models are kept lot-wise.
        if (field == "PBASE1" && businessType() == "g" && xb::alltrim(val.s()) == "0") v["LOTDTL"] = Value::str("1");
        if (field == "IPE1") offerSecondPrice(v, before.n());
        if (field == "LOC" && detailsAsked) {
            std::string text;
            if (details)
                text = *details;
            else if (rec)
                DNARA(xb::padr(code, 5), text, "1");
            if (editDetails(text)) details = text;
        }
        ++i;
    }
}

}  // namespace

std::string itemBriefRefusal(const std::string& brief, uint32_t self) {
    areas::Keep area;
    if (!selectIfOpen("product")) return {};
    const std::string b = xb::rtrim(brief);
    if (b.empty()) return {};
    std::string other;
    if (b.size() == 5 && findOther("IIC", b, self, &other)) return "Reserve code for " + other + " specify new one";
    if (findOther("PDCODE", b, self, &other)) return "Code already defined for " + other + " specify new one";
    return {};
}

SaveResult saveItem(std::string& code, const FieldValues& values, uint32_t rec, const FieldValues& seen,
                    std::string* why) {
    areas::Keep area;
    if (!selectIfOpen("product")) return saveEnds(why, "Product table is not open", SaveResult::Refused);
    const std::string refusal = fitRefusal(values);
    if (!refusal.empty()) return saveEnds(why, refusal, SaveResult::Refused);
    if (rec) {
        xb::dbGoTo(rec);
        RECLOCK();  // reads the record again as it now stands
        if (changedSince(seen)) {
            xb::dbUnlock();
            return saveEnds(why, kChangedElsewhere, SaveResult::Changed);
        }
        // The second name follows the name unless it was given one of its own.
        const std::string oldSecond = xb::rtrim(ftext("IIN1"));
        const bool follows = oldSecond.empty() || oldSecond == xb::rtrim(ftext("IIN"));
        putFields(values);
        if (follows) xb::fieldPut("IIN1", xb::fieldGet("IIN"));
        xb::dbCommit();
        xb::dbUnlock();
        return SaveResult::Saved;
    }
    // A new item takes its code again when the proposed one was taken meanwhile; the table lock
    // keeps another node from taking the same code until the row is written.
    FILELOCK();
    if (itemExists(code)) {
        const bool digits = code.find_first_not_of("0123456789") == std::string::npos && code[0] != '0';
        if (digits) {
            int n = std::stoi(code);
            while (n < 99999 && itemExists(std::to_string(n))) ++n;
            code = std::to_string(n);
        } else {
            code = code[0] == 'z' ? lastZItem() : LASTITEM();
            if (code.empty()) {
                UN_LOCK();
                return saveEnds(why, "No item code is free", SaveResult::Refused);
            }
        }
    }
    FieldValues all{{"IIC", Value::str(code)},
                    {"IDATE", Value::str(xb::dateToDtos(xb::today()))},
                    {"PBASE", Value::str("0")},
                    {"PBASE1", Value::str("A")},
                    {"LOTDTL", Value::str("0")}};
    all.insert(all.end(), values.begin(), values.end());
    ADDREC();
    putFields(all);
    // The second name, by which the item lists of edition A are ordered, starts as the name.
    if (xb::rtrim(ftext("IIN1")).empty()) xb::fieldPut("IIN1", xb::fieldGet("IIN"));
    xb::dbCommit();
    UN_LOCK();
    return SaveResult::Saved;
}

namespace {
// The item of record rec from the menu; U and D go on to the item before or after it in name
// order until one is stored or left.
void editNeighbours(uint32_t rec) {
    for (;;) {
        xb::dbGoTo(rec);
        const ItemOutcome o = editItem(ftext("IIC"), rec, true);
        if (o != ItemOutcome::Prev && o != ItemOutcome::Next) return;
        xb::dbGoTo(rec);
        const int order = xb::indexOrd();
        xb::dbSetOrder(2);
        do xb::dbSkip(o == ItemOutcome::Prev ? -1 : 1);
        while (!xb::bof() && !xb::eof() && xb::deleted());
        if (!xb::bof() && !xb::eof()) rec = xb::recNo();
        xb::dbSetOrder(order);
    }
}
}  // namespace

void AIPRG1(const std::string& mode, const std::string& action) {
    OwnTables own;
    if (mode.empty() || xb::upper(mode) == "Y") openItemTables(own);
    areas::Keep area;
    if (!selectIfOpen("product")) return;
    if (!mode.empty() && xb::upper(mode) != "Y") {
        // From a bill screen the items right and the user's dates come first.
        if (!entryAccessAllowed(rs::Z_ITM, false)) {
            BWARN(23, kUnauthorised);
            return;
        }
        if (xb::eof()) return;
        // From a look-up list changing needs the change right (deleting asks its own).
        if (xb::upper(action) != "D" && !hasRight(rs::Z_CHG)) {
            BWARN(23, kUnauthorised);
            return;
        }
        if (xb::upper(action) == "D")
            deleteItem();
        else
            editItem(ftext("IIC"), xb::recNo());
        return;
    }
    // With itm=Y codes are numeric: from 10001, one more for each new item while the screen runs.
    const char* itm = std::getenv("itm");
    const bool numeric = itm && xb::upper(itm) == "Y";
    int nextNumber = 10001;
    while (true) {
        xb::clearArea(2, 0, 22, xb::kCols - 1);  // the item left stands no longer
        xb::dispOutAt(2, 2, "Product code: ");
        WARN(23, "Enter product code or search letters for product mgmt.");
        Value code = Value::str("     ");
        GetsField f;
        f.row = 2;
        f.col = 16;
        f.mode = "x";
        GETS(code, f);
        if (f.esc) return;
        if (!f.valid) continue;
        const std::string typed = xb::rtrim(code.s());
        if (typed.empty()) {
            if (!numeric) {
                const std::string proposed = newItemCode();
                if (proposed.empty())
                    BWARN(23, "No item code is free");
                else
                    editItem(proposed, 0);
                continue;
            }
            while (nextNumber < 99999 && itemExists(std::to_string(nextNumber))) ++nextNumber;
            if (editItem(std::to_string(nextNumber), 0) == ItemOutcome::Saved) ++nextNumber;
            continue;
        }
        uint32_t rec = 0;
        if (!itemExists(xb::padr(typed, 5), &rec) && !(typed.size() == 5 && itemBySearchLetters(typed, &rec))) {
            // Fewer letters than a code open the look-up list of the items at them (Esc there
            // asks again); a code that names no item is refused.
            std::string chosen = typed;
            const LookUp found = typed.size() == 5 ? LookUp::Unknown : LOOKUP(chosen, "I", "", 5);
            if (found == LookUp::Unknown) BWARN(23, "Such Item does not exist");
            if (found != LookUp::Taken || !itemExists(xb::padr(chosen, 5), &rec)) continue;
        }
        // The item found opens for change; an item is deleted from the look-up list (Del).
        editNeighbours(rec);
    }
}

// --- TAXPAID0 -------------------------------------------------------------------------------------

void TAXPAID0(double& price, const std::string& goodsHead, int dec, int row, int col) {
    const Value rate = xb::callProc("GETTAXRATE", xb::ArgList{Value::str(goodsHead)});
    const double r = rate.n();
    if (r <= 0) return;  // a head without tax: the price stays
    WARN(23, "Enter paid rate");
    Value paid = Value::num(0, 4);
    GetsField f;
    f.row = row;
    f.col = col;
    f.mode = "'9999999.9999'";
    GETS(paid, f);
    if (!f.valid) return;
    const std::string type = xb::rtrim(xb::callProc("GETTAXTYPE", xb::ArgList{Value::str(goodsHead)}).s());
    price = taxPaidPrice(paid.n(), r, type, dec);
}

double taxPaidPrice(double paid, double rate, const std::string& taxType, int dec, double* tax) {
    if (taxType == "1" || taxType == "2") {
        if (tax) *tax = 0;
        return paid;
    }
    const double t = xb::roundHalfAway(paid * 100 / (100 + rate) * rate / 100, 2);
    if (tax) *tax = t;
    return xb::roundHalfAway(paid - t, dec);
}

// --- GETSALEPUR -----------------------------------------------------------------------------------

std::vector<std::string> GETSALEPUR(const std::vector<std::string>& prefixes, const std::string& kind) {
    std::vector<std::string> out;
    areas::Keep keep;
    if (!keep.select("MASTER")) return out;
    const bool gst = areas::gstSystem();
    const std::string k = xb::upper(kind);
    const std::string types = k == "S" ? "0135" : k == "P" ? "0246" : "";
    xb::dbSetOrder(1);
    for (const std::string& raw : prefixes) {
        const std::string prefix = xb::upper(xb::rtrim(raw));
        if (prefix.empty()) continue;
        for (xb::dbSeek(Value::str(prefix), 1); !xb::eof() && ftext("MCE").compare(0, prefix.size(), prefix) == 0;
             xb::dbSkip()) {
            const std::string ts = xb::rtrim(ftext("TAXSYSTEM"));
            if (!gst && !(ts.empty() || ts == "0")) continue;
            const std::string code = xb::rtrim(ftext("MCE"));
            if (!types.empty() && code[0] == 'G') {
                const std::string gp1 = xb::rtrim(ftext("GP1"));
                if (gp1.size() != 1 || types.find(gp1) == std::string::npos) continue;
            }
            out.push_back(code);
        }
    }
    return out;
}

// --- registration ---------------------------------------------------------------------------------

namespace {

Value pAIPRG1(xb::Args& a) {
    AIPRG1(a.count() == 0 ? std::string("Y") : a.text(0), a.text(1));
    return Value();
}

Value pLASTITEM(xb::Args& a) {
    a[0] = Value::str(LASTITEM());
    return Value();
}

Value pTAXPAID0(xb::Args& a) {
    double price = a[0].n();
    const int dec = a.has(2) ? int(a[2].n()) : 2;
    const int row = a.has(3) ? int(a[3].n()) : 23;
    const int col = a.has(4) ? int(a[4].n()) : 40;
    TAXPAID0(price, a.text(1), dec, row, col);
    a[0] = Value::num(price, dec);
    return Value();
}

Value pDNARA(xb::Args& a) {
    std::string text = a.text(1);
    DNARA(a.text(0), text, a.text(2));
    if (a.text(2) == "1") a[1] = Value::str(text);
    return Value();
}

Value pGETSALEPUR(xb::Args& a) {
    std::vector<std::string> prefixes;
    if (a[0].isArray())
        for (const Value& v : a[0].a().items) prefixes.push_back(v.isStr() ? v.s() : std::string());
    else
        prefixes.push_back(a.text(0));
    std::vector<Value> codes;
    for (const std::string& c : GETSALEPUR(prefixes, a.text(1))) codes.push_back(Value::str(c));
    return Value::array(std::move(codes));
}

const xb::ProcDef kItemProcDefs[] = {
    {"AIPRG1", pAIPRG1, xb::PROC_NOT_FROM_TEXT}, {"GETSALEPUR", pGETSALEPUR}, {"LASTITEM", pLASTITEM},
    {"DNARA", pDNARA, xb::PROC_NOT_FROM_TEXT},   {"TAXPAID0", pTAXPAID0},
};

}  // namespace

const xb::ProcTable kItemProcs = kItemProcDefs;

}  // namespace kx
