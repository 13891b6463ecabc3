// Batch work on sales bills and purchase invoices.
#include "backoffice/bills_batch.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "accounts/godown.h"
#include "accounts/lots.h"
#include "accounts/stock.h"
#include "backoffice/recalc.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "billing/voucher_hook.h"
#include "core/auditlog.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/inuse.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "masters/chargeheads.h"
#include "masters/items_utils.h"
#include "print/billprint.h"
#include "print/diskf.h"
#include "print/format.h"
#include "print/mail.h"
#include "print/output.h"
#include "print/viewer.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "sales/claims.h"
#include "sales/driver.h"
#include "sales/purchase.h"
#include "select/selection.h"
#include "ui/pickers.h"
#include "ui/picklist.h"
#include "ui/ui.h"
#include "ui/ui_runstate.h"

namespace kx {

using xb::Value;

namespace {

const char* headerTable(bool purchase) { return purchase ? "pbtemp" : "btemp"; }

std::string yearStart() {
    const Value d = rs::DATE1.value();
    return d.isDate() && d.j() ? xb::dateToDtos(d.j()) : std::string();
}
std::string yearEnd() {
    const Value d = rs::DATE2.value();
    return d.isDate() && d.j() ? xb::dateToDtos(d.j()) : std::string();
}

// The claim of this node on the bill key: "" when held here, else the refusal naming the holder.
std::string claimRefusal(bool purchase, const std::string& key) {
    const std::string holder = purchase ? claimPurchase(key) : claimBill(key);
    return holder.empty() ? std::string() : "Bill is being modified/viewed at another node no. : " + holder;
}
void releaseClaims(bool purchase) {
    if (purchase)
        releasePurchaseClaims();
    else
        releaseBillClaims();
}

// The firm's first stock-voucher series (code-book kind "l"); "A" when it keeps none.
std::string firstStockSeries() {
    areas::Keep keep;
    if (!keep.select("sysfirm")) return "A";
    xb::dbSetOrder(1);
    xb::dbSeek(Value::str("l"), 1);
    for (; !xb::eof(); xb::dbSkip()) {
        const std::string vn = ftext("VN");
        if (vn.empty() || vn[0] != 'l') break;
        if (!xb::deleted() && vn.size() > 1 && vn[1] != ' ') return vn.substr(1, 1);
    }
    return "A";
}

// The stock lines of the saved bill key: item, goods head, godown, quantity moved.
struct StockLine {
    std::string item, goods, godown;
    double qty = 0;
};
std::vector<StockLine> stockLinesOf(bool purchase, const std::string& key) {
    std::vector<StockLine> out;
    areas::Keep keep;
    if (!keep.select(purchase ? "pbills" : "bills")) return out;
    SETORDER("BBN");
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") == key; xb::dbSkip()) {
        if (xb::deleted() || ftext("STOCK") == "1" || ftextTrim("BIC").empty()) continue;
        const double qty = purchase ? fnum("BQY") + fnum("FREE") : saleStockQuantity();
        if (qty == 0) continue;
        out.push_back({ftext("BIC"), ftext("BGC"), ftext("GOD"), qty});
    }
    return out;
}

// Saves and puts back the voucher run state the stock voucher sets.
struct VoucherState {
    Value xcw = rs::XCW.exists() ? rs::XCW.get() : Value::str(""),
          xdt = rs::XDT.exists() ? rs::XDT.get() : Value::str(""),
          series = rs::MVTYPE.exists() ? rs::MVTYPE.get() : Value::str(""),
          number = rs::MVNO.exists() ? rs::MVNO.get() : Value::num(0);
    VoucherState() = default;
    VoucherState(const VoucherState&) = delete;
    VoucherState& operator=(const VoucherState&) = delete;
    ~VoucherState() {
        rs::XCW.setPublic(xcw);
        rs::XDT.setPublic(xdt);
        rs::MVTYPE.setPublic(series);
        rs::MVNO.setPublic(number);
    }
};

// The stock voucher that takes the place of a removed bill's stock: a sale's lines go out as
// issues ("I", "Misc.Issues"), a purchase's come in as receipts ("R", "Misc.receipts"); a line of
// negative quantity (a return) moves the other way. "" when posted (or nothing to post).
std::string postStockVoucher(bool purchase, const std::string& key, const std::string& date, const std::string& party,
                             std::string* voucher) {
    const std::vector<StockLine> lines = stockLinesOf(purchase, key);
    if (lines.empty()) return {};
    StockTables tables;
    VoucherState state;
    {
        areas::Keep keep;
        for (const char* t : {"TRANS2", "TPACKING", "TBPAID2"})
            if (keep.select(t)) xb::dbZap();
        if (!keep.select("TRANS2")) return "Stock voucher buffer not available";
        for (const StockLine& l : lines) {
            // A sale takes stock out: its voucher brings it back in as the bill's removal would, and
            // takes it out again, so the stock stays as it was.
            const bool out = (l.qty > 0) != purchase;
            xb::dbAppend();
            const std::pair<const char*, Value> f[] = {
                {"TTE", Value::str(out ? "I" : "R")},
                {"DDT", Value::str(out ? "1" : "0")},
                {"DIC", Value::str(l.item)},
                {"TCE", Value::str(stockHeadOf(l.goods))},
                {"DET", Value::str(l.godown)},
                {"TDE", Value::str(date)},
                {"DQY", Value::num(std::fabs(l.qty), 3)},
                {"DES", Value::str(purchase ? "Misc.receipts" : "Misc.Issues")},
                {"GSC", Value::str(party)},
            };
            for (const auto& [name, v] : f) xb::fieldPut(name, v);
        }
        xb::dbCommit();
    }
    rs::XCW.setPublic(Value::str("N"));
    rs::XDT.setPublic(Value::str(date));
    rs::MVTYPE.setPublic(Value::str(firstStockSeries()));
    rs::MVNO.setPublic(Value::num(0));
    const std::string why = TGOD();
    if (why.empty() && voucher) *voucher = rs::STVR.text();
    areas::Keep keep;
    if (keep.select("TRANS2")) xb::dbZap();
    return why;
}

// The bill in hand of the batch: its key, series and number as the bill shows them, party and date.
struct BatchBill {
    std::string key, series, number, party, date;
};

// Prints the bill by the plan: "" when printed (or its mail prepared).
std::string printBill(BillBatchRequest& r, const BatchBill& b) {
    BillPrintPlan& p = r.print;
    declareBillPrintRunState();
    rs::SBBN.setPublic(Value::str(b.key));
    rs::O_PRG.setPublic(Value::str(r.purchase ? "2" : "1"));
    bps::YONC.set(Value::str("R"));
    bps::QPORT0.set(Value::str(p.format));
    bps::PH401.set(Value::num(p.copies));
    if (p.to == "0") {
        rs::SCN1.set(Value::logic(false));
        return USPRG(true) ? std::string() : std::string("Bill not printed");
    }
    // The series comes from the data: only a letter or digit goes into the file's name.
    std::string stem;
    for (char c : xb::alltrim(b.series)) stem += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    static const char* const kExt[] = {"prn", "txt", "csv", "prn"};
    const int kind = p.control.size() == 1 && p.control[0] >= '0' && p.control[0] <= '3' ? p.control[0] - '0' : 0;
    std::string file;
    bool pdf = kind == 3;
    if (p.to == "2") {
        // One mail a bill, to its party, the bill's print file (or its PDF) attached.
        MailItem m;
        m.name = stem + "_" + b.number;
        m.party = b.party;
        m.date = mailDate(b.date);
        rs::PCONTROL.set(Value::str(p.control));
        if (!EMAILLIN(m, false, file)) return "No e-mail address of " + b.party;
        pdf = mailWantsPdf(m);
        p.mailed = true;
    } else {
        std::string folder = p.to == "3" ? printFolder() : std::string();
        if (folder.empty()) folder = folders::ydi().empty() ? folders::xdi() : folders::ydi();
        if (p.to == "3") {
            std::error_code ec;
            std::filesystem::create_directories(xb::hostPath(folder, true), ec);
        }
        file = p.to == "3" ? folder + "\\" + stem + "_" + b.number + "." + kExt[kind] : folder + "\\exbill.prn";
    }
    rs::SCN1.set(Value::logic(true));
    rs::MFNAME.set(Value::str(file));
    // A PDF is made from the print file once it is written.
    rs::PCONTROL.set(Value::str(kind == 3 ? "0" : p.control));
    const bool printed = USPRG(false);
    rs::SCN1.set(Value::logic(false));
    if (!printed) return "Bill not printed";
    if (p.to == "1") {
        p.text += xb::memoRead(file);
        xb::fErase(file);
        return {};
    }
    if (pdf) {
        const std::string made = file.substr(0, file.size() - 4) + ".pdf";
        std::string why;
        const bool ran = runPagrel(file, "2", xb::alltrim(rs::PDFDRIVER.text()), xb::alltrim(rs::MPFONT.text()), &why);
        if (!ran || !xb::fileExists(made)) return "PDF file not made: " + (why.empty() ? made : why);
    }
    return {};
}

// One bill of the batch on the current header row: "" when done, else why not.
std::string oneBill(BillBatchRequest& r, BillBatchOutcome& o) {
    const bool del = r.op == BillBatchOp::Remove;
    // Printing changes no bill: only the rights to print are asked.
    if (r.op == BillBatchOp::Print) {
        if (rs::Z_PRN.text() != "Y") return "Un-authorised handling";
    } else if (std::string why = billBatchRefusal(r.purchase, del); !why.empty()) {
        return why;
    }
    const std::string key = ftext("BBN");
    if (std::string why = claimRefusal(r.purchase, key); !why.empty()) return why;
    std::string why;
    const std::string number = xb::alltrim(MAKESTR(xb::fieldGet(r.purchase ? "VNO" : "BNK")));
    const std::string date = " Dtd:" + DTFORMAT(ftextTrim("BDE"));
    switch (r.op) {
    case BillBatchOp::Remove: {
        WARN(23, (r.stock ? "Transfeing the stock of bill no:" : "Removing bill no.:") + number + date);
        std::string voucher;
        why = removeBill(r.purchase, r.stock, &voucher);
        if (why.empty() && !voucher.empty()) o.vouchers.push_back(voucher);
        break;
    }
    case BillBatchOp::Recalc:
    case BillBatchOp::Heads:
    case BillBatchOp::Series: {
        RecalcRequest q;
        q.purchase = r.purchase;
        q.leaveWork = true;  // the next bill's load empties them, the batch's end the last
        q.heads = r.op == BillBatchOp::Heads;
        if (r.op == BillBatchOp::Series) {
            WARN(23, "Changing series of  bill no.:" + ftextTrim(r.purchase ? "VTYPE" : "BTI") + "-" + number);
            q.series = r.series;
            q.roundOff = true;
        } else {
            WARN(23,
                 std::string(r.purchase ? "Recalculating invoice no: " : "Recalculating bill no: ") + number + date);
            q.roundOff = r.roundOff;
        }
        why = recalculateStoredBill(q);
        break;
    }
    case BillBatchOp::Print:
        why = printBill(r, {key, ftextTrim(r.purchase ? "VTYPE" : "BTI"), number, ftextTrim("BSC"), ftextTrim("BDE")});
        break;
    }
    releaseClaims(r.purchase);
    return why;
}

}  // namespace

