// The choice of firms and the copy of an item into other firms.
#include "masters/firms.h"
#include "masters/procs.h"

#include <cctype>
#include <set>
#include <vector>

#include "core/fields.h"
#include "core/folders.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/tables.h"
#include "masters/procs.h"
#include "masters/recordsave.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"
#include "ui/picklist.h"
#include "ui/ui.h"

namespace kx {

namespace {

using xb::Value;

// The firm rows the user may reach: "c" + letter, the letter in TFIRMS unless that is empty.
const char* const kFirmRows =
    "LEFT(VN,1)==\"c\" .AND. (EMPTY(M->TFIRMS) .OR. UPPER(SUBSTR(VN,2,1)) $ UPPER(M->TFIRMS))";

// sysmain selected for the life of the guard: opened when no area has it (and closed again),
// else its order, record and filter are put back; the caller's area is selected at the end.
class FirmRows {
public:
    // Remembers the caller's area. When no area has sysmain, it is opened and its new area is
    // kept. Otherwise that area is selected and its order, record and filter are saved. A failed
    // open re-selects the caller's area and leaves ok() false.
    FirmRows() : caller_(xb::currentArea()) {
        area_ = xb::areaOf("sysmain");
        if (area_ == 0) {
            opened_ = openSysmain(0);
            area_ = opened_ ? xb::currentArea() : 0;
        } else {
            xb::dbSelectArea(area_);
            order_ = xb::indexOrd();
            rec_ = xb::recNo();
            filter_ = xb::dbFilter();
        }
        if (area_ == 0) xb::dbSelectArea(caller_);
    }
    // A sysmain opened here is closed. A borrowed one gets its filter and order back before the
    // record is gone to, so the saved record ends up current under the old settings.
    ~FirmRows() {
        if (area_ != 0) {
            xb::dbSelectArea(area_);
            if (opened_) {
                xb::dbCloseArea();
            } else {
                xb::dbSetFilter(filter_);
                xb::dbSetOrder(order_);
                xb::dbGoTo(rec_);
            }
        }
        xb::dbSelectArea(caller_);
    }
    FirmRows(const FirmRows&) = delete;
    FirmRows& operator=(const FirmRows&) = delete;
    bool ok() const { return area_ != 0; }

private:
    int caller_, area_ = 0, order_ = 0;
    uint32_t rec_ = 0;
    bool opened_ = false;
    std::string filter_;
};

// The letter of the current firm row ("c" + letter), 0 when it is not one.
char rowLetter() {
    // Only a two-character VN starting with "c" counts. "cA" gives 'A', while "cAB" and "dA" give
    // 0.
    const std::string vn = ftextRtrim("VN");
    return vn.size() == 2 && vn[0] == 'c' ? vn[1] : 0;
}

// Skips 0 and letters already present. With "AB", adding 'B' leaves "AB" and adding 'C' gives
// "ABC".
void addLetter(std::string& firms, char letter) {
    if (letter != 0 && firms.find(letter) == std::string::npos) firms += letter;
}

}  // namespace

bool XCONS1(std::string& firms) {
    const int caller = xb::currentArea();
    std::string chosen;
    bool picked = false;
    {
        FirmRows rows;
        if (!rows.ok()) {
            BWARN(23, "Firm table is not open");
            return false;
        }
        // Every pick starts with no firm marked.
        if (!openVcash2()) return false;
        xb::dbSelectArea(std::string_view("sysmain"));
        xb::dbSetOrder(1);
        xb::dbSetFilter(kFirmRows);
        // The window's flag depends on O_PRG: "0" for U or u, else "E". MFILE is made "sysmain"
        // only for the window and then restored.
        const std::string mode = xb::alltrim(rs::O_PRG.text());
        const Value oldFile = rs::MFILE.exists() ? rs::MFILE.get() : Value::str("");
        rs::MFILE.setPublic(Value::str("sysmain"));
        WindCall c;
        c.fl = mode == "U" || mode == "u" ? "0" : "E";
        WIND(c);
        rs::MFILE.setPublic(oldFile);
        if (c.k != xb::K_ESC) {
            picked = true;
            std::vector<uint32_t> recs;
            // Without select-all, the marks are read from vcash2. Each live row with a positive NU
            // holds a sysmain record number.
            if (!c.alll && xb::areaOf("vcash2") != 0) {
                xb::dbSelectArea(std::string_view("vcash2"));
                for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                    if (!xb::deleted() && xb::fieldGet("NU").n() > 0) recs.push_back(uint32_t(xb::fieldGet("NU").n()));
            }
            xb::dbSelectArea(std::string_view("sysmain"));
            if (c.alll) {
                // Select-all walks every row the filter passes.
                for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) addLetter(chosen, rowLetter());
            } else {
                for (uint32_t r : recs) {
                    xb::dbGoTo(r);
                    // A marked record that is now deleted or past the end is skipped.
                    if (!xb::eof() && !xb::deleted()) addLetter(chosen, rowLetter());
                }
            }
        }
    }
    // The guard has already restored sysmain when its block ended. The caller's area is selected
    // again here.
    xb::dbSelectArea(caller);
    if (!picked) return false;
    // Letters are only appended, so firms already listed stay and duplicates are not added.
    for (char l : chosen) addLetter(firms, l);
    return true;
}

