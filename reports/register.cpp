// The registers' dialog: order, format, period, output and processing asked, remembered, and the
// register gathered and printed.
#include "reports/register.h"

#include <functional>

#include "core/fields.h"
#include "core/printfiles.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "print/diskf.h"
#include "print/format.h"
#include "print/section.h"
#include "reports/engine.h"
#include "reports/register_fixed.h"
#include "reports/register_vars.h"
#include "reports/settings.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "select/selection.h"
#include "ui/pickers.h"
#include "ui/picklist.h"
#include "ui/steps.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace reg {

// The current SAL_F and F_GSTSYS values are kept, along with three screen regions: rows 0–22, the
// message row 23 and the help row 24. The destructor puts them back. The closing action is stored
// so it can run first.
ReportGuard::ReportGuard(std::function<void()> closing)
    : closing_(std::move(closing)),
      salF_(rs::SAL_F.value()),
      gst_(rs::F_GSTSYS.value()),
      screen_(xb::saveScreen(0, 0, 22, xb::kCols - 1)),
      message_(xb::saveScreen(23, 0, 23, xb::kCols - 1)),
      help_(xb::saveScreen(24, 0, 24, xb::kCols - 1)) {}

// The closing action runs before the run-state values are restored. The screen is only restored
// when no exception is unwinding, so a failure leaves the screen as it was when the failure
// happened.
ReportGuard::~ReportGuard() {
    if (closing_) closing_();
    rs::SAL_F.set(salF_);
    rs::F_GSTSYS.set(gst_);
    VR00();
    // The screen comes back; after printing, the message line keeps what the print said (where
    // it went).
    if (std::uncaught_exceptions() == 0) {
        xb::restScreen(0, 0, 22, xb::kCols - 1, screen_);
        if (!keepMessage) xb::restScreen(23, 0, 23, xb::kCols - 1, message_);
        xb::restScreen(24, 0, 24, xb::kCols - 1, help_);
    }
}

}  // namespace reg

namespace {

std::string ymd(const Value& v) {
    // An empty date (day 0) gives "". A string is trimmed, and any other type gives "".
    if (v.isDate()) return v.j() ? xb::dateToDtos(v.j()) : std::string();
    return v.isStr() ? xb::alltrim(v.s()) : std::string();
}

void putRegister(const std::string& name, Value v) { xb::setPublic(name, std::move(v)); }

using steps::Step;
constexpr Step kNext = Step::Next, kBack = Step::Back, kSkip = Step::Skip, kEnd = Step::End;

// The choice is a one-digit index string, and an empty choice opens on the first option. On Esc
// the previous choice stays and the step goes back. Otherwise SPC's choice is stored.
Step pick(int row, int col, const std::string& help, const std::vector<std::string>& options, std::string& choice) {
    SpcCall c;
    c.options = options;
    c.row = row;
    c.col = col;
    c.count = int(options.size());
    c.help = help;
    c.choice = choice.empty() ? "0" : choice;
    WARN(23, help);
    SPC(c);
    if (c.esc) return kBack;
    choice = c.choice;
    return kNext;
}

const char* const kYesNo[] = {"No ", "Yes"};

// One register's answers and run.
struct Register {
    bool purchase = false;
    std::string code, key;  // report code; format key ("" default layout)
    int sequence = 0;
    Value d1, d2;
    // Each answer is the chosen option's index as one digit ("0" for the first), kept as text
    // because SETTINGS stores it that way.
    std::string output = "0", subTotal = "0", pageEject = "0", store = "0", bills = "0", vouchers = "0";
    std::string dayEject = "0", daySummary = "0", pageNumbers = "0", cancelled = "0", itemDetails = "0";
    std::string scope = "0";
    Value firstPage = Value::num(1);
    std::string file;
    bool items = false, partyClass = false, skipNoCharge = false, vatClasses = false;
    bool wantsVouchers = false, interest = false;
    Value interestDate;

