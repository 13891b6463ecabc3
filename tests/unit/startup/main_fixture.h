// A data tree made by the setup tool in a temporary folder mapped as drive C: (program folder and
// data root C:\KX, machine folder C:\CNTR_DIR, firm A in C:\KX\A2223), the environment of the
// launch command, the procedures of the program registered, a warning box that records its texts
// and answers from a queue, and a headless terminal that keeps the screen as it stood at each key.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/conv.h"
#include "core/corelib.h"
#include "core/firm.h"
#include "core/runstate.h"
#include "core/screenkit.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/runtime.h"
#include "runtime/sys/paths.h"
#include "runtime/term/headless.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/settings.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "startup/handover.h"
#include "startup/login.h"
#include "startup/mainprog.h"
#include "support/tables.h"
#include "system/system.h"
#include "tools/dorvu/tree.h"
#include "ui/ui.h"

namespace maintest {

namespace fs = std::filesystem;
using xb::Value;

struct Box {
    int row;
    std::string text;
};

// What the warning box showed, its answers, and the procedures the menu ran.
struct Kit {
    std::vector<Box> boxes;
    std::deque<std::string> answers;  // empty: the box answers "x"
    std::vector<std::string> calls;   // "NAME(args)" of the stub procedures
    std::vector<std::string> flags;   // CH2 of the firm row while a stub ran
    static Kit& get() {
        static Kit k;
        return k;
    }
};

// The screen kit of the program with a warning box that records its texts and answers from the
// queue; the message line is the kit's own.
class RecordingKit : public kx::ScreenKit {
public:
    void message(int row, std::string_view text) override { kx::WARN(row, text); }
    std::string box(int row, std::string_view text) override {
        Kit& k = Kit::get();
        k.boxes.push_back({row, std::string(text)});
        std::string ans = "x";
        if (!k.answers.empty()) {
            ans = k.answers.front();
            k.answers.pop_front();
        }
        return ans;
    }
};

// The clean-shutdown flag of firm A as the file holds it now.
inline std::string firmFlag() {
    const int area = xb::currentArea();
    xb::dbSelectArea(0);
    std::string flag = "?";
    if (xb::dbUseArea(false, "C:\\KX\\sysmain", "sysm_chk", 1, true)) {
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::rtrim(xb::fieldGet("VN").s()) == "cA") flag = xb::fieldGet("CH2").s();
        xb::dbCloseArea();
    }
    xb::dbSelectArea(area);
    return flag;
}

// A menu procedure that records its name, its arguments and the firm's flag.
inline Value stubProc(xb::Args& a) {
    std::string s = xb::procName(0) + "(";
    for (size_t i = 0; i < a.count(); ++i) s += (i ? "," : "") + (a[i].isStr() ? a[i].s() : std::string("?"));
    s += ")";
    Kit::get().calls.push_back(s);
    Kit::get().flags.push_back(firmFlag());
    return Value();
}

// The screen as it stood when a key was taken.
struct Shot {
    std::array<std::string, xb::kRows> rows;
    bool has(const std::string& s) const {
        for (const auto& r : rows)
            if (r.find(s) != std::string::npos) return true;
        return false;
    }
};

class Recorder : public xb::KeySource {
public:
    explicit Recorder(xb::HeadlessTerminal& t) : term_(t) { xb::setKeySource(this); }
    ~Recorder() override { xb::setKeySource(&term_); }
    bool poll(int timeoutMs, xb::KeyEvent& ev) override {
        const bool got = term_.poll(timeoutMs, ev);
        if (got && ev.code != 0) {
            Shot s;
            for (int r = 0; r < xb::kRows; ++r) s.rows[size_t(r)] = xb::screen().rowText(r);
            shots.push_back(std::move(s));
        }
        return got;
    }
    std::vector<Shot> shots;

private:
    xb::HeadlessTerminal& term_;
};

inline std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

