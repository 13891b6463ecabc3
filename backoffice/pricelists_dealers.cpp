// The dealer list (MCPRG4, Accounts > "C.View/Print"): the accounts picked, ordered by the chosen
// keys into the work table mast and printed through a user format of report "015", or without one
// as the built-in list on the heading rows "AC1" and the account row "AC2" of sys3.
#include <algorithm>
#include <cctype>

#include "backoffice/designer_internal.h"
#include "backoffice/pricelists.h"
#include "backoffice/procs.h"
#include "backoffice/taxforms_internal.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/printfiles.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "masters/areas_kit.h"
#include "print/format.h"
#include "print/heading.h"
#include "print/output.h"
#include "print/section.h"
#include "reports/engine.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "select/selection.h"
#include "ui/multipick.h"
#include "ui/ui.h"

namespace kx {

namespace {

using xb::Value;

// Builds and prints the dealer list. MCPRG4 lets the user choose a format of report "015". A
// four-character key goes to userFormatList, which asks for sort keys, accounts, a starting page
// and an output. It turns the accounts into sorted DealerListRow values with dealerListRows,
// writes them to the work table mast and runs the format through A_PRINT2. "DEF" or "DEFAULT" goes
// to builtInList, which filters and orders accounts with builtInDealers. printBuiltInDealers then
// prints them, feeding the rows AC1 and AC2 through PG and the public DL variables.
constexpr int kNameKey = 0;

// Trims the code and pads it back to 5 characters, so codes with different spacing compare equal:
// " 12" and "12   " both become "12   ".
std::string pad5PricelistsDealers(const std::string& code) { return xb::padr(xb::alltrim(code), 5); }

// The part of an account's sort key by one key.
std::string dealerSortPart(int key, const std::string& code) {
    // Each part has a fixed width (name 50, area 5, district 1, customer code 10), so parts joined
    // one after another still compare field by field as strings. Key 4, the schedule, and any
    // other value use the first character of the code. The indexes follow the order of
    // dealerSortNames.
    switch (key) {
    case 0:
        return xb::padr(seekText("master", code, "MNE"), 50);
    case 1:
        return xb::padr(seekText("master", code, "CA3"), 5);
    case 2:
        return xb::padr(seekText("master", code, "DIST"), 1);
    case 3:
        return xb::padr(seekText("master", code, "CUCODE"), 10);
    default:
        return code.substr(0, 1);
    }
}

}  // namespace

// Recreates the table alias in the folder ydi. An area already open under the alias is closed
// first so its file can be replaced; then the file is created from fields and opened in a new area
// under the upper-case alias. Returns false when creating or opening fails. The area switches run
// inside areas::Keep scopes.
bool makeListTable(const std::string& alias, const std::vector<xb::FieldDef>& fields) {
    if (const int open = xb::areaOf(xb::upper(alias))) {
        areas::Keep keep;
        xb::dbSelectArea(open);
        xb::dbCloseArea();
    }
    const std::string file = folders::ydi() + "\\" + xb::lower(alias);
    if (!xb::dbCreate(file, fields)) return false;
    areas::Keep keep;
    xb::dbSelectArea(0);
    return xb::dbUseArea(true, file, xb::upper(alias), 0);
}

// Closes the table open under the alias; does nothing when none is open.
void closeListTable(const std::string& alias) {
    if (const int a = xb::areaOf(xb::upper(alias))) {
        areas::Keep keep;
        xb::dbSelectArea(a);
        xb::dbCloseArea();
    }
}

// Entry i names key i of dealerSortPart, so a picked index maps straight to a sort part. The names
// are padded to one width.
std::vector<std::string> dealerSortNames() {
    return {"Name of a/c    ", "Area           ", "District       ", "Customer -Code  ", "Schedule       "};
}

// Keeps each picked account that is found in master and passes the account filter. Its key is
// built from all chosen keys and its group from all but the name key. For keys {1, 0}, the key is
// the 5-character area followed by the 50-character name, and the group is the area alone.
// stable_sort leaves accounts with equal keys in picked order.
std::vector<DealerListRow> dealerListRows(const std::vector<std::string>& accounts, const std::vector<int>& keys) {
    areas::OpenIfNeeded master("master", "mce");
    // Accounts outside the selection of the account list (F7 of the picker) are left out.
    std::set<std::string> passing;
    // When codesPassing returns false, passing is not consulted and every found account is kept.
    const bool filtered = codesPassing("master", "mce", "MCE", buildAccountFilter().header, passing);
    std::vector<DealerListRow> rows;
    for (const std::string& a : accounts) {
        const std::string code = pad5PricelistsDealers(a);
        // The code is padded before both the lookup and the set test, so spacing differences do
        // not drop an account; an account whose MCE reads empty is skipped.
        if (seekText("master", code, "MCE").empty() || (filtered && !passing.count(code))) continue;
        DealerListRow r{code, {}, {}};
        for (const int k : keys) {
            r.key += dealerSortPart(k, code);
            if (k != kNameKey) r.group += dealerSortPart(k, code);
        }
        rows.push_back(r);
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const DealerListRow& a, const DealerListRow& b) { return a.key < b.key; });
    return rows;
}

