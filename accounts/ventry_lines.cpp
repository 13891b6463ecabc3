// The lines of the voucher buffer the system makes from a keyed line (rate difference and cash
// discount of a line taken against bills; the deducted tax of a line), the discount heads they go
// to, and the pending mark of a line.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "accounts/books_util.h"
#include "accounts/ventry.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/locking.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"

namespace kx {

namespace {

using books::key5;
using books::selectOrder;
using xb::Value;

constexpr const char* kHeadsRow = "kkkkk";

std::string headAt(const std::string& text, size_t i) { return xb::padr(text, 20).substr(i * 5, 5); }

// The generated row of the origin for the account (0 when there is none).
uint32_t generatedRow(const std::string& origin, const std::string& account) {
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
        if (ftext("HID") == origin && ftext("TCE") == account) return xb::recNo();
    return 0;
}

}  // namespace

DiscountHeads discountHeads() {
    areas::Keep keep;
    DiscountHeads h;
    if (!selectOrder(keep, "CUSTOMER", "CCC") || !xb::dbSeek(Value::str(kHeadsRow), 0)) return h;
    const std::string ca1 = ftext("CA1");
    h = {headAt(ca1, 0), headAt(ca1, 1), headAt(ca1, 2), headAt(ca1, 3)};
    return h;
}

bool DiscountHeads::defined() const {
    for (const std::string* s : {&rateReceipts, &discReceipts, &ratePayments, &discPayments})
        if (xb::alltrim(*s).empty()) return false;
    return true;
}

bool storeDiscountHeads(const DiscountHeads& h) {
    areas::OpenIfNeeded c("CUSTOMER", "ccc");
    areas::Keep keep;
    if (!selectOrder(keep, "CUSTOMER", "CCC")) return false;
    const std::string ca1 = key5(h.rateReceipts) + key5(h.discReceipts) + key5(h.ratePayments) + key5(h.discPayments);
    if (xb::dbSeek(Value::str(kHeadsRow), 0)) {
        const uint32_t r = xb::recNo();
        RECLOCK();
        xb::dbGoTo(r);
    } else {
        FILELOCK();
        ADDREC();
        xb::fieldPut("CCC", Value::str(kHeadsRow));
    }
    xb::fieldPut("CA1", Value::str(ca1));
    xb::dbCommit();
    UN_LOCK();
    return true;
}

namespace {

// The kind of the account's group (CH1 of the code book's row "g" + its first letter) and its
// MTR.
std::pair<std::string, double> groupOfVentryLines(areas::Keep& keep, const std::string& account) {
    std::pair<std::string, double> out{"", 0};
    if (selectOrder(keep, "MASTER", "MCE") && xb::dbSeek(Value::str(account), 0)) out.second = fnum("MTR");
    if (!account.empty() && selectOrder(keep, "SYSFIRM", "VN") && xb::dbSeek(Value::str("g" + account.substr(0, 1)), 0))
        out.first = ftextTrim("CH1").substr(0, 1);
    return out;
}

// The interest a hundi payment on lineAccount carries from the interest voucher interestKey: each
// of its lines on an account of a group of kind "1" comes back negated; each on another debtor or
// creditor account is shared by its MTR per cent between that account and the paying line's.
std::vector<std::pair<std::string, double>> interestLines(const std::string& interestKey,
                                                          const std::string& lineAccount) {
    std::vector<std::pair<std::string, double>> out;
    if (xb::alltrim(interestKey).empty()) return out;
    areas::Keep keep;
    std::vector<std::pair<std::string, double>> lines;
    if (!selectOrder(keep, "TRANS", "TVR")) return out;
    for (xb::dbSeek(Value::str(interestKey), 0); !xb::eof() && ftext("TVR") == interestKey; xb::dbSkip(1))
        lines.emplace_back(ftext("TCE"), fnum("TAT"));
    for (const auto& [account, amount] : lines) {
        const auto [kind, rate] = groupOfVentryLines(keep, account);
        if (kind == "1") {
            out.emplace_back(account, -amount);
        } else if (kind == "2" || kind == "3") {
            const double share = areas::round(amount * rate / 100, 2);
            out.emplace_back(account, share);
            out.emplace_back(key5(lineAccount), -share);
        }
    }
    return out;
}

// The lines the buffer row under the record pointer makes: origin letter and (account, amount)
// pairs; deductionHead is the deduction head of its account.
std::pair<std::string, std::vector<std::pair<std::string, double>>> madeBy(const DiscountHeads& heads,
                                                                           const std::string& deductionHead) {
    const std::string hid = ftext("HID");
    const double amount = fnum("TAT");
    if (hid == "X") {
        // The differences go against the line: a receipt's to the receipts' heads.
        const double sign = amount < 0 ? 1 : -1;
        const bool credit = amount > 0;
        return {"Y",
                {{key5(credit ? heads.rateReceipts : heads.ratePayments), sign * std::fabs(fnum("RDIFF"))},
                 {key5(credit ? heads.discReceipts : heads.discPayments), sign * std::fabs(fnum("CDISC"))}}};
    }
    if (hid == "T") {
        const double cut = fnum("ETAT0");
        return {"S", {{key5(deductionHead), cut}, {key5(ftext("EBSC")), -cut}}};
    }
    if (hid == "H") return {"I", interestLines(ftext("TVR1"), ftext("TCE"))};
    return {};
}

}  // namespace

std::string deductionHeadOf(std::string_view account) {
    areas::Keep keep;
    if (!selectOrder(keep, "MASTER", "MCE") || !xb::dbSeek(Value::str(key5(account)), 0)) return {};
    return ftext("BANK");
}

void refreshGeneratedLines(uint32_t rec, const DiscountHeads& heads, std::string_view deductionHead) {
    areas::Keep keep;
    if (!keep.select("TRANS2") || rec == 0 || rec > xb::lastRec()) return;
    xb::dbSetOrder(0);
    xb::dbGoTo(rec);
    const std::string key = ftext("TVR");
    // What every origin's made lines come to: the accounts the line at rec makes (so that one
    // that comes to 0 goes) and those of every line of the voucher that makes one.
    struct Made {
        std::string origin, account;
        double value = 0;
    };
    std::vector<Made> totals;
    const auto addTo = [&](const std::string& origin, const std::string& account, double value) {
        if (xb::alltrim(account).empty()) return;
        for (Made& m : totals)
            if (m.origin == origin && m.account == account) {
                m.value += value;
                return;
            }
        totals.push_back({origin, account, value});
    };
    {
        const auto [origin, made] = madeBy(heads, std::string(deductionHead));
        for (const auto& m : made) addTo(origin, m.first, 0);
    }
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) {
        if (xb::deleted()) continue;
        const uint32_t here = xb::recNo();
        const std::string own = here == rec ? std::string(deductionHead) : deductionHeadOf(ftext("TCE"));
        xb::dbSelectArea(std::string_view("TRANS2"));
        xb::dbGoTo(here);
        const auto [o, lines] = madeBy(heads, ftext("HID") == "T" ? own : std::string());
        xb::dbSelectArea(std::string_view("TRANS2"));
        xb::dbGoTo(here);
        for (const auto& [account, value] : lines) addTo(o, account, value);
    }
    // A made interest line no paying line makes any more goes.
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
        if (ftext("HID") == "I" && std::none_of(totals.begin(), totals.end(), [&](const Made& m) {
                return m.origin == "I" && m.account == ftext("TCE");
            }))
            xb::dbDelete();
    for (const Made& m : totals) {
        const double v = areas::round(m.value, 2);
        const uint32_t at = generatedRow(m.origin, m.account);
        if (areas::countsAsZero(v)) {
            if (at) {
                xb::dbGoTo(at);
                xb::dbDelete();
            }
            continue;
        }
        if (at) {
            xb::dbGoTo(at);
        } else {
            xb::dbAppend();
            char ent[8];
            std::snprintf(ent, sizeof ent, "%03u", unsigned((xb::recNo() + 1000) % 1000));
            xb::fieldPut("ENT", Value::str(ent));
            xb::fieldPut("TVR", Value::str(key));
            xb::fieldPut("TCE", Value::str(m.account));
            xb::fieldPut("HID", Value::str(m.origin));
        }
        xb::fieldPut("TAT", Value::num(v));
    }
    xb::dbCommit();
}

std::string pendingLink(bool debit, bool pending, std::string_view formerKey) {
    const char letter = pending ? (debit ? 'A' : 'B') : (debit ? 'C' : 'D');
    return std::string(1, letter) + xb::padr(formerKey, 7);
}

bool pendingAsked(std::string_view account, std::string_view vref, bool debit) {
    const char kind = account.empty() ? ' ' : account[0];
    return vref != "1" && (((kind == 'C' || kind == 'L') && debit) || (kind == 'M' && !debit));
}

}  // namespace kx
