// The voucher import on the demo firm: the demo's bank statement (format "B", a0001.csv on drive
// D:) becomes one voucher per line against A0001 in series "A", in file order, the row whose
// counter account does not exist refused and listed; the same rows from a workbook give the same
// vouchers; the cell expressions of a mapping, case by case.
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "backoffice/imports.h"
#include "backoffice/vou_imp.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "core/narration.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"
#include "support/nodes.h"

namespace {

struct VouImpPosted {
    std::string tvr, ent, account, date, cheque, series;
    double amount = 0;
};

class VouImpFirm : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        open("master");
        open("trans");
        ASSERT_TRUE(kx::readImportFormat("B", format));
        ASSERT_TRUE(kx::readMapping(kx::mappingKey(format, "16"), mapping));
        year = yearOfFirm();
    }
    static std::string yearOfFirm() {
        const std::string to = xb::dateToDtos(kx::rs::DATE2.value().j());
        return to.substr(0, 4);
    }
    std::filesystem::path statement() const { return root / "d" / "csvfiles" / "a0001.csv"; }
    static double balance(const std::string& code) {
        xb::dbSelectArea(std::string_view("master"));
        xb::dbSetOrder(1);
        return xb::dbSeek(xb::Value::str(code), 0) ? kx::fnum("MCB") : NAN;
    }
    // The live trans rows in key and line order.
    static std::vector<VouImpPosted> posted() {
        std::map<std::string, VouImpPosted> rows;
        xb::dbSelectArea(std::string_view("trans"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            if (xb::deleted() || kx::ftextTrim("TVR").empty()) continue;
            VouImpPosted p{kx::ftext("TVR"),       kx::ftext("ENT"),   kx::ftextTrim("TCE"), kx::ftextTrim("TDE"),
                           kx::ftextTrim("BNKCH"), kx::ftext("VTYPE"), kx::fnum("TAT")};
            rows[p.tvr + p.ent] = p;
        }
        std::vector<VouImpPosted> out;
        for (auto& [k, p] : rows) out.push_back(p);
        return out;
    }
    kx::ImportFormat format;
    kx::ImportMapping mapping;
    std::string year;
};

TEST_F(VouImpFirm, StatementLinesBecomeVouchersInFileOrder) {
    const std::vector<VouImpPosted> before = posted();
    const double a = balance("A0001"), s = balance("S0001"), c = balance("C0001");
    const kx::VoucherImport r = kx::importVouchers(format, mapping, statement().string(), "A0001", "A");
    EXPECT_EQ(r.refusal, "");
    EXPECT_EQ(kx::importSummary(r), "Imported 3 of 4 rows");
    ASSERT_EQ(r.refused.size(), 1u);
    EXPECT_EQ(r.refused[0].first, 5u);
    EXPECT_EQ(r.refused[0].second, "No such account: ZZ999");
    std::vector<VouImpPosted> now = posted();
    std::vector<VouImpPosted> added;
    for (const VouImpPosted& p : now) {
        bool old = false;
        for (const VouImpPosted& b : before) old = old || (b.tvr == p.tvr && b.ent == p.ent);
        if (!old) added.push_back(p);
    }
    ASSERT_EQ(added.size(), 6u);
    const struct {
        const char* ent;
        const char* account;
        const char* day;
        double amount;
        const char* cheque;
    } want[] = {
        {"001", "A0001", "0111", -5000.00, ""},      {"002", "S0001", "0111", 5000.00, ""},
        {"001", "A0001", "0112", 3000.00, "100234"}, {"002", "C0001", "0112", -3000.00, "100234"},
        {"001", "A0001", "0113", 17.70, ""},         {"002", "E0004", "0113", -17.70, ""},
    };
    for (size_t i = 0; i < added.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(added[i].ent, want[i].ent);
        EXPECT_EQ(added[i].account, want[i].account);
        EXPECT_EQ(added[i].date, year + want[i].day);
        EXPECT_DOUBLE_EQ(added[i].amount, want[i].amount);
        EXPECT_EQ(added[i].series, "A");
        EXPECT_EQ(added[i].cheque, want[i].cheque);
        EXPECT_EQ(added[i].tvr, added[i - i % 2].tvr);
    }
    // File order: the keys rise with the lines.
    EXPECT_LT(added[0].tvr, added[2].tvr);
    EXPECT_LT(added[2].tvr, added[4].tvr);
    EXPECT_EQ(xb::rtrim(kx::readNarration(added[1].tvr, "002")), "NEFT SHREE GANESH, INV 12");
    // Balances moved: A0001 10,000.00 Dr to 11,982.30 Dr, S0001 15,000.00 Dr to 10,000.00 Dr,
    // C0001 25,000.00 Cr to 22,000.00 Cr.
    EXPECT_NEAR(balance("A0001") - a, -1982.30, 0.001);
    EXPECT_NEAR(balance("S0001") - s, 5000.00, 0.001);
    EXPECT_NEAR(balance("C0001") - c, -3000.00, 0.001);
    // The refused rows go to the work folder's list.
    const std::string file = kx::writeRefusedRows(r);
    EXPECT_NE(file, "");
}