bool writeDealerListRows(const std::vector<DealerListRow>& rows) {
    // GRP and KEYF are cut to 70 and 120 characters. With all five keys the key is 67 characters
    // and the group 17, so nothing is cut. Any failure to make, select or append returns false.
    if (!makeListTable("mast", {{"MCE", 'C', 5, 0}, {"GRP", 'C', 70, 0}, {"KEYF", 'C', 120, 0}})) return false;
    areas::Keep keep;
    if (!keep.select("MAST")) return false;
    for (const DealerListRow& r : rows) {
        if (!xb::dbAppend()) return false;
        xb::fieldPut("MCE", Value::str(r.code));
        xb::fieldPut("GRP", Value::str(xb::left(r.group, 70)));
        xb::fieldPut("KEYF", Value::str(xb::left(r.key, 120)));
    }
    xb::dbCommit();
    // Leaves mast at its first record for the format run.
    xb::dbGoTop();
    return true;
}

// --- the built-in list ---------------------------------------------------------------------------

std::string dealerListTitle(int kind) {
    static const char* const kTitles[] = {"Dealer's List:Schedule wise:", "Dealer's List", "Dealers List :AREA: "};
    // Kinds outside 0..2 are clamped, so -1 gets the schedule-wise title and 5 the area title.
    return kTitles[std::clamp(kind, 0, 2)];
}

// Walks master in its current order and returns the codes to list, sorted. Kind 0 keeps picked
// account codes and sorts by the code's first character, then name. Kind 2 keeps accounts whose
// area is picked and sorts by area, then name. Kind 1 keeps every account and sorts by name. The
// code is appended to each key, so equal names sort by code.
std::vector<std::string> builtInDealers(int kind, const std::vector<std::string>& picked, const std::string& from) {
    areas::OpenIfNeeded master("master", "mce");
    std::vector<std::pair<std::string, std::string>> keyed;
    areas::Keep keep;
    if (!keep.select("master")) return {};
    keep.keep(xb::currentArea());
    const std::string start = xb::upper(xb::alltrim(from));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted()) continue;
        const std::string code = pad5PricelistsDealers(ftext("MCE")), name = ftextRtrim("MNE"),
                          area = pad5PricelistsDealers(ftext("CA3"));
        // Skips empty names and names whose opening characters sort before the starting text. With
        // from "M", "LAKE" is skipped while "MAX" and "ZEN" stay; an empty from skips nothing.
        if (name.empty() || xb::upper(name).compare(0, start.size(), start) < 0) continue;
        auto chosen = [&](const std::string& v) {
            return std::find_if(picked.begin(), picked.end(), [&](const std::string& p) {
                       return pad5PricelistsDealers(p) == pad5PricelistsDealers(v);
                   }) != picked.end();
        };
        if (kind == 0 && !chosen(code)) continue;
        if (kind == 2 && !chosen(area)) continue;
        const std::string key = (kind == 0 ? code.substr(0, 1) : kind == 2 ? area : std::string()) + xb::padr(name, 50);
        keyed.emplace_back(key + code, code);
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> out;
    for (const auto& k : keyed) out.push_back(k.second);
    return out;
}

