// A firm opened for a script run: the main program's start-up without a screen or questions.
#include "startup/firm_script.h"

#include "core/copies.h"
#include "core/dates_text.h"
#include "core/exit.h"
#include "core/firm.h"
#include "core/folders.h"
#include "core/inuse.h"
#include "core/libstate.h"
#include "core/runstate.h"
#include "core/runstate_main.h"
#include "core/screenkit.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/sys/env.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/term/keys.h"
#include "runtime/value/settings.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"
#include "startup/firm_open.h"

namespace kx {

namespace {

using xb::Value;

// Thrown by the warning box while a script run opens its firm: every box the opening shows
// without questions is a refusal that ends the program.
struct Refused {
    std::string text;
};

// While alive, the warning box throws its text instead of waiting for a key; the message line is
// the installed kit's.
class BoxesRefuse : public ScreenKit {
public:
    BoxesRefuse() : outer_(screenKit()) { setScreenKit(this); }
    ~BoxesRefuse() override { setScreenKit(outer_); }
    BoxesRefuse(const BoxesRefuse&) = delete;
    BoxesRefuse& operator=(const BoxesRefuse&) = delete;
    void message(int row, std::string_view text) override {
        if (outer_) outer_->message(row, text);
    }
    std::string box(int, std::string_view text) override { throw Refused{xb::alltrim(text)}; }
    void frame(int top, int left, int bottom, int right) override {
        if (outer_) outer_->frame(top, left, bottom, right);
    }

private:
    ScreenKit* outer_;
};

std::string charAt(const std::string& s, size_t i) { return i < s.size() ? s.substr(i, 1) : std::string(" "); }

// The run state the start-up takes from the environment and the current folder.
bool startUpState(char letter, std::string& refusal) {
    declareRunState();
    declareMainRunState();
    declareLibRunState();
    declareFirmRunState();

    const std::string mvl = xb::upper(xb::getEnv("m_vl"));
    if (mvl.empty() || (mvl[0] != 'A' && mvl[0] != 'K')) {
        refusal = "Check  set m_vl=A or K in c:\\autoexec.bat";
        return false;
    }
    const bool a = mvl[0] == 'A';
    rs::MVL.set(Value::str(charAt(mvl, 0)));
    rs::MVL0.set(Value::str(charAt(mvl, 1)));
    rs::MVL00.set(Value::str(charAt(mvl, 2)));
    rs::DENTRY.set(Value::str(rs::MVL0.text() == "A" ? "01" : ""));
    rs::APPTYPE.set(Value::str(a ? "eaa" : "egr"));
    rs::TNODC.set(Value::num(a ? 2 : 3));
    rs::TPIC.set(Value::str(a ? "9999999.99" : "999999.999"));
    rs::TPIC0.set(Value::str("'" + rs::TPIC.text() + "'"));
    rs::THR.set(Value::str(a ? "asub" : "ksub"));

    const std::string ln = xb::getEnv("l_n");
    const bool lan = ln == "Y" || ln == "y";
    rs::L_NET.set(Value::logic(lan));
    const std::string dt = xb::upper(xb::alltrim(xb::getEnv("d_t")));
    rs::D_T.set(Value::str(dt == "X" || dt == "Y" ? dt : "N"));

    // The current folder is the program folder and the data root.
    const std::string here = xb::currentDosFolder();
    rs::C_ZDI.set(Value::str(here));
    rs::ZDI.set(Value::str(here));
    rs::YDI.set(Value::str(lan ? xb::alltrim(xb::getEnv("ydi")) : here));
    rs::MPATH.set(Value::str(xb::padr(xb::upper(xb::left(rs::YDI.text(), 20)), 20)));
    if (lan) {
        const std::string y = rs::YDI.text();
        const size_t bs = y.find('\\');
        rs::M_UNODE.set(Value::str(bs == std::string::npos ? std::string(" ") : y.substr(bs + 1, 8)));
    }

    // The firm and the user a hand-over line names; the line itself skips the questions.
    const std::string firm(1, letter);
    rs::CMP.set(Value::str(firm));
    rs::XVN.set(Value::str(firm));
    rs::MUCODE.set(Value::str("0"));
    rs::TFIRMS.set(Value::str(""));
    rs::C_LINE.set(Value::str("c" + firm + "~u0"));
    rs::EXEPART.set(Value::str("A"));

    xb::settings().exclusive = false;
    xb::settings().deleted = true;
    kx::useDisplayDates();
    return true;
}

// sysmain's index made afresh, as the log-in makes it, when no other copy has the table open (a
// missing one is made all the same).
void freshSysmainIndex() {
    areas::Keep keep;
    const std::string table = folders::zdi() + "\\sysmain";
    bool alone = openTable(0, table, "sysmain_ix", {}, false);
    if (!alone && !xb::fileExists(table + ".ntx")) alone = openTable(0, table, "sysmain_ix");
    if (!alone) return;
    xb::dbCreateIndex(table, "VN");
    xb::dbCloseArea();
}

// The opening proper; false with the refusal's text.
bool openFirm(char letter, std::string& refusal) {
    BoxesRefuse boxes;
    try {
        if (folders::onLan()) NODE0();
        registerCopy();
        freshSysmainIndex();
        MOPRG1("N");
        const FlagMeaning shutdown = checkCleanShutdown();
        if (shutdown == FlagMeaning::Crash || shutdown == FlagMeaning::CrashBusy) {
            refusal = shutdown == FlagMeaning::CrashBusy
                          ? "Premature previous shutdown : other copies are running: rebuild after they end"
                          : "Premature previous shutdown : execute rebuilding from ZEB64.EXE";
            return false;
        }
        registerInUse();  // sysmain stands selected on the firm row, as the opening leaves it
        return true;
    } catch (const Refused& r) {
        refusal = r.text;
    } catch (const xb::QuitRequest&) {
        // The opening ends without a word when the firm row is missing.
        refusal = "Firm " + std::string(1, letter) + " does not exist in " + folders::zdi() + "\\sysmain";
    } catch (const xb::RuntimeError& e) {
        refusal = xb::errorText(e.error());
    } catch (const xb::KeysExhausted&) {
        refusal = "The firm opening asked a question";
    }
    return false;
}

}  // namespace

bool openFirmForScript(char letter, std::string& refusal) {
    refusal.clear();
    if (!startUpState(letter, refusal)) return false;
    if (openFirm(letter, refusal)) return true;
    xb::dbCloseAll();
    endCopy();
    return false;
}

void closeFirmForScript() {
    QUIT0("0");
    endCopy();
}

}  // namespace kx
