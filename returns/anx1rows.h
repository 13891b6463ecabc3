// The rows of the annexure ANX-1 of the new GST return: the outward sections from the sale bills,
// the inward sections from the purchase bills, in the Normal, Sahaj and Sugam forms.
#pragma once

#include <string>
#include <vector>

#include "returns/gstr1rows.h"

namespace kx {

// The forms of the annexure, as the menu numbers them.
enum class Anx1Form { Normal = 1, Sahaj = 2, Sugam = 3 };

// Every section in its order: B2C, B2B, EXP, SEZ, DE, ECOM, REV, IMPS, IMPG, IMSEZ.
const std::vector<std::string>& anx1AllSections();

// The sections a form writes: all ten for Normal, B2C and REV for Sahaj, B2C, B2B and REV for Sugam.
std::vector<std::string> anx1Sections(Anx1Form form);

// The word that names the form's workbook and the converter's form: NORML, SAHAJ, SUGAM.
std::string anx1Word(Anx1Form form);

// Whether a sale goes to the unregistered sections: a party of type "2" or "5" (blank reads "0"),
// or a registered party before the date its GSTIN holds from (the rule GSTR-1 uses).
bool anx1Unregistered(const std::string& partyType, const std::string& gstinDate, const std::string& billDate);

// The document kind of a sale bill's type: "Credit Note", "Debit Note" or "Invoice".
std::string anx1DocumentKind(const std::string& docType);

// The supply of a purchase by the party's type: "Intra-State" or "Inter-State".
std::string anx1Supply(const std::string& partyType);

// The cells of the work rows (the layout rows "ANXR1" of the layout table lay them out).
namespace anx1cell {
// B2C: 1 place of supply, 2 differential rate, 3 section-7 flag, 4 rate, 5 taxable, 6 IGST,
// 7 CGST, 8 SGST, 9 cess.
// Bill-wise (B2B, EXP, SEZ, DE): 1 GSTIN, 2 name, 3 document kind, 4 number, 5 date, 6 bill value,
// 7 place of supply, 8 HSN, 9 rate, 10 taxable, 11 IGST, 12 CGST, 13 SGST, 14 cess, 15 section-7 flag.
// ECOM: 1 operator GSTIN, 2 operator name, 3 supplies, 4 returns, 5 net, 6 IGST, 7 CGST, 8 SGST, 9 cess.
// REV: 1 GSTIN, 2 name, 3 place of supply, 4 HSN, 5 rate, 6 taxable, 7 IGST, 8 CGST, 9 SGST,
// 10 cess, 11 supply, 12 section-7 flag.
// IMPS: 1 place of supply, 2 HSN, 3 rate, 4 taxable, 5 IGST, 6 cess.
// IMPG, IMSEZ: 1 place of supply, 2 GSTIN, 3 number, 4 date, 5 bill value, 6 HSN, 7 rate,
// 8 taxable, 9 IGST, 10 cess.
}  // namespace anx1cell

// The rows of a period, bill by bill.
class Anx1Rows {
public:
    explicit Anx1Rows(R1Firm firm) : rows_(std::move(firm)) {}
    // A sale bill: its taxed lines into the sections its supply and party take. The e-commerce
    // sales are in ECOM as well as in their own section.
    void addSale(const R1Bill& bill);
    // A purchase bill: reverse charge into REV; from an importer (type "6") services into IMPS and
    // goods into IMPG; from a SEZ unit (type "7" or "C") into IMSEZ.
    void addPurchase(const R1Bill& bill);
    const Gstr1Rows& rows() const { return rows_; }
    // The sections the bill goes to (sales or purchases as the bill says).
    static std::vector<std::string> sectionsOf(const R1Bill& bill);

private:
    void billWise(const std::string& section, const R1Bill& b, const R1Line& l, double value);
    Gstr1Rows rows_;
};

}  // namespace kx
