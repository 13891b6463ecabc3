// Running an outside program: an argument vector handed to posix_spawn, never a shell; the
// caller waits for it and gets its exit code. A program that cannot be found or started is a
// result with started == false and a message, never a crash.
//
// The terminal layer must give the screen back to the console around a program that draws on
// it; this file does not touch the terminal.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace xb {

struct RunOptions {
    std::string stdoutFile;       // DOS name: the program's standard output goes there
    bool appendStdout = false;    // add to stdoutFile instead of replacing it
    bool stderrToStdout = false;  // standard error goes where standard output goes
    std::string stdinFile;        // DOS name read as the program's standard input
    std::string stdinText;        // when set (and no stdinFile), handed to the program's standard
                                  // input through a socket, never through a file
    std::string workDir;          // DOS folder the program runs in; empty: the current DOS directory
};

struct RunResult {
    bool started = false;  // false: not found or could not start (see error)
    int exitCode = -1;     // the exit code when the program ended by itself
    int signal = 0;        // the signal that ended it, 0 when it ended by itself
    std::string error;     // why it did not start or ended abnormally ("" on a normal end)
    bool ok() const { return started && signal == 0 && exitCode == 0; }
};

// The host file of a program. A name with a drive or a separator is a DOS path (resolved as
// hostPath does); an absolute host path ("/usr/bin/x") is also accepted when the DOS reading
// finds nothing. A bare name is looked for in the folders of the host PATH only (never the
// current folder). When the name ends in ".exe", ".com" or ".bat" and no such file exists,
// the name without that ending is tried too (the host's programs have no endings). Only
// executable regular files count. Empty when none is found.
std::filesystem::path findProgram(std::string_view name);

// Runs program with the given arguments (args excludes the program itself), waits for it and
// returns how it ended.
RunResult runProgram(std::string_view program, const std::vector<std::string>& args, const RunOptions& options = {});

// Splits a command line into words without a shell: blanks separate words; double quotes group
// (they are removed; \" inside quotes is a literal quote); backslashes are kept as they are
// (DOS paths). Nothing else is special.
std::vector<std::string> splitArgs(std::string_view line);

// Runs a command line as the system writes it: the first word is the program, the rest its
// arguments; a final unquoted "> file" or ">> file" (or ">file") sends standard output to that
// file (overriding options.stdoutFile). No other shell syntax is understood: "|", "&", ";" and
// the like are plain characters of an argument.
RunResult runCommandLine(std::string_view line, RunOptions options = {});

}  // namespace xb
