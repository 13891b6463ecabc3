// The print engine of the reports program.
#include "reports/engine.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "core/dates_text.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/format.h"
#include "print/output.h"
#include "print/report_driver.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/expr/expr.h"
#include "runtime/out/printer.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/ui.h"

namespace kx {

namespace {

// The ways the engine runs: A_PRINT3 sets the output kind and file itself; KSPRG0X keeps what its
// caller set and runs the wider code table; A_PRINT2, the back-office program's, sets the output
// as A_PRINT3 does, runs its own code table, tells the operator while it prints and shows the
// file of every report but the voucher print and the item ledger.
enum class CodeTable { Print3, Wide, BackOffice };
struct EngineKind {
    CodeTable table;
    bool sharedAsBlocks;   // the "00001" variables compiled as code blocks (else macros)
    bool marginScan;       // LMARGIN from "HM99" in the page head
    bool breakAllowance;   // the page-break row 10 lines higher for a laser printer or a PDF
    bool homeAfterLength;  // the print head back at row 0, column 0 after the page-length code
    bool tellsPrinting;    // "Making disk-file ..." or "Printing in progress ..." before the body
};
constexpr EngineKind kPrint3{CodeTable::Print3, true, true, true, true, false};
constexpr EngineKind kWide{CodeTable::Wide, false, false, false, false, false};
constexpr EngineKind kPrint2{CodeTable::BackOffice, true, true, true, true, true};

// The section lists: the cache records of the chosen variant's variables, one list per section.
const char kSectionLetters[] = "FEHDCB";

std::string fieldText(const char* name) {
    const xb::Value v = xb::fieldGet(name);
    return v.isStr() ? v.s() : std::string();
}

double fieldNum(const char* name) {
    const xb::Value v = xb::fieldGet(name);
    return v.isNum() ? v.n() : 0;
}

// Writes the variable where it is visible, else makes it public.
void put(const std::string& name, xb::Value v) { xb::setPublic(name, std::move(v)); }

// The file name with the extension: an extension it has (a "." among its last four characters)
// is replaced, else the extension is added.
std::string withExtension(const std::string& name, const std::string& ext) {
    const size_t from = name.size() > 4 ? name.size() - 4 : 0;
    const size_t dot = name.find('.', from);
    return (dot == std::string::npos ? name : name.substr(0, dot)) + ext;
}

// The variables of the cache: the shared ones ("00001", "00002") computed in table order, the
// report's own blanked (D375 to its width when it has no formula), and the section lists of the
// chosen variant made.
void prepareVariables(const std::string& key, const EngineKind& kind) {
    std::map<char, std::vector<xb::Value>> lists;
    const std::string code = key.substr(0, 3);
    const std::string variant = key.size() > 3 ? key.substr(3, 1) : std::string();
    {
        areas::Keep keep;
        if (keep.select("cvftemp")) {
            xb::dbSetOrder(0);
            // The "00001" rows, then the "00002" rows, then the report's own, each in table order.
            for (int pass = 0; pass < 3; ++pass)
                for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                    const std::string fno = fieldText("FNO"), name = xb::upper(xb::alltrim(fieldText("FVN")));
                    const std::string expr = xb::alltrim(fieldText("FVX"));
                    if (name.empty()) continue;
                    if (pass < 2) {
                        if (fno != (pass == 0 ? "00001" : "00002") || expr.empty()) continue;
                        put(name, pass == 0 && kind.sharedAsBlocks ? xb::evalBlock(xb::compileBlock(expr))
                                                                   : xb::evalText(expr));
                    } else if (fno.compare(0, 3, code) == 0) {
                        put(name, name == "D375" && expr.empty()
                                      ? xb::Value::str(xb::space(std::max(0L, long(fieldNum("FVS")))))
                                      : xb::Value::str(" "));
                        if (variant > "1" && fieldText("FNO0") == variant && fno.size() == 5)
                            lists[fno[4]].push_back(xb::Value::num(double(xb::recNo())));
                    }
                }
        }
    }
    for (const char* s = kSectionLetters; *s; ++s) put(std::string("W_") + *s, xb::Value::array(lists[*s]));
}

// The print control mode the caller had, back when the report ends however it ends.
class ControlBack {
public:
    ControlBack() : saved_(rs::PCONTROL.get()) {}
    ~ControlBack() { rs::PCONTROL.set(saved_); }
    ControlBack(const ControlBack&) = delete;
    ControlBack& operator=(const ControlBack&) = delete;

private:
    xb::Value saved_;
};

std::string bodyName(const std::string& key, CodeTable table) {
    const std::string code = key.substr(0, std::min<size_t>(3, key.size()));
    auto in = [&code](const auto& list) {
        return std::any_of(std::begin(list), std::end(list), [&code](const char* c) { return code == c; });
    };
    if (table == CodeTable::BackOffice) {
        static const char* const kBackOffice[] = {"013", "014", "015", "018", "028", "029", "030", "031", "032", "033",
                                                  "048", "050", "051", "052", "058", "059", "060", "061", "068"};
        return in(kBackOffice) ? "REPO" + code : std::string();
    }
    // Bodies both tables run.
    static const char* const kBoth[] = {"019", "020", "024", "025", "027", "028", "029", "050",
                                        "055", "056", "057", "063", "064", "066", "067"};
    static const char* const kPrint3Only[] = {"010", "011", "012"};
    static const char* const kWideOnly[] = {"013", "014", "015", "016", "017", "018", "030", "031", "032", "048",
                                            "051", "052", "054", "058", "059", "060", "061", "062", "065", "068"};
    if (code == "021" || code == "022" || code == "023") return "REPO021";
    if (in(kBoth) || (table == CodeTable::Wide ? in(kWideOnly) : in(kPrint3Only))) return "REPO" + code;
    return {};
}

void runReport(const std::string& formatKey, const EngineKind& kind, int copies = 1) {
    declarePrintRunState();
    ControlBack controlBack;
    const std::string key = formatKey.substr(0, std::min<size_t>(4, formatKey.size()));
    const std::string code = key.substr(0, std::min<size_t>(3, key.size()));
    const bool wide = kind.table == CodeTable::Wide;
    const std::string body = bodyName(key, kind.table);
    if (!body.empty() && !xb::findProc(body)) {
        WARN(23, "Incomplete Module :" + body);
        abandonReportOutput();
        return;
    }
    put("PCH0", xb::Value::num(std::atoi(code.c_str())));
    put("ULINE", xb::Value::str(std::string(80, '-')));
    areas::OpenIfNeeded crforms("crforms", "crforms"), chforms("chforms", "chforms"), cvforms("cvforms", "cvforms");
    PrintFormatRow row;
    {
        areas::Keep keep;
        keep.keepAlias("crforms");
        if (key.size() < 4 || !standOnPrintFormat(key)) {
            WARN(23, "Print format " + key + " not found");
            abandonReportOutput();
            return;
        }
        row = readPrintFormat();
        row.csv = row.csv || fieldText("PTR") == "2";
        if (kind.breakAllowance)
            setPrintPageBreak();
        else
            prs::MFBR.set(xb::Value::num(fieldNum("FBR") * 6));
    }

    // A_PRINT3 makes the output kind and the file's extension; a name of four characters or fewer
    // is no file, and the report goes to the printer.
    std::string file = xb::alltrim(rs::MFNAME.text());
    if (!wide) {
        if (row.csv) rs::PCONTROL.set(xb::Value::str("2"));
        if (rs::SCN1.isTrue() && file.size() > 4) {
            const std::string named = withExtension(file, printFileExtension(xb::alltrim(rs::PCONTROL.text())));
            xb::setPrinterTo("");
            if (xb::upper(named) != xb::upper(file)) dropEmptyPrintFile(file);
            file = named;
            rs::MFNAME.set(xb::Value::str(file));
        } else if (rs::SCN1.isTrue()) {
            rs::SCN1.set(xb::Value::logic(false));
        }
    }

    CHKVAR(key);
    prepareVariables(key, kind);
    prs::LMARGIN.set(xb::Value::logic(kind.marginScan && formatHeadAsksMargin(row.headerKey)));

    if (kind.tellsPrinting) tellPrinting(rs::SCN1.isTrue(), file);
    OPRINT("0");
    ENG();
    if (sendPageLength(row.length) && kind.homeAfterLength) xb::setPrc(0, 0);
    for (int c = 0; c < std::max(1, copies); ++c) {
        if (!(wide && code == "016")) prs::PG.set(xb::Value::num(1));
        put("R", xb::Value::num(0));
        if (!body.empty()) xb::callProc(body);
    }

    if (wide && code == "016") return;
    if (code == "027" && kind.table != CodeTable::BackOffice) {
        // The item ledger prints several items into the one file and closes it itself.
        xb::setPrint(false);
        xb::setDevice("SCREEN");
        xb::setConsole(true);
        closeFormatCache();
        return;
    }
    OPRINT("1");
    closeFormatCache();
    // The back-office program never shows the voucher print and the item ledger.
    const bool shown = kind.table != CodeTable::BackOffice || (code != "014" && code != "027");
    if (rs::SCN1.isTrue() && shown) DVIEW(file);
    rs::SCN1.set(xb::Value::logic(false));
}

}  // namespace

