// dorvu: the utilities program of the installation. It creates a data tree from the text sources
// in data/, adds firms, users, rights and the machine's printer, restructures tables to the data
// dictionary, rebuilds indexes and answers the utilities flag file that kx_a leaves behind.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include "print/billvars.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/runtime.h"
#include "runtime/sys/paths.h"
#include "tools/dorvu/billforms.h"
#include "tools/dorvu/mailsettings.h"
#include "tools/dorvu/repair.h"
#include "tools/dorvu/tree.h"

namespace {

using namespace dorvu;

// Printed by the help command, and after a failure when no command word was given at all. The raw
// string keeps the backslash of "C:\KX" literal.
const char* kUsage = R"(usage: dorvu <command> [options]

Folders are host folders, or DOS paths ("C:\KX") mapped through KX_DRIVE_<letter>.
Passwords are read from the first line of standard input, never from the command line.

  init        --root DIR [--prog DIR] [--machine DIR]
              data root (sysmain, chkopen, nodflag, sys5<ed>, work-table templates), program
              folder (sys2<ed> with nn and nnd, sys3, templates; default: the data root) and the
              machine folder (default: none); also the installation secret when missing
  firm        --root DIR --letter L --name TEXT --folder NAME --from yyyymmdd --to yyyymmdd
              [--prev L] [--state NN] [--gstin X] [--pan X] [--city X] [--address TEXT]
  user        --root DIR --code C --name TEXT [--firms A:1,B:0]      (password on stdin)
              adds or changes a user; a firm's level 0 grants every option without a rights
              row, level 1 only the options that have one
  admin-password --root DIR                                        (password on stdin)
  rights      --root DIR [--prog DIR] --firm L --user C --menus LETTERS
              a rights row (every right) for each sub-menu row of the listed menus
  printer     --prog DIR --machine DIR [--root DIR] --codes X --port X [--type 0..3]
              [--font X] --name TEXT
  restructure --root DIR [--prog DIR] [--firm L | --all-firms]
              also adds to each firm's code list the GST unit quantity codes it lacks
  reindex     --root DIR (--firm L | --system) [--prog DIR]
  repair      --root DIR --firm L
              after a copy stopped: rebuilds the firm's indexes and removes the bills a stopped
              save left half written (listed, to be entered again)
  answer      --prog DIR [--root DIR] [--flags DIR]
              reads and erases <ed>utilyes.flg and repairs the named firm (as repair does)
  demo        DIR      the demo tree with DIR standing for drive C: (--without-bills: no saved bills)
  check-user  --root DIR --code C        (password on stdin) exit 0 when name and password match
  mail        --root DIR --firm L --sender ADDR --host HOST [--port N] [--alert 0|1]
              the firm's mail settings; the sender's password (first line of stdin; an empty
              line keeps none) is sealed in the table secrets of the data root
  sms         --root DIR --firm L
              the firm's SMS settings from the first line of stdin, sealed like a password:
              up to ten "|" parts, the gateway address with @mobile@ and @text@ (parts 1-9)
              and the on-flag "1" (part 10); an empty line removes them

Common options: --edition A|K (default: the first letter of m_vl, else A), --data DIR (the
installation data; default: KX_DATA_DIR, else data/ of the source tree).
)";

// Holds the parsed command line. If an option is repeated, the later value replaces the earlier
// one. has tests only whether a key is present, get falls back to def, and need refuses a key that
// is missing.
struct Args {
    std::string command;
    std::vector<std::string> positional;
    std::map<std::string, std::string> opts;
    bool has(const std::string& k) const { return opts.count(k) > 0; }
    std::string get(const std::string& k, const std::string& def = {}) const {
        auto it = opts.find(k);
        return it == opts.end() ? def : it->second;
    }
    // An empty value counts as missing here, so --name "" is refused by need, while get would
    // return the empty string.
    std::string need(const std::string& k) const {
        auto it = opts.find(k);
        if (it == opts.end() || it->second.empty()) throw std::runtime_error("missing --" + k);
        return it->second;
    }
};

// argv[1] is always the command, even when it begins with "--", which lets "--help" and "-h" reach
// run. Each later "--key" takes the next argument as its value unless it is one of the three
// flags. For example, "reindex --root /d --system" gives root=/d and system=1. Words without
// dashes become positional arguments.
Args parse(int argc, char** argv) {
    Args a;
    if (argc < 2) throw std::runtime_error("no command");
    a.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string s = argv[i];
        if (s.rfind("--", 0) == 0) {
            const std::string key = s.substr(2);
            // These keys take no value and are stored as "1", so the word after them is parsed as
            // the next option or positional argument.
            static const std::set<std::string> flags = {"all-firms", "system", "without-bills"};
            if (flags.count(key)) {
                a.opts[key] = "1";
                continue;
            }
            // A last option with no value after it is an error, not an empty value.
            if (i + 1 >= argc) throw std::runtime_error("--" + key + " needs a value");
            a.opts[key] = argv[++i];
        } else {
            a.positional.push_back(s);
        }
    }
    return a;
}

