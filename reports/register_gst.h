// The GST block of the registers: per line, bill, group and report the GST class and state of the
// party, the rate and amount of each GST component, the taxable and invoice values and the
// amount and tax per goods head and per tax head, formatted into the print variables CGnn (bill),
// DGnn (line), BGnn (sub-total or grand total) and the column headings HG30..HG33.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

namespace kx::reg {

// The sums of one level. The numbers are those of the printed values (02 IGST, 08 its taxable
// value, 04/09 SGST, 06/10 CGST, 07 taxable, 15 invoice value, 18 all GST, 19/20 cess, 22/23
// quantity cess, 28 both cesses, 46 excluded charges, 50 bill totals).
struct GstSums {
    std::array<double, 51> v{};
    std::vector<double> goodsAmt, goodsTax;  // per goods head of the column list
    std::vector<double> headAmt, headTax;    // per tax head of the column list
    double tcs = 0, tds = 0;
    void clear();
};

// One bill line as the block reads it.
struct GstLine {
    std::string item, goodsHead;
    double amount = 0, taxb = 0, qty = 0;
    double igst = 0, sgst = 0, cgst = 0, cess = 0, qtyCess = 0, qtyBase = 0, excluded = 0;
};

// The label of a party's GST class (its PVAT).
std::string partyClassLabel(const std::string& pvat);
// The supply type of a sales bill (its SUPLTYPE).
std::string supplyTypeLabel(const std::string& suplType);

class GstBlock {
public:
    // The column lists: goods heads and tax heads in print order. Makes the headings HG30..HG33
    // and zeroes every level.
    void start(const std::vector<std::string>& goodsHeads, const std::vector<std::string>& taxHeads);
    // A new bill, a new group.
    void newBill();
    void newGroup();
    // The party values of the bill in the selected area (wbtemp): CG40, CG42, CG44, CG48 and, for
    // the sales register, CG41, CG43, CG45; the bill total, TCS and TDS added at every level.
    void classify(bool sales);
    // One line: its values into DG01..DG24; added to every level when add is true.
    void line(const GstLine& l, bool add);
    // A line band without a line (beside a list that runs on): the line values blank.
    void blankLine() const;
    // The bill's sums into CG01..CG47 and CG30..CG35.
    void billValues() const;
    // A level's sums into BG01..BG47 and BG30..BG35 (the group for a sub-total, else the report).
    void totalValues(bool group) const;

    const GstSums& bill() const { return bill_; }
    const GstSums& group() const { return group_; }
    const GstSums& report() const { return report_; }

private:
    // What the block reads of the masters, read once a run.
    struct Party {
        std::string pvat, state, gstin, cgm;
    };
    struct Goods {
        std::vector<std::pair<std::string, std::pair<char, double>>> heads;  // code, kind and rate
        std::string rates;                                                   // DG16
    };
    const Party& party(const std::string& code);
    const Goods& goods(const std::string& code);
    const std::pair<std::string, std::string>& item(const std::string& code);
    std::map<std::string, Party> parties_;
    std::map<std::string, Goods> goodsHeads_;
    std::map<std::string, std::pair<std::string, std::string>> items_;
    void add(int n, double amount);
    void addColumn(std::vector<double> GstSums::*list, size_t at, double amount);
    void format(const GstSums& s, char letter) const;
    std::vector<std::string> goods_, heads_;
    GstSums bill_, group_, report_;
};

// The print variable's value as text (amounts 12 wide with 2 decimals).
std::string amount12(double v);

}  // namespace kx::reg
