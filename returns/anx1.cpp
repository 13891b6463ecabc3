/*
 * Gathers the rows of the period's sale and purchase bills, stores them as work rows, then writes
 * one CSV per section of the chosen form and a bill-wise B2C list into the folder. One outside
 * converter then runs: the workbook maker when MHEAD is not "1", else the JSON maker, which may be
 * followed by the uploader when MUPLOAD is "0". The section files are erased only after the
 * converter's own file is found. A message box sums up the run, and the bill list opens in a
 * viewer.
 */
#include "returns/anx1.h"

#include <vector>

#include "core/outside.h"
#include "core/screenkit.h"
#include "print/output.h"
#include "returns/gstr1.h"
#include "returns/gstr1files.h"
#include "returns/rowwriter.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

// Memory variables read by name at each use.
const xb::Var MHEAD{"MHEAD"}, MUPLOAD{"MUPLOAD"};

// Any value that is not a string reads as empty, so an unset MHEAD counts as not "1" and the run
// takes the Excel path.
std::string varText(const xb::Var& v) {
    const Value x = v.value();
    return x.isStr() ? x.s() : std::string();
}

// Shows the message through the screen kit when there is one, else through WARN.
void say(int row, const std::string& text) {
    if (ScreenKit* k = screenKit())
        k->message(row, text);
    else
        WARN(row, text);
}

}  // namespace

// Sale bills feed addSale and purchase bills feed addPurchase; the callbacks' order is the walk's
// order.
Anx1Rows anx1Rows(const std::string& from, const std::string& to, const R1Firm& firm) {
    Anx1Rows rows(firm);
    walkReturnBills(
        from, to, firm, true,
        [&](const R1Bill& b) {
            rows.addSale(b);
            return true;
        },
        [&](const R1Bill& b) { rows.addPurchase(b); });
    return rows;
}

std::string ANXR1(const std::string& folderIn, const std::string& from, const std::string& to, Anx1Form form) {
    const std::string folder = xb::alltrim(folderIn);
    const R1Firm firm = returnFirm(4);

    const Anx1Rows anx = anx1Rows(from, to, firm);
    const Gstr1Rows& rows = anx.rows();
    storeWorkRows(rows, "ANXR1");

    // The section files of the form, then the bill-wise list of B2C.
    const bool excel = xb::alltrim(varText(MHEAD)) != "1";
    // The month of the last date: "20200415" gives "04"; a date shorter than six characters gives
    // "00".
    const std::string mm = to.size() >= 6 ? to.substr(4, 2) : std::string("00");
    const std::vector<R1Cell> layout = readLayout("ANXR1");
    std::vector<std::string> made;
    // The first file that cannot be written (its box said why) ends the writing: the form is not
    // made, and no workbook or JSON is made of the files as they stand.
    std::string unwritten;
    for (const std::string& s : anx1Sections(form)) {
        // For folder "C:\GST", section "B2C" and month "04" this is "C:\GST\B2C_04.csv".
        const std::string file = folder + "\\" + s + "_" + mm + ".csv";
        if (!writeReturnText(file, sectionText(rows, layout, s, excel))) {
            unwritten = file;
            break;
        }
        made.push_back(file);
    }
    const std::string list = folder + "\\SECTNR1_" + mm + ".csv";
    // The bill list is written only when every section file was.
    if (unwritten.empty() && !writeReturnText(list, billListText(rows, false))) unwritten = list;
    // Erases only the files that were actually written, never the bill list.
    auto eraseSections = [&] {
        for (const std::string& f : made) eraseReturnFile(f);
    };

    const std::string word = anx1Word(form);
    std::string note;
    if (!unwritten.empty()) {
        note = anx1Word(form) + " not made: cannot write " + unwritten;
    } else if (excel) {
        // The workbook maker replaces an earlier book only with a whole one.
        const std::string book = folder + "\\" + word + "_" + mm + ".xlsx";
        say(23, "Creating excel file " + book);
        std::string why;
        // The maker gets a single argument, "folder|month|word"; the run counts only when the
        // workbook exists afterwards.
        const bool ran = runOutside("sextant.exe", {folder + "|" + mm + "|" + word}, &why, true);
        if (ran && returnFileThere(book))
            eraseSections();
        else
            note = "sextant.exe failed (" + (why.empty() ? std::string("no workbook") : why) +
                   "); the section CSV files stay";
    } else {
        const std::string json = folder + "\\" + word + "_" + mm + ".json";
        say(23, "Creating excel file " + json);
        std::string why;
        const bool ran = runOutside("halyard.exe", {"0|" + to + "|" + folder + "|" + firm.gstin}, &why, true);
        if (ran && returnFileThere(json)) {
            eraseSections();
            // A failed upload leaves the converted files in place and puts its reason into the box
            // as the note.
            if (xb::alltrim(varText(MUPLOAD)) == "0" && !runOutside("cormant.exe", {folder + "|" + to}, &why))
                note = why;
        } else {
            note = "halyard.exe made no file " + json + "; the section CSV files stay";
            say(23, note);
        }
    }
    std::vector<std::string> box = {"Important !", "Details of bills of sections B2C", "are available in " + list,
                                    "GST-Reports(NEW) are prepared in the folder " + folder};
    // A form not made points to no file of its own.
    if (!unwritten.empty()) box = {"Important !"};
    // A note is added both for a failure and for a failed upload.
    if (!note.empty()) box.push_back(note);
    box.push_back("Press <Y> to accept message");
    returnBox(box);
    std::string why;
    // The viewer opens the bill list only when that list was written.
    if (unwritten.empty() && !runViewer("sarnop.exe", list, true, &why)) say(23, why);
    // With no note the form was written, so the box has five lines and box[3] is the folder line;
    // every failure sets a note.
    return note.empty() ? box[3] : note;
}

}  // namespace kx