namespace {

// Public variables set before each call to listRows, for the rows AC1 and AC2 of the built-in
// list.
const xb::Var DLTITLE{"DLTITLE"}, DLSERIAL{"DLSERIAL"}, DLNAME{"DLNAME"}, DLADDR{"DLADDR"}, DLPHONE{"DLPHONE"},
    DLAREA{"DLAREA"};

}  // namespace

// Prints the heading rows from the printer's current row. For each account it then sets the DL
// variables and prints AC2 at the running row that listRows returns. Before an account, a row past
// 60 ejects the page, raises PG and reprints the heading from row 0. Serial numbers run on across
// pages, starting from 1.
void printBuiltInDealers(int kind, const std::vector<std::string>& accounts) {
    areas::OpenIfNeeded master("master", "mce"), customer("customer", "ccc"), area("area", "ace");
    DLTITLE.setPublic(Value::str(dealerListTitle(kind)));
    prs::PG.setPublic(Value::num(1));
    const double lastRow = 60;
    double row = listRows("AC1", double(xb::prow()));
    int serial = 0;
    for (const std::string& code : accounts) {
        if (row > lastRow) {
            xb::eject();
            prs::PG.setPublic(Value::num(prs::PG.number() + 1));
            row = listRows("AC1", 0);
        }
        DLSERIAL.setPublic(Value::num(++serial));
        DLNAME.setPublic(Value::str(seekText("master", code, "MNE")));
        std::string address;
        // The address joins the non-empty lines CA1, CA4, CA5 and CA6 of customer with ", ": "A",
        // "", "B" and "" give "A, B".
        for (const char* f : {"CA1", "CA4", "CA5", "CA6"}) {
            const std::string line = seekText("customer", code, f);
            if (!line.empty()) address += (address.empty() ? "" : ", ") + line;
        }
        DLADDR.setPublic(Value::str(address));
        DLPHONE.setPublic(Value::str(seekText("customer", code, "CPE")));
        // The area name is read from area by the account's CA3 code in master.
        DLAREA.setPublic(Value::str(seekText("area", seekText("master", code, "CA3"), "ANE")));
        row = listRows("AC2", row);
    }
    // Ejects the last page once every account is printed.
    xb::eject();
}

