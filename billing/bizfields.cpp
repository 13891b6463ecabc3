// The business-type header fields of a sales bill, saved and read back.
#include "billing/bizfields.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/workareas.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx {

namespace {

using xb::Value;

// A screen variable as text ("yyyymmdd" for a date), "" when missing or a number.
std::string var(const char* name) {
    const Value* v = xb::findMemvar(name);
    if (!v) return {};
    if (v->isStr()) return xb::rtrim(v->s());
    if (v->isDate()) return xb::dateToDtos(v->j());
    return {};
}
// A missing or non-numeric variable counts as zero.
double num(const char* name) {
    const Value* v = xb::findMemvar(name);
    return v && v->isNum() ? v->n() : 0;
}
// Formats with two decimals, so 12.5 gives "12.50"; snprintf truncates rather than writing past
// the buffer.
std::string twoDecimals(double x) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.2f", x);
    return buf;
}
void setVar(const char* name, Value v) { xb::Var{name}.setPublic(std::move(v)); }

// The workshop's sale type: "2" job card, else "0" vehicle sale.
std::string saleType() { return xb::alltrim(var("MSALER")) == "2" ? "2" : "0"; }

// The vehicle details the business keeps in VEH_DTL.
VehicleDetails vehicleOf(const std::string& business) {
    // Starts from the type and number that every business shares; the branches below overwrite
    // places by business letter.
    VehicleDetails v;
    v.type = var("MVEHTYPE");
    v.number = var("MVEHNO");
    if (business == "f") {
        // A missing weight is saved as "0.00", which blank() still treats as empty.
        v.gross = twoDecimals(num("MGROSS"));
        v.tare = twoDecimals(num("MTARE"));
        v.tareDate = var("MTAREDT");
        v.tareTime = var("MTARETM");
        v.grossDate = var("MGROSSDT");
        v.grossTime = var("MGROSSTM");
        // The weighed item wins over the goods type when both are given.
        v.goods = var("MWITEM").empty() ? var("MGOODSTYP") : var("MWITEM");
    } else if (business == "d") {
        // The guest's id proof in the vehicle's places.
        v.type = var("MIDTYPE");
        v.number = var("MIDNO");
    } else if (business == "g") {
        v.type.clear();  // the workshop's screens ask no vehicle type
    }
    // For a workshop vehicle sale, the weight places carry non-weight data, and
    // reloadBusinessFields reads them back from the same places.
    if (business == "g" && saleType() == "0") {
        // Financier and amount in the weight places, the receipt number and date after them.
        v.gross = var("MFINANCER");
        v.tare = twoDecimals(num("MFINAMT"));
        v.tareDate = var("MRECNO");
        v.tareTime = var("MRECDT");
    } else if (business == "g") {
        // The job card's time-in and time-out in the time places.
        v.tareTime = var("MTIMEIN");
        v.grossTime = var("MTIMEOUT");
    }
    return v;
}

// True only when every text place trims to empty and each weight is empty or parses to zero; for
// example, gross "0.00" with tare "" is still blank.
bool blank(const VehicleDetails& v) {
    for (const std::string* s : {&v.type, &v.number, &v.tareDate, &v.tareTime, &v.grossDate, &v.grossTime, &v.goods})
        if (!xb::alltrim(*s).empty()) return false;
    for (const std::string* s : {&v.gross, &v.tare})
        if (!xb::alltrim(*s).empty() && std::atof(s->c_str()) != 0) return false;
    return true;
}

// The hotel's latest line date (characters 14-21 of BBH1) and time (22-26) of the work lines.
std::pair<std::string, std::string> latestStay() {
    // Both strings stay empty when tbill is not open or has no undeleted rows.
    std::string date, time;
    if (!xb::areaOf("tbill")) return {date, time};
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("tbill"));
    const int order = xb::indexOrd();
    // The scan runs in natural record order, and the caller's index order is put back afterwards.
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted()) continue;
        const std::string bbh1 = ftext("BBH1");
        // Dates compare as yyyymmdd text, so the largest string is the latest date; a row shorter
        // than 21 characters adds no date, and a row shorter than 26 adds no time.
        if (bbh1.size() >= 21) date = std::max(date, xb::alltrim(bbh1.substr(13, 8)));
        if (bbh1.size() >= 26) time = std::max(time, xb::alltrim(bbh1.substr(21, 5)));
    }
    xb::dbSetOrder(order);
    return {date, time};
}

