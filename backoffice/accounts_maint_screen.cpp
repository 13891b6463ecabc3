// The account maintenance menu (APRG3) and its screens.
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

// Empties codes first, so every false return leaves it empty. Record numbers are read from
// vcash2's NU field while it is selected, and only then is master selected so that dbGoTo treats
// them as master record numbers. If vcash2 cannot be selected, nothing is picked and the result is
// true with no codes.
bool pickAccounts(std::vector<std::string>& codes, bool allAllowed) {
    codes.clear();
    if (!openVcash2()) return false;
    WindCall w;
    w.fl = "2";
    WIND(w);
    if (w.k == xb::K_ESC) return false;
    if (w.alll && !allAllowed) {
        BWARN(23, "All option not supported:" + rs::GM.text());
        return false;
    }
    areas::Keep keep;
    std::vector<uint32_t> picked;
    if (!w.alll && keep.select("vcash2"))
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) picked.push_back(uint32_t(fnum("NU")));
    if (!keep.select("master")) return false;
    // All takes every live row in master's current order and ignores any marks.
    if (w.alll) {
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted()) codes.push_back(ftextTrim("MCE"));
        return true;
    }
    for (uint32_t rec : picked) {
        xb::dbGoTo(rec);
        // A picked number that is past the end or on a deleted row is skipped without a warning.
        if (!xb::eof() && !xb::deleted()) codes.push_back(ftextTrim("MCE"));
    }
    return true;
}

namespace {

// Only "y" or "Y" counts as yes; Esc or any other key is a no.
bool answeredYes(const std::string& question) { return xb::upper(BWARN(23, question)) == "Y"; }

// A text typed at row 12 after the prompt ("" after Esc).
std::string askText(const std::string& prompt, size_t width) {
    xb::clearArea(12, 0, 12, 79);
    xb::dispOutAt(12, 2, prompt);
    // The buffer is width spaces, so input is capped at width characters; the answer comes back
    // trimmed and upper-cased, so callers compare case-free.
    Value v = Value::str(xb::space(width));
    GetsField f;
    f.row = 12;
    // The field starts one column past the prompt, which is drawn from column 2.
    f.col = 3 + int(prompt.size());
    f.mode = "X";
    WARN(23, prompt);
    GETS(v, f);
    // Esc and back both give "", and every caller treats that as leaving.
    if (f.esc || f.back) return {};
    return xb::upper(xb::alltrim(v.isStr() ? v.s() : std::string()));
}

// A: the picked accounts moved to the chosen group, then the end of the program for the rebuild.
void groupChange() {
    std::vector<std::string> codes;
    // All is refused here, so the moves only touch accounts that were marked one by one.
    if (!pickAccounts(codes, false) || codes.empty()) return;
    std::string group;
    bool esc = false, back = false;
    WARN(23, "Press <F1> for new Group of accounts");
    F10(12, 30, "<Select Group>", "<New Group>", "g", group, esc, back);
    group = xb::upper(xb::alltrim(group));
    // Only group[0] is used later, so a longer typed group name still moves the accounts to its
    // first letter.
    if (esc || back || group.empty()) return;
    if (!answeredYes("Press <Y> to confirm the group name")) return;
    // The check of other copies comes after both questions, so a refusal leaves the firm unmarked
    // and untouched.
    if (std::string why = otherCopiesRefusal(); !why.empty()) {
        BWARN(23, why + rs::GM.text());
        return;
    }
    WARN(23, "Thinking ! Please wait");
    // The firm is marked before any rewrite, so a run that stops partway still asks for the
    // rebuild.
    markRebuildNeeded();
    for (const std::string& code : codes)
        if (std::string why = moveAccountToGroup(code, group[0]); !why.empty()) BWARN(23, why + rs::GM.text());
    // The program ends for the rebuild even when every move was refused.
    endForRebuild("Execute REINDEXING and REWRITE from DORVU.EXE " + rs::GM.text());
}

// B: merges until Esc; after at least one, the end of the program for the rebuild.
void mergeLoop() {
    // merged decides whether the program ends at the close, so a session of refusals only returns
    // to the menu.
    bool merged = false;
    for (;;) {
        const std::string from = askText("Enter changeable A/c code ", 5);
        if (from.empty()) break;
        // These three codes are refused before the second code is even asked for.
        if (from == "ACASH" || from == "EZ100" || from == "TZ006") {
            BWARN(23, "Not a changeable a/c code" + rs::GM.text());
            continue;
        }
        const std::string to = askText("Enter New A/c code", 5);
        // Esc at the second code ends the whole loop, not just this pair.
        if (to.empty()) break;
        if (std::string why = mergeRefusal(from, to); !why.empty()) {
            BWARN(23, why + rs::GM.text());
            continue;
        }
        if (!answeredYes("Confirm by pressing <Y> ")) continue;
        if (std::string why = otherCopiesRefusal(); !why.empty()) {
            BWARN(23, why + rs::GM.text());
            // Leaving here still ends the program if an earlier pass merged.
            break;
        }
        // The firm is marked before the merge, so it stays marked even when mergeAccounts refuses.
        markRebuildNeeded();
        if (std::string why = mergeAccounts(from, to); !why.empty())
            BWARN(23, why + rs::GM.text());
        else
            merged = true;
    }
    if (merged) endForRebuild("Execute REBUILDING and REWRITE utility " + rs::GM.text());
}

// Runs a procedure looked up by name and only warns when it is not registered.
void byName(const char* proc) {
    if (!xb::findProc(proc)) {
        BWARN(23, std::string("Incomplete Module :") + proc);
        return;
    }
    xb::callProc(proc, {});
}

// C: a deleted account found by the beginning of its name, recalled after Y.
void recallScreen() {
    const std::string name = askText("Enter A/c name previously deleted ", 40);
    if (name.empty()) return;
    std::string code, full;
    {
        areas::Keep keep;
        if (!keep.select("master")) return;
        // Deleted rows must be visible for this scan, which looks only at them.
        DeletedVisible all;
        // Order 0 walks rows in record order, so the first deleted match in the file wins.
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof() && code.empty(); xb::dbSkip())
            if (xb::deleted() && ftextTrim("MCE").size() == 5 && xb::upper(ftextTrim("MNE")).rfind(name, 0) == 0) {
                code = ftextTrim("MCE");
                full = ftextTrim("MNE");
            }
    }
    if (code.empty()) {
        BWARN(23, "No such deleted account" + rs::GM.text());
        return;
    }
    xb::dispOutAt(14, 2, code + " " + full);
    if (!answeredYes("Confirm by pressing <Y> ")) return;
    const std::string why = recallAccount(code);
    // The same message line shows either the success text or the refusal.
    BWARN(23, (why.empty() ? "A/c " + code + " recalled" : why) + rs::GM.text());
}