std::string batchStartDate() {
    const std::string start = yearStart();
    if (rs::F_GSTSYS.text() == "1" && start < "20170701") return "20170701";
    return start;
}

std::string startDateRefusal(std::string_view date) {
    const std::string d(date), from = yearStart(), to = yearEnd();
    if (d.size() != 8 || (!from.empty() && d < from) || (!to.empty() && d > to)) return "Beyond the financial year:";
    return {};
}

std::string billBatchRefusal(bool purchase, bool del) {
    if (std::string why = billActionRefusal(del); !why.empty()) return why;
    if (purchase && del) return soldLotRefusal();
    return {};
}

std::vector<uint32_t> billsFrom(bool purchase, std::string_view date) {
    std::vector<uint32_t> recs;
    areas::Keep keep;
    if (!keep.select(headerTable(purchase))) return recs;
    const int order = xb::indexOrd();
    xb::dbSetOrder(0);
    const std::string from(date);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && ftextTrim("BDE") >= from && !ftextTrim("BBN").empty()) recs.push_back(xb::recNo());
    xb::dbSetOrder(order);
    inBillOrder(purchase, recs);
    return recs;
}

void inBillOrder(bool purchase, std::vector<uint32_t>& recs) {
    std::vector<std::pair<std::string, uint32_t>> keyed;
    {
        areas::Keep keep;
        if (!keep.select(headerTable(purchase))) return;
        for (uint32_t r : recs) {
            xb::dbGoTo(r);
            keyed.emplace_back(ftext("BBN"), r);
        }
    }
    std::stable_sort(keyed.begin(), keyed.end());
    recs.clear();
    for (const auto& k : keyed) recs.push_back(k.second);
}

