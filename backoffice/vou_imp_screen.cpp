// VOU_IMP ("Import Ledger"): the format, the statement file, the account and the series asked,
// then the import, the cells' mapping ("Fields-Mapping") or nothing.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "backoffice/imports.h"
#include "backoffice/interest.h"
#include "backoffice/procs.h"
#include "backoffice/vou_imp.h"
#include "core/fields.h"
#include "core/runstate.h"
#include "core/workareas.h"
#include "masters/codebook.h"
#include "masters/getfile.h"
#include "masters/owntables.h"
#include "print/viewer.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "select/ledger.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

constexpr int kTop = 3, kLeftVouImpScreen = 0, kBottom = 21, kRight = 79;
// The code book's kind of external data formats.
constexpr char kFormatKind = '\xA0';

// A text typed at row after label; false after Esc (or the back key).
bool askLine(int row, const std::string& label, const std::string& message, std::string& text, int width) {
    xb::dispOutAt(row, 2, label);
    WARN(23, message);
    Value v = Value::str(xb::padr(text, size_t(width)));
    GetsField f;
    f.row = row;
    f.col = 2 + int(label.size()) + 1;
    GETS(v, f);
    if (f.esc || f.back) return false;
    text = xb::alltrim(v.s());
    return true;
}

// The statement file: a host path, "" after Esc.
std::string askFile() {
    std::string typed = "d:\\csvfiles\\*.csv";
    for (;;) {
        if (!askLine(7, "File :", "Enter external text file name ", typed, 60)) return {};
        const std::string dos = chooseSourceFile(typed);
        if (dos.empty()) continue;
        xb::dispOutAt(7, 9, xb::padr(dos, 60));
        return xb::hostPath(dos).string();
    }
}

// The ledger or bank account of the statement; false after Esc.
bool askAccount(std::string& code) {
    for (;;) {
        std::string typed = code;
        if (!accountField(9, 2, "Ledger/Bank :", "Enter Ledger/bank code or search letters", typed)) return false;
        const std::string c = xb::upper(typed);
        if (c.empty() || c == "ACASH" || std::string("02GTE").find(c[0]) != std::string::npos) {
            BWARN(23, "Invalid customer");
            continue;
        }
        if (xb::rtrim(seekText("master", xb::padr(c, 5), "MCE")) != c) {
            BWARN(23, "Not a valid customer code:" + c);
            continue;
        }
        code = c;
        xb::dispOutAt(9, 23, xb::padr(xb::alltrim(seekText("master", xb::padr(c, 5), "MNE")), 40));
        return true;
    }
}

// The voucher series: one letter; false after Esc.
bool askSeriesVouImpScreen(std::string& series) {
    for (;;) {
        if (!askLine(11, "Series :", "Enter sales series,<F1> for list", series, 1)) return false;
        series = xb::upper(series);
        if (series.size() == 1 && series[0] >= 'A' && series[0] <= 'Z') return true;
        BWARN(23, "Enter a series letter");
    }
}

// The list of the formats with "<New>" last; "<New>" adds a format through the code book's entry
// of external data formats. The format chosen or added; false after Esc.
bool listFormats(ImportFormat& chosen) {
    for (;;) {
        const std::vector<ImportFormat> formats = importFormats();
        std::vector<std::string> names;
        for (const ImportFormat& f : formats) names.push_back(xb::padr(f.letter + " " + f.name, 30));
        names.push_back(xb::padr("<New>", 30));
        const std::string screen = xb::saveScreen();
        const int pick = chooseOption(6, 2, "<Select dataformat>", names, 1);
        xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
        if (pick == 0) return false;
        if (size_t(pick) <= formats.size()) {
            chosen = formats[size_t(pick - 1)];
            return true;
        }
        // A new format of the voucher import, then the import goes on with it.
        const std::string program = rs::O_PRG.text();
        rs::O_PRG.set(Value::str("VOU"));
        GRO(std::string(1, kFormatKind), "", "1");
        rs::O_PRG.set(Value::str(program));
        xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
        for (const ImportFormat& f : importFormats())
            if (std::none_of(formats.begin(), formats.end(),
                             [&](const ImportFormat& o) { return o.letter == f.letter; })) {
                chosen = f;
                return true;
            }
    }
}

// The data format as a code field: the letter of a format (the first one offered), or the list
// (F1, a blank field or a letter of no format). False after Esc.
bool askFormat(ImportFormat& chosen) {
    const std::vector<ImportFormat> formats = importFormats();
    std::string letter = formats.empty() ? " " : formats.front().letter;
    for (;;) {
        xb::dispOutAt(5, 2, "Format :");
        WARN(23, "Press <F1> for external data format list");
        xb::dispOutAt(5, 11, xb::padr(letter, 1), rs::COLR3D.text());
        xb::setPos(5, 11);
        int key = xb::inkey(0);
        if (key == xb::K_ESC) return false;
        if (key > 32 && key <= 255) {
            letter = xb::upper(std::string(1, char(key)));
            key = xb::K_ENTER;
        }
        if (key != xb::K_ENTER && key != xb::K_F1) continue;
        const std::vector<ImportFormat> now = importFormats();
        const auto it = std::find_if(now.begin(), now.end(), [&](const ImportFormat& f) { return f.letter == letter; });
        if (key == xb::K_ENTER && it != now.end()) {
            chosen = *it;
            return true;
        }
        if (listFormats(chosen)) return true;
    }
}