std::string firmFolder(char letter) {
    FirmRows rows;
    if (!rows.ok() || letter == 0) return {};
    // The filter is cleared, and restored by the guard, so any firm row is found whatever TFIRMS
    // allows. The key is "c" plus the letter.
    xb::dbClearFilter();
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(std::string{'c', letter}), 0)) return {};
    const std::string di = xb::alltrim(ftext("DI"));
    // Only 1 to 8 letters, digits or underscores are accepted. " ACC_01 " gives the data root +
    // "\ACC_01".
    if (di.empty() || di.size() > 8) return {};
    for (char ch : di)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') return {};
    return folders::zdi() + "\\" + di;
}

int copyItemToFirms(const std::string& letters) {
    const int caller = xb::currentArea();
    // The item as it stands, every field by name.
    FieldValues item;
    // The values are taken before any other area is selected, because the loop below moves between
    // areas.
    for (int i = 1; i <= xb::fieldCount(); ++i) item.emplace_back(xb::fieldName(i), xb::fieldGet(i));
    const std::string code = ftext("IIC");
    // Both XDI and the folder are uppercased, so the open firm is recognised and skipped whatever
    // its case.
    const std::string own = xb::upper(xb::alltrim(rs::XDI.text()));
    const bool editionK = xb::upper(xb::alltrim(rs::MVL.text())) == "K";
    int written = 0;
    for (char letter : letters) {
        const std::string folder = firmFolder(letter);
        if (folder.empty()) {
            BWARN(23, std::string("Firm ") + letter + " has no data folder");
            continue;
        }
        if (xb::upper(folder) == own) continue;  // the open firm has the item already
        std::vector<std::string> indexes;
        // The first index is kiic in edition K and xiic otherwise. Order 1 below seeks the item
        // code through it.
        for (const char* ix : {editionK ? "kiic" : "xiic", "xiin", "xiin1", "pdcode", "xigp3", "xigp5"})
            indexes.push_back(folder + "\\" + ix);
        // A failed open re-selects the caller's area and goes on to the next firm.
        if (!openTable(0, folder + "\\product", "ITEMCOPY", indexes, true)) {
            BWARN(23, std::string("Items of firm ") + letter + " can't be opened");
            xb::dbSelectArea(caller);
            continue;
        }
        // A non-empty text means this firm's table cannot hold the item's values, so nothing is
        // written.
        const std::string why = fitRefusal(item);
        if (!why.empty()) {
            BWARN(23, std::string("Firm ") + letter + ": " + why);
        } else {
            // The code is sought under the table lock, so that two nodes never append it twice.
            xb::dbSetOrder(1);
            FILELOCK();
            if (!xb::dbSeek(Value::str(code), 0)) {
                ADDREC();
                putFields(item);
                xb::dbCommit();
                UN_LOCK();
                ++written;
            } else {
                // The lock is released before the question, so the table is not held while the
                // user answers. The code is sought again after the answer, and only a record still
                // found is rewritten.
                UN_LOCK();
                const std::string q = "Item code " + xb::rtrim(code) + " already found,<Y>= to change description,";
                if (xb::upper(BWARN(23, q)) == "Y" && xb::dbSeek(Value::str(code), 0)) {
                    RECLOCK();
                    putFields(item);
                    xb::dbCommit();
                    UN_LOCK();
                    ++written;
                }
            }
        }
        // Closing the alias after each firm frees ITEMCOPY for the next firm's table.
        xb::dbCloseArea();
        xb::dbSelectArea(caller);
    }
    xb::dbSelectArea(caller);
    return written;
}

namespace {

// XCONS1(@firms).
Value pXCONS1(xb::Args& a) {
    std::string firms = a.text(0);
    // The argument is written back only after a pick, so Esc leaves the caller's variable
    // unchanged.
    if (XCONS1(firms)) a[0] = Value::str(firms);
    return Value();
}

const xb::ProcDef kFirmCopyProcDefs[] = {
    {"XCONS1", pXCONS1, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kFirmCopyProcs = kFirmCopyProcDefs;

}  // namespace kx