std::string removeBill(bool purchase, bool stock, std::string* voucher) {
    const char* const table = headerTable(purchase);
    xb::dbSelectArea(std::string_view(table));
    const uint32_t rec = xb::recNo();
    const std::string key = ftext("BBN"), date = ftextTrim("BDE"), party = ftext("BSC");
    // The lots are checked and the bill reversed under one hold of the lot table's lock.
    LotTableLock lots;
    if (purchase) {
        if (std::string why = soldLotRefusal(); !why.empty()) return why;
    }
    if (stock) {
        if (std::string why = postStockVoucher(purchase, key, date, party, voucher); !why.empty()) return why;
    }
    declareBillVariables(purchase);
    xb::dbSelectArea(std::string_view(table));
    xb::dbGoTo(rec);
    rs::SBBN.set(Value::str(key));
    rs::FONCE.set(Value::num(rec));
    if (purchase) {
        PNRBILL(true);
    } else {
        rs::FBBN.set(Value::array({Value::str(key)}));
        rs::ITEMR.set(Value::array());
        ERBILL(true);
    }
    xb::dbSelectArea(std::string_view(table));
    xb::dbGoTo(rec);
    WRITETXT(rs::DATELOG.text(), Value::array({Value::str(auditLine("D"))}));
    emptyBillWork();
    return {};
}

