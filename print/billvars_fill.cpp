// The bill print variables worked out from the bill's rows beyond the printer's own.
#include "print/billvars_fill.h"

#include <algorithm>
#include <cmath>

#include "accounts/fifo.h"
#include "accounts/godown.h"
#include "core/dates_text.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "print/gststates.h"
#include "print/words.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "runtime/vars/memvar.h"

namespace kx::billvars {

namespace {

// The row readers and number texts of bill printing.
using namespace billrows;

// Returns "" at once for a blank code, without seeking; otherwise seeks the code by keyField in
// the table and returns the field right-trimmed.
std::string nameIn(const std::string& table, const std::string& keyField, const std::string& code, const char* field) {
    if (xb::alltrim(code).empty()) return {};
    return xb::rtrim(text(Tables::seek(table, keyField, code), field));
}
std::string area1Name(const std::string& code) { return nameIn("area1", "ACE", code, "ANE"); }
std::string codeBookName(const std::string& vn) { return nameIn("sysfirm", "VN", vn, "VV"); }

// A balance, credit-positive, as the amount with " Dr" or " Cr".
std::string drCr(double balance) { return amount(std::fabs(balance)) + (balance < 0 ? " Dr" : " Cr"); }

// Takes a julian day number and returns its month name in upper case.
std::string upperMonth(int32_t julian) { return xb::upper(xb::cmonth(julian)); }

// The party's balance (credit-positive) just after this bill: the balance up to the bill date
// less the effect of the same party's later bills of that date that reached the accounts.
double balanceAfter(const Row& header, bool sale) {
    // Starts from BALS, the party's balance up to the bill date, which counts every bill of that
    // date that reached the accounts, this one and later ones too.
    const std::string party = text(header, "BSC"), date = text(header, "BDE"), bbn = text(header, "BBN");
    double bal = BALS(party, date);
    areas::Keep keep;
    // Without the temporary bill table open, the BALS figure comes back unchanged and unrounded.
    if (!keep.select(sale ? "btemp" : "pbtemp")) return bal;
    // The table's record and order are saved here and restored at the end, so callers keep their
    // position in btemp or pbtemp.
    const uint32_t saved = xb::recNo();
    const int order = xb::indexOrd();
    // By the party's order when the table has one open, else through the whole table.
    SETORDER("BSC");
    // Reads the active key rather than trusting SETORDER; when no BSC order took effect, the loop
    // walks from the top and the test below filters by party.
    const bool byParty = xb::upper(xb::indexKey()).starts_with("BSC");
    if (byParty)
        xb::dbSeek(xb::Value::str(party), 1);
    else
        xb::dbGoTop();
    for (; !xb::eof() && (!byParty || xb::fieldGet("BSC").s() == party); xb::dbSkip()) {
        if (xb::fieldGet("BSC").s() != party || xb::fieldGet("BDE").s() != date) continue;
        const std::string k = xb::fieldGet("BBN").s();
        // Keys compare as text, so only bills whose BBN sorts after this one count. Rows starting
        // "*" and rows with BCE1 "1" are skipped, which mirrors the reached test in fillHeader.
        if (k <= bbn || k.substr(0, 1) == "*" || xb::fieldGet("BCE1").s() == "1") continue;
        if (sale && xb::fieldGet("BCE").s() != "0") continue;
        const double t = xb::fieldGet("BTOT").n();
        // Example: BALS gives -1200 (1200 Dr) and a later sale of 500 follows the same day, so
        // this bill leaves -700.
        bal += sale ? t : -t;  // a later sale had lowered the credit-positive balance
    }
    xb::dbSetOrder(order);
    xb::dbGoTo(saved);
    return round2(bal);
}

}  // namespace

// Rows of nara1 are keyed "s" or "x" plus the bill key. An empty list comes back when nara1 cannot
// be selected or holds no "99" row.
std::vector<Challan> challansOf(const std::string& bbn, bool sale) {
    std::vector<Challan> out;
    areas::Keep keep;
    if (!keep.select("nara1")) return out;
    SETORDER("BBN");
    const std::string k = std::string(sale ? "s" : "x") + bbn;
    for (xb::dbSeek(xb::Value::str(k), 1); !xb::eof() && xb::fieldGet("BBN").s() == k; xb::dbSkip()) {
        if (xb::fieldGet("BDC").s() != "99") continue;
        // BOA holds the number offset by 1000000, so "1000042" gives challan 42; a value at or
        // below the offset is skipped.
        const long n = std::atol(xb::alltrim(xb::fieldGet("BOA").s()).c_str()) - 1000000;
        if (n <= 0) continue;
        // The display date is built from BGC0 and BGC joined, then put through DTFORMAT.
        const std::string d = xb::fieldGet("BGC0").s() + xb::fieldGet("BGC").s();
        out.push_back({std::to_string(n), DTFORMAT(xb::alltrim(d))});
    }
    return out;
}

void fillHeader(const Row& header, const Row& account, bool sale) {
    put("H002", xb::rtrim(rs::CN1.text()));
    put("H004", xb::rtrim(rs::CN2.text()));
    put("H006", xb::rtrim(rs::CN4.text()));
    if (sale) {
        // The detail fields D7 to D13 in their order; H039 is not used.
        put("H037", area1Name(text(header, "D11")));
        put("H038", area1Name(text(header, "D7")));
        // A zero prints blank. H041 and H042 both show D9, at widths 10 and 9.
        put("H040", num(header, "D8") == 0 ? std::string() : xb::strNum(num(header, "D8"), 10, 2));
        put("H041", num(header, "D9") == 0 ? std::string() : xb::strNum(num(header, "D9"), 10, 2));
        put("H042", num(header, "D9") == 0 ? std::string() : xb::strNum(num(header, "D9"), 9, 2));
        const std::string d12 = xb::alltrim(text(header, "D12"));
        // A D12 that is blank or "0" prints "No"; any other value prints "Yes".
        put("H044", d12.empty() || d12 == "0" ? "No" : "Yes");
        put("H045", xb::rtrim(text(header, "D13")));
        put("H086", num(header, "GATEP") == 0 ? std::string() : trimNum(num(header, "GATEP"), 0));
    }
    // The party's balance after this bill and before it; the words of the balance before it.
    const double after = balanceAfter(header, sale);
    // Uses the same test balanceAfter uses to skip a bill, so this bill's own total is added back
    // only when it reached the accounts.
    const bool reached = !(text(header, "BCE1") == "1") && (!sale || text(header, "BCE") == "0");
    // Example: a sale with BTOT 500 and an after of -700 gives before = -700 + 500 = -200, that is
    // 200 Dr. A purchase subtracts BTOT instead.
    const double before = round2(after + (reached ? (sale ? 1 : -1) * num(header, "BTOT") : 0));
    put("H058", drCr(after));
    put("H059", drCr(before));
    std::string words;
    WORD0(words, before);
    put("H099", xb::alltrim(words));
    put("H073", xb::rtrim(text(account, "CUCODE")));
    const int32_t date = xb::dateFromDtos(text(header, "BDE"));
    put("H074", upperMonth(date));
    // The date less its day number is the last day of the previous month, so a bill on the 15th of
    // March prints "FEBRUARY". An unreadable date leaves H075 blank.
    put("H075", date == 0 ? std::string() : upperMonth(date - xb::dateDay(date)));
    put("H102", area1Name(text(account, "DISTRICT")));
    put("H129", xb::timeText().substr(0, 5));
    // The manual challans: the first's number and date, the others after it, all of them.
    const std::vector<Challan> ch = challansOf(text(header, "BBN"), sale);
    std::string others, all;
    for (size_t i = 0; i < ch.size(); ++i) {
        const std::string one = "No.: " + ch[i].number + " Dtd:" + ch[i].date;
        // H051 holds every challan but the first; H052 holds all of them. Entries are
        // space-separated, each as "No.: n Dtd:date".
        if (i > 0) others += (others.empty() ? "" : " ") + one;
        all += (all.empty() ? "" : " ") + one;
    }
    put("H049", ch.empty() ? std::string() : ch[0].number);
    put("H050", ch.empty() ? std::string() : ch[0].date);
    put("H051", others);
    put("H052", all);
    // Days from the bill date to the due date.
    const int32_t due = xb::dateFromDtos(xb::alltrim(text(header, sale ? "D6" : "Q8")));
    // Stays blank when either date is unreadable; it can go negative when the due date falls
    // before the bill date.
    put("H136", due == 0 || date == 0 ? std::string() : std::to_string(due - date));
    // The financial year's label (series letter + start and end years) and the six-digit serial.
    const std::string series = xb::alltrim(sale ? text(header, "BTI") : text(header, "VTYPE"));
    // Accepts either a date value or a "yyyymmdd" text and keeps the last two digits of its year.
    // For example, series "a" with years ending 23 and 24 gives "A2324".
    const auto yy = [](const xb::Value& d) {
        const int32_t j = d.isDate() ? d.j() : xb::dateFromDtos(xb::alltrim(d.isStr() ? d.s() : std::string()));
        return j == 0 ? std::string() : xb::right(std::to_string(xb::dateYear(j)), 2);
    };
    put("H272", xb::upper(series) + yy(rs::DATE1.value()) + yy(rs::DATE2.value()));
    const double number = sale ? num(header, "BNK") : num(header, "VNO");
    // Pads the bill number to six digits with zeros, so 42 prints "000042".
    put("H273", xb::strZero(number, 6, 0));
    // The e-commerce operator of the bill: name, GSTIN and second registration.
    if (sale && xb::alltrim(text(header, "SUPLTYPE")) == "3" && !xb::alltrim(text(header, "EC_OPR")).empty()) {
        const std::string op = text(header, "EC_OPR");
        put("HG05", nameIn("master", "MCE", op, "MNE"));
        put("HG06", xb::alltrim(nameIn("customer", "CCC", op, "CDL")));
        put("HG07", xb::alltrim(nameIn("customer", "CCC", op, "CDL1")));
    }
    // The place of supply as code ":" name ("0": the firm's own state), supply under
    // section 7 of the IGST act, an export's shipping bill number, date and port, the consignee.
    // A bill without one supplies the party's state (HG18, filled before).
    std::string pos = xb::alltrim(text(header, "POS"));
    // Takes the first two characters of CN3, then pads a one-digit code, so "7" becomes "07".
    if (pos == "0") pos = xb::left(xb::alltrim(rs::CN3.text()), 2);
    if (pos.size() == 1) pos = "0" + pos;
    const xb::Value* partyState = xb::findMemvar("HG18");
    const std::string posName = pos.empty() ? std::string() : gstStateName(pos);
    // An empty place takes HG18 when that is a text variable, else blank. A code with no known
    // state name prints the code alone.
    put("HG12", pos.empty()       ? (partyState && partyState->isStr() ? xb::alltrim(partyState->s()) : "")
                : posName.empty() ? pos
                                  : pos + ":" + posName);
    put("HG13", xb::alltrim(text(header, "SECTION7")) == "1" ? "Yes" : "No");
    // Supply type "2" fills the shipping bill number, its date and the port.
    if (sale && xb::alltrim(text(header, "SUPLTYPE")) == "2") {
        put("HG14", xb::alltrim(text(header, "BON")));
        put("HG15", DTFORMAT(xb::alltrim(text(header, "BMD"))));
        put("HG16", xb::alltrim(text(header, "ROADP")));
    }
    put("HG17", nameIn("master", "MCE", text(header, "CONSIG"), "MNE"));
    // The note's referred invoice and date, and its reason.
    const std::string doc = xb::alltrim(text(header, "DOCTYPE"));
    if (!doc.empty() && doc != "0" && !xb::alltrim(text(header, "REF_INV")).empty()) {
        std::string ref = xb::alltrim(text(header, "REF_INV"));
        // A leading "@" on the referred invoice is dropped before printing.
        if (ref[0] == '@') ref = xb::alltrim(ref.substr(1));
        put("HG09", ref);
        put("HG10", DTFORMAT(xb::alltrim(text(header, "REF_DT"))));
        // The reason is a code of the code book's kind of note reasons.
        const std::string reason = xb::alltrim(text(header, "REASON"));
        put("HG11", reason.empty() ? std::string() : codeBookName("\x9A" + reason));
    }
}

void fillLine(const Row& line, const Row& item, const std::vector<std::string>& lots, int lotCount) {
    // Edition K blanks the second and third descriptions and swaps the group fields used below.
    const bool editionK = xb::alltrim(rs::MVL.text()) == "K";
    put("C004", xb::rtrim(text(item, "D3")));
    put("C005", editionK ? std::string() : xb::rtrim(text(item, "D4")));
    put("C006", editionK ? std::string() : xb::rtrim(text(item, "D5")));
    // The second unit and how many first units make one.
    const std::string unit = xb::alltrim(text(item, "UT1")), unit2 = xb::alltrim(text(item, "UT2"));
    const double per = num(item, "NT2");
    put("C009", unit2);
    // The factor prints with no decimals when whole, else with 3; it is blank without a second
    // unit or with a factor of zero or less.
    put("C010", per > 0 && !unit2.empty() ? trimNum(per, per == std::floor(per) ? 0 : 3) : std::string());
    // The quantity in whole second units and loose units, or the line's particulars.
    const double q = num(line, "BQY");
    std::string inUnits;
    // Example: per 12, BQY 30, units PCS and BOX give "2 BOX 6 PCS". BQY 24 gives "2 BOX", and BQY
    // 6 gives "6 PCS".
    if (per > 1 && !unit2.empty()) {
        const double whole = std::trunc(q / per), loose = round2((q - whole * per) * 1000) / 1000;
        if (whole != 0) inUnits = trimNum(whole, 0) + " " + unit2;
        if (loose != 0 || whole == 0)
            inUnits += (inUnits.empty() ? "" : " ") + trimNum(loose, loose == std::floor(loose) ? 0 : 3) + " " + unit;
    } else {
        inUnits = xb::rtrim(text(line, "BBH"));
    }
    put("C012", inUnits);
    // The discount: rate, kind and amount (the amount at the rate less the line's amount).
    const double rate = num(line, "BPE"), bat = num(line, "BAT"), gross = round2(q * rate);
    const double disc = num(line, "BSD");
    static const char* const kKinds[] = {"%", "N", "Q", "B"};
    const std::string kind = xb::alltrim(text(line, "BSD1"));
    // The first character of BSD1 indexes kKinds; an empty kind counts as 0 ("%"). Any digit
    // outside 0 to 3, or a non-digit, leaves C016 blank.
    const int k = kind.empty() ? 0 : kind[0] - '0';
    put("C015", disc == 0 ? std::string() : trimNum(disc, 2));
    put("C016", disc == 0 || k < 0 || k > 3 ? std::string() : kKinds[k]);
    // Example: 10 at rate 50 makes gross 500; a BAT of 475 prints a discount of 25, and equal
    // figures print blank.
    put("C017", gross == bat ? std::string() : amount(round2(gross - bat)));
    // The item's groups by name: class, first and second group (other editions: the two groups).
    if (!editionK) {
        put("C024", codeBookName("0" + text(item, "IVC")));
        put("C025", codeBookName("1" + text(item, "IGP1")));
        put("C026", codeBookName("7" + text(item, "IGP2")));
    } else {
        put("C024", codeBookName("1" + text(item, "IIG")));
        put("C025", codeBookName("7" + text(item, "IIG1")));
        put("C026", " ");
    }
    // The challan the line came from.
    for (const char* n : {"C027", "C028", "C029", "C040", "C041", "C042", "C043"}) put(n, "");
    if (num(line, "CHLN") != 0) {
        put("C027", xb::alltrim(text(line, "CBTI")) + "-" + trimNum(num(line, "CHLN"), 0));
        put("C028", DTFORMAT(xb::alltrim(text(line, "CHLD"))));
        put("C029", xb::alltrim(text(line, "CHREF")));
    }
    // The amount and the line total in the taxed or the untaxed column.
    const bool taxed = GETTAXRATE(text(line, "BGC")) != 0;
    put(taxed ? "C040" : "C042", amount(gross));
    put(taxed ? "C041" : "C043", amount(bat));
    put("C047", num(line, "BAX") == 0 ? std::string() : amount(num(line, "BAX")));
    put("C048", num(line, "BAX1") == 0 ? std::string() : amount(num(line, "BAX1")));
    // The lots past the first lotCount, lotCount to a variable.
    const size_t per1 = size_t(std::max(1, lotCount));
    for (int v = 0; v < 10; ++v) {
        std::string joined;
        for (size_t i = per1 * size_t(v + 1); i < lots.size() && i < per1 * size_t(v + 2); ++i)
            joined += (joined.empty() ? "" : "+") + lots[i];
        char name[16];
        std::snprintf(name, sizeof name, "C%03d", 96 + v);
        put(name, joined);
    }
}

void fillFooter(const Row& header, const std::vector<Row>& lines) {
    put("B022", num(header, "BAG") == 0 ? std::string() : trimNum(num(header, "BAG"), 0));
    double qty = 0;
    for (const Row& l : lines) qty += num(l, "BQY");
    // Uses the header's QYTOT when it is nonzero, else the sum of the lines' BQY.
    put("B023", xb::strNum(num(header, "QYTOT") != 0 ? num(header, "QYTOT") : qty, 10, 3));
    // The amount texts for the words: rupees and paise, each in figures and in words.
    const double total = std::fabs(num(header, "BTOT"));
    // The small addition keeps a total stored just under a whole rupee from losing that rupee. For
    // example, 1234.56 gives rupees 1234 and paise 56, and B103 prints "56"; 5 paise prints "05".
    const double rupees = std::trunc(total + 1e-9);
    const int paise = int(std::lround((total - rupees) * 100));
    put("B102", trimNum(rupees, 0));
    put("B103", xb::strZero(paise, 2, 0));
    std::string words;
    WORD0(words, rupees);
    put("B104", xb::alltrim(words));
    std::string pw;
    // Paise words come only for a nonzero paise; otherwise B105 stays blank.
    if (paise > 0) CON_N(xb::strZero(paise, 2, 0), pw);
    put("B105", xb::alltrim(pw));
    std::string all;
    WORD0(all, total);
    put("B106", xb::alltrim(all));
    // The words are of the absolute total, so a negative bill's sign prints separately as "-" in
    // B107.
    put("B107", num(header, "BTOT") < 0 ? "-" : std::string());
    put("B108", xb::alltrim(all).empty() ? std::string() : "Rupees " + xb::alltrim(all));
}

bool isDairyLine(const Row& line) {
    return xb::alltrim(rs::MFCODE.text()) == "9" && (num(line, "BQY1") != 0 || num(line, "BQY2") != 0);
}

void fillDairyLine(const Row& line) {
    const char* const names[] = {"CM01", "CM02", "CM03", "CM04", "CM05", "CM06", "CM07", "CM08", "CM09"};
    // Non-dairy lines blank all nine variables.
    if (!isDairyLine(line)) {
        for (const char* n : names) put(n, "");
        return;
    }
    const double q = num(line, "BQY"), fat = num(line, "BQY1"), clr = num(line, "BQY2");
    const double fatValue = round2(fat * num(line, "FATRATE")), clrValue = round2(clr * num(line, "CLRRATE"));
    put("CM01", xb::strNum(fat, 10, 3));
    put("CM02", xb::strNum(clr, 10, 3));
    put("CM03", rateText(num(line, "FATRATE")));
    put("CM04", rateText(num(line, "CLRRATE")));
    put("CM05", amount(fatValue));
    put("CM06", amount(clrValue));
    put("CM07", xb::strNum(q, 10, 3));
    // Example: BAT 450 over BQY 10 prints 45; a zero quantity prints blank.
    put("CM08", q == 0 ? std::string() : amount(round2(num(line, "BAT") / q)));
    put("CM09", amount(round2(fatValue + clrValue)));
}

std::string dairyRowText(const Row& line) {
    return "Fats:" + trimNum(num(line, "BQY1"), 3) + " CLR:" + trimNum(num(line, "BQY2"), 3) +
           " Qty:" + trimNum(num(line, "BQY"), 3);
}

void fillDairyFooter(const std::vector<Row>& lines) {
    double q = 0, fat = 0, clr = 0, value = 0, fatValue = 0, clrValue = 0;
    bool any = false;
    for (const Row& l : lines) {
        if (!isDairyLine(l)) continue;
        any = true;
        const double lq = num(l, "BQY");
        q += lq;
        // Fat and CLR are weighed by quantity. Example: 10 at fat 4.0 and 30 at fat 5.0 give 190 /
        // 40 = 4.750 in BM02.
        fat += lq * num(l, "BQY1");
        clr += lq * num(l, "BQY2");
        value += num(l, "BAT");
        // Sums the same per-line rounded values CM05 and CM06 print, so the footer agrees with the
        // lines.
        fatValue += round2(num(l, "BQY1") * num(l, "FATRATE"));
        clrValue += round2(num(l, "BQY2") * num(l, "CLRRATE"));
    }
    const auto average = [&](double total, int dec) {
        return any && q != 0 ? xb::strNum(xb::roundHalfAway(total / q, dec), 10, dec) : std::string();
    };
    put("BM01", any ? xb::strNum(q, 12, 3) : std::string());
    put("BM02", average(fat, 3));
    put("BM03", average(clr, 3));
    put("BM04", average(value, 2));
    put("BM08", any ? amount(round2(fatValue)) : std::string());
    put("BM09", any ? amount(round2(clrValue)) : std::string());
}

std::vector<std::string> goodsHeadRows(const std::vector<Row>& lines, size_t perRow) {
    std::vector<std::pair<std::string, double>> heads;
    for (const Row& l : lines) {
        const std::string code = text(l, "BGC");
        // A linear search keeps heads in order of first appearance; lines with the same BGC add
        // their BAT together.
        auto it = std::find_if(heads.begin(), heads.end(), [&](const auto& h) { return h.first == code; });
        if (it == heads.end()) it = heads.insert(heads.end(), {code, 0.0});
        it->second += num(l, "BAT");
    }
    std::vector<std::string> rows;
    for (size_t i = 0; i < heads.size(); i += perRow) {
        std::string row;
        for (size_t k = i; k < heads.size() && k < i + perRow; ++k) {
            std::string name = nameIn("master", "MCE", heads[k].first, "MNE");
            if (name.empty()) name = xb::alltrim(heads[k].first);
            // The name, or the code when no master row names it, is cut or padded to 20
            // characters; heads on one row are joined by two spaces.
            row += (row.empty() ? "" : "  ") + xb::padr(xb::left(name, 20), 20) + " " + amount(round2(heads[k].second));
        }
        rows.push_back(row);
    }
    return rows;
}

ItemFiguresMap itemFigures(const std::vector<Row>& lines, const std::string& date, bool sale, bool quantities,
                           bool prices, bool held) {
    ItemFiguresMap out;
    // Seeds an entry for every item, so an item's figures stay zero when a part is not asked or
    // the date is not eight characters.
    for (const Row& l : lines) out[text(l, "BIC")];
    if (date.size() != 8) return out;
    if (quantities) {
        const std::string monthStart = date.substr(0, 6) + "01";
        const xb::Value& first = rs::DATE1.get();
        // Without a DATE1 date the year start is "", which any date passes, so every earlier row
        // counts.
        const std::string yearStart = first.isDate() && first.j() > 0 ? xb::dateToDtos(first.j()) : std::string();
        areas::Keep keep;
        if (keep.select(sale ? "bills" : "pbills")) {
            SETORDER("BIC");
            for (auto& [code, f] : out)
                for (xb::dbSeek(xb::Value::str(code), 1); !xb::eof() && xb::fieldGet("BIC").s() == code; xb::dbSkip()) {
                    const std::string d = xb::fieldGet("BDE").s();
                    // Counts every undeleted row of the item dated up to the bill date, including
                    // this bill's own rows when they are already stored.
                    if (xb::deleted() || d > date || d < yearStart) continue;
                    const double q = xb::fieldGet("BQY").n();
                    f.year += q;
                    if (d >= monthStart) f.month += q;
                }
        }
    }
    // The day before the bill date, as "yyyymmdd", bounds the held stock and the earlier rate.
    const std::string before = xb::dateToDtos(xb::dateFromDtos(date) - 1);
    if (held) {
        // The tables the lists read, opened once for every item (when not open).
        areas::OpenIfNeeded godown("GODOWN", "gpc"), purchases("PBILLS", "pbbn", "pbic"), bought("PBTEMP", "pbbn1"),
            sales("BILLS", "bbn", "bic"), products("PRODUCT", "xiic");
        std::map<std::string, std::string> heads;
        // emplace keeps the first line's goods head for an item that appears on several lines.
        for (const Row& l : lines) heads.emplace(text(l, "BIC"), stockHeadOf(text(l, "BGC")));
        for (auto& [code, f] : out)
            for (const FifoEntry& r : buildFifo(code, heads[code], before).receipts) {
                f.held += r.qty;
                f.heldValue += r.qty * r.rate;
            }
    }
    if (prices) {
        areas::Keep keep;
        areas::OpenIfNeeded table("CSTOCK", "cstock");
        if (keep.select("CSTOCK")) {
            xb::dbSetOrder(1);
            for (auto& [code, f] : out) {
                // The latest table of each day wanted: its rate (the last stock head of that date).
                std::string onDate, beforeDate;
                const std::string key = "0" + code;
                for (xb::dbSeek(xb::Value::str(key), 1);
                     !xb::eof() && xb::fieldGet("CTE").s() + xb::fieldGet("IIC").s() == key; xb::dbSkip()) {
                    const std::string d = xb::fieldGet("DTE").s();
                    if (xb::deleted()) continue;
                    const double rate = xb::fieldGet("RATE").n();
                    // The comparisons use ">=", so among rows of the latest date the last one read
                    // wins. An item with no row on or before the day keeps rate 0.
                    if (d <= date && d >= onDate) onDate = d, f.rateOn = rate;
                    if (d <= before && d >= beforeDate) beforeDate = d, f.rateBefore = rate;
                }
            }
        }
    }
    return out;
}

void fillFurtherLine(const Row& line, const Row& item, const ItemFigures& f) {
    const double q = num(line, "BQY");
    put("C135", xb::strNum(f.month, 10, 3));
    put("C136", xb::strNum(f.year, 10, 3));
    put("C158", rateText(f.rateBefore));
    put("C159", amount(round2(q * f.rateBefore)));
    put("C160", rateText(f.rateOn));
    put("C161", amount(round2(q * f.rateOn)));
    const bool editionK = xb::alltrim(rs::MVL.text()) == "K";
    // C132 takes the line's EVALUE in editions other than K and is blank in K.
    put("C132", editionK ? std::string() : amount(num(line, "EVALUE")));
    // Edition K keeps a line's bags in BED.
    put("C127", editionK ? xb::strNum(std::atof(xb::alltrim(text(line, "BED")).c_str()) * num(item, "SBAG"), 10, 3)
                         : std::string());
    put("C111", xb::strNum(f.held, 10, 3));
    // The average cost rounds to 4 decimals, so a value of 1000 over 8 held prints 125; no holding
    // prints blank.
    put("C112", f.held == 0 ? std::string() : rateText(xb::roundHalfAway(f.heldValue / f.held, 4)));
    put("C113", amount(round2(f.heldValue)));
    put("C353", xb::alltrim(text(item, "IIN")) + " " + trimNum(q, 3) + " " + xb::alltrim(text(item, "UT1")) + " " +
                    trimNum(num(line, "BAT"), 2));
}

void fillFurtherFooter(const std::vector<Row>& lines, const ItemFiguresMap& figures) {
    double q = 0, value = 0, before = 0, on = 0;
    for (const Row& l : lines) {
        const auto it = figures.find(text(l, "BIC"));
        const double lq = num(l, "BQY");
        q += lq;
        value += num(l, "BAT");
        // Lines whose item has no figures still add to the quantity and amount, but add nothing to
        // the rate values.
        if (it == figures.end()) continue;
        before += round2(lq * it->second.rateBefore);
        on += round2(lq * it->second.rateOn);
    }
    put("B159", amount(round2(before)));
    put("B161", amount(round2(on)));
    // Example: a quantity of 10 with B161 at 1200 prints a rate of 120.
    put("B160", q == 0 ? std::string() : rateText(xb::roundHalfAway(on / q, 4)));
    put("B162", q == 0 ? std::string() : rateText(xb::roundHalfAway(value / q, 4)));
}

}  // namespace kx::billvars