    bool isDefault() const { return key.empty(); }
    // The default layout stores its answers under D012 for purchases and D011 for sales. Any other
    // format stores them under its own key.
    std::string settingsKey() const { return isDefault() ? (purchase ? "D012" : "D011") : key; }
    void settings(const std::string& mode);
    bool dialog();
    void run();
};

// The answers as SETTINGS stores them: each in its own value, read back into the fields.
void Register::settings(const std::string& mode) {
    // Each answer is copied into a Value so SETTINGS can write it, or fill it in mode "0". The
    // dates and first page are passed as the fields themselves.
    Value out = Value::str(output), sub = Value::str(subTotal), ej = Value::str(pageEject), st = Value::str(store);
    Value bl = Value::str(bills), vo = Value::str(vouchers), de = Value::str(dayEject), ds = Value::str(daySummary);
    Value pn = Value::str(pageNumbers), ca = Value::str(cancelled), it = Value::str(itemDetails);
    Value sc = Value::str(scope);
    SETTINGS(mode, settingsKey(), {&d1, &d2, &out, &sub, &ej, &st, &bl, &vo, &de, &ds, &pn, &ca, &it, &firstPage, &sc});
    if (mode != "0") return;
    auto take = [](const Value& v, std::string& to) {
        const std::string t = v.isStr() ? xb::alltrim(v.s()) : std::string();
        // Only a single digit read back replaces a field, so a blank or malformed stored answer
        // keeps the default.
        if (t.size() == 1 && t[0] >= '0' && t[0] <= '9') to = t;
    };
    take(out, output);
    take(sub, subTotal);
    take(ej, pageEject);
    take(st, store);
    take(bl, bills);
    take(vo, vouchers);
    take(de, dayEject);
    take(ds, daySummary);
    take(pn, pageNumbers);
    take(ca, cancelled);
    take(it, itemDetails);
    take(sc, scope);
}

bool Register::dialog() {
    const std::string y1 = ymd(rs::DATE1.value()), y2 = ymd(rs::DATE2.value());
    const std::string today = xb::dateToDtos(xb::today());
    BOX(6, 30, 21, 76, "N", "Y");
    std::vector<std::function<Step()>> steps;
    std::string seqChoice = "0";
    steps.push_back([&]() -> Step {  // the order
        xb::dispOutAt(7, 32, "Sequence ?:");
        std::vector<std::string> opts =
            purchase ? std::vector<std::string>{"Date-wise", "Supplier-wise", "Item-wise ", "Godown-wise "}
                     : std::vector<std::string>{"Date-wise(Sr+Bno)", "Customer-wise", "Item-wise ",
                                                "Godown-wise ",      "Destination",   "Date-wise(Bno)"};
        // Only sales, with MFCODE "i", get the seventh option "More...".
        const bool more = !purchase && xb::alltrim(rs::MFCODE.text()) == "i";
        if (more) opts.push_back("More...");
        const Step s = pick(7, 46, "Pickup sequence of report,To select= " + rs::E.text(), opts, seqChoice);
        if (s != kNext) return s;
        sequence = seqChoice[0] - '0';
        if (more && sequence == 6) {
            std::string second = "0";
            if (pick(8, 46, "Pickup sequence of report,To select= " + rs::E.text(),
                     {"Driver-wise", "Truck-wise", "Khalasi-wise"}, second) != kNext)
                return kBack;
            // The second list maps to sequences 7 to 9. For example, "Truck-wise" (index 1) gives
            // 8.
            sequence = 7 + (second[0] - '0');
        }
        return kNext;
    });
    steps.push_back([&]() -> Step {  // the format and the stored answers
        // The item-wise and godown-wise orders (2 and 3) use report codes 055 and 056, and the
        // others use 011 and 012.
        code = purchase ? (sequence == 2 || sequence == 3 ? "056" : "012")
                        : (sequence == 2 || sequence == 3 ? "055" : "011");
        std::string chosen = code;
        // An empty choice means the format pick was left, so the step goes back. Only the
        // date-wise order may take the default layout. Any other chosen format must be a
        // four-character key.
        RFORMAT(chosen, sequence == 0);
        if (chosen.empty()) return kBack;
        const bool deflt = sequence == 0 && (chosen == "DEFAULT" || chosen == "DEF");
        if (!deflt && chosen.size() != 4) {
            BWARN(23, "No active format available" + rs::GM.text());
            return kEnd;
        }
        key = deflt ? std::string() : chosen;
        const std::string name = deflt ? std::string() : reg::lookUp("crforms", key, "FNA");
        xb::dispOutAt(8, 32, "ReportCode:");
        xb::dispOutAt(8, 45, xb::padr(deflt ? std::string("Default Format") : key + ":" + name, 30));
        // For purchases, the year dates are set before the stored answers are read, so stored
        // dates can replace them. For sales they are set after, so a sales register always opens
        // at the year start and today or the year end.
        if (purchase) {
            d1 = Value::date(xb::dateFromDtos(y1));
            d2 = Value::date(xb::dateFromDtos(std::min(today, y2)));
        }
        settings("0");
        if (!purchase) {
            d1 = Value::date(xb::dateFromDtos(y1));
            d2 = Value::date(xb::dateFromDtos(std::min(today, y2)));
        }
        // The flags are cleared each time this step runs, so stepping back to another format drops
        // the last format's flags.
        items = partyClass = skipNoCharge = vatClasses = wantsVouchers = interest = false;
        if (!deflt) {
            std::string text;
            if (xb::areaOf("chforms")) {
                areas::Keep keep;
                keep.select("chforms");
                keep.keep(xb::currentArea());
                xb::dbSetOrder(1);
                // The format's lines are read from its key plus "H" onward, while the first four
                // characters of NN match the key. They are joined upper-cased, so the markers
                // below are found regardless of case. This only happens when chforms is open.
                xb::dbSeek(Value::str(key + "H"), 1);
                for (; !xb::eof() && xb::left(ftext("NN"), 4) == key; xb::dbSkip())
                    text += xb::upper(ftext("ND1")) + "\n";
            }
            items = !purchase && text.find("H067") != std::string::npos;
            partyClass = text.find("H065") != std::string::npos;
            skipNoCharge = text.find("H066") != std::string::npos;
            interest = purchase && text.find("H072") != std::string::npos;
            vatClasses = purchase && (text.find("H067") != std::string::npos ||
                                      text.find("H073") != std::string::npos || text.find("H074") != std::string::npos);
            wantsVouchers = text.find("H063") != std::string::npos ||
                            (purchase && (interest || text.find("H062") != std::string::npos));
        }
        return kNext;
    });
    steps.push_back([&]() -> Step {  // the period
        xb::dispOutAt(9, 32, "Start Date:");
        xb::dispOutAt(10, 32, "Last Date :");
        for (;;) {
            WARN(23, "Enter start date of the report");
            GetsField f;
            f.row = 9;
            f.col = 45;
            f.mode = "d";
            GETS(d1, f);
            // Esc at the start date leaves the step, while Esc at the last date goes back to the
            // start date.
            if (f.esc || f.back) return kBack;
            WARN(23, "Enter last date of the report");
            GetsField g;
            g.row = 10;
            g.col = 45;
            g.mode = "d";
            GETS(d2, g);
            if (g.esc || g.back) continue;
            // An empty result means the period is accepted. Otherwise the message is shown and
            // both dates are asked again.
            const std::string fault = reg::periodFault(ymd(d1), ymd(d2), y1, y2, purchase);
            if (fault.empty()) return kNext;
            BWARN(23, fault + rs::GM.text());
        }
    });
    steps.push_back([&]() -> Step {
        xb::dispOutAt(11, 32, "Output to?:");
        // The answer is "0" for the printer, "1" for view and "2" for disk, as the file step reads
        // it.
        return pick(11, 46, "Pickup output device,To select= " + rs::E.text(), {"PRINTER", "VIEW   ", "DISK   "},
                    output);
    });
    // The format's questions.
    steps.push_back([&]() -> Step {
        if (isDefault()) return kSkip;
        xb::dispOutAt(12, 32, "Sub Total?:");
        return pick(12, 46, "Wish you print subtotal after each sequence head,To select= " + rs::E.text(),
                    {kYesNo[0], kYesNo[1]}, subTotal);
    });
    steps.push_back([&]() -> Step {
        // A page eject is only asked when a subtotal is printed.
        if (isDefault() || subTotal != "1") return kSkip;
        xb::dispOutAt(13, 32, "PgEject?:");
        return pick(13, 46, "Wish you a new page after each sequence head,To select= " + rs::E.text(),
                    {kYesNo[0], kYesNo[1]}, pageEject);
    });
    steps.push_back([&]() -> Step {
        xb::dispOutAt(14, 32, "StoreSettings?:");
        return pick(14, 50, "Wish you store these settings,To select= " + rs::E.text(), {"No   ", "Yes  ", "Clear"},
                    store);
    });
    steps.push_back([&]() -> Step {
        if (isDefault()) return kSkip;
        xb::dispOutAt(15, 32, purchase ? "Purchase:" : "Sales:");
        const Step s = pick(15, 46, "Pickup the bills to process,To select= " + rs::E.text(),
                            {"Process all", "Selective  ", "No Process "}, bills);
        if (s != kNext || bills != "1") return s;
        // The period is published as YMDATE1 and YMDATE2 before the pick list opens.
        putRegister("YMDATE1", Value::str(ymd(d1)));
        putRegister("YMDATE2", Value::str(ymd(d2)));
        std::vector<uint32_t> recs;
        int count = 0;
        // Esc at the pick list ends the dialog. The record numbers picked are published as an
        // array under MRP5Y_REC for purchases or MRP5X_REC for sales.
        WIND4(purchase ? 32 : 31, count, "", &recs);
        if (xb::lastKey() == xb::K_ESC) return kEnd;
        std::vector<Value> picked;
        for (uint32_t r : recs) picked.push_back(Value::num(double(r)));
        putRegister(purchase ? "MRP5Y_REC" : "MRP5X_REC", Value::array(std::move(picked)));
        return kNext;
    });
    steps.push_back([&]() -> Step {  // the vouchers
        if (isDefault() || !wantsVouchers) return kSkip;
        xb::dispOutAt(16, 32, "Vouchers:");
        const Step s = pick(16, 46, "Pickup the vouchers to process,To select= " + rs::E.text(),
                            {"Process all", "Selective  ", "No Process "}, vouchers);
        if (s != kNext || vouchers != "1") return s;
        // The selection is emptied before the voucher pick list; the bills picked already stay
        // picked, so that picked bills and picked vouchers both narrow the register.
        const char* picked = purchase ? "MRP5Y_REC" : "MRP5X_REC";
        const Value* was = xb::findMemvar(picked);
        const Value pickedBills = was ? *was : Value::array();
        VR00();
        putRegister(picked, pickedBills);
        std::vector<uint32_t> recs;
        int count = 0;
        {
            // The trans table is held open only while the voucher pick list is up.
            reg::RegisterTables vouchersTable(std::vector<std::string>{"trans"});
            WIND4(33, count, "", &recs);
        }
        if (xb::lastKey() == xb::K_ESC) return kEnd;
        std::vector<Value> chosen;
        for (uint32_t r : recs) chosen.push_back(Value::num(double(r)));
        putRegister("MRP5Z_REC", Value::array(std::move(chosen)));
        return kNext;
    });
    steps.push_back([&]() -> Step {  // the date the interest runs to
        if (isDefault() || !interest) return kSkip;
        xb::dispOutAt(17, 32, "Enter Date:");
        // The interest date starts at the last date the first time it is asked, and keeps its
        // answer when the step is revisited.
        if (!interestDate.isDate()) interestDate = d2;
        WARN(23, "Enter date on which interest to be calculated,For paid bills (First Pmt Date)");
        GetsField f;
        f.row = 17;
        f.col = 45;
        f.mode = "d";
        GETS(interestDate, f);
        if (f.esc || f.back) return kBack;
        return kNext;
    });
    // The default layout's questions.
    steps.push_back([&]() -> Step {
        if (!isDefault()) return kSkip;
        xb::dispOutAt(15, 32, "PgEject:");
        return pick(15, 46, "New page for each date,To select= " + rs::E.text(), {kYesNo[0], kYesNo[1]}, dayEject);
    });
    steps.push_back([&]() -> Step {
        if (!isDefault()) return kSkip;
        if (purchase) {
            xb::dispOutAt(16, 32, "Scope :");
            return pick(16, 46, "Pickup the suppliers to list,To select= " + rs::E.text(),
                        {"All purchase", "Only Outside"}, scope);
        }
        xb::dispOutAt(16, 32, "SubTotal:");
        return pick(16, 46, "Summary after each date,To select= " + rs::E.text(), {kYesNo[0], kYesNo[1]}, daySummary);
    });
    steps.push_back([&]() -> Step {
        if (!isDefault()) return kSkip;
        xb::dispOutAt(17, 32, "PrintPgNo:");
        return pick(17, 46, "Print page numbers,To select= " + rs::E.text(), {kYesNo[0], kYesNo[1]}, pageNumbers);
    });
    steps.push_back([&]() -> Step {
        if (!isDefault() || pageNumbers != "1") return kSkip;
        xb::dispOutAt(18, 32, "PgCounter:");
        WARN(23, "Enter the first page number");
        GetsField f;
        f.row = 18;
        f.col = 45;
        f.mode = "'9999'";
        GETS(firstPage, f);
        if (f.esc || f.back) return kBack;
        return kNext;
    });
    steps.push_back([&]() -> Step {
        if (!isDefault() || purchase) return kSkip;
        xb::dispOutAt(19, 32, "CancelBill:");
        return pick(19, 46, "List the missing bill numbers,To select= " + rs::E.text(), {kYesNo[0], kYesNo[1]},
                    cancelled);
    });
    steps.push_back([&]() -> Step {
        if (!isDefault()) return kSkip;
        xb::dispOutAt(20, 32, "ItemDtls:");
        return pick(20, 46, "Item names and quantities under each bill,To select= " + rs::E.text(),
                    {kYesNo[0], kYesNo[1]}, itemDetails);
    });
    steps.push_back([&]() -> Step {  // the file
        file.clear();
        // View output always goes to the view print file, with PCONTROL reset to "0".
        if (output == "1") {
            file = viewPrintFile();
            rs::PCONTROL.set(Value::str("0"));
            return kNext;
        }
        // The printer keeps the file empty. Disk output asks for the file, and dropping the disk
        // choice ends the dialog.
        if (output != "2") return kNext;
        bool disk = false;
        std::string control = rs::PCONTROL.text(), pdf;
        DISKF(file, disk, control, pdf, purchase ? "PURCHASE" : "SALES");
        xb::setPrinterTo("");
        if (!disk) return kEnd;
        return kNext;
    });
    return steps::run(steps);
}

void Register::run() {
    // Dates are compared as DTOS text. A purchase register tests its start date and a sales
    // register its end date.
    rs::F_GSTSYS.set(Value::str((purchase ? ymd(d1) : ymd(d2)) > "20170630" ? "1" : "0"));
    // Store answer "1" saves the answers and "2" clears them, passed to SETTINGS as its mode.
    if (store == "1") settings("1");
    if (store == "2") settings("2");
    putRegister("MSEQ", Value::num(sequence));
    putRegister("MSEQ1", Value::str(subTotal));
    putRegister("MSEQ2", Value::str(pageEject));
    putRegister("MDATE1", Value::str(ymd(d1)));
    putRegister("MDATE2", Value::str(ymd(d2)));
    // Without an interest date, the last date is used.
    putRegister("MIDATE", Value::str(ymd(interestDate.isDate() ? interestDate : d2)));
    reg::RegisterTables tables(purchase);
    // The trans table is opened only for formats that want vouchers.
    reg::RegisterTables voucherTable(wantsVouchers ? std::vector<std::string>{"trans"} : std::vector<std::string>{});
    // Only formats need the wbtemp work table. The default layout prints without it.
    if (!isDefault() && !reg::openWorkTable(purchase)) {
        BWARN(23, "Work table wbtemp cannot be made" + rs::GM.text());
        return;
    }
    rs::SAL_F.set(Value::str(" bbn # '*' "));
    if (isDefault()) {
        reg::FixedOptions f;
        f.purchase = purchase;
        f.from = ymd(d1);
        f.to = ymd(d2);
        f.dayEject = dayEject == "1";
        f.daySummary = daySummary == "1";
        f.pageNumbers = pageNumbers == "1";
        f.firstPage = int(firstPage.isNum() ? firstPage.n() : 1);
        f.cancelled = cancelled == "1";
        f.itemDetails = itemDetails == "1";
        f.onlyOutside = scope == "1";
        f.file = file;
        reg::printFixedRegister(f);
        return;
    }
    reg::GatherOptions g;
    g.purchase = purchase;
    g.sequence = sequence;
    g.from = ymd(d1);
    // With "No Process" the upper date is emptied.
    g.to = bills == "2" ? std::string() : ymd(d2);
    g.items = items;
    g.partyClass = partyClass;
    g.skipNoCharge = skipNoCharge;
    g.vatClasses = vatClasses;
    g.picked = bills == "1";
    // The vouchers take part unless "No Process" was chosen, and only a selective pick narrows
    // them.
    g.vouchers = wantsVouchers && vouchers != "2";
    g.pickedVouchers = g.vouchers && vouchers == "1";
    reg::gather(g);
    rs::MFNAME.set(Value::str(file));
    // SCN1 is true only when output goes to a file (view or disk).
    rs::SCN1.set(Value::logic(!file.empty()));
    A_PRINT3(key);
}

// The guard's closing action runs on every way out: after the dialog is left, after run, or when
// run returns early.
void runRegister(bool purchase) {
    // The work table closed and the picked bills and vouchers forgotten on every way out.
    reg::ReportGuard guard([] {
        reg::closeWorkTable();
        putRegister("MRP5X_REC", Value::array());
        putRegister("MRP5Y_REC", Value::array());
        putRegister("MRP5Z_REC", Value::array());
    });
    Register r;
    r.purchase = purchase;
    if (!r.dialog()) return;
    r.run();
    // Printed output keeps the message line, since the print's own message goes there. The line is
    // restored for view and disk, and whenever the dialog was left.
    guard.keepMessage = r.output == "0";
}

}  // namespace

// The sales register.
void NRPRG1() { runRegister(false); }

// The purchase register.
void NRPRG3() { runRegister(true); }

namespace {

// The names under which this file's procedures and REPO011 and REPO012 are registered, each
// flagged PROC_NOT_FROM_TEXT.
const xb::ProcDef kRegisterProcDefs[] = {
    {"NRPRG1", xb::adapt<NRPRG1>, xb::PROC_NOT_FROM_TEXT},
    {"NRPRG3", xb::adapt<NRPRG3>, xb::PROC_NOT_FROM_TEXT},
    {"REPO011", xb::adapt<REPO011>, xb::PROC_NOT_FROM_TEXT},
    {"REPO012", xb::adapt<REPO012>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

// This table is listed in reportsProcTables and registered from there.
const xb::ProcTable kRegisterProcs = kRegisterProcDefs;

}  // namespace kx