std::string reportsBodyName(const std::string& key, bool wide) {
    return bodyName(key, wide ? CodeTable::Wide : CodeTable::Print3);
}

std::string backOfficeBodyName(const std::string& key) { return bodyName(key, CodeTable::BackOffice); }

void A_PRINT3(const std::string& key) { runReport(key, kPrint3); }

void KSPRG0X(const std::string& key) { runReport(key, kWide); }

void A_PRINT2(const std::string& key, int copies) { runReport(key, kPrint2, copies); }

namespace {

// The key comes by reference in the stored calls; only its text is read.
xb::Value pA_PRINT3(xb::Args& a) {
    A_PRINT3(a.text(0));
    return xb::Value();
}

xb::Value pKSPRG0X(xb::Args& a) {
    KSPRG0X(a.text(0));
    return xb::Value();
}

xb::Value pA_PRINT2(xb::Args& a) {
    A_PRINT2(a.text(0), a.has(1) ? a.integer(1) : 1);
    return xb::Value();
}

const xb::ProcDef kEngineProcDefs[] = {
    {"A_PRINT3", pA_PRINT3, xb::PROC_NOT_FROM_TEXT},
    {"KSPRG0X", pKSPRG0X, xb::PROC_NOT_FROM_TEXT},
    {"A_PRINT2", pA_PRINT2, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kEngineProcs = kEngineProcDefs;

}  // namespace kx