class MainTree : public ::testing::Test {
public:
    fs::path dir, home, machine, secretDir;
    dorvu::Tree tree;
    const dorvu::Dictionary* dict = &kxtest::dictionary();  // the installation data of data/
    std::unique_ptr<xb::HeadlessTerminal> term;
    std::unique_ptr<Recorder> rec;

protected:
    void SetUp() override {
        kx::registerSystemProcs();
        static RecordingKit kit;
        kx::setScreenKit(&kit);
        Kit::get() = Kit{};
        const std::string tag =
            std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir = fs::temp_directory_path() / ("kx_main_" + tag);
        secretDir = fs::temp_directory_path() / ("kx_main_secret_" + tag);
        fs::remove_all(dir);
        fs::remove_all(secretDir);
        fs::create_directories(dir);
        fs::create_directories(secretDir);
        home = dir / "kx";
        machine = dir / "cntr_dir";
        xb::setDriveMapping('C', dir);
        ::setenv("KX_DRIVE_C", dir.c_str(), 1);  // the outside programs see the same drive C:
        ::setenv("KX_SECRET_FILE", (secretDir / "secret").c_str(), 1);
        ::setenv("KX_STANDIN_LOG", (dir / "standin.log").c_str(), 1);
        for (const char* v : {"KX_FENWICK_NET", "KX_FENWICK_PDF", "l_n", "x_cl", "irpt", "ydi", "m_black"})
            ::unsetenv(v);
        ::setenv("m_vl", "A", 1);
        ::setenv("d_t", "X", 1);
        xb::settings() = xb::Settings{};
        xb::setErrorBlock(nullptr);
        xb::setErrorLevel(0);
        xb::clearTypeahead();
        kx::setFreeSpaceProbe(nullptr);
        kx::setSealClock(0);
        kx::setHandOverTrusted(false);
        term = std::make_unique<xb::HeadlessTerminal>();
        rec = std::make_unique<Recorder>(*term);

        tree = dorvu::Tree{home, home, machine};
        // Every test starts from the same tree: it is made once a process and copied.
        struct Template {
            fs::path path;
            ~Template() {
                std::error_code ec;
                fs::remove_all(path, ec);
            }
        };
        static const Template made{makeTemplate()};
        fs::copy(made.path / "tree", dir, fs::copy_options::recursive);
        fs::copy(made.path / "secret", secretDir, fs::copy_options::recursive);
        xb::changeDosDir("C:\\KX");
        xb::clearMemvars();
    }
    // The tree every test starts from (drive C: and the installation secret), made once a process
    // in a folder of its own.
    fs::path makeTemplate() {
        const fs::path made = fs::temp_directory_path() / ("kx_main_template_" + std::to_string(::getpid()));
        fs::remove_all(made);
        fs::create_directories(made / "tree");
        fs::create_directories(made / "secret");
        xb::setDriveMapping('C', made / "tree");
        ::setenv("KX_SECRET_FILE", (made / "secret" / "secret").c_str(), 1);
        const fs::path th = made / "tree" / "kx", tm = made / "tree" / "cntr_dir";
        dorvu::Tree t{th, th, tm};
        auto quiet = [](const std::string&) {};
        dorvu::initTree(*dict, t, quiet);
        dorvu::ensureSecret(quiet);
        dorvu::setAdminPassword(t, "adm", quiet);
        dorvu::PrinterSpec p;
        p.name = "C:\\KX\\PRINTER.PRN";
        dorvu::setPrinter(t, p, quiet);
        dorvu::FirmSpec f;
        f.letter = 'A';
        f.name = "FIRM A";
        f.folder = "a2223";
        f.from = "20220401";
        f.to = "20230331";
        dorvu::addFirm(*dict, t, f, quiet);
        dorvu::UserSpec u;
        u.code = '1';
        u.name = "OPERATOR";
        u.password = "op1";
        u.firms = {{'A', '1'}};
        dorvu::setUser(t, u, quiet);
        u.code = '2';
        u.name = "CLERK";
        u.password = "cl2";
        u.firms = {{'A', '0'}};
        dorvu::setUser(t, u, quiet);
        dorvu::setRights(*dict, t, 'A', '1', "s", quiet);
        std::ofstream(tm / "rar.exe").flush();
        const fs::path built = fs::path(KX_BINARY_DIR) / "tools" / "fenwick";
        if (fs::exists(built)) fs::copy_file(built, th / "fenwick.exe", fs::copy_options::overwrite_existing);
        xb::dbCloseAll();
        dorvu::reindexFolder(*dict, dorvu::Folder::Root, th, quiet);
        // Back to this test's own drive and secret.
        xb::setDriveMapping('C', dir);
        ::setenv("KX_SECRET_FILE", (secretDir / "secret").c_str(), 1);
        return made;
    }
    void TearDown() override {
        xb::setErrorBlock(nullptr);
        xb::dbCloseAll();
        rec.reset();
        term.reset();
        xb::clearMemvars();
        kx::setFreeSpaceProbe(nullptr);
        kx::setSealClock(0);
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::remove_all(secretDir, ec);
        xb::setDriveMapping('C', {});
    }

