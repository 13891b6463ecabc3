// The bodies of the tax-form reports through a user format: the register ("028") over the rows
// the register gathered into the work table wforms, in its index's order, and the statement of one
// form ("029") from the current row of forms, every bill recorded under that form. The variables
// are the installation's rows of codes "028" and "029" (data/reportvars.csv).
#include <algorithm>
#include <string>
#include <vector>

#include "backoffice/procs.h"
#include "backoffice/taxforms_internal.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "print/words.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"

namespace kx {

namespace {

using body::amount12;
using body::setVar;
using body::slashedDate;

// A tax-form row as the bodies print it.
struct FormRow {
    std::string activity, party, bill, type, number, date, book, billDate, remark, pending, name;
    double billAmount = 0, formAmount = 0;
};

FormRow readRow() {
    return {ftextTrim("FAN"),   ftextTrim("FPC"),   ftextTrim("FBN"), ftextTrim("FFT"),  ftextTrim("FFN"),
            ftextTrim("FFD"),   ftextTrim("BOOKN"), ftextTrim("FBD"), ftextRtrim("FBP"), ftextTrim("FMD"),
            ftextTrim("PNAME"), fnum("FBA"),        fnum("FOA")};
}

std::string activityWord(const std::string& activity) { return activity == "1" ? "Issues" : "Receipt"; }

// The bill's number as printed: a sale by its series, a purchase by its series and number.
std::string billNumber(const FormRow& r) {
    const bool purchase = r.activity == "1";
    areas::Keep keep;
    if (!keep.select(purchase ? "pbtemp" : "btemp")) return r.bill;
    keep.keep(xb::currentArea());
    SETORDER("BBN");
    if (!xb::dbSeek(xb::Value::str(r.bill), 0)) return r.bill;
    if (!purchase) return GETBILLNO(ftextTrim("BTI"), xb::fieldGet("BNK"));
    const std::string series = ftextTrim("BNK2");
    return (series.empty() ? std::string() : series + "-") + xb::alltrim(xb::strNum(fnum("BNK"), 10, 0));
}

// The party fields: name (the master's, else the row's), city, code, customer code.
void partyVars(const FormRow& r, const char* name, const char* city, const char* code, const char* user) {
    const std::string master = seekText("master", r.party, "MNE");
    setVar(name, master.empty() ? r.name : master);
    setVar(city, seekText("master", r.party, "CA2"));
    setVar(code, r.party);
    setVar(user, seekText("master", r.party, "CUCODE"));
}

void firmHeader() {
    setVar("H001", xb::alltrim(rs::CN.text()));
    setVar("H002", xb::alltrim(rs::CN1.text()));
    setVar("H004", body::printDate());
}

// The register: a detail line a row of wforms; the totals in the footer.
void REPO028() {
    body::Frame frame;
    std::vector<FormRow> rows;
    {
        areas::Keep keep;
        if (keep.select("wforms")) {
            keep.keep(xb::currentArea());
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (!xb::deleted()) rows.push_back(readRow());
        }
    }
    firmHeader();
    setVar("H005", rows.empty() ? std::string() : activityWord(rows[0].activity));
    setVar("H006", rows.empty() ? std::string() : taxforms::formTypeName(rows[0].type));
    frame.header();
    double bills = 0, forms = 0;
    int serial = 0;
    for (const FormRow& r : rows) {
        frame.breakIfFull();
        setVar("C001", std::to_string(++serial));
        setVar("C002", activityWord(r.activity));
        partyVars(r, "C004", "C005", "C003", "C006");
        setVar("C007", billNumber(r));
        setVar("C008", slashedDate(r.billDate));
        setVar("C009", amount12(r.billAmount));
        setVar("C010", r.number);
        setVar("C011", slashedDate(r.date));
        setVar("C012", r.book);
        setVar("C013", seekText("area", r.book, "ANE"));
        setVar("C014", amount12(r.formAmount));
        setVar("C015", r.remark);
        setVar("C016", r.pending == "1" ? "Pending" : "Entered");
        frame.detail();
        bills += r.billAmount;
        forms += r.formAmount;
    }
    setVar("B001", std::to_string(serial));
    setVar("B002", amount12(forms));
    setVar("B004", amount12(bills));
    frame.footer();
}

// The statement of the form on the current row of forms: the form and the party in the header, a
// line a bill recorded under it, the bill's other forms when the format names C025 or C026.
void REPO029() {
    body::Frame frame;
    FormRow form;
    std::vector<FormRow> bills;
    {
        areas::Keep keep;
        if (keep.select("forms")) {
            keep.keep(xb::currentArea());
            if (!xb::eof()) form = readRow();
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !form.number.empty() && !xb::eof(); xb::dbSkip()) {
                if (xb::deleted()) continue;
                const FormRow r = readRow();
                if (r.activity == form.activity && r.party == form.party && r.type == form.type &&
                    r.number == form.number)
                    bills.push_back(r);
            }
        }
    }
    std::stable_sort(bills.begin(), bills.end(),
                     [](const FormRow& a, const FormRow& b) { return a.billDate + a.bill < b.billDate + b.bill; });
    const bool others = FormatNames::has(frame.names().all, "C025") || FormatNames::has(frame.names().all, "C026");
    firmHeader();
    setVar("H005", activityWord(form.activity));
    setVar("H006", taxforms::formTypeName(form.type));
    setVar("H007", form.number);
    setVar("H008", slashedDate(form.date));
    setVar("H009", form.book);
    setVar("H010", seekText("area", form.book, "ANE"));
    partyVars(form, "H011", "H012", "H019", "H013");
    setVar("H014", seekText("customer", form.party, "CA1"));
    setVar("H015", seekText("customer", form.party, "CA4"));
    setVar("H016", seekText("customer", form.party, "CA5"));
    setVar("H017", seekText("customer", form.party, "CDL"));
    setVar("H018", seekText("customer", form.party, "CDL1"));
    frame.header();
    double billTotal = 0, formTotal = 0;
    int serial = 0;
    for (const FormRow& r : bills) {
        frame.breakIfFull();
        setVar("C001", std::to_string(++serial));
        setVar("C002", billNumber(r));
        setVar("C003", slashedDate(r.billDate));
        setVar("C004", amount12(r.billAmount));
        setVar("C005", amount12(r.formAmount));
        setVar("C006", r.remark);
        std::string types, numbers;
        if (others) {
            areas::Keep keep;
            if (keep.select("forms")) {
                keep.keep(xb::currentArea());
                xb::dbSetOrder(0);
                for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                    if (xb::deleted()) continue;
                    const FormRow o = readRow();
                    if (o.party != r.party || o.bill != r.bill || o.activity != r.activity || o.type == r.type)
                        continue;
                    types += (types.empty() ? "" : ",") + taxforms::formTypeName(o.type);
                    numbers += (numbers.empty() ? "" : ",") + o.number;
                }
            }
        }
        setVar("C025", types);
        setVar("C026", numbers);
        frame.detail();
        billTotal += r.billAmount;
        formTotal += r.formAmount;
    }
    setVar("B001", std::to_string(serial));
    setVar("B002", amount12(billTotal));
    setVar("B004", amount12(formTotal));
    ENG();
    std::string words;
    WORD0(words, formTotal);
    setVar("B005", xb::alltrim(words));
    frame.footer();
}

const xb::ProcDef kTaxFormBodyProcDefs[] = {
    {"REPO028", xb::adapt<REPO028>, xb::PROC_NOT_FROM_TEXT},
    {"REPO029", xb::adapt<REPO029>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kTaxFormBodyProcs = kTaxFormBodyProcDefs;

}  // namespace kx