TEST_F(VouImpFirm, WorkbookRowsGiveTheSameVouchers) {
    const std::filesystem::path book = root / "d" / "csvfiles" / "a0001.xlsx";
    lxw_workbook* wb = workbook_new(book.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* dmy = workbook_add_format(wb);
    format_set_num_format(dmy, "dd/mm/yyyy");
    const char* heads[] = {"Date", "Narration", "Cheque", "Withdrawal", "Deposit", "Account"};
    for (lxw_col_t c = 0; c < 6; ++c) worksheet_write_string(ws, 0, c, heads[c], nullptr);
    const int y = std::stoi(year);
    const struct {
        int day;
        const char* text;
        const char* cheque;
        double out, in;
        const char* account;
    } rows[] = {{11, "NEFT SHREE GANESH, INV 12", "", 0, 5000, "S0001"},
                {12, "CHQ PAID DECCAN SUPPLIERS", "100234", 3000, 0, "C0001"},
                {13, "BANK CHARGES WITH GST", "", 17.70, 0, "E0004"},
                {14, "TRANSFER", "", 250, 0, "ZZ999"}};
    lxw_row_t r = 1;
    for (const auto& row : rows) {
        lxw_datetime d = {y, 1, row.day, 0, 0, 0};
        worksheet_write_datetime(ws, r, 0, &d, dmy);
        worksheet_write_string(ws, r, 1, row.text, nullptr);
        if (*row.cheque) worksheet_write_number(ws, r, 2, std::stod(row.cheque), nullptr);
        if (row.out != 0) worksheet_write_number(ws, r, 3, row.out, nullptr);
        if (row.in != 0) worksheet_write_number(ws, r, 4, row.in, nullptr);
        worksheet_write_string(ws, r, 5, row.account, nullptr);
        ++r;
    }
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    const double a = balance("A0001");
    const kx::VoucherImport got = kx::importVouchers(format, mapping, book.string(), "A0001", "A");
    EXPECT_EQ(kx::importSummary(got), "Imported 3 of 4 rows");
    EXPECT_NEAR(balance("A0001") - a, -1982.30, 0.001);
    bool cheque = false;
    for (const VouImpPosted& p : posted()) cheque = cheque || (p.cheque == "100234" && p.account == "C0001");
    EXPECT_TRUE(cheque);
}

TEST_F(VouImpFirm, BadInputChangesNothing) {
    const std::vector<VouImpPosted> before = posted();
    kx::ImportFormat document = format;
    document.posting = false;
    EXPECT_EQ(kx::importVouchers(document, mapping, statement().string(), "A0001", "A").refusal,
              "Only a multiple (posting) format imports vouchers");
    kx::ImportFormat empty = format;
    empty.recType = "";
    EXPECT_EQ(kx::importVouchers(empty, mapping, statement().string(), "A0001", "A").refusal,
              "Open ,modify and resave the format before using it as per csvfile");
    EXPECT_EQ(kx::importVouchers(format, mapping, (root / "d" / "nofile.csv").string(), "A0001", "A").refusal,
              "File nofile.csv not found ");
    const std::filesystem::path xls = root / "d" / "csvfiles" / "old.xls";
    std::ofstream(xls) << "x";
    EXPECT_EQ(kx::importVouchers(format, mapping, xls.string(), "A0001", "A").refusal,
              "Save the sheet as .xlsx or .csv");
    EXPECT_EQ(posted().size(), before.size());
}

// Cells 011, 012, 013 and 017 make the counter account a row names when it has none: group "M"
// for a withdrawal, "L" for a deposit, the district of the GSTIN's state (else of the state
// cell), the GSTIN only when valid, the city; an existing counter account is kept.
TEST_F(VouImpFirm, NamedRowsWithoutAnAccountMakeOne) {
    const std::filesystem::path file = root / "d" / "csvfiles" / "newacc.csv";
    std::ofstream(file, std::ios::binary)
        << "Date,Narration,Cheque,Withdrawal,Deposit,Account,Name,GSTIN,City,State\r\n"
        << "15/01/" << year << ",PAID RAVI,,100.00,,ZZ998,ravi traders,27AAPFU0939F1ZV,PUNE,\r\n"
        << "16/01/" << year << ",RECEIVED,,,50.00,,walk in buyer,27XYZ,,33\r\n"
        << "17/01/" << year << ",PAID SHREE,,10.00,,S0001,IGNORED,,,\r\n";
    kx::ImportMapping m = mapping;
    m.cells[10] = "7";
    m.cells[11] = "8";
    m.cells[12] = "10";
    m.cells[16] = "9";
    const std::vector<VouImpPosted> before = posted();
    const kx::VoucherImport r = kx::importVouchers(format, m, file.string(), "A0001", "A");
    EXPECT_EQ(kx::importSummary(r), "Imported 3 of 3 rows") << (r.refused.empty() ? "" : r.refused[0].second);
    open("customer");
    struct Made {
        const char* name;
        char group;
        const char* dist;
        const char* city;
        const char* gstin;
        const char* dealerClass;  // the firm's GSTIN is of state 27
        double amount;
    } const made[] = {{"RAVI TRADERS", 'M', "R", "PUNE", "27AAPFU0939F1ZV", "0", -100.00},
                      {"WALK IN BUYER", 'L', "X", "", "", "2", 50.00}};
    std::map<std::string, double> counterOf;
    for (const VouImpPosted& p : posted()) {
        bool old = false;
        for (const VouImpPosted& b : before) old = old || (b.tvr == p.tvr && b.ent == p.ent);
        if (!old && p.ent == "002") counterOf[p.account] += p.amount;
    }
    for (const Made& w : made) {
        SCOPED_TRACE(w.name);
        std::string code;
        xb::dbSelectArea(std::string_view("master"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftextTrim("MNE") == w.name) {
                code = kx::ftextTrim("MCE");
                EXPECT_EQ(kx::ftextTrim("DIST"), w.dist);
                EXPECT_EQ(kx::ftextTrim("CA2"), w.city);
                EXPECT_EQ(kx::ftextTrim("PVAT"), w.dealerClass);
            }
        ASSERT_EQ(code.size(), 5u);
        EXPECT_EQ(code[0], w.group);
        EXPECT_DOUBLE_EQ(counterOf[code], w.amount);
        std::string gstin;
        xb::dbSelectArea(std::string_view("customer"));
        xb::dbSetOrder(1);
        if (xb::dbSeek(xb::Value::str(code), 0)) gstin = kx::ftextTrim("CDL");
        EXPECT_EQ(gstin, w.gstin);
    }
    EXPECT_DOUBLE_EQ(counterOf["S0001"], -10.00);
    EXPECT_EQ(counterOf.size(), 3u);
}

// Two nodes import the statement at once: each line a voucher of its own key and number.
TEST_F(VouImpFirm, TwoNodesAtOnceTakeTheirOwnKeys) {
    const std::vector<VouImpPosted> before = posted();
    xb::dbCloseAll();
    // Each node its own work folder, as on a LAN.
    auto workOf = [&](int n) { return firm + "\\N" + std::to_string(n + 1); };
    for (int n = 0; n < 2; ++n) std::filesystem::create_directories(xb::hostPath(workOf(n), true));
    kxtest::runNodes(
        2,
        [&](int n) {
            kx::rs::YDI.set(xb::Value::str(workOf(n)));
            open("master");
            open("trans");
        },
        [&](int) {
            const kx::VoucherImport r = kx::importVouchers(format, mapping, statement().string(), "A0001", "A");
            EXPECT_EQ(kx::importSummary(r), "Imported 3 of 4 rows") << (r.refused.empty() ? "" : r.refused[0].second);
        });
    open("master");
    open("trans");
    std::map<std::string, int> lines;
    for (const VouImpPosted& p : posted()) ++lines[p.tvr];
    size_t added = 0;
    for (const auto& [tvr, n] : lines) {
        bool old = false;
        for (const VouImpPosted& b : before) old = old || b.tvr == tvr;
        if (old) continue;
        ++added;
        EXPECT_EQ(n, 2) << tvr;
    }
    EXPECT_EQ(added, 6u);
}

}  // namespace
