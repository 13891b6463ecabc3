// The start-up of the subroutine programs: run state, launch-mode check, the hand-over line, log-in, firm
// opening, the rights of the one row it runs, the dispatch and the line handed back.
#include "startup/reports_start.h"

#include <functional>

#include "core/copies.h"
#include "core/dates_text.h"
#include "core/errhandler.h"
#include "core/exit.h"
#include "core/fields.h"
#include "core/firm.h"
#include "core/folders.h"
#include "core/inuse.h"
#include "core/libstate.h"
#include "core/runstate.h"
#include "core/runstate_main.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/sys/env.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/settings.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "startup/firm_open.h"
#include "startup/handover.h"
#include "startup/login.h"
#include "startup/mainprog.h"
#include "startup/menu.h"

namespace kx {

using xb::Value;

namespace {

// Run state of this program that the main program's start-up does not set.
const xb::Var SCN{"SCN"}, TCN{"TCN"}, CW_{"CW_"}, M_PX{"M_PX"}, M_PX1{"M_PX1"}, MFLN{"MFLN"}, YDI0{"YDI0"};

std::string envCharReportsStart(const std::string& s, size_t i) {
    return i < s.size() ? s.substr(i, 1) : std::string(" ");
}

// The refusal of a start that kx_a did not hand over: the box, then the end.
[[noreturn]] void refuseIndependentStart(const std::string& screen) {
    xb::dbCloseAll();
    xb::cls();
    ask(12, "Subroutine program can't be executed independently");
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    xb::quit();
}

// The rights of the row the table stands on, with every limit of the last row cleared first.
bool rowAllowed() {
    for (const xb::Var* v :
         {&rs::Z_ADD, &rs::Z_DEL, &rs::Z_PRN, &rs::Z_RATE, &rs::Z_STK, &rs::Z_NEXT, &rs::Z_CHAL, &rs::Z_CRED,
          &rs::Z_ACC, &rs::Z_ITM, &rs::Z_DLR, &rs::Z_CHG, &rs::Z_PROF, &rs::Z_COST, &rs::Z_ALLOW})
        v->set(Value::str("Y"));
    for (const xb::Var* v : {&rs::Z_BIL, &rs::Z_PUR, &rs::Z_VOU, &rs::Z_SVOU, &rs::Z_HIDE, &rs::TODAYDT})
        v->set(Value::str("     "));
    for (const xb::Var* v :
         {&rs::Z_DATE1, &rs::Z_DATE2, &rs::SAL_F, &rs::PUR_F, &rs::VOU_F, &rs::STK_F, &rs::ORD_F, &rs::COL_F})
        v->set(Value::str(""));
    SCN.setPublic(Value::str(ftext("NN")));
    const std::string px1 = xb::alltrim(ftext("PX1"));
    if (px1 == "D" || px1 == "E") return true;
    rs::YES.set(Value::logic(false));
    PASS2C(rs::MUCODE.text(), xb::left(ftext("NN"), 1), xb::left(ftext("ND"), 1), "0");
    xb::dbSelectArea(kMenuArea);
    if (!rs::YES.isTrue()) return false;
    const bool master = xb::alltrim(rs::MUCODE.text()) == "0";
    return master || xb::alltrim(rs::TRIGHT.text()) != "0" || xb::alltrim(rs::Z_ADD.text()) == "Y";
}

// Runs the row the menu table stands on (its rights checked before).
void runRowReportsStart() {
    const std::string prg = xb::lower(xb::alltrim(ftext("DPRG")));
    rs::MPRG.set(Value::str(prg));
    rs::CW.set(Value::str(ftext("MCW")));
    CW_.setPublic(Value::str(ftext("MCW")));
    rs::ONCE1.set(xb::fieldGet("MO1"));
    rs::ONCE2.set(xb::fieldGet("MO2"));
    rs::ONCE3.set(xb::fieldGet("MO3"));
    M_PX.setPublic(Value::str(ftext("PX")));
    M_PX1.setPublic(Value::str(ftext("PX1")));
    TCN.setPublic(SCN.value());
    xb::dbSelectArea(kMenuArea);
    xb::dbCloseArea();
    const bool qtyLess =
        xb::alltrim(rs::MVLX1.text()) == "q" && !rs::ONCE3.isTrue() && xb::upper(xb::alltrim(rs::MVL.text())) == "K";
    // A row handed over before its procedure is built here is told the same way as a "*" row.
    if (prg == "*" || prg.empty() || qtyLess || !xb::findProc(xb::upper(prg))) {
        ask(23, "Incomplete Module:" + rs::GM.text());
        return;
    }
    xb::callProc(xb::upper(prg));
}

}  // namespace

void reportsMain(const std::vector<std::string>& args, FlagFile file, std::string_view reader) {
    const size_t nargs = std::min<size_t>(args.size(), 3);
    const std::string screen = xb::saveScreen();

    // The run state, with the defaults of this program.
    declareRunState();
    declareMainRunState();
    declareLibRunState();
    declareFirmRunState();
    ERRORSYS();
    const std::string mvl = xb::upper(xb::getEnv("m_vl"));
    const std::string ed = envCharReportsStart(mvl, 0);
    rs::MVL.set(Value::str(ed));
    rs::MVL0.set(Value::str(envCharReportsStart(mvl, 1)));
    rs::MVL00.set(Value::str(envCharReportsStart(mvl, 2)));
    const bool a = ed == "A";
    if (xb::findProc("VR00")) xb::callProc("VR00");
    rs::TNODC.set(Value::num(a ? 2 : 3));
    rs::TPIC.set(Value::str(a ? "9999999.99" : "999999.999"));
    rs::TPIC0.set(Value::str("'" + rs::TPIC.text() + "'"));
    rs::APPTYPE.set(Value::str(a ? "eaa" : "egr"));
    rs::QMAX.set(Value::num(9999999999.99, 2));
    MFLN.setPublic(Value::num(36));
    rs::PRNTYPE.set(Value::str("0"));
    rs::MPRINTER.set(Value::str("lpt1"));
    rs::GM.set(Value::str(":Press any key to acknowledge"));
    rs::THR.set(Value::str(ed == "A" ? "asub" : ed == "K" ? "ksub" : ed == "E" ? "esub" : "osub"));
    rs::DENTRY.set(Value::str(rs::MVL0.text() == "A" ? "01" : ""));
    if (xb::findProc("F12")) xb::setKey(xb::K_F12, Value::str("F12"));
    if (rs::MVL0.text() == "A" && xb::findProc("F11")) xb::setKey(xb::K_F11, Value::str("F11"));

    const std::string xcl = xb::upper(xb::getEnv("x_cl"));
    rs::X_CL.set(Value::str(xcl.empty() ? "N" : xcl));
    const std::string irpt = xb::upper(xb::getEnv("irpt"));
    rs::IRPT.set(Value::str(!irpt.empty() && irpt[0] == 'Y' ? "Y" : "N"));
    const std::string ip = envCharReportsStart(irpt, 1);
    rs::IPASS.set(Value::str(ip == "1" || ip == "2" || ip == "3" ? ip : "N"));
    const xb::Var* const switches[] = {&rs::IPURP, &rs::I_GOD, &rs::I_SALE, &rs::I_SALM, &rs::I_PART, &rs::I_PROD};
    for (size_t i = 0; i < 6; ++i) switches[i]->set(Value::str(envCharReportsStart(irpt, 2 + i) == "Y" ? "Y" : "N"));
    const std::string ln = xb::getEnv("l_n");
    const bool lan = ln == "Y" || ln == "y";
    rs::L_NET.set(Value::logic(lan));

    // The command line and the folders.
    rs::CMP.set(Value::str(nargs >= 1 ? args[0] : std::string("0")));
    rs::ZDI.set(Value::str(nargs == 2 ? ADDDRIVE(xb::alltrim(args[1])) : std::string()));
    rs::ZQTYFLG.set(Value::str(nargs == 3 ? xb::lower(args[2]) : std::string()));
    rs::C_ZDI.set(Value::str(GETCURPATH()));
    rs::YDI.set(Value::str(lan ? xb::upper(xb::alltrim(xb::getEnv("ydi"))) : rs::C_ZDI.text()));
    const std::string machine = xb::alltrim(xb::getEnv("ydi0"));
    YDI0.setPublic(Value::str(machine.empty() ? std::string("c:\\cntr_dir") : machine));
    if (xb::alltrim(rs::ZDI.text()).empty()) rs::ZDI.set(Value::str(rs::C_ZDI.text()));
    xb::settings().exclusive = false;
    if (lan) {
        const std::string y = rs::YDI.text();
        const size_t bs = y.find('\\');
        rs::M_UNODE.set(Value::str(bs == std::string::npos ? std::string(" ") : y.substr(bs + 1, 8)));
    }
    kx::useDisplayDates();
    rs::XVN.set(Value::str(xb::upper(rs::CMP.text())));

    // The launch mode.
    const std::string dt = xb::upper(xb::alltrim(xb::getEnv("d_t")));
    rs::D_T.set(Value::str(dt == "X" || dt == "Y" ? dt : "N"));
    if (rs::D_T.text() == "N") refuseIndependentStart(screen);
    if (lan) NODE0();
    xb::settings().deleted = true;

    // The hand-over line: a line that does not split into its ten fields is no hand-over.
    const HandOverLine h = readHandOver(rs::YDI.text(), rs::MVL.text(), {file}, reader);
    if (!h.found || h.fields.size() != 10) refuseIndependentStart(screen);
    rs::C_LINE.set(Value::str(h.line.empty() ? std::string(" ") : h.line));
    rs::ZQTYFLG.set(Value::str(h.field(6)));
    setHandOverTrusted(h.trusted);
    registerCopy();

    // The line goes back for kx_a on every way out, a row that ended the program included: the
    // fields as read; a user who logged in here is handed back sealed for kx_a, any other line
    // goes back byte for byte as it came.
    bool loggedIn = false;
    bool handedBack = false;
    auto handBack = [&] {
        if (handedBack) return;
        handedBack = true;
        if (!folders::onLan()) rs::YDI.set(Value::str(rs::C_ZDI.text()));
        const std::string back = loggedIn ? sealedLine(h.fields, "A") : h.line;
        xb::dbCloseAll();
        if (loggedIn) QUIT0("0");
        writeFlagFile(folders::ydi(), rs::MVL.text(), file, back);
    };
    struct HandBackGuard {
        std::function<void()> f;
        ~HandBackGuard() {
            try {
                f();
            } catch (...) {
            }
        }
    } guard{handBack};
    {
        // The log-in: silent for a sealed line, the password of the named user otherwise.
        const std::string f2 = h.field(2);
        std::string code = f2.size() > 1 ? f2.substr(1, 1) : std::string(" ");
        rs::MUCODE.set(Value::str(code));
        bool ok = false;
        std::string firms;
        int tries = int(rs::TRIAL.number());
        PASS2A(code, ok, firms, tries);
        setHandOverTrusted(false);
        loggedIn = ok;
        if (ok) {
            rs::MUCODE.set(Value::str(code));
            rs::TFIRMS.set(Value::str(firms));
            openMenuTable();
            const std::string f1 = h.field(1);
            rs::XVN.set(Value::str(f1.size() > 1 ? f1.substr(1, 1) : std::string("0")));
            MOPRG1("Y");
            xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
            if (rs::DATE1.get().isDate() && rs::DATE2.get().isDate())
                rs::YER.set(Value::str(std::to_string(xb::dateYear(rs::DATE1.get().j())) + "-" +
                                       xb::right(xb::dtoc(rs::DATE2.get().j()), 2)));
            xb::dbSelectArea(kMenuArea);
            if (xb::used()) xb::dbCloseArea();
            openMenuTable();
            xb::dbSetOrder(2);
            const bool found = !xb::alltrim(h.field(3)).empty() && xb::dbSeek(Value::str(h.field(3)), 0);
            xb::dbSetOrder(1);
            if (!found) {
                ask(23, "Incomplete Module:" + rs::GM.text());
            } else if (!rowAllowed()) {
                ask(23, "Un-authorised Accessing");
                xb::dbCloseAll();
                xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
            } else {
                // The row may write the firm's books: while it runs the firm is flagged as inside
                // entry work, as kx_a flags it around an entry module, so that a program stopped
                // in the middle of a write leaves the flag for the next start to ask for the
                // rebuild. A row that ends in order clears it.
                markEntryWork(true);
                runRowReportsStart();
                markEntryWork(false);
            }
        }
    }

    handBack();
    xb::dbCloseAll();
    xb::dbSelectArea(1);
    xb::setKey(xb::K_F11, Value());
    xb::setKey(xb::K_F12, Value());
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    xb::quit();
}

}  // namespace kx