std::string activeBillFormat(bool purchase) {
    const std::string code = purchase ? "009" : "001";
    areas::Keep keep;
    areas::OpenIfNeeded forms("crforms", "crforms");
    if (!keep.select("crforms")) return {};
    xb::dbSetOrder(1);
    for (xb::dbSeek(Value::str(code), 0); !xb::eof() && ftext("FCO") == code; xb::dbSkip())
        if (!xb::deleted() && ftext("ACT") == "Y") return code + ftext("FNO");
    return {};
}

BillBatchOutcome runBillBatch(BillBatchRequest& r, const std::vector<uint32_t>& recs) {
    BillBatchOutcome o;
    areas::Keep keep;
    ClaimRegisterHold claims;  // each bill is claimed and let go; the register stays open between
    // Every write reaches the system as it is made, so a killed program loses nothing and the
    // rebuild finds each bill as before or as done; the disk itself is synced once a slice of
    // bills and at the end instead of twice a bill.
    xb::DeferredSync slice;
    // A batch that reverses and saves its bills again keeps their saved copies a slice at a time,
    // on the disk before the slice's first reversal.
    const bool changes = r.op == BillBatchOp::Recalc || r.op == BillBatchOp::Heads || r.op == BillBatchOp::Series;
    size_t sinceSync = 0, at = 0;
    for (uint32_t rec : recs) {
        if (++sinceSync > kBatchSyncBills) {
            slice.syncNow();
            sinceSync = 1;
        }
        if (changes && sinceSync == 1)
            keepBatchCopies({recs.begin() + long(at), recs.begin() + long(std::min(recs.size(), at + kBatchSyncBills))},
                            r.purchase);
        ++at;
        xb::dbSelectArea(std::string_view(headerTable(r.purchase)));
        xb::dbGoTo(rec);
        if (xb::eof() || xb::deleted()) continue;
        const std::string key = ftext("BBN");
        if (const std::string why = oneBill(r, o); why.empty())
            ++o.done;
        else
            o.refused.emplace_back(key, why);
    }
    if (changes) {
        slice.syncNow();  // the last slice on the disk before its copies go
        endBatchCopies();
        emptyBillWork();
    }
    return o;
}

std::string batchSummary(const BillBatchOutcome& o) {
    return std::to_string(o.done) + " done, " + std::to_string(o.refused.size()) + " refused";
}

bool pickBatchRecords(const char* alias, const std::string& code, const std::string& filter,
                      std::vector<uint32_t>& recs) {
    recs.clear();
    if (!openVcash2()) return false;
    areas::Keep keep;
    keep.select(alias);
    xb::dbSetFilter(filter);
    rs::WIND_AREA.setPublic(Value::num(xb::currentArea()));
    WindCall w;
    w.fl = code;
    WIND(w);
    keep.select(alias);
    if (w.k == xb::K_ESC) {
        xb::dbClearFilter();
        return false;
    }
    if (w.alll) {
        const int order = xb::indexOrd();
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted()) recs.push_back(xb::recNo());
        xb::dbSetOrder(order);
        xb::dbClearFilter();
        return true;
    }
    xb::dbClearFilter();
    if (keep.select("vcash2"))
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) recs.push_back(uint32_t(xb::fieldGet("NU").n()));
    return true;
}

