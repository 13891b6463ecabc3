// Pick-list windows and selection lists: WIND shows the records of a table in a grid and keeps the
// marked ones as record numbers in the work table vcash2; its bill-adjustment mode spreads a
// voucher amount over the pending bills of a party (tempbill, tbpaid). WIND4 turns the marks of
// a report criterion into rows of arrfile, which CHKVAL and the reports read. SVIEW is the paged
// viewer of a report's work table.
//
// Every routine is registered under its name by registerUiProcs(); by-reference parameters
// are the slots the callee writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace kx {

// --- work tables -------------------------------------------------------------------------------

// Opens the node work table <YDI>\<name> exclusively in a new area under its name as alias,
// creating it with fields when missing, empties it and builds its index (file, key) afresh.
// False with a message on row 23 when it cannot be had.
struct WorkField {
    const char* name;
    char type;
    int len, dec;
};
// With indexAfterRows the index is not made yet: the caller adds the table's rows in one go and
// then makes it once over them all (indexWorkTable), one pass in place of an insert a row.
bool openWorkTable(const std::string& name, const std::vector<WorkField>& fields, const std::string& ntx,
                   const std::string& key, bool indexAfterRows = false);
// Makes the index <YDI>\<ntx> on key of the open work table name over the rows it holds, as its only
// order, and selects the table at its first row. False with a message on row 23 when it cannot.
bool indexWorkTable(const std::string& name, const std::string& ntx, const std::string& key);
// vcash2 ("nu" on NU) and arrfile ("arrfile" on ARRNO+ARRKEY), opened empty.
bool openVcash2();
bool openArrfile();

// --- the window --------------------------------------------------------------------------------

// The arguments of WIND (by name: code, start key, @select-all, @last key, HARD, FLAG). k holds
// the last key pressed on return. The window reads from the run state: WIND_AREA, the area of the
// caller's table for the codes that list it ("3", "b", "F", "i", "j", "R", and "sA" for the lines
// of a stock voucher; WIND sets it to the selected area on entry), and WIND_PARTY, the party name
// of codes "1" and "C".
struct WindCall {
    std::string fl;      // window code
    std::string ystart;  // start key
    bool alll = false;   // set when the user chose A (select all)
    int k = 0;           // last key
    bool hard = false;   // only records whose group key equals the start key
    bool flag = false;   // bill-adjustment mode
};
void WIND(WindCall& c);

// The line of the current record for the code: text, group key and status character; when
// detail is true, the codes that have one write their detail line on row 23.
struct WindLine {
    std::string text, group;
    char status = ' ';
};
WindLine WIND1(std::string_view code, bool twoColumns, bool detail = false);
// SAREA: selects the code's table (false when it is not open).
bool SAREA(std::string_view code);

// Bill adjustment. The voucher entry and its amount are read from the run state WIND_ENT (text)
// and WIND_AMT (number); the entry's adjusted total is left in WIND_ADJ. tempbill and tbpaid
// (index ENT+BILLCODE+BBN) are open. WIND2 returns true when the window is to end.
bool WIND2();
// WIND3_: the box of a partly paid bill; amount in/out; true when "Yes" was chosen. With WIND_DIFF
// true (and a list that keeps RDIFF and CDISC) the bill's rate difference and cash discount are
// asked too and kept in its row.
bool WIND3_(double& amount, double adjusted);

// --- criteria ----------------------------------------------------------------------------------

// ADDARR: adds (or tops up) the arrfile row of criterion number and key.
void ADDARR(std::string_view no, std::string_view key, const std::string* name = nullptr,
            const std::string* add = nullptr, double amt = 0, double qty = 0);
// WIND4: criterion number, counter (by reference), FYY flag, optional record numbers (in/out).
// periodKept: the caller reads the bills of the period YMDATE1..YMDATE2 itself, so "All" of the
// bills that only the period limits is kept as the all-marker (LMPCH -1), not as every bill and
// its parts.
void WIND4(int mpch, int& lmpch, std::string_view fyy, std::vector<uint32_t>* frec = nullptr, bool periodKept = false);

// OLD_VV: "0" saves every work area (1..40) and the selected one into state; "1" puts them back.
struct AreaState {
    int area = 0;
    std::string alias, filter;
    uint32_t rec = 0;
    int order = 0;
};
struct SavedAreas {
    std::vector<AreaState> areas;
    AreaState selected;
};
void OLD_VV(std::string_view mode, SavedAreas& state);

// --- the paged viewer ----------------------------------------------------------------------------

// SVIEW: shows the selected work table from the current record under the code's headings.
void SVIEW(std::string_view fle, std::string_view head, std::string_view yr);
// The page being built: the record of each line, the selectable lines' prompts for MENUCH and,
// for each prompt, its line.
struct ViewerPage {
    std::vector<uint32_t> recs;
    xb::Value prompts;
    std::vector<size_t> lineOf;
};
ViewerPage& svPage();
// POP2: counts the line, keeps the current record and shows the line as a prompt (selectable)
// or as plain text.
void POP2(const std::string& text, bool selectable);
// The line of the current record as the viewer shows it for code.
std::string svLine(std::string_view fle);
// POP3: the ledger drill-down of code "8".
void POP3();

}  // namespace kx
