#include "runtime/out/printer.h"

#include <cctype>
#include <cerrno>
#include <cstdio>

#include "runtime/err/error.h"
#include "runtime/sys/paths.h"
#include "runtime/term/format.h"
#include "runtime/term/screen.h"
#include "runtime/value/setfn.h"
#include "runtime/value/settings.h"

namespace xb {

namespace {

// Strips blanks only, not tabs; an all-blank name gives "".
std::string trim(std::string_view s) {
    size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b, e - b + 1));
}

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Case-insensitive, with one trailing colon allowed: "lpt2:" is a device, "LPT4" is not.
bool isDeviceName(const std::string& name) {
    std::string u = upper(name);
    if (!u.empty() && u.back() == ':') u.pop_back();
    return u == "LPT1" || u == "LPT2" || u == "LPT3" || u == "PRN";
}

// Adds the default extension when the last path component has none.
std::string withExtension(const std::string& name, const char* ext) {
    // The dot is searched only after the last separator, so "C:\DIR.X\REPORT" still gets ".prn".
    size_t slash = name.find_last_of("\\/:");
    size_t dot = name.find('.', slash == std::string::npos ? 0 : slash + 1);
    if (dot != std::string::npos) return name;
    return name + ext;
}

class OutFile {
public:
    ~OutFile() { close(); }
    // A file that cannot be made raises a create error naming it; the error block may answer
    // retry (once the user closed whatever held the file) and the create is tried again.
    void open(const std::string& dosName, bool additive, const char* what) {
        // Reopening drops the previous file first; a successful open then clears any error kept
        // from it.
        close();
        for (int tries = 1;; ++tries) {
            std::filesystem::path p = hostPath(dosName, true);
            int os = 0;
            if (!p.empty()) {
                // ADDITIVE appends to the file; otherwise the file is truncated.
                f_ = std::fopen(p.c_str(), additive ? "ab" : "wb");
                if (f_) {
                    host_ = p.string();
                    error_ = 0;
                    return;
                }
                os = errno;
            }
            Error e;
            e.genCode = EG_CREATE;
            e.description = "Create error";
            e.operation = what;
            e.filename = dosName;
            e.osCode = os;
            e.args = {Value::str(dosName)};
            e.canRetry = true;
            e.canDefault = true;
            e.tries = tries - 1;  // raise() counts this try
            // Any answer but Retry leaves f_ null, so writes are skipped; the printer's next
            // toPrinter calls ensurePrinter and tries the open again.
            if (raise(e).kind != ErrorAnswer::Retry) return;
        }
    }
    void close() {
        // Only the first failure is kept, so a close error never hides an earlier write error.
        if (f_ && std::fclose(f_) != 0 && error_ == 0) error_ = errno;
        f_ = nullptr;
        host_.clear();
    }
    bool isOpen() const { return f_ != nullptr; }
    void write(std::string_view s) {
        if (f_ && !s.empty()) {
            // errno can be 0 after a short fwrite, so EIO is recorded then.
            if (std::fwrite(s.data(), 1, s.size(), f_) != s.size() && error_ == 0) error_ = errno ? errno : EIO;
            // Flushing after every write puts the bytes in the file at once, and flush failures
            // count as write errors.
            if (std::fflush(f_) != 0 && error_ == 0) error_ = errno ? errno : EIO;
        }
    }
    const std::string& host() const { return host_; }
    int error() const { return error_; }

private:
    std::FILE* f_ = nullptr;
    std::string host_;
    int error_ = 0;  // the first failed write since the file was opened, kept after its close
};

struct OutState {
    OutFile printer, alternate;
    int prow = 0, pcol = 0;
    // Set with setPrinterDiscard: toPrinter returns before opening or writing, while emit and
    // printerOut still advance the head.
    bool discard = false;  // printer bytes counted (PROW, PCOL) but dropped
};

OutState& st() {
    static OutState s;
    return s;
}

// Opens the printer named by SET PRINTER, or LPT1 when none is set. Unlike setPrinterTo it always
// appends, keeps PROW and PCOL, and leaves settings untouched. An empty printFile thus appends to
// "LPT1.prn".
void ensurePrinter() {
    OutState& s = st();
    if (s.printer.isOpen()) return;
    std::string name = trim(settings().printFile);
    if (name.empty()) name = "LPT1";
    if (isDeviceName(name)) {
        std::string u = upper(name);
        if (u.back() == ':') u.pop_back();
        s.printer.open(u + ".prn", true, "SET PRINTER");
    } else {
        s.printer.open(withExtension(name, ".prn"), true, "SET PRINTER");
    }
}

class PrinterSink final : public DeviceSink {
public:
    void devPos(int r, int c) override { printerPos(r, c); }
    void devOut(std::string_view text) override { printerOut(text); }
};

// SET(n, value) from stored text or xBase code opens and closes the files as the commands do.
void onSet(int id, const Value& extra) {
    switch (id) {
    case SET_PRINTFILE:
        // The extra value's logical is passed on as the ADDITIVE flag; SET ids not listed here are
        // ignored.
        setPrinterTo(settings().printFile, extra.l());
        break;
    case SET_ALTFILE:
        setAlternateTo(settings().altFile, extra.l());
        break;
    case SET_DEVICE:
        setDevice(settings().device);
        break;
    default:
        break;
    }
}

