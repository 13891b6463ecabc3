// Files for outside programs are whole or not there. Each kind is written by a process of its own
// whose files may not grow past a limit (RLIMIT_FSIZE). With the limit's signal ignored a write
// past it fails as on a full disk: the writer says so, naming the file, and the earlier file stays
// as it was. With the signal the process is killed at that write: the file's name holds the
// earlier file or the new one whole, never a part.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "print/output.h"
#include "r1_fixture.h"
#include "returns/rowwriter.h"
#include "runtime/out/printer.h"
#include "runtime/sys/paths.h"
#include "runtime/value/codepage.h"
#include "support/demo_firm.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// How a limited run ended.
struct Ended {
    bool killed = false;  // by the file-size signal, at the write past the limit
    bool wrote = false;   // the writer said it wrote the file
    std::string boxes;    // the boxes it showed, one a line
};

// A kind of file: how it is written (in the child; true when the writer says it was written) and
// the DOS name it is written to.
struct Kind {
    const char* name;
    std::string file;
    std::function<bool(const std::string& text)> write;
};

class WholeFiles : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        fs::create_directories(root / "out");
        ::setenv("KX_DRIVE_C", root.c_str(), 1);     // the stand-in programs see the same drive
        ::setenv("KX_STANDIN_LOG", "/dev/null", 1);  // no file of their own to grow
        for (int i = 0; i < 800; ++i) text += "\"SHREE GANESH STORES\",27AAACS1234A1Z5,A-" + std::to_string(i) + "\r\n";
    }
    void TearDown() override {
        ::unsetenv("KX_DRIVE_C");
        ::unsetenv("KX_STANDIN_LOG");
        DemoFirm::TearDown();
    }

    // Runs write in a process whose files may grow to limit bytes at most (none: no limit).
    Ended limited(rlim_t limit, bool killAtTheWrite, const std::function<bool()>& write) {
        int up[2];
        EXPECT_EQ(::pipe(up), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(up[0]);
            ::signal(SIGXFSZ, killAtTheWrite ? SIG_DFL : SIG_IGN);
            const rlimit r{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &r);
            r1test::RecordedBoxes boxes;
            const bool wrote = write();
            std::string out = wrote ? "1" : "0";
            for (const std::string& b : boxes.said) out += b + "\n";
            (void)!::write(up[1], out.data(), out.size());
            ::_exit(0);
        }
        ::close(up[1]);
        std::string out;
        char buf[512];
        for (ssize_t n; (n = ::read(up[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
        ::close(up[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        Ended e;
        e.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
        e.wrote = !out.empty() && out[0] == '1';
        if (!out.empty()) e.boxes = out.substr(1);
        return e;
    }

    // The passing files left in the output folder.
    std::vector<std::string> passing() const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(root / "out"))
            if (e.path().filename().string().rfind(".~", 0) == 0) found.push_back(e.path().filename().string());
        return found;
    }
    void clearPassing() const {
        for (const auto& e : fs::directory_iterator(root / "out"))
            if (e.path().filename().string().rfind(".~", 0) == 0) fs::remove(e.path());
    }

    std::string text;  // the new file's text, some 30 KB
};

TEST_F(WholeFiles, AFullDiskKeepsTheEarlierFileAndSaysSoAKillLeavesNoPart) {
    const std::string sextant = (fs::path(KX_BINARY_DIR) / "tools" / "sextant").string();
    const std::vector<Kind> kinds = {
        {"a return's sheet", "C:\\OUT\\B2B_04.CSV",
         [](const std::string& t) { return kx::writeReturnText("C:\\OUT\\B2B_04.CSV", t); }},
        {"a print file sent to disk", "C:\\OUT\\BILL.PRN",
         [](const std::string& t) {
             kx::rs::SCN1.set(Value::logic(true));
             kx::rs::MFNAME.set(Value::str("C:\\OUT\\BILL.PRN"));
             kx::rs::PCONTROL.set(Value::str("0"));
             kx::rs::PRNTYPE.set(Value::str("0"));
             kx::OPRINT("0");
             xb::printerOut(t);
             kx::OPRINT("1");
             return true;
         }},
        {"a workbook", "C:\\OUT\\SHEET.XLSX",
         [sextant](const std::string&) {
             // The sheet is there in full; the workbook maker runs under the same limit.
             const pid_t pid = ::fork();
             if (pid == 0) {
                 ::execl(sextant.c_str(), "sextant", "C:\\OUT\\SHEET.CSV", static_cast<char*>(nullptr));
                 ::_exit(127);
             }
             int status = 0;
             ::waitpid(pid, &status, 0);
             if (WIFSIGNALED(status)) ::raise(WTERMSIG(status));
             return WIFEXITED(status) && WEXITSTATUS(status) == 0;
         }},
    };
    // The sheet the workbook is made of.
    std::ofstream(root / "out" / "sheet.csv", std::ios::binary) << "Name,Amount\r\n" << text;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const fs::path host = xb::hostPath(k.file, true);
        // The earlier file: for the workbook a whole book made without a limit.
        std::string earlier = "the earlier file\r\n";
        if (std::string(k.name) == "a workbook") {
            ASSERT_TRUE(limited(RLIM_INFINITY, false, [&] { return k.write(text); }).wrote);
            earlier = readFile(host);
            ASSERT_FALSE(earlier.empty());
            std::ofstream(root / "out" / "sheet.csv", std::ios::binary) << "Name,Amount\r\nX,1\r\n" << text << text;
        } else {
            std::ofstream(host, std::ios::binary) << earlier;
        }
        for (const rlim_t limit : {rlim_t(0), rlim_t(100), rlim_t(4096)}) {
            SCOPED_TRACE(limit);
            // A full disk: the writer says so with the file's name, the earlier file stays.
            const Ended full = limited(limit, false, [&] { return k.write(text); });
            EXPECT_FALSE(full.killed);
            if (std::string(k.name) != "a workbook") {
                EXPECT_NE(full.boxes.find("Write error: " + k.file + " not written (the disk is full)"),
                          std::string::npos)
                    << full.boxes;
                EXPECT_TRUE(passing().empty()) << passing().front();
            }
            if (std::string(k.name) != "a print file sent to disk") {
                EXPECT_FALSE(full.wrote);
            }
            EXPECT_TRUE(readFile(host) == earlier);
            // Killed at the write: the earlier file, never a part of the new one.
            const Ended killed = limited(limit, true, [&] { return k.write(text); });
            EXPECT_TRUE(killed.killed);
            EXPECT_TRUE(readFile(host) == earlier);
            clearPassing();
        }
        // With room the new file is there whole.
        const Ended room = limited(RLIM_INFINITY, false, [&] { return k.write(text); });
        EXPECT_TRUE(room.wrote);
        EXPECT_TRUE(room.boxes.empty()) << room.boxes;
        const std::string made = readFile(host);
        if (std::string(k.name) == "a workbook")
            EXPECT_GT(made.size(), earlier.size());
        else
            EXPECT_EQ(made.size(), text.size());
        EXPECT_TRUE(passing().empty());
    }
}

// Names going to files for other programs lose their control characters: a CR or LF becomes a
// blank, any other is dropped; code-page letters are kept.
TEST(OutsideText, ControlCharactersOfANameAreBlankedOrDropped) {
    const struct {
        const char* stored;
        const char* written;
    } cases[] = {
        {"SHREE\rGANESH", "SHREE GANESH"},
        {"SHREE\r\nGANESH", "SHREE  GANESH"},
        {"TAB\tBELL\a DEL\x7f", "TABBELL DEL"},
        {"CAF\x90", "CAF\x90"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(xb::outsideText(c.stored), c.written) << c.stored;
}

}  // namespace