namespace {

// The list through the user format key.
void userFormatList(const std::string& key) {
    // Leaves when no key is chosen or no account is picked. The starting page is asked again until
    // it is at least 1.
    std::vector<int> keys;
    if (!askListKeys(dealerSortNames(), keys)) return;
    std::vector<PickMember> picked;
    if (!WIND3(picked, "2", "") || picked.empty()) return;
    double page = 1;
    bool back = false;
    for (;;) {
        if (!kit::askNumber(12, "Starting page :", "Enter starting page no. for the list", page, "'9999'", back))
            return;
        if (page >= 1) break;
        kit::refuse("Invalid no.");
    }
    std::string output = "0";
    // Option "1", DISK-FILE, makes openOutput send the list to a file.
    if (!kit::askOption(13, "Output        :", "Print the list to", {"PRINTER  ", "DISK-FILE"}, output, back)) return;
    std::vector<std::string> accounts;
    for (const PickMember& m : picked) accounts.push_back(m.code);
    std::string file;
    if (!taxforms::openOutput(output == "1", file)) return;
    // The work table is written only after the output is opened; a failure leaves with a warning.
    if (!writeDealerListRows(dealerListRows(accounts, keys))) {
        BWARN(23, "Unable to make the work file mast");
        return;
    }
    // SPAGE carries the starting page into the format run and is put back to 1 afterwards. SCN1 is
    // cleared and the work table closed in the same way.
    xb::Var("SPAGE").setPublic(Value::num(page));
    A_PRINT2(key);
    xb::Var("SPAGE").setPublic(Value::num(1));
    rs::SCN1.set(Value::logic(false));
    closeListTable("mast");
}

// The built-in list: its kind, the groups or areas, the starting letter, then print or view.
void builtInList() {
    const int kind =
        chooseOption(5, 30, "Select the kind of list", {"Group-wise list", "Alphabetical list", "Area-wise"}, 1);
    if (kind == 0) return;
    std::vector<std::string> picked;
    // Group-wise (1) picks accounts and Area-wise (3) picks areas; Alphabetical (2) picks nothing
    // and lists every account.
    if (kind != 2) {
        std::vector<PickMember> list;
        const bool ok = kind == 1 ? WIND3(list, "2", "") : WIND3(list, "9", "0");
        if (!ok || list.empty()) return;
        for (const PickMember& m : list) picked.push_back(m.code);
    }
    std::string from;
    bool back = false;
    for (;;) {
        if (!kit::askText(12, "Starting alphabet :", "Enter starting alphabet for  listing", from, 1, back)) return;
        // Accepts an empty answer or one starting with a letter or digit; otherwise the field is
        // cleared and asked again.
        if (from.empty() || std::isalnum(static_cast<unsigned char>(from[0]))) break;
        kit::refuse("only ALPHABETS+NUMERALS permissible");
        from.clear();
    }
    // Maps the menu choice to the kind used by builtInDealers and dealerListTitle: 1 (group-wise)
    // gives 0, 2 (alphabetical) gives 1 and 3 (area-wise) gives 2.
    const int listed = kind == 1 ? 0 : kind == 2 ? 1 : 2;
    const std::vector<std::string> accounts = builtInDealers(listed, picked, from);
    if (accounts.empty()) {
        BWARN(23, "No account to list");
        return;
    }
    // Client variant "k" of edition K prints on pre-printed stationery.
    const bool prePrinted = xb::alltrim(rs::MVL.text()) == "K" && xb::alltrim(rs::MVLX.text()) == "k";
    WARN(23, prePrinted ? "Press <Y> for pre-printed list"
                        : "Set 12\"X10\" paper,Prees <Y> to print,<N> to view,any key to abort");
    const int key = xb::inkey(0);
    // Lower-case y and n are folded to upper case; any other key leaves without printing.
    const int answer = key == 'y' ? 'Y' : key == 'n' ? 'N' : key;
    if (answer != 'Y' && answer != 'N') return;
    const std::string file = viewPrintFile();
    // N views: SCN1 is set and MFNAME names the file to print into, which DVIEW shows afterwards.
    // Y prints with MFNAME empty. OPRINT("0") and OPRINT("1") bracket the printing, and SCN1 is
    // cleared after it.
    rs::SCN1.set(Value::logic(answer == 'N'));
    rs::MFNAME.set(Value::str(answer == 'N' ? file : std::string()));
    OPRINT("0");
    printBuiltInDealers(listed, accounts);
    OPRINT("1");
    rs::SCN1.set(Value::logic(false));
    if (answer == 'N') DVIEW(file);
    // A notice left by the printer, if any, is shown once printing is over.
    const std::string notice = takePrinterNotice();
    if (!notice.empty()) BWARN(23, notice);
}

}  // namespace

// Opens master, customer, area and area1 as needed and lets RFORMAT replace the key "015" with the
// chosen format. DEF or DEFAULT leads to the built-in list and a 4-character key to the user
// format; any other answer prints nothing. The saved screen is restored at the end.
void MCPRG4() {
    const std::string screen = xb::saveScreen();
    areas::OpenIfNeeded master("master", "mce"), customer("customer", "ccc"), area("area", "ace"),
        area1("area1", "ace1");
    xb::clearArea(3, 0, 22, 79);
    BOX(3, 2, 20, 77);
    std::string key = "015";
    RFORMAT(key, true);
    key = xb::alltrim(key);
    if (key == "DEF" || key == "DEFAULT")
        builtInList();
    else if (key.size() == 4)
        userFormatList(key);
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

}  // namespace kx