void install() {
    // The function-local static flag makes the sink and listener registration happen only on the
    // first call.
    static PrinterSink sink;
    static bool done = false;
    if (!done) {
        done = true;
        setPrinterSink(&sink);
        addSetListener(onSet);
    }
}

// Values are separated by one blank, e.g. three values give "a b c".
std::string joinValues(std::span<const Value> values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += ' ';
        out += termfmt::displayText(values[i], true);
    }
    return out;
}

void toPrinter(std::string_view text) {
    if (st().discard) return;
    ensurePrinter();
    st().printer.write(text);
}

void emit(std::string_view text, bool newLineFirst) {
    install();
    Settings& set = settings();
    OutState& s = st();
    if (set.console) {
        Screen& scr = screen();
        if (newLineFirst) scr.consoleNewLine();
        scr.consoleWrite(text, colorAttr(CLR_STANDARD));
    }
    if (set.printer) {
        // A new line resets the column, then the margin is written as blanks. For example, with
        // margin 5, ? "AB" writes CR LF, five blanks and AB, adds one to PROW and leaves PCOL at
        // 7.
        if (newLineFirst) {
            toPrinter("\r\n");
            ++s.prow;
            s.pcol = 0;
            if (set.margin > 0) {
                toPrinter(std::string(size_t(set.margin), ' '));
                s.pcol = set.margin;
            }
        }
        toPrinter(text);
        // The column advances by bytes, not by displayed characters.
        s.pcol += int(text.size());
    }
    // SET ALTERNATE ON without an open file writes nothing.
    if (set.alternate && s.alternate.isOpen()) {
        if (newLineFirst) s.alternate.write("\r\n");
        s.alternate.write(text);
    }
}

}  // namespace

// The trimmed name is stored even when empty; an empty name leaves the printer closed, so the next
// printer output reopens the default through ensurePrinter. Device names always append. The head
// goes back to 0,0 only when a name is given.
void setPrinterTo(std::string_view name, bool additive) {
    install();
    OutState& s = st();
    s.printer.close();
    std::string n = trim(name);
    settings().printFile = n;
    if (n.empty()) return;
    std::string target = n;
    if (isDeviceName(n)) {
        std::string u = upper(n);
        if (u.back() == ':') u.pop_back();
        target = u + ".prn";
        additive = true;
    } else {
        target = withExtension(n, ".prn");
    }
    s.printer.open(target, additive, "SET PRINTER");
    s.prow = s.pcol = 0;
}

void setAlternateTo(std::string_view name, bool additive) {
    install();
    OutState& s = st();
    s.alternate.close();
    std::string n = trim(name);
    settings().altFile = n;
    if (n.empty()) return;
    s.alternate.open(withExtension(n, ".txt"), additive, "SET ALTERNATE");
}

void setDevice(std::string_view device) {
    install();
    std::string d = upper(trim(device));
    // Any name starting with "PRINT" ("print", "PRINTER") selects PRINTER; everything else, ""
    // included, selects SCREEN.
    settings().device = d.rfind("PRINT", 0) == 0 ? "PRINTER" : "SCREEN";
}

void setConsole(bool on) { settings().console = on; }
void setPrint(bool on) {
    install();
    settings().printer = on;
}
void setAlternate(bool on) { settings().alternate = on; }
void setMargin(int n) { settings().margin = n < 0 ? 0 : n; }

void qout(std::span<const Value> values) { emit(joinValues(values), true); }
void qqout(std::span<const Value> values) { emit(joinValues(values), false); }
void qout(std::string_view text) { emit(text, true); }
void qqout(std::string_view text) { emit(text, false); }

int prow() { return st().prow; }
int pcol() { return st().pcol; }
// Negative values are clamped to 0, as setMargin does.
void setPrc(int row, int col) {
    st().prow = row < 0 ? 0 : row;
    st().pcol = col < 0 ? 0 : col;
}

// The form feed goes through toPrinter, so discard drops it, but the head still returns to 0,0.
void eject() {
    install();
    toPrinter("\f");
    st().prow = st().pcol = 0;
}

// The margin is added before comparing with the head. For example, with the head at 2,10,
// printerPos(5,4) and margin 0 writes CR LF three times, leaving PCOL 0, then four blanks. With
// the head at 5,10, the same call writes CR and four blanks.
void printerPos(int row, int col) {
    install();
    OutState& s = st();
    col += settings().margin;
    if (row < s.prow) eject();
    std::string out;
    while (s.prow < row) {
        out += "\r\n";
        ++s.prow;
        s.pcol = 0;
    }
    if (col < s.pcol) {
        out += '\r';
        s.pcol = 0;
    }
    if (col > s.pcol) {
        out.append(size_t(col - s.pcol), ' ');
        s.pcol = col;
    }
    // Every move is gathered into one string and written in a single call.
    toPrinter(out);
}

void printerOut(std::string_view text) {
    install();
    toPrinter(text);
    st().pcol += int(text.size());
}

// The names in settings stay, so later printer output reopens the same printer file through
// ensurePrinter, in append mode.
void closePrinterFiles() {
    st().printer.close();
    st().alternate.close();
}

void installPrinterDevice() { install(); }

void setPrinterDiscard(bool on) { st().discard = on; }
bool printerDiscard() { return st().discard; }

std::string printerHostPath() { return st().printer.host(); }

int printerWriteError() { return st().printer.error(); }

}  // namespace xb
