// The purchase entry module: the day's list of purchase bills, challans and notes, a new or
// changed bill through its header, its lines (the line routines of the sales grid), its bottom
// rows and costing, and the save; deletion, search and the GST verification mark from the list.
// The purchase table set must be open for every routine but NPPRG1, which opens it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "runtime/vars/procs.h"

namespace kx {

// NPPRG1: the module as a menu row calls it.
void NPPRG1();

// The total of the purchases of a date ("yyyymmdd") and the list's title "Select Invoice for
// correction/rejection or add New:Date Total:" + that total.
double purchaseDayTotal(std::string_view date);
std::string purchaseListTitle(std::string_view date);

// The rights to change or delete the purchase of the current pbtemp row are those of a sales
// bill (billActionRefusal of sales/driver.h on the pbtemp row).
// Why the purchase of the current pbtemp row may not be deleted because a lot it brought in was
// sold (wholly or partly): "Item " + code + " already sold ,cancellation dis-allowed", else "".
std::string soldLotRefusal();

// The refusals of the header fields, "" when accepted.
// A purchase series for the user (Z_PUR) and document type: "Invoice series not allowed".
std::string purchaseSeriesRefusal(std::string_view series, std::string_view docType);
// Our number in the series (kind "j"): " Invalid bill no.", " Bill no. already specified on " +
// date; self is the key of the bill being changed.
std::string purchaseNumberRefusal(std::string_view series, double number, std::string_view self = {});
// A supplier code: "Cash in hand can't be a customer", "Not a valid Supplier code:" + code.
std::string supplierRefusal(std::string_view party);
// The TDS stop of a supplier without a TDS head (blank, "TZ001", "TZ006") whose purchases with
// amount reach 5000000: "Total purch " + total + " exceeds TDS threshhold limit 50 lacs,Define
// TDS-head".
std::string tdsRefusal(std::string_view party, std::string_view tdsHead, double amount = 0);
// The date of another purchase of the same supplier, invoice series and number ("" when none);
// self, the key of the bill being changed, does not count.
std::string duplicateInvoiceDate(std::string_view party, std::string_view series, double number,
                                 std::string_view self = {});
// The quantity of a purchase line as stored: negative for a sales-type line (PTYPE "0") and in a
// note of type "1", else as entered. A blank type is a purchase line.
double purchaseLineQuantity(double entered, std::string_view ptype, std::string_view docType);
// The purchase goods head of item for party: IGSTPURCH of the item for an inter-state supplier
// (or an item bought from another state, MPSTATE), else SGSTPURCH; "" for an unknown item.
std::string purchaseGoodsHeadFor(std::string_view item, std::string_view party);
// A challan number is above 0; a net quantity is not above the gross.
std::string challanNumberRefusal(double number);
std::string grossQuantityRefusal(double gross, double net);

// F1 on the list: the GST verification mark of the current pbtemp row, "0" not verified, "1"
// verified, "2" GST differs.
void setVerified(std::string_view mark);

// The LAN claim on a purchase key (a kind of its own in the claim register): "" when claimed
// here (or on a single machine), else the holder's number. Released with every other of this
// node's purchase claims.
// The kind of claim a purchase takes in the claim register.
inline constexpr std::string_view kPurchaseClaim = "P";
std::string claimPurchase(std::string_view key);
// Releases this node's claims on purchases and on the sales bills copied into a purchase.
void releasePurchaseClaims();

// Opens the purchase of the current pbtemp row for change (checks, claim, reload). False when it
// was not opened.
bool openPurchaseForChange();
// Del on a purchase: the checks, the claim, the sold-lot refusal, then "Are you sure for
// cancellation? <Y/N>" removes it. True when it was removed.
bool deletePurchase();

// The header of a purchase (new: XCW "N"; change: "O") into the header variables; false when left
// with Esc from its first field.
bool purchaseHeader();
// The line entry of a purchase line at record rec of tbill (0: a new line). True when written.
bool purchaseLine(uint32_t rec);
// Works out the figures of the purchase in hand from its lines: line amounts, the bottom rows
// (all: the GST rows rebuilt from the lines' goods accounts without a screen; else the bottom-row
// screen), the checks on the figures and the costing. False when it has no lines (why "") or its
// figures cannot be stored (why says so; nothing is saved).
bool workOutPurchase(bool all, std::string& why);
// Completes the purchase in hand when its lines are finished (all: F4/"+"): line amounts, bottom
// rows, costing. False when it has no lines.
bool completePurchase(bool all);
// Saves the purchase in hand: an existing one (XCW "O") is reversed first.
bool savePurchase();

// PUR1: the further details of the purchase in hand (port code and state of supply for purchase
// types "6", "7", "C"; agent, cities, G/R, gate pass, packages, weight, freight, transport, truck,
// form book, particulars, e-way bill, invoice time, excise document). A field whose screen option
// is 1 or 2 stands as it is, 9 ends the details there. False when left with Esc.
bool PUR1();
// The truck and weight of the goods (business "F"): MQ15 and MBWT; a zero weight asks
// zeroWeightQuestion ("Zero weight,Press <Y> to accept any way!") first. False when left.
bool truckAndWeight();
std::string zeroWeightQuestion(double weight);
// The amounts of the lines of the purchase in hand per form type (17th character of the goods
// account's CA2; blank and "0" have no form).
std::map<std::string, double> purchaseFormTotals();
// The "6" + form-type rows of nara3 set to the line totals (rows added for new form types).
void refreshPurchaseForms();
// A form type of "0" (or none): "Form type not applicable".
std::string formTypeRefusal(std::string_view form);
// OTHR2: the tax-form rows of the purchase in hand (Enter changes one, Ins adds one, Del removes
// one, F4 refreshes them from the lines, PgDn accepts). Passed over when no line has a form.
// False when left with Esc.
bool OTHR2();
// The quantity already sold from the lots of the tbill line rec (their receipt rows in packing).
double soldOfLine(uint32_t rec);
// A quantity of a line below what its lots sold: "Some qty of lot has been sold".
std::string soldLotLineRefusal(uint32_t rec, double qty);
// The lots of the tbill line rec of a lot item in the lot dialog (PACKING): receipts, or in a
// return series issues drawing on lots of the item; the rows give the line its quantity. A
// purchase being changed gives back what it drew. False when left with Esc (the line's lots as
// they were).
bool purchaseLineLot(uint32_t rec);
// A purchase return series: the series row ("j" + MVTYPE) of type CH1 "1".
bool purchaseReturnSeries();
// Removes the lot rows (tpacking) and cost-centre shares (tbpaid2) of the tbill line rec.
void dropLineRows(uint32_t rec);
// A line keeps cost-centre shares when it moves no stock (its stock flag, else the series' MSTOCK,
// is "1") and its goods account keeps cost centres (COSTC "1").
bool lineTakesCostCentres(std::string_view goods, std::string_view stock);
// VCOST for the tbill line rec when it keeps cost centres: its quantity shared over them (link
// "5", the line's entry). False when the shares were left with Esc.
bool purchaseLineCosts(uint32_t rec);
// The purchase defaults of the line's item (MBIC) for the supplier MBSC: name, groups, the
// purchase account of the supplier's state, the rate by its price type, the account's tax heads.
void purchaseLineDefaults();

// PUR2: the manufacturer's details of the tbill line rec (F8 on a line of the grid): identification
// mark, excise sub-head, manufacturer, invoice number, date and time, quantity, assessable value,
// excise duty, education and higher-education cess, additional duty (kMakerFields). A duty at
// another rate than the line's (EPRATE) asks makerRateQuestion; "Y" works the duty at the line's
// rate. Written into the work line when the last is taken; false when left with Esc.
bool PUR2(uint32_t rec);
// "Producer's excisable rate differ's from supplier:<Y>=for supplier rate" when the duty over the
// assessable value is another rate than the supplier's (above 0); else "".
std::string makerRateQuestion(double assessable, double duty, double supplierRate);

// The key "\\" in the rate of a purchase line (bound while the rate is read): the read ends and
// the rate is asked as tax paid (TAXPAID).
void PTAXPAID_();

// Procedures of the purchase entry by name.
extern const xb::ProcTable kPurchaseProcs;

}  // namespace kx
