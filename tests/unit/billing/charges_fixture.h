// The fixture of the bottom-charge tests: the demo firm with its sale or purchase table set, a
// terminal that keeps the messages shown, the worked bill, and heads stored as the charge-head
// screen stores them.
#pragma once

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>
#include "billing/charges.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/headless.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"

namespace {

using kx::fnum;
using kx::ftext;
using xb::Value;

// A headless terminal that keeps the message row as it stood whenever a key was read.
class MessageTerminal : public xb::HeadlessTerminal {
public:
    // With no typed keys left, a read is answered with a space key, so a question the test did not
    // answer still ends.
    MessageTerminal() : HeadlessTerminal({.onEmpty = OnEmpty::ReturnKey, .emptyKey = ' '}) {}
    bool poll(int timeoutMs, xb::KeyEvent& ev) override {
        // Row 23 is the message row; a blank row is not kept, and a row equal to the last kept one
        // is not kept again, so rows "A", "A", "B", "A" give messages A, B, A.
        const std::string row = xb::alltrim(rowText(23));
        if (!row.empty() && (messages.empty() || messages.back() != row)) messages.push_back(row);
        return HeadlessTerminal::poll(timeoutMs, ev);
    }
    // Matches any part of a message, so a test can look for "should be applicable" without the
    // head letter.
    bool saw(const std::string& text) const {
        for (const std::string& m : messages)
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
    // Grows until a test clears it; tests clear it before a check whose message must not appear.
    std::vector<std::string> messages;
};

// One bill number for every line and bottom row; rows() keys bottom rows by the table prefix
// followed by this number.
const char* const kKey = "0000001";

class Charges : public kxtest::DemoFirm {
protected:
    MessageTerminal term;

    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        // Every test starts on the GST system; the old-style tax test sets it back to "0" for its
        // first pass.
        kx::rs::F_GSTSYS.set(Value::str("1"));
    }
    void openSet(bool purchase) {
        std::string why;
        // On failure the reason from the opener is printed with the failed assertion.
        ASSERT_TRUE(purchase ? kx::openPurchaseTables(&why) : kx::openSaleTables(&why)) << why;
        kx::rs::SBBN.set(Value::str(kKey));
        kx::rs::MBCE.set(Value::str("0"));
    }
    void line(const std::string& item, double qty, double rate, const std::string& goods) {
        xb::dbSelectArea("tbill");
        xb::dbAppend();
        // Static, so entry numbers keep rising across calls and tests in one run: the third line
        // ever added gets 3.
        static int ent = 0;
        xb::fieldPut("BBN", Value::str(kKey));
        xb::fieldPut("ENT", Value::str(xb::padl(std::to_string(++ent), 3)));
        xb::fieldPut("BIC", Value::str(item));
        xb::fieldPut("BQY", Value::num(qty, 3));
        xb::fieldPut("BPE", Value::num(rate, 2));
        xb::fieldPut("BGC", Value::str(goods));
        xb::dbCommit();
    }
    // The worked bill: 00002 x 1 @ 9,800.00 and 00004 x 6 @ 450.00 for party on goods.
    void workedBill(const std::string& cch, const std::string& party, const std::string& goods) {
        kx::rs::CCH.set(Value::str(cch));
        kx::rs::MBSC.set(Value::str(party));
        line("00002", 1, 9800, goods);
        line("00004", 6, 450, goods);
        kx::CHARG3(cch, "1");
        // "2" for the purchase prefix "x", "3" otherwise, the same digit as the kind of the heads
        // those tests store.
        kx::OTHR1B(kKey, cch == "x" ? "2" : "3");
    }
    // The record number lets a test go back to the row and read or change its other fields.
    struct Bottom {
        double bnet;
        uint32_t rec;
    };
    // The bill's rows by head letter.
    static std::map<char, Bottom> rows(const std::string& cch) {
        std::map<char, Bottom> out;
        xb::dbSelectArea("nara3");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && ftext("BBN") == cch + kKey) out[ftext("BDC")[1]] = {fnum("BNET"), xb::recNo()};
        return out;
    }
    struct LineGst {
        double base, igst, cgst, sgst, bat, bax;
    };
    static std::vector<LineGst> lines() {
        std::vector<LineGst> out;
        xb::dbSelectArea("tbill");
        // One entry per work line in table order, so index 0 is the first line added.
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            out.push_back({fnum("GSTBASE"), fnum("IGST"), fnum("CGST"), fnum("SGST"), fnum("BAT"), fnum("BAX")});
        return out;
    }
    static void store(const kx::ChargeHead& h) {
        std::string why;
        // A failed ASSERT returns only from this helper; the calling test goes on running.
        ASSERT_TRUE(kx::storeChargeHead(h, &why)) << why;
    }
    // Head letter of side kind as stored on the charge-head screen.
    static kx::ChargeHead head(char kind, char letter, double seq, char unit, double rate, char base = '0') {
        kx::ChargeHead h;
        h.kind = kind;
        h.letter = letter;
        h.name = std::string("HEAD ") + letter;
        h.seq = seq;
        h.unit = unit;
        h.rate = rate;
        h.base = base;
        h.account = "E0001";
        // Heads of kind '2' are stored with status '2'; other kinds keep the default.
        if (kind == '2') h.status = '2';
        return h;
    }
    static void setSequence(char kind, char letter, double seq) {
        kx::ChargeHead h = kx::readChargeHead(kind, letter);
        // Only the sequence changes; every other setting is kept as read.
        ASSERT_TRUE(h.found && h.settled);
        h.seq = seq;
        store(h);
    }
    // Puts the heads of letters into the bill as a new group, in place of its rows.
    static void group(const std::string& cch, const std::string& letters) {
        static char code = '5';
        // Static and cycling: the first call gives '6', then '7', '8', '9', '5', '6', so the last
        // four groups of a run have different codes.
        code = code == '9' ? '5' : char(code + 1);
        xb::dbSelectArea("nara1");
        for (char c : letters) {
            kx::ADDREC();
            // Group rows are keyed by a fixed string per side, not by the bill number.
            xb::fieldPut("BBN", Value::str(cch == "x" ? "bbbbbbbb" : "aaaaaaaa"));
            xb::fieldPut("BDC", Value::str(std::string(1, code)));
            xb::fieldPut("BGC", Value::str(std::string(1, c)));
            xb::dbCommit();
            xb::dbUnlock();
        }
        kx::CHARG3(cch, std::string(1, code));
    }
    static void putMaster(const std::string& code, const std::vector<std::pair<std::string, std::string>>& values) {
        xb::dbSelectArea("master");
        xb::dbSetOrder(1);
        // A code already in the master is locked and updated; a new one is appended with its code.
        if (!xb::dbSeek(Value::str(code), 0)) {
            kx::ADDREC();
            xb::fieldPut("MCE", Value::str(code));
        } else {
            kx::RECLOCK();
        }
        for (const auto& [f, v] : values)
            xb::fieldPut(f, xb::fieldInfo(xb::fieldPos(f)).type == 'N' ? Value::num(std::stod(v), 4) : Value::str(v));
        xb::dbCommit();
        xb::dbUnlock();
    }
};

}  // namespace
