// A PDF is whole or not there. pagrel runs as a process whose files may not grow past a limit
// (RLIMIT_FSIZE): with the limit's signal ignored a write past it fails as on a full disk, and
// pagrel ends with a failure that names the PDF on standard error; with the signal it is killed
// at that write. Either way the earlier PDF of the name stays as it was, never a part of the new.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pdf_tools.h"
#include "print/pdf.h"

namespace fs = std::filesystem;

namespace {

using printtest::readAll;

// How a run of pagrel ended.
struct Ended {
    bool killed = false;  // by the file-size signal
    int code = -1;        // its exit code when it ended by itself
    std::string said;     // its standard error
};

class PdfWhole : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kx_pdfwhole_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::string bill;
        for (int i = 0; i < 400; ++i) bill += "SHREE GANESH STORES  A-" + std::to_string(i) + "  1,180.00\r\n";
        std::ofstream(dir / "bill.prn", std::ios::binary) << bill;
        std::ofstream(dir / "bill.pdf", std::ios::binary) << kEarlier;
    }
    void TearDown() override { fs::remove_all(dir); }

    // pagrel mode "2" on C:\BILL.PRN, its files limited to limit bytes.
    Ended pagrel(rlim_t limit, bool killAtTheWrite) {
        const std::string program = std::string(KX_BINARY_DIR) + "/tools/pagrel";
        // Standard error goes through a pipe: a file would be held to the limit too.
        int err[2];
        EXPECT_EQ(::pipe(err), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("KX_DRIVE_C", dir.c_str(), 1);
            ::setenv("KX_STANDIN_LOG", "/dev/null", 1);
            ::close(err[0]);
            ::dup2(err[1], 2);
            ::signal(SIGXFSZ, killAtTheWrite ? SIG_DFL : SIG_IGN);
            const rlimit r{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &r);
            ::execl(program.c_str(), "pagrel", "C:\\BILL.PRN", "2", "PDF Driver", "0", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(err[1]);
        Ended e;
        char buf[512];
        for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;) e.said.append(buf, size_t(n));
        ::close(err[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        e.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
        if (WIFEXITED(status)) e.code = WEXITSTATUS(status);
        return e;
    }
    // The passing files pagrel left beside the PDF.
    size_t passing() const {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(dir)) n += e.path().filename().string().rfind(".~", 0) == 0;
        return n;
    }

    static constexpr const char* kEarlier = "%PDF-1.4 the earlier bill\n%%EOF\n";
    fs::path dir;
};

TEST_F(PdfWhole, AFullDiskFailsNamingThePdfAKillLeavesTheEarlierOne) {
    for (const rlim_t limit : {rlim_t(0), rlim_t(100), rlim_t(2000)}) {
        SCOPED_TRACE(limit);
        const Ended full = pagrel(limit, false);
        EXPECT_FALSE(full.killed);
        EXPECT_EQ(full.code, 1);
        EXPECT_NE(full.said.find("cannot write " + (dir / "bill.pdf").string()), std::string::npos) << full.said;
        EXPECT_EQ(readAll(dir / "bill.pdf"), kEarlier);
        EXPECT_EQ(passing(), 0u);

        const Ended killed = pagrel(limit, true);
        EXPECT_TRUE(killed.killed);
        EXPECT_EQ(readAll(dir / "bill.pdf"), kEarlier);
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind(".~", 0) == 0) fs::remove(e.path());
    }
    // With room the new PDF replaces it whole.
    const Ended room = pagrel(RLIM_INFINITY, false);
    EXPECT_EQ(room.code, 0) << room.said;
    const std::string made = readAll(dir / "bill.pdf");
    EXPECT_EQ(made.substr(0, 5), "%PDF-");
    EXPECT_NE(made, kEarlier);
    EXPECT_NE(
        printtest::run("pdftotext " + printtest::sq((dir / "bill.pdf").string()) + " - 2>/dev/null").find("A-399"),
        std::string::npos);
    EXPECT_EQ(passing(), 0u);
}

// Rendered in the process: a PDF that cannot be written is said with its name and the earlier
// file stays (a folder in the PDF's place cannot be replaced by a file).
TEST_F(PdfWhole, RenderThatCannotWriteSaysSoAndKeepsTheEarlierFile) {
    fs::create_directories(dir / "held.pdf");
    const kx::PdfResult r = kx::renderPrintFileToPdf(dir / "bill.prn", dir / "held.pdf");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("cannot write " + (dir / "held.pdf").string()), std::string::npos) << r.error;
    EXPECT_TRUE(fs::is_directory(dir / "held.pdf"));
    EXPECT_EQ(passing(), 0u);
}

}  // namespace