// The total weight of the transport bill's weight rows (bottom rows of XVOU "3") as saved in
// nara1; nothing when it has none.
bool weightRows(const std::string& key, double& total) {
    if (!xb::areaOf("nara1")) return false;
    areas::Keep keep;
    // The seek key is the firm code CCH ("s" when empty) followed by the bill number; for example,
    // CCH "01" and bill "123" seek "011233".
    const std::string nkey = (rs::CCH.text().empty() ? std::string("s") : rs::CCH.text()) + key;
    xb::dbSelectArea(std::string_view("nara1"));
    SETORDER("BBN+BDC");
    bool any = false;
    total = 0;
    // The loop stops at the first row of another bill or of a BDC group other than "3"; within the
    // group, only rows with XVOU "3" add their BNET.
    for (xb::dbSeek(Value::str(nkey + "3"), 0);
         !xb::eof() && ftext("BBN") == nkey && ftext("BDC").compare(0, 1, "3") == 0; xb::dbSkip())
        if (ftext("XVOU") == "3") {
            any = true;
            total += fnum("BNET");
        }
    // The flag tells having no weight rows apart from rows that sum to zero, so the caller writes
    // BWT only when rows exist.
    return any;
}

// Writes only when the current area has the field, so a table without it is left as it is.
void putText(const char* field, const std::string& text) {
    if (xb::fieldPos(field) > 0) xb::fieldPut(field, Value::str(text));
}

// The vehicle details a workshop bill gives its job customer: field and value, blank values
// leaving what the customer's row holds.
std::vector<std::pair<const char*, std::string>> jobCustomerDetails() {
    // VEHNO and VEHID both take the vehicle number.
    std::vector<std::pair<const char*, std::string>> out = {{"VEHNO", var("MVEHNO")}, {"VEHID", var("MVEHNO")}};
    // A vehicle sale adds only its sale date, taken from MBDE.
    if (saleType() == "0") {
        out.emplace_back("SALEDATE", var("MBDE"));
        return out;
    }
    std::string engine = var("MENGINE"), chassis = var("MCHASSIS");
    // A missing engine number is built from MD2 padded to 20 characters followed by MD1, then
    // right-trimmed; a missing chassis number is built the same way from MD4 and MD5, each padded
    // to 10, followed by MD7.
    if (engine.empty()) engine = xb::rtrim(xb::padr(var("MD2"), 20) + var("MD1"));
    if (chassis.empty()) chassis = xb::rtrim(xb::padr(var("MD4"), 10) + xb::padr(var("MD5"), 10) + var("MD7"));
    out.insert(out.end(), {{"ENGINE", engine},
                           {"CHASSIS", chassis},
                           {"COLOUR", var("MBINSP")},
                           {"KEYNO", var("MTIME1")},
                           {"BOOKNO", var("MBINSU")},
                           {"BATTNO", var("MD13")},
                           {"BATMAKE", var("MDELIVERY")},
                           {"TYREMAKE", var("MSENDER")},
                           {"SALEDATE", var("MRDT")},
                           {"BATTDT", var("MBINSD")}});
    return out;
}

void updateJobCustomer(const std::string& party) {
    // Nothing is written when jobcust is not open or the party code is blank.
    if (!xb::areaOf("jobcust") || xb::alltrim(party).empty()) return;
    xb::dbSelectArea(std::string_view("jobcust"));
    const int order = xb::indexOrd();
    xb::dbSetOrder(1);
    // The party code is sought padded to 5 characters in order 1; a party that is not found leaves
    // jobcust untouched, and the order is restored either way.
    if (xb::dbSeek(Value::str(xb::padr(party, 5)), 0)) {
        RECLOCK();
        // Empty values are skipped so the customer row keeps what it already holds.
        for (const auto& [field, value] : jobCustomerDetails())
            if (!value.empty()) putText(field, value);
        xb::dbCommit();
        UN_LOCK();
    }
    xb::dbSetOrder(order);
}

}  // namespace

