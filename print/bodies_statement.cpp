// The account statement ("016"): one party a call, from the ledger's work tables voucher (its
// entries) and vcash (the opening line "O"); its pages run on from party to party in the one
// output the report driver keeps open.
#include <cmath>
#include <vector>

#include "core/fields.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx {

namespace {

using body::amount12;
using body::setVar;
using body::slashedDate;

using body::memText;

}  // namespace

std::string statementBalance(double balance) {
    const double b = xb::roundHalfAway(balance, 2);
    if (b == 0) return {};
    const xb::Value* reversed = xb::findMemvar("MH013");
    const bool flip = reversed && ((reversed->isLogic() && reversed->l()) ||
                                   (reversed->isStr() && xb::upper(xb::alltrim(reversed->s())) == "Y"));
    const bool debit = (b < 0) != flip;
    return xb::alltrim(xb::strNum(std::fabs(b), 12, 2)) + (debit ? " Dr" : " Cr");
}

namespace {

struct Entry {
    std::string date, source, kind, account, text;
    double amount = 0;
};

// The entry's kind letter: "S" a sale bill, "P" a purchase bill, "I" a stock voucher, else "V".
std::string entryKind(const Entry& e) {
    if (e.kind == "B" || e.source.rfind("s", 0) == 0) return "S";
    if (e.kind == "C" || e.source.rfind("x", 0) == 0 || e.source.rfind("p", 0) == 0) return "P";
    if (e.source.rfind("i", 0) == 0) return "I";
    return "V";
}

// The party fields of an account: name, city, district, code.
void partyFields(const std::string& account) {
    setVar("C006", seekText("master", account, "MNE"));
    setVar("C007", seekText("master", account, "CA2"));
    setVar("C010", seekText("master", account, "CUCODE"));
    setVar("C011", account);
}

void REPO016() {
    body::Frame frame;
    std::vector<Entry> entries;
    double openCredit = 0, openDebit = 0;
    std::string party;
    {
        areas::Keep keep;
        if (keep.select("vcash")) {
            keep.keep(xb::currentArea());
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (xb::left(ftext("FLINK"), 1) == "O") {
                    openCredit += fnum("CRAT");
                    openDebit += fnum("DRAT");
                    if (party.empty()) party = ftextTrim("IIC");
                }
        }
        if (keep.select("voucher")) {
            keep.keep(xb::currentArea());
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                entries.push_back({ftextTrim("TDE"), ftextTrim("TVR"), ftextTrim("TTE"), ftextTrim("TCE"),
                                   ftextRtrim("DES"), fnum("TAT")});
        }
    }
    if (party.empty() && !entries.empty()) party = entries.front().account;
    setVar("H001", xb::alltrim(rs::CN.text()));
    setVar("H002", xb::alltrim(rs::CN1.text()));
    setVar("H004", body::printDate());
    setVar("H005", slashedDate(memText("MDATE1")));
    setVar("H006", slashedDate(memText("MDATE2")));
    setVar("H007", seekText("master", party, "MNE"));
    setVar("H008", seekText("master", party, "CUCODE"));
    setVar("H011", seekText("master", party, "CA2"));
    setVar("H042", seekText("customer", party, "CTX"));
    setVar("H009", amount12(openDebit, true));
    setVar("H010", amount12(openCredit, true));
    double balance = xb::roundHalfAway(openCredit - openDebit, 2);
    setVar("H012", statementBalance(balance));
    setVar("H041", "N");
    frame.header();
    double debit = 0, credit = 0;
    xb::Value* run = xb::findMemvar("MC024");
    double number = run && run->isNum() ? run->n() : 0;
    for (const Entry& e : entries) {
        frame.breakIfFull();
        const std::string kind = entryKind(e);
        setVar("C001", slashedDate(e.date));
        setVar("C002", kind);
        setVar("C024", xb::alltrim(xb::strNum(number, 10, 0)));
        number += 1;
        for (const char* n : {"C006", "C007", "C008", "C009", "C010", "C011", "C012", "C023"}) setVar(n, "");
        if (kind == "S" || kind == "P") {
            const bool sale = kind == "S";
            const std::string key = e.source.size() > 7 ? e.source.substr(1) : e.source;
            areas::Keep keep;
            if (keep.select(sale ? "btemp" : "pbtemp")) {
                keep.keep(xb::currentArea());
                SETORDER("BBN");
                if (xb::dbSeek(xb::Value::str(key), 0)) {
                    setVar("C003", sale ? "Sales" : "Pur");
                    if (sale) {
                        setVar("C004", GETBILLNO(ftextTrim("BTI"), xb::fieldGet("BNK")));
                        setVar("C005", slashedDate(ftextTrim("BDE")));
                    } else {
                        const std::string series = ftextTrim("BNK2");
                        setVar("C004", (series.empty() ? std::string() : series + "-") +
                                           xb::alltrim(xb::strNum(fnum("BNK"), 10, 0)));
                        setVar("C005", slashedDate(ftextTrim("BNK1")));
                    }
                    const std::string billParty = ftextTrim("BSC");
                    partyFields(billParty);
                }
            }
        } else if (kind == "V") {
            setVar("C003", "Vou");
            areas::Keep keep;
            if (keep.select("trans")) {
                keep.keep(xb::currentArea());
                SETORDER("TVR");
                if (xb::dbSeek(xb::Value::str(e.source), 1) && ftextTrim("TVR") == e.source) {
                    setVar("C004", ftextTrim("VTYPE") + "-" + xb::alltrim(xb::strNum(fnum("VNO"), 10, 0)));
                    const std::string ebsc = ftextTrim("EBSC");
                    if (!ebsc.empty()) partyFields(ebsc);
                    setVar("C009", ftextTrim("ECC"));
                }
            }
            setVar("C005", slashedDate(e.date));
            setVar("C023", seekText("master", e.account, "MNE"));
            setVar("C012", xb::alltrim(e.text));
        } else {
            setVar("C003", "Stk");
            setVar("C004", e.source);
            setVar("C005", slashedDate(e.date));
        }
        const double a = xb::roundHalfAway(e.amount, 2);
        setVar("C013", a < 0 ? amount12(-a) : std::string(12, ' '));
        setVar("C014", a > 0 ? amount12(a) : std::string(12, ' '));
        (a < 0 ? debit : credit) += std::fabs(a);
        balance = xb::roundHalfAway(balance + a, 2);
        setVar("C019", amount12(std::fabs(balance)));
        const std::string shown = statementBalance(balance);
        setVar("C015", shown);
        setVar("C016", shown.size() > 3 ? shown.substr(shown.size() - 2) : std::string());
        setVar("H012", shown);
        frame.detail();
    }
    if (run && run->isNum()) *run = xb::Value::num(number);
    setVar("B001", amount12(debit));
    setVar("B002", amount12(credit));
    setVar("B003", statementBalance(balance));
    frame.footer();
}

const xb::ProcDef kProcs[] = {
    {"REPO016", xb::adapt<REPO016>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kStatementProcs = kProcs;

}  // namespace kx