void showBatchOutcome(const BillBatchOutcome& o) {
    if (!o.refused.empty()) {
        std::string text = batchSummary(o) + "\r\n\r\n";
        for (const auto& [key, why] : o.refused) text += xb::padr(key, 8) + " " + why + "\r\n";
        std::string folder = folders::ydi();
        if (folder.empty()) folder = folders::xdi();
        const std::string file = folder + "\\exbills.txt";
        if (xb::memoWrit(file, text, false)) OLDVIEW(file);
    }
    BWARN(23, batchSummary(o) + rs::GM.text());
}

namespace {

// --- the screens --------------------------------------------------------------------------------

const char* const kSaleOps[] = {"A.Multiple bills printing.", "B.Remove multiple bills.", "C.Recalc Sale Bills.",
                                "D.Change Sale heads(By Item/Dealer Master)", "E.Change Sale Series"};
const char* const kPurchaseOps[] = {"A.Multiple invoice printing.", "B.Remove multiple invoice.",
                                    "C.Recalc Purchase Invoice.", "D.Change Purchase heads(By Item/Dealer Master)",
                                    "E.Series Change."};

// The form of the operation (r null: the start date and the confirmation alone); false when left
// with Esc or not confirmed.
bool askForm(BillBatchRequest* r, std::string& from) {
    BOX(10, 14, 17, 70);
    int row = 11;
    xb::dispOutAt(row, 16, "Start date         :");
    const int stockRow = r ? ++row : row, seriesRow = stockRow, diffRow = stockRow;
    // The printing's file kind (files bill to bill) has a row of its own inside the box.
    const int formatRow = r && r->op == BillBatchOp::Print ? ++row : 0;
    const int confirmRow = ++row;
    if (r && r->op == BillBatchOp::Remove)
        xb::dispOutAt(stockRow, 16, r->purchase ? "Create stock receipts:" : "Create stock issues:");
    if (r && r->op == BillBatchOp::Series) xb::dispOutAt(seriesRow, 16, "New Series:");
    if (r && r->op == BillBatchOp::Print) xb::dispOutAt(stockRow, 16, "Bills to :");
    if (r && (r->op == BillBatchOp::Recalc || r->op == BillBatchOp::Heads))
        xb::dispOutAt(diffRow, 16, "Bill Difference:");
    xb::dispOutAt(confirmRow, 16, "Confirm            :");
    Value date = Value::date(xb::dateFromDtos(batchStartDate()));
    int stockChoice = rs::MVL.text() == "A" && rs::MVLX.text() == "Y" ? 2 : 1, diff = 1;
    int step = 0;
    while (step < 3) {
        bool back = false;
        if (step == 0) {
            if (!askStockField(11, 37, "Enter starting date", date, back, "d") || back) return false;
            from = date.isDate() && date.j() ? xb::dateToDtos(date.j()) : std::string();
            if (const std::string why = startDateRefusal(from); !why.empty()) {
                BWARN(23, why);
                continue;
            }
            step = r ? 1 : 2;
        } else if (step == 1) {
            BillBatchRequest& q = *r;
            if (q.op == BillBatchOp::Print) {
                // The picker's rows are put back after the choice and only the device chosen stays.
                static const char* const kDevices[] = {"Printer", "File(Consolidated)", "Send eMail",
                                                       "Files(BillToBill)"};
                const std::string under = xb::saveScreen(0, 0, xb::kRows - 1, xb::kCols - 1);
                const int c =
                    chooseOption(stockRow, 39, "Select output device,To select= \x11\xd9",
                                 {kDevices[0], kDevices[1], kDevices[2], kDevices[3]}, q.print.to[0] - '0' + 1);
                xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, under);
                if (c == 0) {
                    step = 0;
                    continue;
                }
                xb::dispOutAt(stockRow, 39, xb::padr(kDevices[c - 1], 20));
                q.print.to = std::to_string(c - 1);
                xb::dispOutAt(formatRow, 16, std::string(54, ' '));
                if (c == 4) {
                    xb::dispOutAt(formatRow, 16, "File Format        :");
                    if (!askFileKind(formatRow, 39, q.print.control)) continue;
                }
            } else if (q.op == BillBatchOp::Remove) {
                const int c = chooseOption(stockRow, 39,
                                           "Select option to create issue entries in stock voucher to maintain stock",
                                           {"No ", "Yes"}, stockChoice);
                if (c == 0) {
                    step = 0;
                    continue;
                }
                stockChoice = c;
                q.stock = c == 2;
            } else if (q.op == BillBatchOp::Series) {
                std::string code;
                bool esc = false;
                WARN(23, "Enter bill book code,<F1> for list");
                F10(seriesRow, 39, "<Select bill book>", "<New bill-book>", q.purchase ? "j" : "8", code, esc, back);
                if (esc || back || xb::alltrim(code).empty()) {
                    step = 0;
                    continue;
                }
                q.series = xb::left(xb::alltrim(code), 1);
            } else if (q.op == BillBatchOp::Recalc || q.op == BillBatchOp::Heads) {
                const int c = chooseOption(diffRow, 39, "Adjust calculated bill difference into,To select= \x11\xd9",
                                           {"RoundOff   ", "Grand total"}, diff);
                if (c == 0) {
                    step = 0;
                    continue;
                }
                diff = c;
                q.roundOff = c == 1;
            }
            step = 2;
        } else {
            const std::string under = xb::saveScreen(0, 0, xb::kRows - 1, xb::kCols - 1);
            const int c = chooseOption(confirmRow, 39, "Confirm,To select= \x11\xd9", {"Yes", "No "}, 1);
            xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, under);
            if (c == 0) {
                step = r ? 1 : 0;
                continue;
            }
            xb::dispOutAt(confirmRow, 39, c == 1 ? "Yes" : "No ");
            if (c != 1) return false;
            step = 3;
        }
    }
    return true;
}

