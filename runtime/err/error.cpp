/*
 * Keeps one current error block in a function-local static and the exit level in a file-level
 * static, and sends every raised Error through that block. raise fills in a missing description,
 * counts the try, and either throws RuntimeError when no block is installed or calls a copy of the
 * block. It then checks the block's answer against the error's canRetry, canDefault and
 * canSubstitute flags. raiseValue builds a substitutable Error for the common case. breakOut and
 * quit leave by throwing Break and QuitRequest, and beginSequence catches only Break.
 */
#include "runtime/err/error.h"

namespace xb {

namespace {
// A function-local static is built on first use, so setErrorBlock and raise always reach the same
// object, whichever static initialiser calls them first.
ErrorBlock& currentBlock() {
    static ErrorBlock b;
    return b;
}
int g_errorLevel = 0;

// Builds "SUBSYSTEM/subCode description[: operation][ (filename)]". For example, subSystem "BASE",
// subCode 1003, an empty description, genCode 14 and operation "X" give "BASE/1003 Variable does
// not exist: X". RuntimeError captures this text when it is constructed.
std::string whatOf(const Error& e) {
    std::string s = e.subSystem + "/" + std::to_string(e.subCode) + " " +
                    (e.description.empty() ? genCodeDescription(e.genCode) : e.description);
    if (!e.operation.empty()) s += ": " + e.operation;
    if (!e.filename.empty()) s += " (" + e.filename + ")";
    return s;
}
}  // namespace

std::string errorText(const Error& e) { return whatOf(e); }

RuntimeError::RuntimeError(Error e) : std::runtime_error(whatOf(e)), err_(std::move(e)) {}

// The current block is moved out before the new one is moved in, so the old block comes back
// intact. Installing an empty function makes every later raise throw.
ErrorBlock setErrorBlock(ErrorBlock b) {
    ErrorBlock old = std::move(currentBlock());
    currentBlock() = std::move(b);
    return old;
}

const ErrorBlock& errorBlock() { return currentBlock(); }

// A Retry answer is kept only when canRetry is set; otherwise it becomes Substitute(.T.) when
// canSubstitute is set, and a throw when it is not. For example, with canRetry false and
// canSubstitute true, a block answering retry() yields Substitute(.T.).
ErrorAnswer raise(Error& e) {
    if (e.description.empty()) e.description = genCodeDescription(e.genCode);
    ++e.tries;
    const ErrorBlock& b = currentBlock();
    // An empty std::function tests false. The thrown error already carries the filled-in
    // description and the incremented tries.
    if (!b) throw RuntimeError(e);
    // The block may run code that raises again; keep a copy of what this raise needs.
    ErrorBlock block = b;
    ErrorAnswer a = block(e);
    switch (a.kind) {
    case ErrorAnswer::Retry:
        // Breaking out of the switch returns the block's own answer unchanged.
        if (e.canRetry) break;
        if (e.canSubstitute) return ErrorAnswer::substitute(Value::logic(true));
        throw RuntimeError(e);
    case ErrorAnswer::Default:
        if (e.canDefault) break;
        if (e.canSubstitute) return ErrorAnswer::substitute(Value::logic(false));
        throw RuntimeError(e);
    case ErrorAnswer::Substitute:
        // A Substitute passes when either substituting or defaulting is allowed, and its value is
        // returned as the block gave it.
        if (!e.canSubstitute && !e.canDefault) throw RuntimeError(e);
        break;
    }
    return a;
}

Value raiseValue(int genCode, std::string description, std::string operation, std::vector<Value> args,
                 std::string subSystem, int subCode) {
    // Only canSubstitute is set, so raise turns a Retry answer into .T. and a Default answer into
    // .F.; the result is the value of the Substitute that comes back.
    Error e;
    e.genCode = genCode;
    e.description = std::move(description);
    e.operation = std::move(operation);
    e.args = std::move(args);
    e.subSystem = std::move(subSystem);
    e.subCode = subCode;
    e.canSubstitute = true;
    ErrorAnswer a = raise(e);
    return a.kind == ErrorAnswer::Substitute ? a.value : Value();
}

// beginSequence catches only Break, so RuntimeError and QuitRequest pass through it to outer
// handlers.
void breakOut(Value value) { throw Break{std::move(value)}; }

// recover runs only for a Break, and only when one was given; the function returns false in both
// cases.
bool beginSequence(const std::function<void()>& body, const std::function<void(const Value&)>& recover) {
    try {
        body();
        return true;
    } catch (Break& b) {
        if (recover) recover(b.value);
        return false;
    }
}

// The exit code is the level at the moment of the call, not at the moment of unwinding.
void quit() { throw QuitRequest{g_errorLevel}; }

int errorLevel() { return g_errorLevel; }

// Returns the previous level so that a caller can restore it later.
int setErrorLevel(int level) {
    int old = g_errorLevel;
    g_errorLevel = level;
    return old;
}

// Any code not listed, including 0 (the default genCode of Error), gives "Unknown error".
std::string genCodeDescription(int g) {
    switch (g) {
    case EG_ARG:
        return "Argument error";
    case EG_BOUND:
        return "Bound error";
    case EG_STROVERFLOW:
        return "String overflow";
    case EG_NUMOVERFLOW:
        return "Numeric overflow";
    case EG_ZERODIV:
        return "Zero divisor";
    case EG_NUMERR:
        return "Numeric error";
    case EG_SYNTAX:
        return "Syntax error";
    case EG_COMPLEXITY:
        return "Operation too complex";
    case EG_MEM:
        return "Memory low";
    case EG_NOFUNC:
        return "Undefined function";
    case EG_NOMETHOD:
        return "No exported method";
    case EG_NOVAR:
        return "Variable does not exist";
    case EG_NOALIAS:
        return "Alias does not exist";
    case EG_NOVARMETHOD:
        return "No exported variable";
    case EG_BADALIAS:
        return "Illegal characters in alias";
    case EG_DUPALIAS:
        return "Alias already in use";
    case EG_CREATE:
        return "Create error";
    case EG_OPEN:
        return "Open error";
    case EG_CLOSE:
        return "Close error";
    case EG_READ:
        return "Read error";
    case EG_WRITE:
        return "Write error";
    case EG_PRINT:
        return "Print error";
    case EG_UNSUPPORTED:
        return "Operation not supported";
    case EG_LIMIT:
        return "Limit exceeded";
    case EG_CORRUPTION:
        return "Corruption detected";
    case EG_DATATYPE:
        return "Data type error";
    case EG_DATAWIDTH:
        return "Data width error";
    case EG_NOTABLE:
        return "Workarea not in use";
    case EG_NOORDER:
        return "Workarea not indexed";
    case EG_SHARED:
        return "Exclusive required";
    case EG_UNLOCKED:
        return "Lock required";
    case EG_READONLY:
        return "Write not allowed";
    case EG_APPENDLOCK:
        return "Append lock failed";
    case EG_LOCK:
        return "Lock Failure";
    default:
        return "Unknown error";
    }
}

}  // namespace xb
