// The print bodies of the broker reports over the rows of vcash: the bills of a broker or of an
// item (format 066) and the item-wise totals of a broker or the broker-wise totals of an item
// (format 067).
#include "reports/broker.h"

#include <cmath>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx::broker {

namespace {

using areas::Keep;
using areas::OpenIfNeeded;
using body::Frame;
using xb::Value;

// Reads a memory variable by name, giving "" when it does not exist. A date becomes its dtos text,
// or "" when the date is blank. A string is trimmed on both sides. Any other type gives "".
std::string memText(const char* name) {
    const xb::Var v(name);
    if (!v.exists()) return {};
    const Value& x = v.get();
    if (x.isDate()) return x.j() ? xb::dateToDtos(x.j()) : std::string();
    return x.isStr() ? xb::alltrim(x.s()) : std::string();
}

// Edition K is chosen when the first letter of the trimmed MVL is K in either case. It picks the
// product order: kiic in edition K, xiic otherwise.
bool editionK() { return xb::upper(xb::left(xb::alltrim(rs::MVL.text()), 1)) == "K"; }
const char* itemIndex() { return editionK() ? "kiic" : "xiic"; }

// A field of the row of key in the table under alias by its first order; "" when not found.
std::string field(const char* alias, const std::string& key, const char* name) {
    return xb::rtrim(seekText(alias, key, name));
}
double number(const char* alias, const std::string& key, const char* name) { return seekNumber(alias, key, name); }

// Right-aligns v in width characters with dec decimals through MAKESTR.
std::string str(double v, int width, int dec) { return MAKESTR(v, width, dec); }

// The head: firm, page, today, the period and the broker or item the report is of.
void heads() {
    // H003 holds the page number; eachRow sets it again after each page break so that the next
    // header shows the new page.
    body::setVar("H001", xb::rtrim(rs::CN.text()));
    body::setVar("H002", xb::rtrim(rs::CN1.text()));
    body::setVar("H003", MAKESTR(prs::PG.number(), 2));
    body::setVar("H004", body::printDate());
    body::setVar("H005", body::slashedDate(memText("MDATE1")));
    body::setVar("H006", body::slashedDate(memText("MDATE2")));
    const std::string kind = memText("MOPT");
    // MOPT "0" and "1" are the broker kinds, so the head names the broker QBSC from MASTER; the
    // item kinds name the item QBIC from PRODUCT.
    if (kind == "0" || kind == "1") {
        const std::string broker = memText("QBSC");
        body::setVar("H007", field("MASTER", broker, "MNE"));
        body::setVar("H008", field("MASTER", broker, "CA2"));
    } else {
        const std::string item = memText("QBIC");
        body::setVar("H007", field("PRODUCT", item, "IIN"));
        body::setVar("H008", field("PRODUCT", item, "PDCODE"));
    }
}

// The rows of vcash in table order, each given to row with the vcash record selected.
template <class F>
void eachRow(Frame& frame, F row) {
    // When vcash cannot be selected, nothing is printed and the caller still prints its footer.
    // Order 0 walks vcash in record order, which is the order gather wrote the rows in.
    Keep keep;
    if (!keep.select("vcash")) return;
    xb::dbSetOrder(0);
    long serial = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const uint32_t rec = xb::recNo();
        // C001 is a serial number that starts at 1 for the first row and counts every row.
        body::setVar("C001", std::to_string(++serial));
        row();
        // row() may select other areas and move their records, so vcash is selected again and put
        // back on the saved record before the skip.
        xb::dbSelectArea("vcash");
        xb::dbGoTo(rec);
        // A break happens only when MFBR is positive and the printer row has passed it. The break
        // section, the new page and the header come before detail(), so the row that crossed the
        // limit prints on the new page.
        if (prs::MFBR.number() > 0 && xb::prow() > prs::MFBR.number()) {
            frame.pageBreakSection();
            frame.newPage();
            body::setVar("H003", MAKESTR(prs::PG.number(), 2));
            frame.header();
        }
        frame.detail();
    }
}

}  // namespace

