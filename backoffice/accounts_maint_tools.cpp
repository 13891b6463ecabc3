// The data tools of account maintenance: this year's openings against last year's closings
// (COMPAREBAL) and the parties' types from their GSTINs (PARTYTYPE).
#include "backoffice/accounts_maint.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

#include "core/copies.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/formulas_areas.h"
#include "core/inuse.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"
#include "select/selmenu.h"
#include "ui/browse.h"
#include "ui/pickers.h"
#include "ui/picklist.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

std::string setPartyTypes(int* changed) {
    // The count is zeroed first, so a refusal reports 0 changed.
    if (changed) *changed = 0;
    // The firm's state letter and GSTIN from its row, its two-digit code from the code book.
    std::string letter, gstin;
    onFirmRow([&] {
        letter = ftextTrim("FI_STATE");
        gstin = xb::upper(ftextTrim("MCN3"));
    });
    // The code book's GSTIN is used only when the firm row has none.
    if (gstin.empty()) gstin = xb::upper(xb::alltrim(rs::CN3.text()));
    areas::OpenIfNeeded book("sysfirm", "sysfirm"), open("master", "mce"), cust("customer", "ccc");
    areas::Keep keep;
    std::map<std::string, char> states;  // two-digit code -> state letter
    std::string firmCode;
    if (keep.select("sysfirm")) {
        xb::dbSetOrder(1);
        // In order 1 the code book is the run of sysfirm rows whose VN starts with "x". The second
        // character of VN is the state letter, and the first two characters of CHB are its
        // two-digit code. For example, VN "xQ" with CHB "12..." maps "12" to 'Q'.
        for (xb::dbSeek(Value::str("x"), 1); !xb::eof() && ftext("VN").substr(0, 1) == "x"; xb::dbSkip()) {
            const std::string vn = ftext("VN"), code = xb::left(ftextTrim("CHB"), 2);
            if (xb::deleted() || vn.size() < 2 || code.size() < 2) continue;
            states.emplace(code, vn[1]);
            // emplace keeps the first row for a code, but firmCode takes the last code whose
            // letter matches the firm's.
            if (vn.substr(1, 1) == letter) firmCode = code;
        }
    }
    // This refusal comes before master is touched, so no party has been changed.
    if (firmCode.empty() || xb::left(gstin, 2) != firmCode)
        return "GSTIN of firm does not match state,correct in Dv64->FirmMgmt->Define Buss.";
    // Without master the result is "" with nothing done.
    if (!keep.select("master")) return {};
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string pvat = ftextTrim("PVAT");
        if (xb::deleted() || (pvat != "0" && pvat != "1" && pvat != "2" && pvat != "5")) continue;
        const std::string code = ftextTrim("MCE"), name = ftextTrim("MNE"), ca2 = ftextTrim("CA2");
        // The record number is saved because the customer lookup moves areas, and master is
        // returned to by it before writing.
        const uint32_t rec = xb::recNo();
        std::string party;
        {
            areas::Keep inner;
            if (inner.select("customer")) {
                xb::dbSetOrder(1);
                // The code is padded to 5 for the key, and CCC is checked for an exact match. The
                // party's GSTIN is the first 15 characters of CDL.
                if (xb::dbSeek(Value::str(xb::padr(code, 5)), 0) && ftextTrim("CCC") == code)
                    party = xb::upper(xb::alltrim(xb::left(ftext("CDL"), 15)));
            }
        }
        if (party.size() != 15) continue;
        const auto state = states.find(party.substr(0, 2));
        // A party is skipped when its first two digits are not in the code book or VALIDGST
        // rejects it.
        if (state == states.end() || !VALIDGST(party, state->first, true)) continue;
        WARN(23, "Updating GSTIN of " + name + ":" + ca2);
        xb::dbSelectArea(std::string_view("master"));
        xb::dbGoTo(rec);
        RECLOCK();
        xb::fieldPut("DIST", Value::str(std::string(1, state->second)));
        // A party in the firm's state gets "0", any other gets "1"; a party with PVAT "2" or "5"
        // also ends up "0" or "1". For example, firm code "12" and a party GSTIN starting "34"
        // with letter 'R' gives DIST "R" and PVAT "1".
        xb::fieldPut("PVAT", Value::str(state->first == firmCode ? "0" : "1"));
        xb::dbCommit();
        UN_LOCK();
        if (changed) ++*changed;
    }
    return {};
}

