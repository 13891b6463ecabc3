// The file and environment functions reachable by name from stored expressions.
//
// Only functions that read are registered here: FILE, DIRECTORY, MEMOREAD, GETENV, FILEDATE,
// FILETIME, FILESIZE, DISKSPACE, CURDIR and CURDRIVE. Stored expressions are data read from
// tables, so nothing that writes, erases or renames a file, makes a folder, opens a file
// handle or runs a program is reachable from them: MEMOWRIT, FERASE, FRENAME, FCREATE, FOPEN,
// FWRITE, md, copy and runProgram stay C++ functions (files.h, process.h) that the system's
// procedures call directly. Called from stored text, the readers reach only the data tree
// (paths.h).
#include <string>

#include "runtime/runtime.h"
#include "runtime/sys/env.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/vars/procs.h"

namespace xb {
namespace {

std::string textArg(const Args& a, size_t i) { return a[i].isStr() ? a[i].s() : std::string(); }

// A drive argument: "C", "c:", or empty for the current drive.
char driveArg(const Args& a, size_t i) {
    std::string s = textArg(a, i);
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return currentDrive()[0];
    return s[b];
}

Value fnFile(Args& a) { return Value::logic(fileExists(textArg(a, 0))); }

Value fnDirectory(Args& a) {
    std::vector<DirEntry> rows = directory(textArg(a, 0), textArg(a, 1));
    std::vector<Value> out;
    out.reserve(rows.size());
    for (const DirEntry& e : rows) {
        out.push_back(Value::array({Value::str(e.name), Value::num(double(e.size)), Value::date(e.date),
                                    Value::str(e.time), Value::str(e.attributes)}));
    }
    return Value::array(std::move(out));
}

Value fnMemoRead(Args& a) { return Value::str(memoRead(textArg(a, 0))); }

Value fnGetEnv(Args& a) { return Value::str(getEnv(textArg(a, 0))); }

Value fnFileDate(Args& a) { return Value::date(fileDate(textArg(a, 0))); }

Value fnFileTime(Args& a) { return Value::str(fileTime(textArg(a, 0))); }

Value fnFileSize(Args& a) { return Value::num(double(fileSize(textArg(a, 0)))); }

// DISKSPACE([nDrive]): free bytes; 0 the current drive, 1 A:, 3 C:. A drive letter is accepted
// too. 0 for a drive that is not mapped.
Value fnDiskSpace(Args& a) {
    int64_t n;
    if (a[0].isStr())
        n = diskSpace(driveArg(a, 0));
    else
        n = diskSpace(int(a[0].n()));
    return Value::num(double(n < 0 ? 0 : n));
}

// CURDIR([cDrive]): the current directory of a drive without the drive and without a leading
// or trailing backslash ("" at the root).
Value fnCurDir(Args& a) {
    std::string d = currentDosDir(driveArg(a, 0));
    if (!d.empty() && d[0] == '\\') d.erase(0, 1);
    return Value::str(d);
}

// CURDRIVE(): the current drive letter.
Value fnCurDrive(Args&) { return Value::str(currentDrive()); }

}  // namespace

void registerSysFunctions() {
    registerProc("FILE", fnFile);
    registerProc("DIRECTORY", fnDirectory);
    registerProc("MEMOREAD", fnMemoRead);
    registerProc("GETENV", fnGetEnv);
    registerProc("FILEDATE", fnFileDate);
    registerProc("FILETIME", fnFileTime);
    registerProc("FILESIZE", fnFileSize);
    registerProc("DISKSPACE", fnDiskSpace);
    registerProc("CURDIR", fnCurDir);
    registerProc("CURDRIVE", fnCurDrive);
}

}  // namespace xb