    static std::string text(const char* name) {
        const Value* v = xb::findMemvar(name);
        return v && v->isStr() ? v->s() : std::string("<not text>");
    }
    static void set(const char* name, const std::string& v) { xb::assignMemvar(name, Value::str(v)); }

    // The run state of a plain start for calling the log-in or the menu on their own.
    void plainState() {
        kx::declareRunState();
        kx::declareMainRunState();
        kx::declareLibRunState();
        kx::declareFirmRunState();
        set("ZDI", "C:\\KX");
        set("C_ZDI", "C:\\KX");
        set("YDI", "C:\\KX");
        set("XDI", "C:\\KX\\A2223");
        set("MVL", "A");
        xb::settings().exclusive = false;
        xb::settings().deleted = true;
    }

    // Runs MAIN with the arguments and the key script; the exit code, or -1 when the program
    // was still waiting for a key at the end of the script.
    int runMain(const std::vector<std::string>& args, std::string_view script) {
        term->type(script);
        try {
            kx::MAIN(args);
        } catch (const xb::QuitRequest& q) {
            return q.code;
        } catch (const xb::KeysExhausted&) {
            return -1;
        }
        return -2;
    }

    // Writes fields of a menu row (code and first letter of its text) of sys2a.
    void setMenuRow(const std::string& nn, char letter,
                    const std::vector<std::pair<std::string, std::string>>& fields) {
        xb::dbSelectArea(0);
        ASSERT_TRUE(xb::dbUseArea(false, "C:\\KX\\sys2a", "sys2_set", 0));
        bool found = false;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            if (xb::rtrim(xb::fieldGet("NN").s()) == nn && !xb::fieldGet("ND").s().empty() &&
                xb::fieldGet("ND").s()[0] == letter) {
                // The row runs in this program unless the case hands it over.
                xb::fieldPut("PX2", Value::str(""));
                for (const auto& [f, v] : fields) {
                    if (xb::fieldInfo(xb::fieldPos(f)).type == 'L')
                        xb::fieldPut(f, Value::logic(v == "T"));
                    else
                        xb::fieldPut(f, Value::str(v));
                }
                found = true;
                break;
            }
        }
        xb::dbCloseArea();
        ASSERT_TRUE(found) << nn << letter;
        reindexProg();
    }
    void reindexProg() {
        xb::dbCloseAll();
        dorvu::reindexFolder(*dict, dorvu::Folder::Prog, home, [](const std::string&) {});
    }
    // Adds a rights row of user for a menu row, from its six plain blocks.
    void addRights(char user, char menu, char row, const std::array<std::string, 6>& blocks) {
        xb::dbSelectArea(0);
        ASSERT_TRUE(xb::dbUseArea(false, "C:\\KX\\A2223\\area", "area_set", 0));
        auto sc = [](const std::string& b) { return kx::scramble(b, kx::kConvKeyRights); };
        xb::dbAppend();
        xb::fieldPut("ACE", Value::str(kx::rightsRowKey(user, menu, row)));
        xb::fieldPut("ANE", Value::str(sc(blocks[0]) + sc(blocks[1]) + sc(blocks[2]) + sc(blocks[3])));
        xb::fieldPut("ANE1", Value::str(sc(blocks[4]) + sc(blocks[5])));
        xb::dbCloseArea();
        xb::dbCloseAll();
        dorvu::reindexFolder(*dict, dorvu::Folder::Firm, home / "a2223", [](const std::string&) {});
    }
    // The texts of the boxes shown so far.
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> t;
        for (const auto& b : Kit::get().boxes) t.push_back(b.text);
        return t;
    }
};

}  // namespace maintest