// The cells of the voucher import, edited one a line; Esc leaves without saving. Firms of
// variant MVLX1 "#" also map the cells of a new counter account. True when saved.
bool editMapping(const std::string& key, ImportMapping& m) {
    std::vector<MappingCell> cells = {
        {0, "VouchDate:"}, {1, "ValueDate:"}, {2, "CheqNo  :"},    {3, "Description:"},
        {6, "Db-Amount:"}, {7, "Cr-Amount:"}, {8, "CounterHead:"}, {9, "CounterHead(CSV):"},
    };
    if (xb::alltrim(rs::MVLX1.text()) == "#") {
        cells.insert(cells.end(), {{10, "New Account Name:"},
                                   {11, "New Account GST:"},
                                   {12, "StateCode "},
                                   {13, "BillType (S,P,V,T):"},
                                   {14, "ItemCSVCode  :"},
                                   {15, "One-Qty-Flag:"},
                                   {16, "City-new a/c:"}});
        // A bill row takes one quantity unless the cell says otherwise.
        if (m.cells[15].empty()) m.cells[15] = "*Y";
    }
    cells.push_back({4, "GoodsHead:"});
    return editMappingCells(key, m, cells);
}

}  // namespace

bool editMappingCells(const std::string& key, ImportMapping& m, const std::vector<MappingCell>& cells) {
    // F2 in a cell shows the help box of the cells' forms; the key's binding and the box's switch
    // are put back on leaving.
    struct HelpKey {
        Value key = xb::getKey(xb::K_F2), allowed = rs::HELPBX.exists() ? rs::HELPBX.get() : Value::logic(false);
        HelpKey() {
            xb::setKey(xb::K_F2, Value::str("HELPBOX"));
            rs::HELPBX.setPublic(Value::logic(true));
        }
        ~HelpKey() {
            xb::setKey(xb::K_F2, key);
            rs::HELPBX.set(allowed);
        }
    } help;
    ImportMapping edited = m;
    BOX(kTop + 1, 2, kTop + 3 + int(cells.size()), 77);
    for (;;) {
        int row = kTop + 2;
        for (const auto& [cell, label] : cells)
            xb::dispOutAt(row++, 4, xb::padr(label, 18) + xb::padr(edited.cells[cell], 50));
        row = kTop + 2;
        for (const auto& [cell, label] : cells) {
            WARN(23, "Enter string convention,<F2>=for help box");
            Value v = Value::str(xb::padr(edited.cells[cell], 50));
            GetsField f;
            f.row = row++;
            f.col = 22;
            GETS(v, f);
            if (f.esc) return false;
            edited.cells[cell] = xb::alltrim(v.s());
        }
        const std::string refusal = saveMapping(key, edited);
        if (refusal.empty()) {
            m = edited;
            return true;
        }
        BWARN(23, refusal);
    }
}

void VOU_IMP() {
    BOX(kTop, kLeftVouImpScreen, kBottom, kRight, "R");
    xb::dispOutAt(kTop, 2, " Import Ledger ");
    ImportFormat format;
    if (!askFormat(format)) return;
    const std::string refusal = formatRefusal(format);
    if (!refusal.empty()) {
        BWARN(23, refusal);
        return;
    }
    BOX(kTop, kLeftVouImpScreen, kBottom, kRight, "R");
    xb::dispOutAt(kTop, 2, " Import Ledger ");
    xb::dispOutAt(5, 2, "Format : " + format.letter + " " + format.name);
    const std::string key = mappingKey(format, "16");
    ImportMapping mapping;
    readMapping(key, mapping);
    const std::string file = askFile();
    if (file.empty()) return;
    std::string account;
    const std::string stem = std::filesystem::path(file).stem().string();
    for (char c : stem)
        if (account.size() < 5 && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            account += c;
    account = xb::upper(account);
    OwnTables own;
    openAccountTables(own);
    ledger::BooksOpen books(true);
    if (!askAccount(account)) return;
    std::string series = "A";
    if (!askSeriesVouImpScreen(series)) return;
    for (;;) {
        const int action =
            chooseOption(13, 2, "Select action", {"Import        ", "Fields-Mapping", "No            "}, 1);
        if (action == 2) {
            const std::string screen = xb::saveScreen();
            editMapping(key, mapping);
            xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
            continue;
        }
        if (action != 1) return;
        WARN(23, "Transfering : vouchers");
        const VoucherImport r = importVouchers(format, mapping, file, account, series);
        if (!r.refusal.empty()) {
            BWARN(23, r.refusal);
            return;
        }
        const std::string list = writeRefusedRows(r);
        if (!list.empty()) OLDVIEW(list);
        BWARN(23, importSummary(r));
        return;
    }
}

bool editOptionMapping(const std::string& key, const std::string& option,
                       bool (*edit)(const std::string& key, ImportMapping& m)) {
    // Only the mapping of the option of an import format of the code book is edited.
    ImportFormat f;
    const std::string k = xb::alltrim(key);
    if (k.empty() || !readImportFormat(k.substr(0, 1), f) || mappingKey(f, option) != k) {
        BWARN(23, "No external data format of key " + k);
        return false;
    }
    ImportMapping m;
    readMapping(k, m);
    const std::string screen = xb::saveScreen();
    const bool saved = edit(k, m);
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    return saved;
}

bool editVoucherMapping(const std::string& key) { return editOptionMapping(key, "16", editMapping); }

namespace {

// QOPT_16A(key): the voucher mapping of key edited and saved.
Value qopt16aProc(xb::Args& a) { return Value::logic(editVoucherMapping(a.text(0))); }

const xb::ProcDef kVouImpProcDefs[] = {
    {"VOU_IMP", xb::adapt<VOU_IMP>, xb::PROC_NOT_FROM_TEXT},
    {"QOPT_16A", qopt16aProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kVouImpProcs = kVouImpProcDefs;

}  // namespace kx