std::string joinVehicleDetails(const VehicleDetails& v) {
    return v.type + "|" + v.number + "|" + v.gross + "|" + v.tare + "|" + v.tareDate + "|" + v.tareTime + "|" +
           v.grossDate + "|" + v.grossTime + "|" + v.goods;
}

void saveBusinessFields(uint32_t head) {
    const std::string business = rs::MFCODE.text();
    // Only business letters f, d, g and i have fields here; any other firm returns without
    // touching btemp.
    if (business != "f" && business != "d" && business != "g" && business != "i") return;
    areas::Keep keep;
    // The hotel's values are read before btemp is selected, because latestStay moves to tbill.
    const auto hotel = business == "d" ? latestStay() : std::pair<std::string, std::string>{};
    xb::dbSelectArea(std::string_view("btemp"));
    xb::dbGoTo(head);
    // The header record stays locked for every write below and is unlocked only after the commit.
    RECLOCK();
    // Details never read on the screen (all blank) leave what the bill holds.
    const VehicleDetails v = vehicleOf(business);
    if (!blank(v)) putText("VEH_DTL", joinVehicleDetails(v));
    std::string party;
    if (business == "d") {
        // Each hotel value is written only when it was found, so an empty tbill leaves RDT and
        // B18C as they were saved.
        if (!hotel.first.empty()) putText("RDT", hotel.first);
        if (!hotel.second.empty()) putText("B18C", hotel.second);
    } else if (business == "g") {
        putText("SALETYPE", saleType());
        putText("BON", var("MVEHNO"));
        // LTVR and RDT are written only for a job card.
        if (saleType() == "2") {
            putText("LTVR", var("MLTVR"));
            putText("RDT", var("MRDT"));
        }
        // The party code is read while btemp is locked, but the job customer is updated only after
        // that lock is released, so the two locks are never held together.
        party = ftext("BSC");
    } else if (business == "i") {
        // DWT is always written with two decimals (zero when MDWT is missing); BWT is written with
        // three decimals only when weightRows found rows.
        xb::fieldPut("DWT", Value::num(num("MDWT"), 2));
        if (double weight = 0; weightRows(ftext("BBN"), weight)) xb::fieldPut("BWT", Value::num(weight, 3));
    }
    xb::dbCommit();
    UN_LOCK();
    if (!party.empty()) updateJobCustomer(party);
}

void reloadBusinessFields() {
    const std::string business = rs::MFCODE.text();
    // Every business reads the same split of VEH_DTL, and each branch takes only the places its
    // save wrote.
    const VehicleDetails v = splitVehicleDetails(ftext("VEH_DTL"));
    if (business == "f") {
        setVar("MWITEM", Value::str(v.goods));
    } else if (business == "d") {
        setVar("MIDTYPE", Value::str(v.type));
        setVar("MIDNO", Value::str(v.number));
        setVar("MFROMCITY", Value::str(ftextRtrim("D11")));
        setVar("MTOCITY", Value::str(ftextRtrim("D7")));
        setVar("MMEMBER", Value::num(fnum("B18N"), 0));
    } else if (business == "g") {
        // Any SALETYPE other than "2" reloads as vehicle sale "0", matching saleType().
        setVar("MSALER", Value::str(ftext("SALETYPE") == "2" ? "2" : "0"));
        if (ftext("SALETYPE") == "2") {
            setVar("MTIMEIN", Value::str(v.tareTime));
            setVar("MTIMEOUT", Value::str(v.grossTime));
        } else {
            setVar("MFINANCER", Value::str(v.gross));
            // The amount is parsed back from its two-decimal text, so "1500.00" gives 1500.
            setVar("MFINAMT", Value::num(std::atof(v.tare.c_str()), 2));
            setVar("MRECNO", Value::str(v.tareDate));
            setVar("MRECDT", Value::str(v.tareTime));
            setVar("MTYPESALE", Value::str(ftextRtrim("D12")));
        }
    }
}

}  // namespace kx