// Each vcash row is one bill, written by gather. The lambda looks up the bill header and its first
// line, fills C002 to C013, and adds to the B totals printed by the footer.
void REPO066() {
    OpenIfNeeded m("MASTER", "mce"), b("BTEMP", "bbn1"), pb("PBTEMP", "pbbn1"), l("BILLS", "bbn"), pl("PBILLS", "pbbn"),
        p("PRODUCT", itemIndex());
    Frame frame("H003");
    heads();
    frame.header();
    const bool k = editionK();
    const std::string kind = memText("MOPT");
    double bags = 0, qty = 0, lineQty = 0, amounts = 0, taxes = 0, totals = 0;
    eachRow(frame, [&] {
        // VTR is "s" or "x" followed by the bill key. For example, "s" plus a seven-character key
        // is a sale read from BTEMP and BILLS; any other first letter is a purchase read from
        // PBTEMP and PBILLS.
        const std::string vtr = ftext("VTR");
        const bool sale = !vtr.empty() && vtr[0] == 's';
        const std::string key = vtr.size() > 1 ? vtr.substr(1, 7) : std::string();
        // QU2 holds the record number of the bill's first line, rounded here to a whole number.
        const uint32_t lineRec = uint32_t(std::lround(fnum("QU2")));
        const std::string iic = ftextRtrim("IIC");
        const char* header = sale ? "BTEMP" : "PBTEMP";
        std::string shown, date, party;
        double bag = 0, q = 0, total = 0;
        {
            Keep keep;
            if (keep.select(header)) {
                SETORDER("BBN");
                // When the bill is not found, the number, date and party stay empty and bag,
                // quantity and total stay zero, so the row prints blanks and adds nothing.
                if (xb::dbSeek(Value::str(key), 0)) {
                    if (sale) {
                        shown = GETBNO(key);
                    } else {
                        // A purchase shows its series and number, for example series "A" with BNK
                        // 57 gives "A-57". With no series it shows just "57".
                        const std::string series = ftextRtrim("BNK2");
                        shown =
                            (series.empty() ? std::string() : series + "-") + xb::alltrim(MAKESTR(fnum("BNK"), 10, 0));
                    }
                    date = ftextRtrim("BDE");
                    party = ftextRtrim("BSC");
                    bag = fnum("BAG");
                    q = fnum("QYTOT");
                    total = fnum("BTOT");
                }
            }
        }
        body::setVar("C002", shown);
        body::setVar("C003", body::slashedDate(date));
        body::setVar("C004", field("MASTER", party, "MNE"));
        body::setVar("C005", field("MASTER", party, "CA2"));
        body::setVar("C006", field("MASTER", party, "CUCODE"));
        body::setVar("C012", str(total, 12, 2));
        // The bag and quantity columns are filled only in edition K. The sums below take bag and q
        // in every edition.
        body::setVar("C007", k ? str(bag, 6, 0) : std::string());
        body::setVar("C008", k ? str(q, 12, 3) : std::string());
        double lq = 0, la = 0, lt = 0;
        std::string item;
        {
            Keep keep;
            // The line record is read only when it lies between 1 and the last record. Otherwise
            // quantity, amount and tax stay zero and the item stays empty.
            if (keep.select(sale ? "BILLS" : "PBILLS") && lineRec > 0 && lineRec <= xb::lastRec()) {
                xb::dbGoTo(lineRec);
                lq = fnum("BQY");
                la = fnum("BAT");
                lt = fnum("BAX");
                item = ftextRtrim("BIC");
            }
        }
        body::setVar("C009", str(lq, 10, 2));
        body::setVar("C010", str(la, 10, 2));
        body::setVar("C011", str(lt, 10, 2));
        // Broker reports name the item of the bill's first line. Item reports name the bill's
        // broker IIC as its MNE and CA2 joined by a colon.
        if (kind == "0" || kind == "1")
            body::setVar("C013", field("PRODUCT", item, "IIN"));
        else
            body::setVar("C013", field("MASTER", iic, "MNE") + ":" + field("MASTER", iic, "CA2"));
        bags += bag;
        qty += q;
        lineQty += lq;
        amounts += la;
        taxes += lt;
        totals += total;
    });
    body::setVar("B007", str(bags, 10, 0));
    body::setVar("B008", str(qty, 12, 3));
    body::setVar("B009", str(lineQty, 12, 2));
    body::setVar("B010", str(amounts, 13, 2));
    body::setVar("B011", str(taxes, 13, 2));
    body::setVar("B012", str(totals, 13, 2));
    frame.footer();
}