// The window of the bills from the date: the records picked (all of them when A was chosen), in
// bill order; false on Esc.
bool pickBills(bool purchase, const std::string& from, std::vector<uint32_t>& recs) {
    const FilterTexts f = purchase ? buildPurchaseFilter() : buildSalesFilter();
    std::string filter = "BDE>=\"" + from + "\"";
    if (!f.header.empty()) addClause(filter, f.header);
    if (!pickBatchRecords(headerTable(purchase), purchase ? "Y" : "X", filter, recs)) return false;
    inBillOrder(purchase, recs);
    return true;
}

// The format, the copies and, for one file, its name; false (with the reason told) when printing
// cannot go on.
bool printPlan(BillBatchRequest& r) {
    BillPrintPlan& p = r.print;
    // Mail needs the sender's settings; each bill goes in the kind of file the firm mails.
    if (p.to == "2") {
        if (!EMAILGET()) return false;
        p.control = xb::alltrim(rs::PCONTROL.text());
    }
    // A firm without an active format prints on the built-in layout, as the bill entry does.
    p.format = activeBillFormat(r.purchase);
    if (p.format.empty()) p.format = "DEF";
    bool esc = false;
    p.copies = askCount("Enter no. of copies:", rs::MVLX1.text() == "Y" ? "'99'" : "'9'", 1, esc);
    if (esc) return false;
    if (p.to == "1") {
        std::string file, control = p.control, pdf;
        bool disk = false;
        DISKF(file, disk, control, pdf, r.purchase ? "invoices" : "bills");
        xb::setPrinterTo("");
        if (!disk) return false;
        p.file = file;
        p.control = control;
    }
    p.text.clear();
    return true;
}