// D and E: merges until Esc; after at least one, the end of the program for the rebuild.
void listMergeLoop(bool godowns) {
    bool merged = false;
    for (;;) {
        // Both entries are capped at 5 characters by askText.
        const std::string from = askText(godowns ? "Enter changeable godown name" : "Enter changeable area name", 5);
        if (from.empty()) break;
        const std::string to = askText(godowns ? "Enter final godown name" : "Enter final area name", 5);
        if (to.empty()) break;
        // No refusal is checked before the question; mergeGodowns or mergeAreas gives it after the
        // firm is marked.
        if (!answeredYes("Confirm by pressing <Y> ")) continue;
        if (std::string why = otherCopiesRefusal(); !why.empty()) {
            BWARN(23, why + rs::GM.text());
            break;
        }
        WARN(23, godowns ? "Transfering sales/purchase in new godown:" + to : "Transfering accounts in new area:" + to);
        markRebuildNeeded();
        if (std::string why = godowns ? mergeGodowns(from, to) : mergeAreas(from, to); !why.empty())
            BWARN(23, why + rs::GM.text());
        else
            merged = true;
    }
    if (merged) endForRebuild("Execute REBUILDING and REWRITE utility " + rs::GM.text());
}

// F: the picked accounts without postings removed; the others named.
void removeScreen() {
    std::vector<std::string> codes;
    // All is allowed here, unlike rows A and G, because accounts with postings are kept anyway.
    if (!pickAccounts(codes, true) || codes.empty()) return;
    // Each account that was kept is shown in its own warning, one after another.
    for (const std::string& line : removeIdleAccounts(codes)) BWARN(23, line);
}