namespace {

// A table of another folder opened on its own, read-only, for the life of the guard.
class OtherTable {
public:
    // The table is opened from area 0, and the caller's area is selected again whether or not the
    // open succeeded.
    OtherTable(const std::string& file, const std::string& alias) : caller_(xb::currentArea()) {
        xb::dbSelectArea(0);
        ok_ = xb::dbUseArea(false, file, alias, 1, true) && xb::used();
        // area_ stays 0 on failure, so the destructor closes nothing.
        area_ = ok_ ? xb::currentArea() : 0;
        xb::dbSelectArea(caller_);
    }
    // Closes its own area, then leaves the caller's area selected as it found it.
    ~OtherTable() {
        if (area_) {
            xb::dbSelectArea(area_);
            xb::dbCloseArea();
        }
        xb::dbSelectArea(caller_);
    }
    OtherTable(const OtherTable&) = delete;
    OtherTable& operator=(const OtherTable&) = delete;
    bool ok() const { return ok_; }
    void select() const { xb::dbSelectArea(area_); }

private:
    int caller_, area_ = 0;
    bool ok_ = false;
};

// Quotes a value only when it holds a comma or a quote, and doubles each quote inside it: a"b
// becomes "a""b".
std::string csvField(const std::string& v) {
    if (v.find_first_of(",\"") == std::string::npos) return v;
    std::string out = "\"";
    for (char c : v) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}
// Writes the magnitude in 13.2 with " Dr" for negatives and " Cr" otherwise (zero included):
// -1234.5 gives "      1234.50 Dr".
std::string balanceText(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%13.2f", std::fabs(v));
    return std::string(buf) + (v < 0 ? " Dr" : " Cr");
}
// The signed 13.2 text lets closing and opening be compared at two decimals.
std::string amount13(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%13.2f", v);
    return buf;
}

}  // namespace

