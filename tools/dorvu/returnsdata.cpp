// The installation data of the GST returns.
#include "tools/dorvu/returnsdata.h"

#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "billing/charges.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "billing/voucher_hook.h"
#include "core/libstate.h"
#include "core/taxheads.h"
#include "masters/chargeheads.h"
#include "masters/party.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/driver.h"
#include "sales/header.h"
#include "sales/purchase.h"
#include "tools/dorvu/billforms.h"

namespace dorvu {

std::filesystem::path returnsDataFile(const std::filesystem::path& dataDir, const std::string& table) {
    if (table != "gstr1h" && table != "jsondbf" && table != "xmaster") return {};
    const std::filesystem::path file = dataDir / (table + ".csv");
    std::error_code ec;
    return std::filesystem::exists(file, ec) ? file : std::filesystem::path();
}

int installReturnTemplates(const std::filesystem::path& dataDir, const std::filesystem::path& progDir) {
    int copied = 0;
    for (const char* name : {"gstr2tmp.csv", "gstr4tmp.csv"}) {
        std::error_code ec;
        const std::filesystem::path from = dataDir / name, to = progDir / name;
        if (!std::filesystem::exists(from, ec) || std::filesystem::exists(to, ec)) continue;
        if (!std::filesystem::copy_file(from, to, ec))
            throw std::runtime_error("cannot copy " + from.string() + " into " + progDir.string());
        ++copied;
    }
    return copied;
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

// Adds a party to master and customer; details are further fields of its customer row.
void addParty(const char* code, const char* name, const char* town, const char* pvat, const std::string& stateCode,
              const std::vector<std::pair<const char*, std::string>>& details = {}) {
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
            for (const auto& [f, v] : details) xb::fieldPut(f, Value::str(v));
        }
        xb::dbCommit();
        xb::dbUnlock();
    }
    xb::dbSelectArea(keep);
}

// Saves a new credit purchase of series "A" as the purchase entry saves it (the firm open with
// its purchase table set): the header as a new purchase starts it, the supplier's place of supply
// and invoice, the lines on their goods accounts, then the figures worked out (the GST rows
// built from the lines) and the bill saved. Its key; throws when it is refused.
std::string savePurchaseBill(const std::string& supplier, const std::string& date, const std::string& invoiceSeries,
                             double invoiceNumber, const std::vector<BillLine>& lines) {
    kx::SimpleBill b;
    b.purchase = true;
    b.party = supplier;
    b.date = date;
    b.invoiceSeries = invoiceSeries;
    b.invoiceNumber = invoiceNumber;
    b.lines = lines;  // the demo suppliers deduct no TDS
    std::string why;
    const std::string key = kx::saveSimpleBill(b, why);
    if (key.empty()) throw std::runtime_error("the demo purchase of " + supplier + " was refused: " + why);
    return key;
}

}  // namespace

void saveDemoPurchases(const std::function<std::string(int)>& day) {
    addParty("C0002", "VELLORE COMPONENTS", "VELLORE", "1", "33",
             {{"CA6", "VELLORE,TAMIL NADU"},
              {"CDL", "33AACCV4321R1Z3"},
              {"CTX", "AACCV4321R"},
              {"GSTNDT", "20170701"},
              {"PIN", "632001"}});
    // The four demo items carry input tax credit, as the item screen marks it.
    {
        const int keep = xb::currentArea();
        if (!xb::dbSelectArea(std::string_view("product")))
            throw std::runtime_error("the demo firm's items are not open");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (const std::string code = xb::alltrim(xb::fieldGet("IIC").s());
                !xb::deleted() && code >= "00001" && code <= "00004" && xb::rLock()) {
                xb::fieldPut("ITCYES", Value::str("Y"));
                xb::dbCommit();
                xb::dbUnlock();
            }
        xb::dbSelectArea(keep);
    }
    std::string why;
    if (!kx::openPurchaseTables(&why)) throw std::runtime_error("the demo firm's purchase tables: " + why);
    savePurchaseBill("C0001", day(12), "DS", 101, {{"00004", 10, 310, "G0004"}});
    savePurchaseBill("C0002", day(18), "VC", 2201, {{"00002", 2, 8200, "G0003"}});
}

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
    // The note refers to the bill of the 5th and settles it, as the note's save on the screen does
    // (its settlement row in bpaid, the bill's noted amount).
    const int keep = xb::currentArea();
    if (xb::dbSelectArea(std::string_view("btemp")) && xb::ordSetFocus("bbn1") &&
        xb::dbSeek(Value::str(xb::left(note, 7)), 0) && xb::rLock()) {
        xb::fieldPut("REF_INV", Value::str(billOf5th));
        xb::fieldPut("REF_DT", xb::fieldGet("BDE"));
        xb::dbCommit();
        xb::dbUnlock();
        std::string invoice = billOf5th;
        kx::SETDBCRFLG("C", invoice, false);
    }
    xb::dbSelectArea(keep);
}

}  // namespace dorvu