// G: fields of the base account copied to the picked accounts.
void changeFieldsScreen() {
    const std::string typed = askText("Enter begining letters of ledger head", 40);
    if (typed.empty()) return;
    std::string base;
    {
        areas::Keep keep;
        if (!keep.select("master")) return;
        // A 5-character entry that is a live code is taken as the code itself. Any other entry
        // becomes a name prefix, and the first live account in record order whose name starts with
        // it is used.
        if (typed.size() == 5 && onAccount(typed)) {
            base = typed;
        } else {
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof() && base.empty(); xb::dbSkip())
                if (!xb::deleted() && xb::upper(ftextTrim("MNE")).rfind(typed, 0) == 0) base = ftextTrim("MCE");
        }
        if (base.empty()) {
            BWARN(23, "Such a/c code does not exists" + rs::GM.text());
            return;
        }
        // The scan's dbSkip leaves master one row past the match, so master is stood on the base
        // again before its name is shown.
        onAccount(base);
        xb::clearArea(3, 0, 22, 79);
        xb::dispOutAt(2, 2, "Account base:" + ftextTrim("MNE"));
    }
    const auto fields = copyableFields();
    if (fields.empty()) return;
    std::vector<std::string> labels;
    std::vector<Value> answers;
    // At most 80 fields are offered, each label padded to 14 characters.
    for (size_t i = 0; i < fields.size() && i < 80; ++i) {
        labels.push_back(xb::left(fields[i].first, 14));
        // Each answer starts as a blank, so a field is copied only when "Y" is typed against it.
        answers.push_back(Value::str(" "));
    }
    bool esc = false;
    MLT_OPT0(3, 0, labels, answers, 1, "C", "Specify  'Y' in the fields to be changed accoarding base account", "9",
             &esc);
    if (esc) return;
    std::vector<std::string> chosen;
    for (size_t i = 0; i < answers.size(); ++i)
        if (answers[i].isStr() && xb::upper(answers[i].s()) == "Y") chosen.push_back(fields[i].second);
    if (chosen.empty()) return;
    std::vector<std::string> targets;
    // Targets are picked last, so Esc in the list leaves every account unchanged.
    if (!pickAccounts(targets, false) || targets.empty()) return;
    copyAccountFields(base, targets, chosen);
}

}  // namespace

void APRG3() {
    if (!answeredYes("Before proceeding this option ,Backup is necessary")) return;
    if (!answeredYes("In case of system faliure,Data should be loaded from backup,<Y> to proceed")) return;
    // The screen is saved here and restored only after the menu loop ends.
    const std::string screen = xb::saveScreen();
    // The three tables stay open, if they were not already, for the menu's whole life.
    areas::OpenIfNeeded master("master", "mce"), customer("customer", "ccc"), sysfirm("sysfirm", "sysfirm");
    struct Row {
        const char* text;
        const char* help;
    };
    const Row rows[] = {
        {"A.Group change.", "Transfer accounts to new schedule/group"},
        {"B.Merge accounts.", "Merge two accounts with transactions"},
        {"C.Recall accounts.", "Recall previously deleted accounts"},
        {"D.Merge Godowns.", "Merge two godowns"},
        {"E.Merge Areas.", "Merge two areas"},
        {"F.Remove accounts.", "Remove non transacted zero1 balance accounts"},
        {"G.Change fields.", "Change one or more fields on the basis of single account"},
        {"H.Update GSTN/Emailid etc. from CSV", "Update GSTN/Email/PAN etc. from CSV/DBF file "},
        {"I=Compare Opng. balance", "To compare previous year closing bals to current opng bals"},
        {"J=Change PartyType from entered GSTIN", "Change PartyType/State from entered GSTIN"},
    };
    // choice carries over between rounds, so the highlight comes back on the row just used.
    int choice = 1;
    for (;;) {
        xb::clearArea(3, 0, 22, 79);
        BOX(4, 18, 15, 62);
        Value prompts = Value::array();
        int row = 5;
        for (const Row& r : rows)
            prompts.a().items.push_back(Value::str(std::to_string(row++) + "|20|" + r.text + "|" + r.help));
        choice = MENUCH(prompts, choice, false);
        // 0 comes back on Esc and closes the menu.
        if (choice == 0) break;
        switch (choice) {
        case 1:
            groupChange();
            break;
        case 2:
            mergeLoop();
            break;
        case 3:
            recallScreen();
            break;
        case 4:
            listMergeLoop(true);
            break;
        case 5:
            listMergeLoop(false);
            break;
        case 6:
            removeScreen();
            break;
        case 7:
            changeFieldsScreen();
            break;
        case 8:
            byName("IMPORTDL");
            break;
        case 9:
            COMPAREBAL();
            break;
        default:
            // It rewrites every party that has a GSTIN: asked first, as the other bulk rows are.
            if (answeredYes("Press <Y> to set the type and state of every party from its GSTIN")) PARTYTYPE();
            break;
        }
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

namespace {
// These three procedures are registered with the runtime by name, and each is flagged
// PROC_NOT_FROM_TEXT.
const xb::ProcDef kAccountMaintProcDefs[] = {
    {"APRG3", xb::adapt<APRG3>, xb::PROC_NOT_FROM_TEXT},
    {"PARTYTYPE", xb::adapt<PARTYTYPE>, xb::PROC_NOT_FROM_TEXT},
    {"COMPAREBAL", xb::adapt<COMPAREBAL>, xb::PROC_NOT_FROM_TEXT},
};
}  // namespace

const xb::ProcTable kAccountMaintProcs = kAccountMaintProcDefs;

}  // namespace kx