std::string compareOpenings(const std::string& prevFolder, double prevResult, bool all, const std::string& file) {
    const std::string prev = xb::rtrim(prevFolder);
    if (prev.empty() || !xb::fileExists(prev + "\\master.dbf")) return "Previous year not linked to current year";
    // Only last year's master must open; if cash2 or sysfirm fails, its totals or closed groups
    // are simply left empty.
    OtherTable pm(prev + "\\master", "pmaster"), pc(prev + "\\cash2", "pcash2"), pf(prev + "\\sysfirm", "psysfirm");
    if (!pm.ok()) return "Previous year not linked to current year";
    // Last year's month totals of kind "0" by account, and its groups that carry nothing forward.
    std::map<std::string, double> months;
    if (pc.ok()) {
        pc.select();
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && ftext("CTE") == "0") months[ftextTrim("CDE")] += fnum("CRAT") - fnum("DRAT");
    }
    std::map<char, bool> closedGroups;
    if (pf.ok()) {
        pf.select();
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            const std::string vn = ftext("VN");
            if (!xb::deleted() && vn.size() > 1 && vn[0] == 'g')
                closedGroups[vn[1]] = ftext("CH1") == "0" || ftext("CH1") == "1";
        }
    }
    areas::OpenIfNeeded open("master", "mce");
    std::string text =
        "SnO,AccCode,AccountName,BriefAdd,Current Name,Current Add,Previous Closg Bals,Current Opng "
        "Bals,Differs\r\n";
    std::map<std::string, bool> lastYear;
    int serial = 0;
    pm.select();
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        // pm is selected again on each pass, because the inner block selects current master before
        // the next skip.
        pm.select();
        if (xb::deleted()) continue;
        const std::string code = ftextTrim("MCE"), name = ftext("MNE"), ca2 = ftext("CA2");
        if (code.empty()) continue;
        lastYear[code] = true;
        double closing = fnum("MOB") + months[code];
        // Accounts starting with '2' add their MTR share of last year's result: a result of 10000
        // with MTR 50 adds 5000.
        if (code[0] == '2') closing += areas::round(prevResult * fnum("MTR") / 100, 2);
        if (code[0] == '0') {
            // Accounts starting with '0' replace everything above with the negative of the number
            // in CA2's first 12 characters.
            closing = -std::fabs(std::strtod(xb::left(ftext("CA2"), 12).c_str(), nullptr));
        } else if (closedGroups[code[0]] || ftext("TFIN") == "1") {
            // A closed group or a TFIN of "1" carries nothing forward, so the closing is compared
            // as 0.
            closing = 0;
        }
        closing = areas::round(closing, 2);
        std::string line;
        {
            areas::Keep keep;
            keep.select("master");
            if (onAccount(code)) {
                const double mob = fnum("MOB");
                const bool differs = amount13(closing) != amount13(mob);
                // An equal row is left out in the mismatch mode and takes no serial number.
                if (!all && !differs) continue;
                line = code + "," + csvField(name) + "," + csvField(ca2) + "," + csvField(ftext("MNE")) + "," +
                       csvField(ftext("CA2")) + "," + balanceText(closing) + "," + balanceText(mob) + "," +
                       (differs ? "Yes" : " ");
            } else {
                // A code with no live account this year is always written, with "..." in place of
                // the current values.
                line = code + "," + csvField(name) + "," + csvField(ca2) + ",Missing in current year,..," +
                       balanceText(closing) + ",..,Yes";
            }
        }
        text += std::to_string(++serial) + ", " + line + "\r\n";
    }
    text += "\r\nAccounts  in Current year not found in previous year \r\n\r\n";
    serial = 0;
    {
        areas::Keep keep;
        keep.select("master");
        // The second list walks this year's master in order 1 and names only codes absent last
        // year. In the mismatch mode it also drops openings that countsAsZero.
        xb::dbSetOrder(1);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            const std::string code = ftextTrim("MCE");
            if (xb::deleted() || code.empty() || lastYear.count(code)) continue;
            if (!all && areas::countsAsZero(fnum("MOB"))) continue;
            text += std::to_string(++serial) + ", " + code + "," + csvField(ftext("MNE")) + "," +
                    csvField(ftext("CA2")) + "," + balanceText(fnum("MOB")) + "\r\n";
        }
    }
    text += "\r\n\r\n";
    // The whole text is built first and written in one call, so a failed write leaves no partial
    // report from this run.
    if (!xb::memoWrit(file, text, false)) return "Cannot write " + file;
    return {};
}

void COMPAREBAL() {
    // O_DI holds last year's folder, and it is checked here before anything is asked.
    const std::string prev = xb::rtrim(rs::O_DI.text());
    if (prev.empty() || !xb::fileExists(prev + "\\master.dbf")) {
        BWARN(23, "Previous year not linked to current year" + rs::GM.text());
        return;
    }
    const std::string k =
        xb::upper(BWARN(23, "Y=To Create csv file for mismatched opng bals from previous year,<A>to all"));
    // "Y" writes only differing rows, "A" writes every row, and any other key leaves.
    if (k != "Y" && k != "A") return;
    // Last year's net result from its firm row.
    double result = 0;
    {
        areas::Keep keep;
        onFirmRow([] {});
        if (keep.select("sysmain") || areas::select("SYSMAIN")) {
            const int order = xb::indexOrd();
            xb::dbSetOrder(1);
            // Last year's firm row is found by "c" plus the trimmed O_XVN. When it is not found,
            // the result stays 0 and no share is added to the '2' accounts.
            if (xb::dbSeek(Value::str("c" + xb::alltrim(rs::O_XVN.text())), 0)) result = fnum("CHC");
            // The index order is restored so the search leaves sysmain as it was.
            xb::dbSetOrder(order);
        }
    }
    const std::string file = folders::xdi() + "\\Opngbal.csv";
    WARN(23, "Creating CSV file:" + file);
    if (std::string why = compareOpenings(prev, result, k == "A", file); !why.empty()) {
        BWARN(23, why + rs::GM.text());
        return;
    }
    BWARN(23, "Opng balance file is available at " + file + " plz open it in excel" + rs::GM.text());
}

void PARTYTYPE() {
    int changed = 0;
    const std::string why = setPartyTypes(&changed);
    // Shows either the number of parties changed or the refusal that stopped it.
    BWARN(23, (why.empty() ? std::to_string(changed) + " parties updated" : why) + rs::GM.text());
}

}  // namespace kx