// A folder argument: a DOS path with a drive letter goes through the drive mapping.
fs::path folderArg(const std::string& s) {
    // A second character of ':' after a letter marks a DOS path ("C:\KX"), which is resolved
    // through xb::hostPath. Anything else is made absolute against the current directory and
    // normalised, so "a/../b" becomes "<cwd>/b".
    if (s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':') return xb::hostPath(s);
    return fs::absolute(s).lexically_normal();
}

// --data wins over kx::installDataDir(). The folder is handed to kx::useInstallData before it is
// returned, and an empty result stops the run.
fs::path dataDir(const Args& a) {
    const fs::path dir = a.has("data") ? folderArg(a.get("data")) : kx::installDataDir();
    if (dir.empty()) throw std::runtime_error("cannot find the installation data (give --data or KX_DATA_DIR)");
    kx::useInstallData(dir);
    return dir;
}

// The edition comes from --edition, else from the first character of the environment variable
// m_vl, else "A". Only the first character is uppercased and checked, so "k" and "Kx" both give
// 'K'. Any other letter throws.
char editionArg(const Args& a) {
    std::string e = a.get("edition");
    if (e.empty()) {
        const char* m = std::getenv("m_vl");
        e = m && *m ? std::string(1, m[0]) : "A";
    }
    const char c = char(std::toupper(static_cast<unsigned char>(e[0])));
    if (c != 'A' && c != 'K') throw std::runtime_error("the edition must be A or K");
    return c;
}

// The prompt goes to stderr, and only when stdin is a terminal, so piped input gets no stray
// prompt. Trailing CR/LF are stripped so a line ending from a Windows file still matches. End of
// input throws, while an empty line is returned as "".
std::string passwordFromStdin() {
    std::string line;
    if (isatty(STDIN_FILENO)) std::cerr << "password: " << std::flush;
    if (!std::getline(std::cin, line)) throw std::runtime_error("no password on standard input");
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return line;
}

// The value must be exactly one character. Its case is kept as given.
char letterArg(const Args& a, const std::string& k) {
    const std::string v = a.need(k);
    if (v.size() != 1) throw std::runtime_error("--" + k + " takes one character");
    return v[0];
}

// The program folder defaults to the data root. The machine folder stays empty unless --machine is
// given.
Tree treeOf(const Args& a) {
    Tree t;
    t.root = folderArg(a.need("root"));
    t.prog = a.has("prog") ? folderArg(a.get("prog")) : t.root;
    if (a.has("machine")) t.machine = folderArg(a.get("machine"));
    return t;
}

// Only the existence of the data root is checked, not its contents.
void requireTree(const Tree& t) {
    if (!fs::exists(t.root)) throw std::runtime_error("no data root " + t.root.string());
}