double unitFactor(const std::string& item) {
    if (!editionK()) return 1;
    const double f = number("PRODUCT", item, "IQU");
    return f == 0 ? 1 : f;
}

// Each vcash row is one item or one broker total, written by gather. The lambda fills C002 to C008
// and adds to the B totals of the footer.
void REPO067() {
    OpenIfNeeded m("MASTER", "mce"), p("PRODUCT", itemIndex());
    Frame frame("H003");
    heads();
    frame.header();
    const bool k = editionK();
    const std::string kind = memText("MOPT");
    const bool brokerKind = kind == "0" || kind == "1";
    double count = 0, scaled = 0, qty = 0, amount = 0;
    eachRow(frame, [&] {
        const std::string part = ftext("PART");
        // PART is the totals key: five letters of a name and then a five-character code. For
        // example, "RamesH01  " yields "H01".
        const std::string code = part.size() > 5 ? xb::rtrim(part.substr(5, 5)) : std::string();
        // gather stored the bags in QU1, the quantity in DRAT and the amount in CRAT.
        const double n = fnum("QU1"), q = fnum("DRAT"), a = fnum("CRAT");
        // The item-to-brokers kind scales by the unit of the report's item.
        const std::string item = brokerKind ? code : memText("QBIC");
        if (brokerKind) {
            body::setVar("C002", field("PRODUCT", code, "IIN"));
            body::setVar("C003", field("PRODUCT", code, "PDCODE"));
        } else {
            body::setVar("C002", field("MASTER", code, "MNE") + ":" + field("MASTER", code, "CA2"));
            body::setVar("C003", field("MASTER", code, "CUCODE"));
        }
        // C005 is the scaled quantity and C006 the raw one. For example, q 2.5 with IQU 40 in
        // edition K gives 100.000 and 2.500.
        const double s = q * unitFactor(item);
        body::setVar("C004", str(n, 8, 0));
        body::setVar("C006", str(q, 12, 3));
        body::setVar("C005", str(s, 12, 3));
        // The unit name is taken from UNIT in edition K and from UT1 otherwise.
        body::setVar("C007", field("PRODUCT", item, k ? "UNIT" : "UT1"));
        body::setVar("C008", str(a, 13, 2));
        count += n;
        scaled += s;
        qty += q;
        amount += a;
    });
    body::setVar("B004", str(count, 8, 0));
    body::setVar("B005", str(scaled, 12, 3));
    body::setVar("B006", str(qty, 12, 3));
    body::setVar("B008", str(amount, 13, 2));
    frame.footer();
}

namespace {

// Registers both print bodies under their format names with the PROC_NOT_FROM_TEXT flag.
const xb::ProcDef kBrokerProcDefs[] = {
    {"REPO066", xb::adapt<REPO066>, xb::PROC_NOT_FROM_TEXT},
    {"REPO067", xb::adapt<REPO067>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

}  // namespace kx::broker

namespace kx {
const xb::ProcTable kBrokerProcs = broker::kBrokerProcDefs;
}  // namespace kx
