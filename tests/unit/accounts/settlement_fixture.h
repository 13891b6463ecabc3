// The voucher set with a party of its own (opening 0) and its bills, for the settlement, rebuild
// and adjustment tests.
#pragma once

#include <string>

#include "core/libstate.h"
#include "vouchers_fixture.h"

namespace kxtest {

class PartyBooks : public VoucherSet {
protected:
    std::string d1;  // the first day of the financial year, "yyyymmdd"
    void SetUp() override {
        VoucherSet::SetUp();
        if (HasFatalFailure()) return;
        const xb::Value& v = kx::rs::DATE1.value();
        d1 = v.isDate() ? xb::dateToDtos(v.j()) : xb::alltrim(v.s());
        party("P9001", 0);
    }
    // The day n days after the year start.
    std::string dayOf(int n) const { return xb::dateToDtos(xb::dateFromDtos(d1) + n); }

    // A party of the opening balance; its running balance is the opening unless given.
    static void party(const char* code, double opening, double running = 0) {
        add("master", {{"MCE", xb::Value::str(code)},
                       {"MNE", xb::Value::str("PARTY " + std::string(code))},
                       {"MOB", xb::Value::num(opening)},
                       {"MCB", xb::Value::num(running != 0 ? running : opening)}});
    }
    // The user code of a party written into its master row; false when the party is missing.
    static bool userCode(const char* code, const char* cucode) {
        xb::dbSelectArea("master");
        xb::dbSetOrder(1);
        if (!xb::dbSeek(xb::Value::str(code), 0) || !xb::rLock()) return false;
        xb::fieldPut("CUCODE", xb::Value::str(cucode));
        xb::dbCommit();
        xb::dbUnlock();
        return true;
    }
    // A credit bill of the party (sale side unless alias says pbtemp).
    static uint32_t bill(const char* key, const std::string& date, double total, const char* bce = "0",
                         const char* alias = "btemp", const char* partyCode = "P9001") {
        return add(alias, {{"BBN", xb::Value::str(key)},
                           {"BSC", xb::Value::str(partyCode)},
                           {"BDE", xb::Value::str(date)},
                           {"BCE", xb::Value::str(bce)},
                           {"BTOT", xb::Value::num(total)},
                           {"BTOT1", xb::Value::num(total)},
                           {"BTE", xb::Value::str("2")}});
    }
    static void paid(const char* code, const char* bill, const char* tvr, const char* ent, double tat) {
        add("bpaid", {{"BILLCODE", xb::Value::str(code)},
                      {"BBN", xb::Value::str(bill)},
                      {"TVR", xb::Value::str(tvr)},
                      {"ENT", xb::Value::str(ent)},
                      {"TAT", xb::Value::num(tat)}});
    }
    // The bill's header as stored.
    static Seen header(const char* key, const char* alias = "btemp") {
        const auto h = where(alias, "BBN", key);
        return h.empty() ? Seen{} : h[0];
    }
    // The live bpaid rows of the bill (code + key).
    static std::vector<Seen> rowsOf(const std::string& codeKey) {
        std::vector<Seen> out;
        for (Seen& s : all("bpaid"))
            if (!s.deleted && s.text("BILLCODE") + s.text("BBN") == codeKey) out.push_back(std::move(s));
        return out;
    }
    // An open hundi line (series "H", line serial 1, no due date link) of the party.
    static void openHundi(const char* key, const std::string& date, double amount, const char* partyCode = "P9001") {
        add("trans", {{"TVR", xb::Value::str(key)},
                      {"ENT", xb::Value::str("001")},
                      {"TCE", xb::Value::str(partyCode)},
                      {"VTYPE", xb::Value::str("H")},
                      {"TDE", xb::Value::str(date)},
                      {"TAT", xb::Value::num(amount)},
                      {"IRATE", xb::Value::num(1)}});
    }
    // A receipt (credit) of the party posted in cash on the date; its key.
    std::string receipt(double amount, const std::string& date, const char* partyCode = "P9001") {
        emptyBuffer();
        voucher("n", date);
        line("", "001", partyCode, amount, "RECEIVED");
        kx::TTRANS();
        return kx::rs::STVR.text();
    }
};

}  // namespace kxtest
