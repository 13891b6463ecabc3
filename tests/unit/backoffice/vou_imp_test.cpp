// The voucher import on the demo firm: the demo's bank statement (format "B", a0001.csv on drive
// D:) becomes one voucher per line against A0001 in series "A", in file order, the row whose
// counter account does not exist refused and listed; the same rows from a workbook give the same
// vouchers; the cell expressions of a mapping, case by case.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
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
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"
#include "support/nodes.h"

namespace {

struct VouImpPosted {
    std::string tvr, ent, account, date, cheque, series;
    double amount = 0;
};

// The outcome of the rows of a run through QOPT_16B's routine: posted now, passed over as
// imported before, refused.
struct RowsInHand {
    size_t imported = 0, before = 0;
    std::vector<std::string> refused;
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
    // A copy of file whose bytes differ (a last line of its own): another statement of the same rows.
    std::filesystem::path anotherCopy(const std::filesystem::path& file, int n) const {
        std::filesystem::path copy = file;
        copy.replace_filename("node" + std::to_string(n) + "_" + file.filename().string());
        std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
        std::ofstream(copy, std::ios::app | std::ios::binary) << "\r\n";
        std::ofstream(copy, std::ios::app | std::ios::binary) << std::string(size_t(n + 1), ' ') << "\r\n";
        return copy;
    }
    // Two nodes, each with its own work folder as on a LAN, import a statement of file's rows
    // through m at once (each its own copy: one file's rows go in once); check sees each node's
    // outcome.
    void importOnTwoNodes(const kx::ImportMapping& m, const std::filesystem::path& file,
                          const std::function<void(const kx::VoucherImport&)>& check, bool sameFile = false) {
        const std::filesystem::path copies[2] = {sameFile ? file : anotherCopy(file, 0),
                                                 sameFile ? file : anotherCopy(file, 1)};
        xb::dbCloseAll();
        auto workOf = [&](int n) { return firm + "\\N" + std::to_string(n + 1); };
        for (int n = 0; n < 2; ++n) std::filesystem::create_directories(xb::hostPath(workOf(n), true));
        kxtest::runNodes(
            2,
            [&](int n) {
                kx::rs::YDI.set(xb::Value::str(workOf(n)));
                open("master");
                open("trans");
            },
            [&](int n) { check(kx::importVouchers(format, m, copies[n].string(), "A0001", "A")); });
    }
    // Imports of a statement of kRows numbered rows, each killed at a moment spread over its run
    // (SIGKILL, a real process each time: run imports, calling told at each row's end), then
    // the import run again to its end by last: every row of the statement is one whole voucher,
    // none lost, none twice.
    template <class Last>
    void killedImportsThenOnceMore(const std::function<void(const std::function<void()>& told)>& run, Last last) {
        const std::vector<VouImpPosted> before = posted();
        xb::dbCloseAll();
        // Killed after k rows were told done: the kill lands wherever the import is by then.
        for (const int k : {1, 2, 5, 9, 14, 20, 27, 35}) {
            SCOPED_TRACE(k);
            int told[2];
            ASSERT_EQ(::pipe(told), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(told[0]);
                openBooks();
                run([&] { (void)!::write(told[1], "r", 1); });
                ::_exit(0);
            }
            ::close(told[1]);
            char c;
            for (int got = 0; got < k && ::read(told[0], &c, 1) == 1;) ++got;
            ::kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ::close(told[0]);
        }
        openBooks();
        last();
        // Each row's deposit is one voucher of two lines that balance.
        std::map<std::string, std::vector<VouImpPosted>> vouchers;
        for (const VouImpPosted& p : posted()) {
            bool old = false;
            for (const VouImpPosted& b : before) old = old || b.tvr == p.tvr;
            if (!old) vouchers[p.tvr].push_back(p);
        }
        std::map<int, int> rowsSeen;
        for (const auto& [tvr, lines] : vouchers) {
            SCOPED_TRACE(tvr);
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_NEAR(lines[0].amount + lines[1].amount, 0, 0.001);
            ++rowsSeen[int(std::lround(std::fabs(lines[0].amount))) - 100];
        }
        EXPECT_EQ(rowsSeen.size(), size_t(kRows));
        for (const auto& [row, n] : rowsSeen) EXPECT_EQ(n, 1) << "row " << row;
    }
    // The tables a run finds open: master and trans, and sysmain of the log-in, where the
    // import formats are.
    void openBooks() {
        open("master");
        open("trans");
        if (xb::areaOf("sysmain") == 0) {
            const int here = xb::currentArea();
            ASSERT_TRUE(xb::dbUseArea(true, "C:\\KX\\sysmain", "sysmain", 1));
            ASSERT_TRUE(xb::dbSetIndex("C:\\KX\\sysmain"));
            xb::dbSelectArea(here);
        }
    }
    // The demo format's mapping with file as its main file, saved: QAPRG2B loads it by key.
    std::string mappingOf(const std::filesystem::path& file) {
        kx::ImportMapping m = mapping;
        m.files[0] = xb::dosPath(file);
        const std::string key = kx::mappingKey(format, "16");
        EXPECT_EQ(kx::saveMapping(key, m), "");
        return key;
    }
    // QOPT_16B's routine over the rows of the load of key, each row's end told.
    static RowsInHand postRowsInHand(const std::string& key, const std::function<void()>& told = {}) {
        RowsInHand out;
        if (const std::string why = kx::loadImportByKey(key); !why.empty()) {
            out.refused.push_back(why);
            return out;
        }
        for (bool done = false; !done;) {
            const std::string why = kx::postImportRowInHand("A0001", "A", done);
            if (why.empty())
                ++out.imported;
            else if (why.find("of this file was imported before") != std::string::npos)
                ++out.before;
            else
                out.refused.push_back(why);
            if (told) told();
        }
        return out;
    }
    static constexpr int kRows = 48;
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

// A DBF format reads its table through the table reader, field n as column n (dates as
// "yyyymmdd"); a table outside the data folders is refused before anything changes.
TEST_F(VouImpFirm, DbfTableRecordsBecomeVouchers) {
    // The statement table beside the demo's statement file, in the fixture's own tree.
    const std::string table = xb::dosPath(root / "d" / "csvfiles" / "bankstmt");
    ASSERT_FALSE(table.empty());
    ASSERT_TRUE(xb::dbCreate(table, {{"DT", 'D', 8, 0},
                                     {"NARR", 'C', 40, 0},
                                     {"CHQ", 'C', 10, 0},
                                     {"WDL", 'N', 12, 2},
                                     {"DEP", 'N', 12, 2},
                                     {"ACC", 'C', 5, 0}}));
    ASSERT_TRUE(xb::dbUseArea(true, table, "STMT", 0));
    const int y = std::stoi(year);
    const struct {
        int day;
        const char* narr;
        double out, in;
        const char* acc;
    } rows[] = {{11, "NEFT SHREE GANESH, INV 12", 0, 5000, "S0001"}, {13, "BANK CHARGES", 17.70, 0, "E0004"}};
    for (const auto& r : rows) {
        xb::dbAppend();
        xb::fieldPut("DT", xb::Value::date(xb::dateEncode(y, 1, r.day)));
        xb::fieldPut("NARR", xb::Value::str(r.narr));
        xb::fieldPut("WDL", xb::Value::num(r.out, 2));
        xb::fieldPut("DEP", xb::Value::num(r.in, 2));
        xb::fieldPut("ACC", xb::Value::str(r.acc));
    }
    xb::dbCloseArea();
    kx::ImportFormat dbf = format;
    dbf.textSource = false;
    kx::ImportMapping m = mapping;
    m.cells[0] = "1~~~~D5";
    const std::vector<VouImpPosted> before = posted();
    const double a = balance("A0001");
    const kx::VoucherImport r =
        kx::importVouchers(dbf, m, (root / "d" / "csvfiles" / "bankstmt.dbf").string(), "A0001", "A");
    EXPECT_EQ(kx::importSummary(r), "Imported 2 of 2 rows") << (r.refused.empty() ? "" : r.refused[0].second);
    EXPECT_NEAR(balance("A0001") - a, -5000.00 + 17.70, 0.001);
    EXPECT_EQ(posted().size(), before.size() + 4);
    const std::filesystem::path outside = std::filesystem::temp_directory_path() / "kx_outside.dbf";
    std::filesystem::copy_file(root / "d" / "csvfiles" / "bankstmt.dbf", outside,
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(kx::importVouchers(dbf, m, outside.string(), "A0001", "A").refusal,
              "Only files of the data folders are read: kx_outside.dbf");
    std::filesystem::remove(outside);
    EXPECT_EQ(posted().size(), before.size() + 4);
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
    importOnTwoNodes(mapping, statement(), [](const kx::VoucherImport& r) {
        EXPECT_EQ(kx::importSummary(r), "Imported 3 of 4 rows")
            << r.refusal << (r.refused.empty() ? "" : r.refused[0].second);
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

// A statement of rows day by day from the 11th of January: row n deposits 100 + n from S0001.
std::filesystem::path numberedStatement(const std::filesystem::path& dir, const std::string& year, int rows) {
    const std::filesystem::path file = dir / "numbered.csv";
    std::ofstream out(file, std::ios::binary);
    out << "Date,Narration,Cheque,Withdrawal,Deposit,Account\r\n";
    for (int n = 1; n <= rows; ++n)
        out << xb::strZero(double(11 + n % 17), 2) << "/01/" << year << ",ROW " << n << ",,," << 100 + n
            << ".00,S0001\r\n";
    return file;
}

// Run again, the statement posts nothing twice: the rows imported before are told and passed over;
// the refused row is tried (and refused) again.
TEST_F(VouImpFirm, ARunAgainPassesOverTheRowsImportedBefore) {
    const kx::VoucherImport first = kx::importVouchers(format, mapping, statement().string(), "A0001", "A");
    EXPECT_EQ(kx::importSummary(first), "Imported 3 of 4 rows");
    const size_t lines = posted().size();
    const double a = balance("A0001");
    const kx::VoucherImport again = kx::importVouchers(format, mapping, statement().string(), "A0001", "A");
    EXPECT_EQ(again.refusal, "");
    EXPECT_EQ(kx::importSummary(again), "Imported 0 of 4 rows; 3 rows of this file were imported before");
    ASSERT_EQ(again.refused.size(), 1u);
    EXPECT_EQ(again.refused[0].second, "No such account: ZZ999");
    EXPECT_EQ(posted().size(), lines);
    EXPECT_NEAR(balance("A0001"), a, 0.001);
    // The same rows in a statement of other bytes are another file.
    std::ofstream(statement(), std::ios::app | std::ios::binary) << "15/01/" << year << ",LATE,,,1.00,S0001\r\n";
    EXPECT_EQ(kx::importSummary(kx::importVouchers(format, mapping, statement().string(), "A0001", "A")),
              "Imported 4 of 5 rows");
}

// An amount wider than a voucher line holds with its minus sign (10 integer digits or more, 1e308)
// is refused into the list before anything of its row is written, as is one that would carry a
// running balance past its field; the rows around them go in.
TEST_F(VouImpFirm, AmountsTooWideAreRefusedWhole) {
    const std::filesystem::path file = root / "d" / "csvfiles" / "wide.csv";
    std::ofstream(file, std::ios::binary) << "Date,Narration,Cheque,Withdrawal,Deposit,Account\r\n"
                                          << "11/01/" << year << ",FIRST,,,10.00,S0001\r\n"
                                          << "12/01/" << year << ",ELEVEN DIGITS,,,99999999999.99,S0001\r\n"
                                          << "13/01/" << year << ",HUGE,,1e308,,S0001\r\n"
                                          << "14/01/" << year << ",TEN DIGITS,,,9999999999.99,S0001\r\n"
                                          << "14/01/" << year << ",NINE DIGITS,,,999999999.99,S0001\r\n"
                                          << "15/01/" << year << ",LAST,,,20.00,S0001\r\n";
    const std::vector<VouImpPosted> before = posted();
    const kx::VoucherImport r = kx::importVouchers(format, mapping, file.string(), "A0001", "A");
    EXPECT_EQ(r.refusal, "");
    EXPECT_EQ(kx::importSummary(r), "Imported 2 of 6 rows");
    ASSERT_EQ(r.refused.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.refused[i].first, 3 + i);
        EXPECT_EQ(r.refused[i].second, "Amount too large for a voucher line (more than 9 digits before the point)");
    }
    // Nine digits fit the line, but not the bank's running balance moved by them.
    EXPECT_EQ(r.refused[3].first, 6u);
    EXPECT_EQ(r.refused[3].second, "Figure too large for MCB: nothing saved");
    EXPECT_EQ(posted().size(), before.size() + 4);
}

// The statement is UTF-8: "É" is stored as the code page has it; a character the page lacks
// refuses its row, named in the list, and nothing of it is written.
TEST_F(VouImpFirm, CharactersTheCodePageLacksRefuseTheirRow) {
    const std::filesystem::path file = root / "d" / "csvfiles" / "utf8.csv";
    std::ofstream(file, std::ios::binary) << "Date,Narration,Cheque,Withdrawal,Deposit,Account\r\n"
                                          << "11/01/" << year << ",CAF\xC3\x89 MART,,,10.00,S0001\r\n"
                                          << "12/01/" << year << ",PAID \xE2\x82\xAC 5,,,20.00,S0001\r\n";
    const std::vector<VouImpPosted> before = posted();
    const kx::VoucherImport r = kx::importVouchers(format, mapping, file.string(), "A0001", "A");
    EXPECT_EQ(kx::importSummary(r), "Imported 1 of 2 rows");
    ASSERT_EQ(r.refused.size(), 1u);
    EXPECT_EQ(r.refused[0].first, 3u);
    EXPECT_EQ(r.refused[0].second, "A character of the row is not in the tables' code page");
    const std::vector<VouImpPosted> now = posted();
    ASSERT_EQ(now.size(), before.size() + 2);
    EXPECT_EQ(xb::rtrim(kx::readNarration(now.back().tvr, "002")), "CAF\x90 MART");
}

// An import killed at moments spread over its run, then run again to its end: every row of the
// statement is one whole voucher, none lost, none twice.
TEST_F(VouImpFirm, AKilledImportRunAgainPostsEachRowOnce) {
    const std::filesystem::path file = numberedStatement(root / "d" / "csvfiles", year, kRows);
    killedImportsThenOnceMore(
        [&](const std::function<void()>& told) {
            kx::importVouchers(format, mapping, file.string(), "A0001", "A", [&](size_t) { told(); });
        },
        [&] {
            const kx::VoucherImport last = kx::importVouchers(format, mapping, file.string(), "A0001", "A");
            EXPECT_EQ(last.refused.size(), 0u) << (last.refused.empty() ? "" : last.refused[0].second);
            EXPECT_EQ(last.imported + last.before, size_t(kRows));
            EXPECT_GT(last.before, 0u);
        });
}

// The same through QOPT_16B, one call a row: the kills land between and inside its calls.
TEST_F(VouImpFirm, KilledRowByRowPostingRunAgainPostsEachRowOnce) {
    const std::filesystem::path file = numberedStatement(root / "d" / "csvfiles", year, kRows);
    const std::string key = mappingOf(file);
    killedImportsThenOnceMore([&](const std::function<void()>& told) { postRowsInHand(key, told); },
                              [&] {
                                  const RowsInHand last = postRowsInHand(key);
                                  EXPECT_EQ(last.refused, std::vector<std::string>{});
                                  EXPECT_EQ(last.imported + last.before, size_t(kRows));
                                  EXPECT_GT(last.before, 0u);
                              });
}

// QOPT_16B posts the row in hand through the import log: loaded again, the row posted before is
// passed over and said so, and the import run of the same file knows the rows it posted.
TEST_F(VouImpFirm, TheRowInHandPostedTwiceIsOneVoucher) {
    const std::string key = mappingOf(statement());
    const size_t lines = posted().size();
    const double a = balance("A0001");
    ASSERT_EQ(kx::loadImportByKey(key), "");
    bool done = true;
    EXPECT_EQ(kx::postImportRowInHand("A0001", "A", done), "");
    EXPECT_FALSE(done);
    EXPECT_EQ(posted().size(), lines + 2);
    // The same row loaded again.
    ASSERT_EQ(kx::loadImportByKey(key), "");
    std::vector<std::string> said;
    do said.push_back(kx::postImportRowInHand("A0001", "A", done));
    while (!done && said.size() < 10);
    EXPECT_EQ(said,
              (std::vector<std::string>{"Line 2 of this file was imported before", "", "", "No such account: ZZ999"}));
    EXPECT_EQ(posted().size(), lines + 6);
    EXPECT_NEAR(balance("A0001") - a, -1982.30, 0.001);
    // Once more: nothing is posted twice.
    ASSERT_EQ(kx::loadImportByKey(key), "");
    said.clear();
    do said.push_back(kx::postImportRowInHand("A0001", "A", done));
    while (!done && said.size() < 10);
    EXPECT_EQ(said, (std::vector<std::string>{"Line 2 of this file was imported before",
                                              "Line 3 of this file was imported before",
                                              "Line 4 of this file was imported before", "No such account: ZZ999"}));
    EXPECT_EQ(posted().size(), lines + 6);
    // The import run of the file passes over the rows QOPT_16B posted: one identity of a row.
    EXPECT_EQ(kx::importSummary(kx::importVouchers(format, mapping, statement().string(), "A0001", "A")),
              "Imported 0 of 4 rows; 3 rows of this file were imported before");
    EXPECT_EQ(posted().size(), lines + 6);
}

// Two nodes import one statement at once: its rows go in once, whichever node posts them; the
// other is told the file is being imported, or that its rows were imported before.
TEST_F(VouImpFirm, TwoNodesImportingOneFilePostEachRowOnce) {
    const std::vector<VouImpPosted> before = posted();
    importOnTwoNodes(
        mapping, statement(),
        [](const kx::VoucherImport& r) {
            if (!r.refusal.empty()) {
                EXPECT_EQ(r.refusal, "The file is being imported at another node");
                return;
            }
            EXPECT_TRUE(kx::importSummary(r) == "Imported 3 of 4 rows" ||
                        kx::importSummary(r) == "Imported 0 of 4 rows; 3 rows of this file were imported before")
                << kx::importSummary(r);
        },
        true);
    open("master");
    open("trans");
    EXPECT_EQ(posted().size(), before.size() + 6);
}

// The one line of a bill row, case by case: gross 11,800.00 at 18 %.
TEST(ImportBillLines, WholeRatesAndTheirDiscount) {
    const struct {
        double itemRate;
        bool oneQty;
        double qty, rate, discount;
    } cases[] = {
        {3000, false, 4, 3000, 2000},   // net 10,000.00 raised to 12,000.00
        {1000, false, 11, 1000, 1000},  // a net of whole rates gets one more
        {0, false, 6, 2000, 2000},      // no item rate: 2000
        {3000, true, 1, 10000, 0},      // one quantity at the net
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.itemRate);
        const kx::ImportBillLine l = kx::importBillLine(11800, 18, c.itemRate, c.oneQty);
        EXPECT_DOUBLE_EQ(l.qty, c.qty);
        EXPECT_DOUBLE_EQ(l.rate, c.rate);
        EXPECT_DOUBLE_EQ(l.discount, c.discount);
        // The line comes to the net again, so that the bill equals the voucher.
        EXPECT_NEAR(l.qty * l.rate - l.discount, 10000, 0.001);
    }
}

struct VouImpBill {
    std::string key, party;
    double total = 0, qty = 0, rate = 0, discount = 0, number = 0;
};

class VouImpBills : public VouImpFirm {
protected:
    void SetUp() override {
        VouImpFirm::SetUp();
        if (HasFatalFailure()) return;
        bills = mapping;
        bills.cells[13] = "7";  // bill type
        bills.cells[14] = "8";  // item
        bills.cells[15] = "9";  // one-quantity flag
    }
    // The statement rows as lines of the demo format's file with the bill columns.
    std::filesystem::path statementOf(const std::string& name, const std::vector<std::string>& rows) const {
        const std::filesystem::path file = root / "d" / "csvfiles" / name;
        std::ofstream out(file, std::ios::binary);
        out << "Date,Narration,Cheque,Withdrawal,Deposit,Account,Type,Item,OneQty\r\n";
        for (const std::string& r : rows) out << r << "\r\n";
        return file;
    }
    // The saved bill of key with its first line.
    VouImpBill bill(const std::string& key) {
        const bool purchase = key[0] == 'z';
        open(purchase ? "pbtemp" : "btemp", "hd");
        open(purchase ? "pbills" : "bills", "ln");
        VouImpBill b;
        xb::dbSelectArea(std::string_view("hd"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftext("BBN") == key) {
                b.key = key;
                b.party = kx::ftextTrim("BSC");
                b.total = kx::fnum("BTOT");
                b.number = kx::fnum(purchase ? "VNO" : "BNK");
            }
        xb::dbSelectArea(std::string_view("ln"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftext("BBN") == key && b.qty == 0) {
                b.qty = kx::fnum("BQY");
                b.rate = kx::fnum("BPE");
                b.discount = kx::fnum("BSD");
            }
        for (const char* a : {"hd", "ln"}) {
            xb::dbSelectArea(std::string_view(a));
            xb::dbCloseArea();
        }
        return b;
    }
    kx::ImportMapping bills;
};

// A deposit of a sale and a payment of a purchase each give their voucher and a one-line bill of
// the counter account for the same money: the parties end where they were, the bank moves; a row
// whose item does not exist is refused whole.
TEST_F(VouImpBills, SaleAndPurchaseRowsSaveOneLineBills) {
    const std::filesystem::path file =
        statementOf("bills.csv", {"11/01/" + year + ",SALE TO SHREE,,,11800.00,S0001,S,00004,",
                                  "12/01/" + year + ",PAID DECCAN,,3658.00,,C0001,P,00004,Y",
                                  "13/01/" + year + ",NO SUCH ITEM,,,500.00,S0001,S,99999,"});
    const std::vector<VouImpPosted> before = posted();
    const double a = balance("A0001"), s = balance("S0001"), c = balance("C0001");
    const kx::VoucherImport r = kx::importVouchers(format, bills, file.string(), "A0001", "A");
    EXPECT_EQ(kx::importSummary(r), "Imported 2 of 3 rows");
    ASSERT_EQ(r.refused.size(), 1u);
    EXPECT_EQ(r.refused[0].first, 4u);
    EXPECT_EQ(r.refused[0].second, "Bill not saved: Not a valid item code:99999");
    ASSERT_EQ(r.bills.size(), 2u);
    const VouImpBill sale = bill(r.bills[0]), purchase = bill(r.bills[1]);
    EXPECT_EQ(sale.key, r.bills[0]) << "[" << r.bills[0] << "]";
    EXPECT_EQ(sale.party, "S0001");
    EXPECT_NEAR(sale.total, 11800.00, 0.001);
    EXPECT_NEAR(sale.qty * sale.rate - sale.discount, 10000.00, 0.001);
    EXPECT_GT(sale.discount, 0);
    EXPECT_EQ(purchase.key[0], 'z');
    EXPECT_EQ(purchase.party, "C0001");
    EXPECT_NEAR(purchase.total, 3658.00, 0.001);
    EXPECT_DOUBLE_EQ(purchase.qty, 1);
    EXPECT_NEAR(purchase.rate, 3100.00, 0.001);
    // Two vouchers of two lines: nothing of the refused row.
    EXPECT_EQ(posted().size(), before.size() + 4);
    EXPECT_NEAR(balance("A0001") - a, -11800.00 + 3658.00, 0.001);
    EXPECT_NEAR(balance("S0001") - s, 0, 0.001);
    EXPECT_NEAR(balance("C0001") - c, 0, 0.001);
}

// Two nodes import a sale row each at once: two bills of their own keys and numbers.
TEST_F(VouImpBills, TwoNodesAtOnceTakeTheirOwnBillNumbers) {
    const std::filesystem::path file =
        statementOf("sale.csv", {"11/01/" + year + ",SALE TO SHREE,,,1180.00,S0001,S,00004,Y"});
    const std::filesystem::path keys = root / "keys.txt";
    importOnTwoNodes(bills, file, [&](const kx::VoucherImport& r) {
        EXPECT_EQ(kx::importSummary(r), "Imported 1 of 1 rows") << (r.refused.empty() ? "" : r.refused[0].second);
        std::ofstream(keys, std::ios::app) << (r.bills.empty() ? std::string("none") : r.bills[0]) << "\n";
    });
    open("master");
    std::ifstream in(keys);
    std::vector<std::string> got;
    for (std::string k; std::getline(in, k);) got.push_back(k);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[0], got[1]);
    const VouImpBill one = bill(got[0]), two = bill(got[1]);
    EXPECT_NEAR(one.total, 1180.00, 0.001);
    EXPECT_NEAR(two.total, 1180.00, 0.001);
    EXPECT_NE(one.number, two.number);
}

}  // namespace