// Returns the process exit status. Every command logs to stdout, one message a line.
int run(const Args& a) {
    const Log log = [](const std::string& s) { std::cout << s << '\n'; };
    const std::string& c = a.command;
    if (c == "help" || c == "--help" || c == "-h") {
        std::cout << kUsage;
        return 0;
    }
    // The Dictionary is built before dispatch, so every command other than help needs the
    // installation data and a valid edition, including mail, sms and unknown commands.
    const Dictionary d(dataDir(a), editionArg(a));
    // Rows of the data root are written without its indexes open: they are rebuilt at the end of
    // each command that adds such rows, so that the programs' seeks find them.
    const auto reindexRoot = [&](const fs::path& root) {
        // All work areas are closed first, so the reindex opens the root's tables afresh. Its
        // progress messages are discarded.
        xb::dbCloseAll();
        reindexFolder(d, Folder::Root, root, [](const std::string&) {});
    };
    if (c == "init") {
        const Tree t = treeOf(a);
        initTree(d, t, log);
        reindexRoot(t.root);
        // The installation secret is made only after the new tree is reindexed.
        ensureSecret(log);
        return 0;
    }
    if (c == "demo") {
        if (a.positional.size() != 1) throw std::runtime_error("demo takes one folder");
        // This folder is taken as a host path directly, without the drive-letter mapping of
        // folderArg.
        const fs::path dir = fs::absolute(a.positional[0]).lexically_normal();
        if (fs::exists(dir) && !fs::is_empty(dir)) throw std::runtime_error(dir.string() + " is not empty");
        // Built beside its place and moved in when complete, so that a failed run leaves no
        // half-made tree that a later run would take for a finished one.
        const fs::path part = dir.string() + ".part";
        // A ".part" folder left by an earlier failed run is cleared before building.
        fs::remove_all(part);
        try {
            makeDemo(d, part, log);
            if (!a.has("without-bills")) saveDemoBills(part);
            reindexRoot(part / "kx");
        } catch (...) {
            // Open tables are closed before the partial folder is deleted, so that their files can
            // be removed.
            xb::dbCloseAll();
            fs::remove_all(part);
            throw;
        }
        // Only an empty folder can still be here (a non-empty one was refused above); it is
        // removed so the rename can take its place.
        if (fs::exists(dir)) fs::remove(dir);
        fs::rename(part, dir);
        log("demo tree ready in " + dir.string());
        return 0;
    }
    if (c == "firm") {
        const Tree t = treeOf(a);
        requireTree(t);
        FirmSpec f;
        f.letter = letterArg(a, "letter");
        f.name = a.need("name");
        f.folder = a.need("folder");
        f.from = a.need("from");
        f.to = a.need("to");
        // Without --prev the previous-firm letter is '0'. The state defaults to "27" and the city
        // to MUMBAI.
        f.previous = a.has("prev") ? letterArg(a, "prev") : '0';
        f.state = a.get("state", "27");
        f.gstin = a.get("gstin");
        f.pan = a.get("pan");
        f.city = a.get("city", "MUMBAI");
        f.address = a.get("address");
        addFirm(d, t, f, log);
        reindexRoot(t.root);
        return 0;
    }
    if (c == "user") {
        const Tree t = treeOf(a);
        requireTree(t);
        UserSpec u;
        u.code = letterArg(a, "code");
        u.name = a.need("name");
        const std::string firms = a.get("firms");
        size_t at = 0;
        // Splits on commas. For example, "A:1,B:0" yields ('A','1') and ('B','0'), and an empty
        // --firms yields no pairs. A trailing comma ends the loop, but an empty item between
        // commas fails the length check. The level character itself is not checked.
        while (at < firms.size()) {
            size_t end = firms.find(',', at);
            if (end == std::string::npos) end = firms.size();
            const std::string item = firms.substr(at, end - at);
            if (item.size() != 3 || item[1] != ':')
                throw std::runtime_error("--firms takes letter:level pairs, as A:1,B:0");
            u.firms.emplace_back(item[0], item[2]);
            at = end + 1;
        }
        u.password = passwordFromStdin();
        setUser(t, u, log);
        reindexRoot(t.root);
        return 0;
    }
    if (c == "admin-password") {
        const Tree t = treeOf(a);
        requireTree(t);
        // Unlike user, this does not reindex the root afterwards.
        setAdminPassword(t, passwordFromStdin(), log);
        return 0;
    }
    if (c == "check-user") {
        // The data root's existence is not checked here; readUser does the lookup. The comparison
        // is exact, after stripping CR/LF only, and a mismatch exits 1 after the user's name has
        // been printed.
        const Tree t = treeOf(a);
        const char code = letterArg(a, "code");
        const std::string pw = passwordFromStdin();
        const auto [name, stored] = readUser(t, code);
        std::cout << "user " << code << ": " << name << '\n';
        if (stored != pw) {
            std::cout << "password does not match\n";
            return 1;
        }
        std::cout << "password matches\n";
        return 0;
    }
    if (c == "rights") {
        const Tree t = treeOf(a);
        requireTree(t);
        // Both letters and the menu string must be present; nothing is reindexed afterwards.
        setRights(d, t, letterArg(a, "firm"), letterArg(a, "user"), a.need("menus"), log);
        return 0;
    }
    if (c == "printer") {
        Tree t;
        t.prog = folderArg(a.need("prog"));
        t.machine = folderArg(a.need("machine"));
        // Here the root defaults to the program folder, the reverse of treeOf, and both --prog and
        // --machine are required.
        t.root = a.has("root") ? folderArg(a.get("root")) : t.prog;
        PrinterSpec p;
        p.codes = a.need("codes");
        p.thru = a.need("port");
        p.type = a.get("type", "0");
        p.font = a.get("font", "0");
        p.name = a.need("name");
        setPrinter(t, p, log);
        reindexRoot(t.root);
        return 0;
    }
    if (c == "restructure") {
        const Tree t = treeOf(a);
        requireTree(t);
        // n accumulates the tables changed in the root, the program folder and each firm, for the
        // closing count.
        int n = restructureFolder(d, Folder::Root, t.root, log);
        n += restructureFolder(d, Folder::Prog, t.prog, log);
        std::vector<char> firms;
        if (a.has("firm")) firms.push_back(letterArg(a, "firm"));
        if (a.has("all-firms")) {
            // Each candidate letter is probed with firmFolder; a runtime_error means no such firm,
            // and the letter is skipped.
            for (char ch : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
                try {
                    firmFolder(t, ch);
                    firms.push_back(ch);
                } catch (const std::runtime_error&) {
                }
            }
        }
        for (char f : firms) {
            log(std::string("firm ") + f);
            const fs::path dir = firmFolder(t, f);
            n += restructureFolder(d, Folder::Firm, dir, log);
            installUqc(d, dir, log);
            fillBillReferences(dir, log);
            // The firm is reindexed only when installBillFormats returns true.
            if (installBillFormats(dir)) reindexFolder(d, Folder::Firm, dir, [](const std::string&) {});
        }
        log(std::to_string(n) + " tables changed");
        return 0;
    }
    if (c == "reindex") {
        const Tree t = treeOf(a);
        requireTree(t);
        // With both flags the system folders are reindexed before the firm. The check for neither
        // flag comes last because neither branch does anything in that case.
        if (a.has("system")) {
            reindexFolder(d, Folder::Root, t.root, log);
            reindexFolder(d, Folder::Prog, t.prog, log);
        }
        if (a.has("firm")) reindexFolder(d, Folder::Firm, firmFolder(t, letterArg(a, "firm")), log);
        if (!a.has("system") && !a.has("firm")) throw std::runtime_error("reindex needs --firm L or --system");
        return 0;
    }
    if (c == "repair") {
        const Tree t = treeOf(a);
        requireTree(t);
        const char firm = letterArg(a, "firm");
        // The firm letter is logged as rebuilt only if repairFirm returns without throwing.
        repairFirm(d, t, firm, log);
        log("firm " + std::string(1, firm) + " rebuilt");
        return 0;
    }
    if (c == "answer") {
        Tree t;
        t.prog = folderArg(a.need("prog"));
        t.root = a.has("root") ? folderArg(a.get("root")) : t.prog;
        // The flag file is looked for in --flags, else in the program folder.
        const fs::path flags = a.has("flags") ? folderArg(a.get("flags")) : t.prog;
        // The rebuild asked for after a stopped copy is the repair: indexes, half-saved bills, totals.
        // A tree whose firm does not open has its indexes rebuilt and its flag set back all the same.
        const auto repair = [&](char firm) {
            try {
                repairFirm(d, t, firm, log);
            } catch (const FirmNotOpened& e) {
                log(std::string(e.what()) + ": indexes rebuilt, half-saved bills not looked for");
                setFirmFlag(t, firm, 'Y');
            }
        };
        // A missing flag file is logged but still ends with exit status 0.
        if (!answerHandOver(d, t, flags, log, repair)) log("no utilities flag file in " + flags.string());
        return 0;
    }
    if (c == "mail") {
        const Tree t = treeOf(a);
        requireTree(t);
        MailSpec m;
        m.firm = letterArg(a, "firm");
        m.sender = a.need("sender");
        m.host = a.need("host");
        // The port and the alert flag are passed through unchecked; setMailSettings decides
        // whether to accept them.
        m.port = a.get("port", "587");
        m.alert = a.get("alert", "0");
        m.password = passwordFromStdin();
        setMailSettings(t, m, log);
        return 0;
    }
    if (c == "sms") {
        const Tree t = treeOf(a);
        requireTree(t);
        // The settings line is read with the password reader, so it comes from stdin and has
        // trailing CR/LF stripped.
        setSmsSettings(t, letterArg(a, "firm"), passwordFromStdin(), log);
        return 0;
    }
    // Reached only after the Dictionary is built, so a bad --data or edition is reported before an
    // unknown command.
    throw std::runtime_error("unknown command " + c);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // The runtime is initialised before parsing, so any exception from either step lands in
        // the handlers below.
        xb::initRuntime();
        const Args a = parse(argc, argv);
        return run(a);
    } catch (const xb::RuntimeError& e) {
        const xb::Error& err = e.error();
        std::cerr << "dorvu: " << err.description;
        if (!err.operation.empty()) std::cerr << ": " << err.operation;
        if (!err.filename.empty()) std::cerr << ": " << err.filename;
        std::cerr << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "dorvu: " << e.what() << '\n';
        if (argc < 2) std::cerr << kUsage;
        return 1;
    }
}
