// The installation data of the GST returns.
#include "tools/dorvu/returnsdata.h"

#include <stdexcept>

#include "masters/party.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "tools/dorvu/billforms.h"

namespace dorvu {

std::filesystem::path returnsDataFile(const std::filesystem::path& dataDir, const std::string& table) {
    if (table != "gstr1h" && table != "jsondbf") return {};
    const std::filesystem::path file = dataDir / (table + ".csv");
    std::error_code ec;
    return std::filesystem::exists(file, ec) ? file : std::filesystem::path();
}

namespace {

using xb::Value;

// The state letter of a two-digit GST state code from the firm's code book ("" when missing).
std::string stateLetter(const std::string& code) {
    std::string letter;
    const int keep = xb::currentArea();
    if (xb::dbSelectArea(std::string_view("SYSFIRM"))) {
        const uint32_t rec = xb::recNo();
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            const std::string vn = xb::fieldGet("VN").s();
            if (!vn.empty() && vn[0] == 'x' && xb::left(xb::alltrim(xb::fieldGet("CHB").s()), 2) == code) {
                letter = xb::alltrim(vn.substr(1));
                break;
            }
        }
        xb::dbGoTo(rec);
    }
    xb::dbSelectArea(keep);
    return letter;
}

void addParty(const char* code, const char* name, const char* town, const char* pvat, const std::string& stateCode) {
    const int keep = xb::currentArea();
    const std::vector<std::pair<const char*, std::string>> master = {
        {"MCE", code},   {"MNE", name}, {"GP", "A"},    {"GP1", "B"},
        {"BSC", "M/S."}, {"CA2", town}, {"PVAT", pvat}, {"DIST", stateLetter(stateCode)}};
    for (const char* alias : {"master", "customer"}) {
        if (!xb::dbSelectArea(std::string_view(alias)) || !xb::dbAppend())
            throw std::runtime_error(std::string("cannot add the demo party to ") + alias);
        if (std::string(alias) == "master") {
            for (const auto& [f, v] : master) xb::fieldPut(f, Value::str(v));
            xb::fieldPut("VREF", Value::str(kx::kDefaultBillReference));  // its bills picked in vouchers
        } else {
            xb::fieldPut("CCC", Value::str(code));
        }
        xb::dbCommit();
        xb::dbUnlock();
    }
    xb::dbSelectArea(keep);
}

}  // namespace

void addReturnSeries() {
    const int keep = xb::currentArea();
    if (!xb::dbSelectArea(std::string_view("sysfirm")) || !xb::dbAppend())
        throw std::runtime_error("cannot add the return series");
    for (const auto& [f, v] :
         {std::pair{"VN", "8R"}, {"VV", "SALES RETURN"}, {"CH1", "1"}, {"CH5", " 0 "}, {"DOCTYPE", "1"}})
        xb::fieldPut(f, Value::str(v));
    xb::dbCommit();
    xb::dbUnlock();
    xb::dbSelectArea(keep);
}

void saveReturnDemoBills(const std::string& billOf5th, const std::function<std::string(int)>& day) {
    addParty("S0003", "NAVRANG TRADING CO", "AHMEDABAD", "5", "24");
    addParty("S0004", "RAJU ELECTRONICS", "THANE", "2", "27");
    if (saveSaleBill("S0003", day(15), {{"00001", 6, 42000, "G0001"}}).empty() ||
        saveSaleBill("S0004", day(20), {{"00003", 4, 1250, "G0002"}}).empty())
        throw std::runtime_error("the demo bills were refused");
    // The demo firm reports 8-digit HSN codes.
    {
        const int keep = xb::currentArea();
        xb::dbSelectArea(0);
        if (xb::dbUseArea(true, "C:\\KX\\SYSMAIN", "DVHSN", 1)) {
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (xb::left(xb::fieldGet("VN").s(), 1) == "c" && xb::rLock()) {
                    xb::fieldPut("HSNSIZE", Value::num(8));
                    xb::dbCommit();
                    xb::dbUnlock();
                }
            xb::dbCloseArea();
        }
        xb::dbSelectArea(keep);
    }
    addReturnSeries();
    const std::string note = saveSaleBill("S0001", day(25), {{"00001", 1, 42000, "G0002"}}, "1", "R");
    if (note.empty()) throw std::runtime_error("the demo credit note was refused");
    // The note refers to the bill of the 5th.
    const int keep = xb::currentArea();
    if (xb::dbSelectArea(std::string_view("btemp")) && xb::ordSetFocus("bbn1") &&
        xb::dbSeek(Value::str(xb::left(note, 7)), 0) && xb::rLock()) {
        xb::fieldPut("REF_INV", Value::str(billOf5th));
        xb::fieldPut("REF_DT", xb::fieldGet("BDE"));
        xb::dbCommit();
        xb::dbUnlock();
    }
    xb::dbSelectArea(keep);
}

}  // namespace dorvu
