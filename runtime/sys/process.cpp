// Outside programs through posix_spawn, with no shell in between.
#include "runtime/sys/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"

// The child receives this process's environment unchanged, through posix_spawn.
extern char** environ;

namespace fs = std::filesystem;

namespace xb {
namespace {

// Only A to Z are lowered; every other byte, including non-ASCII, passes through as it is.
char lowerAsciiProcess(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Trims spaces and tabs from both ends; a name made only of blanks becomes an empty view.
std::string_view trimProcess(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

// stat follows symbolic links, so a link to an executable counts. A folder with its execute bit
// set fails S_ISREG. access checks execute permission with the process's real IDs.
bool isProgram(const fs::path& p) {
    struct stat sb;
    return !p.empty() && ::stat(p.c_str(), &sb) == 0 && S_ISREG(sb.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// The name without a DOS program ending, or "" when it has none.
std::string withoutEnding(std::string_view name) {
    // A name needs at least one character before the four-character ending: "A.EXE" gives "A",
    // while ".EXE" alone gives "".
    if (name.size() < 5) return "";
    std::string end(name.substr(name.size() - 4));
    for (char& c : end) c = lowerAsciiProcess(c);
    if (end == ".exe" || end == ".com" || end == ".bat") return std::string(name.substr(0, name.size() - 4));
    return "";
}

// quoted is set when any double quote appeared in the word, even an empty pair. This lets a quoted
// ">" pass as a plain argument rather than a redirection.
struct Word {
    std::string text;
    bool quoted = false;
};

// A word runs until an unquoted blank, and quotes only toggle grouping, so `a"b c"d` is the single
// word `ab cd`. An unclosed quote runs to the end of the line.
std::vector<Word> splitWords(std::string_view line) {
    std::vector<Word> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        Word w;
        bool inQuotes = false;
        while (i < line.size() && (inQuotes || (line[i] != ' ' && line[i] != '\t'))) {
            char c = line[i];
            if (c == '"') {
                inQuotes = !inQuotes;
                w.quoted = true;
                ++i;
            } else if (inQuotes && c == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
                w.text += '"';
                i += 2;
            } else {
                w.text += c;
                ++i;
            }
        }
        out.push_back(std::move(w));
    }
    return out;
}

// Opens a redirection file in this process (close-on-exec; the child gets a dup2 copy).
int openRedirect(const std::string& dosName, int flags, std::string& error) {
    // The second argument is true only when the open may create the file.
    fs::path p = hostFileName(dosName, (flags & O_CREAT) != 0);
    if (p.empty()) {
        error = "Invalid file name " + dosName;
        return -1;
    }
    // O_CLOEXEC keeps this descriptor out of any other program started meanwhile. The child sees
    // it only through the dup2 copy, which does not carry the flag. The 0666 mode is reduced by
    // the umask.
    int fd = ::open(p.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) error = "Cannot open " + dosName + ": " + std::strerror(errno);
    return fd;
}

}  // namespace

fs::path findProgram(std::string_view rawName) {
    std::string_view name = trimProcess(rawName);
    // An embedded NUL would cut the name short at c_str(), so such a name finds nothing.
    if (name.empty() || name.find('\0') != std::string_view::npos) return {};
    std::string bare = withoutEnding(name);
    // For "C:\BIN\TOOL.EXE" the order is: the DOS reading of the full name, then "C:\BIN\TOOL",
    // then the raw host readings when the name starts with '/'.
    if (name.find_first_of("\\/:") != std::string_view::npos) {
        fs::path p = hostPath(name);
        if (isProgram(p)) return p;
        if (!bare.empty()) {
            fs::path q = hostPath(bare);
            if (isProgram(q)) return q;
        }
        if (name[0] == '/') {
            fs::path h{std::string(name)};
            if (isProgram(h)) return h;
            if (!bare.empty() && isProgram(fs::path(bare))) return fs::path(bare);
        }
        return {};
    }
    // Candidates are tried in this order: as given, lower-cased, without the ending, and that
    // lower-cased. For "Tool.EXE" this gives "Tool.EXE", "tool.exe", "Tool", "tool". Each name is
    // searched across all of PATH before the next is tried.
    std::vector<std::string> names{std::string(name)};
    std::string low(name);
    for (char& c : low) c = lowerAsciiProcess(c);
    if (low != names[0]) names.push_back(low);
    if (!bare.empty()) {
        names.push_back(bare);
        std::string lowBare = bare;
        for (char& c : lowBare) c = lowerAsciiProcess(c);
        if (lowBare != bare) names.push_back(lowBare);
    }
    const char* pathVar = std::getenv("PATH");
    // PATH only falls back to this list when it is unset. A PATH that is set but empty yields no
    // absolute folder, so nothing is found.
    std::string_view path = pathVar ? pathVar : "/usr/local/bin:/usr/bin:/bin";
    for (const std::string& n : names) {
        size_t i = 0;
        // The `<=` visits the entry after the last colon. Then i = size + 1 ends the loop.
        while (i <= path.size()) {
            size_t j = path.find(':', i);
            if (j == std::string_view::npos) j = path.size();
            std::string_view dir = path.substr(i, j - i);
            i = j + 1;
            if (dir.empty() || dir[0] != '/') continue;  // never a relative folder of PATH
            fs::path p = fs::path(std::string(dir)) / n;
            if (isProgram(p)) return p;
        }
    }
    return {};
}

RunResult runProgram(std::string_view program, const std::vector<std::string>& args, const RunOptions& options) {
    RunResult r;
    fs::path exe = findProgram(program);
    if (exe.empty()) {
        r.error = "Program not found: " + std::string(trimProcess(program));
        return r;
    }

    int outFd = -1, inFd = -1;
    if (!options.stdoutFile.empty()) {
        outFd =
            openRedirect(options.stdoutFile, O_WRONLY | O_CREAT | (options.appendStdout ? O_APPEND : O_TRUNC), r.error);
        if (outFd < 0) return r;
    }
    if (!options.stdinFile.empty()) {
        inFd = openRedirect(options.stdinFile, O_RDONLY, r.error);
        if (inFd < 0) {
            if (outFd >= 0) ::close(outFd);
            return r;
        }
    }

    // A text for standard input goes through a socket pair (a write to a program that has ended
    // raises no SIGPIPE), so that it is never written to a file.
    int textFds[2] = {-1, -1};
    // A stdinFile that opened takes precedence, and stdinText is then ignored.
    if (inFd < 0 && !options.stdinText.empty() && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, textFds) != 0) {
        r.error = std::string("Cannot hand the input over: ") + std::strerror(errno);
        if (outFd >= 0) ::close(outFd);
        return r;
    }
    // The read end becomes the child's standard input; the write end stays here and is fed after
    // the spawn.
    if (textFds[0] >= 0) inFd = textFds[0];

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (outFd >= 0) {
        posix_spawn_file_actions_adddup2(&fa, outFd, STDOUT_FILENO);
        if (options.stderrToStdout) posix_spawn_file_actions_adddup2(&fa, outFd, STDERR_FILENO);
    } else if (options.stderrToStdout) {
        // With no output file, standard error joins this process's own standard output in the
        // child.
        posix_spawn_file_actions_adddup2(&fa, STDOUT_FILENO, STDERR_FILENO);
    }
    if (inFd >= 0) posix_spawn_file_actions_adddup2(&fa, inFd, STDIN_FILENO);

    // The program runs in the host folder of the current DOS directory (or the one asked for),
    // so that the names in its arguments mean what they mean to the system.
    std::string workDos = options.workDir.empty() ? currentDosFolder() : options.workDir;
    // An explicit workDir that does not resolve to a folder is an error. When the current DOS
    // folder fails instead, the child simply keeps this process's working directory.
    fs::path work = hostPath(workDos);
    struct stat sb;
    if (!work.empty() && ::stat(work.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode)) {
        posix_spawn_file_actions_addchdir_np(&fa, work.c_str());
    } else if (!options.workDir.empty()) {
        r.error = "Folder not found: " + options.workDir;
        posix_spawn_file_actions_destroy(&fa);
        if (outFd >= 0) ::close(outFd);
        if (inFd >= 0) ::close(inFd);
        if (textFds[1] >= 0) ::close(textFds[1]);
        return r;
    }

    // The child starts with default signal handling and nothing blocked, whatever the
    // terminal layer has set for this process.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // argv[0] is the full host path. posix_spawn takes non-const char*, so the arguments are
    // copied into strings this function owns.
    std::string exeStr = exe.string();
    std::vector<char*> argv;
    argv.push_back(exeStr.data());
    std::vector<std::string> argCopy(args);
    for (std::string& a : argCopy) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    int rc = posix_spawn(&pid, exe.c_str(), &fa, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    // The child already holds its dup2 copies, so the parent's descriptors are closed whether or
    // not the spawn worked.
    if (outFd >= 0) ::close(outFd);
    if (inFd >= 0) ::close(inFd);
    // The text is sent only once the child exists. A failed send (the child closed its input)
    // drops the rest of the text. Closing the write end gives the child end of file.
    if (textFds[1] >= 0) {
        if (rc == 0) {
            const std::string& t = options.stdinText;
            for (size_t done = 0; done < t.size();) {
                const ssize_t n = ::send(textFds[1], t.data() + done, t.size() - done, MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                done += size_t(n);
            }
        }
        ::close(textFds[1]);
    }
    // posix_spawn returns its error number directly and does not set errno.
    if (rc != 0) {
        r.error = "Cannot run " + std::string(trimProcess(program)) + ": " + std::strerror(rc);
        return r;
    }
    r.started = true;

    int status = 0;
    // A signal that interrupts waitpid only repeats the wait.
    for (;;) {
        pid_t w = ::waitpid(pid, &status, 0);
        if (w == pid) break;
        if (w < 0 && errno != EINTR) {
            r.error = std::string("Lost the program: ") + std::strerror(errno);
            return r;
        }
    }
    if (WIFEXITED(status)) {
        r.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        r.signal = WTERMSIG(status);
        // started stays true while signal is nonzero, so ok() is false.
        r.error = std::string(trimProcess(program)) + " ended by signal " + std::to_string(r.signal);
    }
    return r;
}

std::vector<std::string> splitArgs(std::string_view line) {
    std::vector<std::string> out;
    for (Word& w : splitWords(line)) out.push_back(std::move(w.text));
    return out;
}

// options arrives by value, so a redirection found in the line changes only this copy. The
// caller's options stay untouched.
RunResult runCommandLine(std::string_view line, RunOptions options) {
    std::vector<Word> words = splitWords(line);
    // A final "> file", ">> file", ">file" or ">>file" (unquoted) redirects standard output.
    if (!words.empty()) {
        size_t n = words.size();
        auto redirect = [&](const std::string& op, const std::string& file, size_t drop) {
            options.stdoutFile = file;
            options.appendStdout = op == ">>";
            words.resize(n - drop);
        };
        const Word& last = words[n - 1];
        // `prog a >> LOG.TXT` sends output to the end of LOG.TXT, with the single argument "a".
        if (n >= 2 && !words[n - 2].quoted && (words[n - 2].text == ">" || words[n - 2].text == ">>")) {
            redirect(words[n - 2].text, last.text, 2);
        } else if (!last.quoted && last.text.size() > 1 && last.text[0] == '>') {
            bool app = last.text.size() > 2 && last.text[1] == '>';
            std::string file = last.text.substr(app ? 2 : 1);
            if (!file.empty()) redirect(app ? ">>" : ">", file, 1);
        }
    }
    // A line holding only a redirection, such as "> x", has no words left after the redirection is
    // taken off.
    if (words.empty()) {
        RunResult r;
        r.error = "No program named";
        return r;
    }
    std::vector<std::string> args;
    // The quoted flag of words[0] plays no part: the program name is its text alone.
    for (size_t i = 1; i < words.size(); ++i) args.push_back(words[i].text);
    return runProgram(words[0].text, args, options);
}

}  // namespace xb