void batchMenu(bool purchase) {
    const std::string savedGst = rs::F_GSTSYS.text();
    const std::string screen = xb::saveScreen();
    for (;;) {
        xb::clearArea(3, 0, 22, 79);
        BOX(4, 14, 10, 66);
        Value prompts = Value::array();
        const char* const* ops = purchase ? kPurchaseOps : kSaleOps;
        for (int i = 0; i < 5; ++i)
            prompts.a().items.push_back(Value::str(std::to_string(5 + i) + "|16|" + ops[i] + "|"));
        const int op = MENUCH(prompts, 1, false);
        if (op == 0) break;
        BillBatchRequest r;
        r.purchase = purchase;
        r.op = BillBatchOp(op);
        if ((r.op == BillBatchOp::Remove || r.op == BillBatchOp::Recalc || r.op == BillBatchOp::Heads) &&
            !backupWarningAccepted())
            break;
        std::string from;
        if (!askForm(&r, from)) {
            VR00();
            break;
        }
        if (r.op == BillBatchOp::Print && !printPlan(r)) break;
        std::string why;
        if (!(purchase ? openPurchaseTables(&why) : openSaleTables(&why))) {
            BWARN(23, "Unable to open " + why + rs::GM.text());
            xb::dbCloseAll();
            break;
        }
        indexBillTables();
        std::vector<uint32_t> recs;
        if (!pickBills(purchase, from, recs)) {
            VR00();
            xb::dbCloseAll();
            break;
        }
        if (r.op == BillBatchOp::Print) WARN(23, "Printing/Processing in progress press <P> to stop print");
        const BillBatchOutcome o = runBillBatch(r, recs);
        // The mails of the batch go together.
        if (r.op == BillBatchOp::Print && r.print.to == "2" && r.print.mailed) EMAILTXT();
        emptyBillWork();
        xb::dbCloseAll();
        if (r.op == BillBatchOp::Print && r.print.to == "1") {
            // The consolidated file: every bill's print in order, made into PDF when asked, shown.
            if (xb::memoWrit(r.print.file, r.print.text, false)) {
                rs::PCONTROL.set(Value::str(r.print.control));
                DVIEW(r.print.file);
            } else {
                BWARN(23, "Cannot write " + r.print.file);
            }
        }
        showBatchOutcome(o);
        break;
    }
    rs::F_GSTSYS.set(Value::str(savedGst));
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

}  // namespace

bool askBatchStart(std::string& from) { return askForm(nullptr, from); }

void EXSALE() { batchMenu(false); }
void EXPURCH() { batchMenu(true); }

namespace {

// EXSALE0 (bill key, difference option) and EXPURCH0 (bill key, new series): one bill of the
// open set, recalculated or moved; DSPRG / DPPRG (bill key, stock flag): one bill removed.
bool onBill(bool purchase, const std::string& key) {
    xb::dbSelectArea(std::string_view(headerTable(purchase)));
    SETORDER("BBN");
    return xb::dbSeek(Value::str(xb::padr(key, 7)), 0);
}
Value exsale0Proc(xb::Args& a) {
    BillBatchRequest r;
    r.roundOff = xb::alltrim(a.text(1)) == "0";
    if (!onBill(false, a.text(0))) return Value::logic(false);
    return Value::logic(runBillBatch(r, {xb::recNo()}).done == 1);
}
Value expurch0Proc(xb::Args& a) {
    BillBatchRequest r;
    r.purchase = true;
    r.op = BillBatchOp::Series;
    r.series = xb::left(xb::alltrim(a.text(1)), 1);
    if (r.series.empty()) r.op = BillBatchOp::Recalc;
    if (!onBill(true, a.text(0))) return Value::logic(false);
    return Value::logic(runBillBatch(r, {xb::recNo()}).done == 1);
}
Value removeBy(xb::Args& a, bool purchase) {
    BillBatchRequest r;
    r.purchase = purchase;
    r.op = BillBatchOp::Remove;
    r.stock = a.logic(1);
    if (!onBill(purchase, a.text(0))) return Value::logic(false);
    return Value::logic(runBillBatch(r, {xb::recNo()}).done == 1);
}
Value dsprgProc(xb::Args& a) { return removeBy(a, false); }
Value dpprgProc(xb::Args& a) { return removeBy(a, true); }

const xb::ProcDef kBillBatchProcDefs[] = {
    {"EXSALE", xb::adapt<EXSALE>, xb::PROC_NOT_FROM_TEXT}, {"EXPURCH", xb::adapt<EXPURCH>, xb::PROC_NOT_FROM_TEXT},
    {"EXSALE0", exsale0Proc, xb::PROC_NOT_FROM_TEXT},      {"EXPURCH0", expurch0Proc, xb::PROC_NOT_FROM_TEXT},
    {"DSPRG", dsprgProc, xb::PROC_NOT_FROM_TEXT},          {"DPPRG", dpprgProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kBillBatchProcs = kBillBatchProcDefs;

}  // namespace kx
