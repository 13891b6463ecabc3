// The error system: the error object, the error block every raise calls first, BREAK and QUIT.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/value/value.h"

namespace xb {

// The xBase runtime's generic error codes.
enum GenCode : int {
    EG_ARG = 1,
    EG_BOUND = 2,
    EG_STROVERFLOW = 3,
    EG_NUMOVERFLOW = 4,
    EG_ZERODIV = 5,
    EG_NUMERR = 6,
    EG_SYNTAX = 7,
    EG_COMPLEXITY = 8,
    EG_MEM = 11,
    EG_NOFUNC = 12,
    EG_NOMETHOD = 13,
    EG_NOVAR = 14,
    EG_NOALIAS = 15,
    EG_NOVARMETHOD = 16,
    EG_BADALIAS = 17,
    EG_DUPALIAS = 18,
    EG_CREATE = 20,
    EG_OPEN = 21,
    EG_CLOSE = 22,
    EG_READ = 23,
    EG_WRITE = 24,
    EG_PRINT = 25,
    EG_UNSUPPORTED = 30,
    EG_LIMIT = 31,
    EG_CORRUPTION = 32,
    EG_DATATYPE = 33,
    EG_DATAWIDTH = 34,
    EG_NOTABLE = 35,
    EG_NOORDER = 36,
    EG_SHARED = 37,
    EG_UNLOCKED = 38,
    EG_READONLY = 39,
    EG_APPENDLOCK = 40,
    EG_LOCK = 41,
};

enum Severity : int { ES_WHOCARES = 0, ES_WARNING = 1, ES_ERROR = 2, ES_CATASTROPHIC = 3 };

struct Error {
    int genCode = 0;
    std::string subSystem = "BASE";
    int subCode = 0;
    std::string description;
    std::string operation;
    std::string filename;
    int osCode = 0;
    bool canRetry = false;
    bool canDefault = false;
    bool canSubstitute = false;
    int severity = ES_ERROR;
    int tries = 0;
    std::vector<Value> args;
};

// What the error block answers.
struct ErrorAnswer {
    enum Kind { Default, Retry, Substitute } kind = Default;
    Value value;  // the substitute value
    static ErrorAnswer retry() { return {Retry, {}}; }
    static ErrorAnswer byDefault() { return {Default, {}}; }
    static ErrorAnswer substitute(Value v) { return {Substitute, std::move(v)}; }
};

// The block may also leave the operation: it throws Break (or QuitRequest).
using ErrorBlock = std::function<ErrorAnswer(Error&)>;

// BREAK [value]: unwinds to the nearest recovery point (a catch of Break).
struct Break {
    Value value;
};

// QUIT: unwinds to the program's entry point, which closes everything and exits with the code.
struct QuitRequest {
    int code = 0;
};

// Thrown by the default error block (no block installed): carries the error to C++ callers.
class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(Error e);
    const Error& error() const { return err_; }

private:
    Error err_;
};

// Installs a new error block and returns the old one (ERRORBLOCK()).
ErrorBlock setErrorBlock(ErrorBlock b);
const ErrorBlock& errorBlock();

// Raises an error: counts the try, calls the error block and returns its answer. With no block
// installed the error is thrown as RuntimeError. As in the xBase runtime, where the block's logical
// answer becomes the value of a failed operation that may be substituted, a retry of an error that
// cannot be retried but can be substituted comes back as Substitute(.T.), and a default of one that
// cannot be defaulted as Substitute(.F.). Any other answer the error does not allow is turned into
// RuntimeError, so a caller never goes on after a refused answer.
ErrorAnswer raise(Error& e);

// Shorthand for the common case: raise and throw unless the block substitutes or defaults;
// returns the substitute (NIL for a default).
Value raiseValue(int genCode, std::string description, std::string operation, std::vector<Value> args = {},
                 std::string subSystem = "BASE", int subCode = 0);

// BREAK [value]: leaves the running operation for the nearest recovery point.
[[noreturn]] void breakOut(Value value = Value());
// BEGIN SEQUENCE ... RECOVER USING v ... END: runs body; a Break thrown inside ends it and, when
// given, recover runs with the break value. Returns true when body ran to its end.
bool beginSequence(const std::function<void()>& body, const std::function<void(const Value&)>& recover = nullptr);
// QUIT: ends the program through the entry point's catch of QuitRequest, with ERRORLEVEL().
[[noreturn]] void quit();
// Temporarily installs a block and puts the old one back on leaving the scope.
class ErrorBlockScope {
public:
    explicit ErrorBlockScope(ErrorBlock b) : old_(setErrorBlock(std::move(b))) {}
    ~ErrorBlockScope() { setErrorBlock(std::move(old_)); }
    ErrorBlockScope(const ErrorBlockScope&) = delete;
    ErrorBlockScope& operator=(const ErrorBlockScope&) = delete;

private:
    ErrorBlock old_;
};

// ERRORLEVEL(): the exit code the program will end with.
int errorLevel();
int setErrorLevel(int level);  // returns the old level

// One line for reports: "BASE/1003 Variable does not exist: X (file)".
std::string errorText(const Error& e);

// The xBase runtime's default description of a generic code ("Argument error", ...).
std::string genCodeDescription(int genCode);

}  // namespace xb
