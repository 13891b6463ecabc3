// The firm's settings in the run state: the defaults, the firm row copied in and the switches
// derived from it.
#include <cstdlib>

#include "core/fields.h"
#include "core/firm.h"
#include "core/firm_internal.h"
#include "core/runstate_firm.h"
#include "core/taxheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx {

using xb::Value;

namespace {

// The city a firm without a jurisdiction city is taken to be in.
constexpr const char* kDefaultCity = "MUMBAI";

// Trailing or leading spaces don't matter here: " 0 " and "   " both count.
bool blankOrZero(const std::string& s) { return xb::alltrim(s).empty() || xb::alltrim(s) == "0"; }
bool blank(const std::string& s) { return xb::alltrim(s).empty(); }
// True when the trimmed, upper-cased MVL is "K"; several firm values below depend on this edition.
bool editionK() { return xb::upper(xb::alltrim(rs::MVL.text())) == "K"; }

}  // namespace

// Declares each firm run-state name as a public with its starting value. copyFirmRow,
// deriveFirmSwitches and readPrinterTable overwrite many of these values later.
void declareFirmRunState() {
    auto pub = [](const char* name, Value v) { xb::declarePublic(name, std::move(v)); };
    auto text = [&](const char* name, const char* v) { pub(name, Value::str(v)); };

    // Mode, folders and user that firm opening reads.
    text("XVN", "0");
    text("CW", "0");
    text("C_LINE", "");
    text("EXEPART", " ");
    text("TFIRMS", "");
    text("MUCODE", " ");
    text("ZQTYFLG", "");
    pub("L_NET", Value::logic(false));
    text("ZDI", "");
    text("YDI", "");
    text("XDI", "");
    text("C_ZDI", "");
    text("O_DI", " ");
    text("MVL", "A");
    text("MVL0", " ");
    text("MVL00", " ");
    text("NMVL0", " ");
    text("O_PRG", "0");
    text("W_PTR", " ");
    text("YER", "");

    // Firm.
    text("U_XVN", "");
    text("O_XVN", "0");
    pub("I__REC", Value::num(0));
    text("CN", "                  ");
    for (const char* n : {"CN1", "CN2", "CN3", "CN4", "CN5", "CN6", "CN9", "CN10", "CN11"}) text(n, "");
    pub("DATE1", Value::date(0));
    pub("DATE2", Value::date(0));
    text("MDI", "");
    for (const char* n : {"CCH1",  "CCH2",   "CCH3",      "CCH4",    "MCHL1",   "MCHL2",    "PW1",      "PW2",
                          "TH1",   "MVLX",   "MVLX1",     "MZFORM",  "MCHEAD",  "MRST",     "M_RO",     "PFREE",
                          "PMANF", "MDINEX", "MCUSTCODE", "MFI_PAN", "MFI_TDS", "MFI_CID1", "MFI_CID2", "MFI_WARN"})
        text(n, " ");
    pub("INS", Value::logic(false));
    // Starts at the same limit that copyFirmRow falls back to when the firm gives none.
    pub("MFI_CASHL", Value::num(kDefaultCashLimit));
    text("MF_TYPE", " ");
    text("MFCODE", " ");
    text("XBWT", " ");
    pub("TEARLN", Value::num(0));
    pub("TEARDN", Value::num(0));
    pub("QDBL", Value::num(0));
    pub("N_XVN", Value::array());
    pub("F_XVN", Value::array());
    for (const char* n : {"MTRADE", "MPAL", "M_BS", "M_HEADS", "M_FIXED", "ASRS"}) text(n, "");
    pub("M_SALES", Value::array());
    pub("M_PURCH", Value::array());
    pub("G_TYPE", Value::array());
    text("DATELOG", "");
    text("P_BACKUP", "");
    text("M_MOVE", "0");
    text("M_SELECT", "0");
    text("M_DISABLE", "0");
    pub("MOVEFLG", Value::logic(false));

    // Firm switches.
    for (const char* n : {"F_GSTSYS", "F_HSN", "F_BNO", "F_UPDT", "F_GRP", "F_LPUR", "F_EXPY", "F_STKDT", "F_LPT",
                          "F_ASKPRN", "F_EDITOR"})
        text(n, "0");
    text("F_UNIT", " ");
    text("F_HEADS", "");
    pub("F_BEEP", Value::num(0));
    pub("F_IRN", Value::logic(false));
    pub("F_NOTSTK", Value::logic(false));
    for (const char* n : {"I_STK", "I_VREF", "I_SDIS", "I_PDIS", "I_FORM", "I_PUR", "I_BGC", "I_SELF", "I_SCRL",
                          "I_IND", "I_LOT", "I_COSTC", "I_SDTL", "I_SPV"})
        text(n, "0");
    for (const char* n : {"IRPT", "IPASS", "IPURP", "I_GOD", "I_SALE", "I_SALM", "I_PART", "I_PROD"}) text(n, "N");
    pub("B_DEC", Value::num(0));
    // These defaults match what deriveFirmSwitches produces for a firm with no bar-code decimals.
    text("B_PIC", "99999999");
    text("B_PIC0", "'99999'");

    // Printing.
    text("MPRINTER", "lpt1");
    text("P_LPT", "lpt1");
    text("PRNTYPE", "0");
    text("PRNNAME", "");
    text("MPRNCODES", "");
    text("PRNCODE", "");
    text("MPORT", "");
    text("MPFONT", "0");
    // Matches the 60 lines readPrinterTable sets for any printer type other than "1".
    pub("PGBREAK", Value::num(60));
    text("PDFDRIVER", "");
    text("PDFTYPE", "0");
    text("PDFNAME", " ");
    text("MFNAME", "");
    pub("LASERPRN", Value::logic(false));
    pub("NOEJECT", Value::logic(false));
    text("HEADFLG", "0");
    text("ITEMHEAD", "     ");
    pub("LMARGIN", Value::logic(false));
    pub("LDSTRIKE", Value::logic(false));
    pub("PT0", Value::num(1));
    pub("MFLN", Value::num(36));
    pub("SCN1", Value::logic(false));
    pub("ABT1", Value::logic(false));
    pub("ABT", Value::logic(false));
    text("PCONTROL", "0");
    pub("HPN1", Value::logic(true));
}

void copyFirmRow() {
    // Every value below comes from the current row of the selected sysmain table, so sysmain must
    // stand on the firm's row.
    rs::CN.set(xb::Value::str(ftext("VV")));
    rs::CN1.set(xb::Value::str(ftext("VV1")));
    rs::DATE1.set(xb::fieldGet("SD"));
    rs::DATE2.set(xb::fieldGet("ED"));
    rs::MDI.set(xb::Value::str(ftext("DI")));
    // XDI is the data root plus the trimmed DI, so DI "F23 " gives "...\F23", while MDI keeps DI
    // as read.
    rs::XDI.set(xb::Value::str(folders::zdi() + "\\" + xb::alltrim(ftext("DI"))));
    const std::pair<const char*, const xb::Var*> lines[] = {
        {"MCN2", &rs::CN2}, {"MCN3", &rs::CN3}, {"MCN4", &rs::CN4},   {"MCN5", &rs::CN5},
        {"MCN6", &rs::CN6}, {"MCN9", &rs::CN9}, {"MCN10", &rs::CN10}, {"MCN11", &rs::CN11}};
    for (const auto& [field, var] : lines) var->set(Value::str(ftext(field)));
    // MCN12 and MCN13 go to the PW1 and PW2 variables rather than to the CN series.
    rs::PW1.set(xb::Value::str(ftext("MCN12")));
    rs::PW2.set(xb::Value::str(ftext("MCN13")));
    rs::CCH2.set(xb::Value::str(ftext("CH2")));
    rs::CCH3.set(xb::Value::str(ftext("CH3")));
    rs::CCH4.set(xb::Value::str(ftext("CH4")));
    xb::assignMemvar("CCH1", Value::str("s"));  // the sales prefix of bottom rows and saved heads
    rs::MCHL1.set(xb::Value::str(ftext("CHL1")));
    rs::MCHL2.set(xb::Value::str(ftext("CHL2")));
    rs::MDINEX.set(xb::Value::str(ftext("DINEX")));
    rs::MCHEAD.set(xb::Value::str(ftext("CHEAD")));
    rs::MVLX.set(xb::Value::str(ftext("CLIENT")));
    rs::MZFORM.set(xb::Value::str(ftext("ZFORM")));
    std::string variant = ftext("XCLI");
    // In edition K, a ZQTYFLG of "noqty" in any case replaces the XCLI value with "q".
    if (editionK() && xb::lower(xb::alltrim(rs::ZQTYFLG.text())) == "noqty") variant = "q";
    rs::MVLX1.set(xb::Value::str(variant));
    const std::string city = ftext("XCITY");
    // A blank city becomes kDefaultCity. INS is true only when the trimmed, upper-cased city is
    // "BHARAT".
    rs::TH1.set(xb::Value::str(blank(city) ? std::string(kDefaultCity) : city));
    rs::INS.set(Value::logic(xb::upper(xb::alltrim(city)) == "BHARAT"));
    rs::MRST.set(xb::Value::str(ftext("RST")));
    rs::M_RO.set(xb::Value::str(ftext("RO")));
    rs::PFREE.set(xb::Value::str(ftext("FREE")));
    rs::PMANF.set(xb::Value::str(ftext("MANF")));
    // I_PROD is "Y" only when MANF reads exactly "0".
    rs::I_PROD.set(xb::Value::str(ftext("MANF") == "0" ? "Y" : "N"));
    // The firm type is taken only in edition K; other editions get a blank.
    rs::MF_TYPE.set(xb::Value::str(editionK() ? ftext("FTYPE") : std::string(" ")));
    const std::string bwt = ftext("BWT");
    rs::XBWT.set(xb::Value::str(blank(bwt) ? std::string("0") : bwt));
    const std::string fcode = ftext("FCODE");
    rs::MFCODE.set(xb::Value::str(fcode));
    // FCODE always sets MFCODE and NMVL0. MVL0 takes it only when MVL0 is still blank, so an
    // earlier value is kept.
    rs::NMVL0.set(xb::Value::str(fcode));
    if (blank(rs::MVL0.text())) rs::MVL0.set(xb::Value::str(fcode));
    const double trln = xb::fieldGet("TRLN").n(), trdn = xb::fieldGet("TRDN").n();
    rs::TEARLN.set(Value::num(trln));
    // A zero TRDN falls back to TRLN: TRLN 40 and TRDN 0 give 40 for both.
    rs::TEARDN.set(Value::num(trdn == 0 ? trln : trdn));
    // O_XVN keeps the previous-year letter as read, which previousYearFolder also reads from VN1.
    rs::O_XVN.set(xb::Value::str(ftext("VN1")));
    rs::MFI_PAN.set(xb::Value::str(ftext("FI_PAN")));
    rs::MFI_TDS.set(xb::Value::str(ftext("FI_TDS")));
    rs::MFI_CID1.set(xb::Value::str(ftext("FI_CID1")));
    rs::MFI_CID2.set(xb::Value::str(ftext("FI_CID2")));
    // The stock warning on sale lines: "1" warns when a line takes more than the stock holds.
    rs::MFI_WARN.set(xb::Value::str(xb::fieldPos("FI_WARN") > 0 ? ftext("FI_WARN") : std::string(" ")));
    rs::MCUSTCODE.set(xb::Value::str(ftext("CUSTCODE")));
    // The cash-receipt limit of the PAN question: the firm's own, else the statutory 200,000.
    const double cashLimit = xb::fieldPos("FI_CASHL") > 0 ? xb::fieldGet("FI_CASHL").n() : 0;
    rs::MFI_CASHL.set(Value::num(cashLimit > 0 ? cashLimit : kDefaultCashLimit, 2));
}

void deriveFirmSwitches() {
    // Optional-field passwords: the firm's digit, else what the environment gave.
    const std::string fipass = ftext("FIPASS");
    // A non-blank, non-zero FIPASS wins, trimmed. Otherwise the earlier IPASS is kept only if it
    // is "1", "2" or "3", so "5" becomes "0".
    if (blankOrZero(fipass)) {
        const std::string env = xb::alltrim(rs::IPASS.text());
        rs::IPASS.set(xb::Value::str(env == "1" || env == "2" || env == "3" ? env : std::string("0")));
    } else {
        rs::IPASS.set(xb::Value::str(xb::alltrim(fipass)));
    }
    // Stock edition letter.
    const std::string fstk = ftext("FSTK");
    // Runs only when FSTK is set and MVL00 isn't "M": FSTK "1" gives "G" and any other value gives
    // a blank.
    if (!blank(fstk) && rs::MVL00.text() != "M") rs::MVL00.set(xb::Value::str(fstk == "1" ? "G" : " "));

    // Maps a field to "N" when it is blank or "0", and to "Y" otherwise.
    auto yesNo = [](const char* field, const xb::Var& var) {
        var.set(Value::str(blankOrZero(ftext(field)) ? "N" : "Y"));
    };
    yesNo("FIPURP", rs::IPURP);
    yesNo("FI_GOD", rs::I_GOD);
    yesNo("FI_SALE", rs::I_SALE);
    yesNo("FI_SALM", rs::I_SALM);
    yesNo("FI_PART", rs::I_PART);
    const std::string mvlx = xb::alltrim(rs::MVLX.text());
    // This override must come after the yesNo calls, or FI_GOD would overwrite it. MVLX "I", "V"
    // or "H", or MVLX1 "c", forces I_GOD to "Y".
    if (mvlx == "I" || mvlx == "V" || mvlx == "H" || xb::alltrim(rs::MVLX1.text()) == "c")
        rs::I_GOD.set(xb::Value::str("Y"));

    const std::string fistk = ftext("FI_STK");
    // A blank or "0" FI_STK gives "0"; any other value keeps the field text as read.
    rs::I_STK.set(xb::Value::str(blankOrZero(fistk) ? std::string("0") : fistk));

    // Only a blank becomes "0"; any other text, "0" included, is stored as read, untrimmed.
    auto orZero = [](const char* field, const xb::Var& var) {
        const std::string v = ftext(field);
        var.set(Value::str(blank(v) ? std::string("0") : v));
    };
    orZero("FI_VREF", rs::I_VREF);
    orZero("FI_SDIS", rs::I_SDIS);
    orZero("FI_PDIS", rs::I_PDIS);
    orZero("FI_FORM", rs::I_FORM);
    orZero("FI_PBPS", rs::I_PUR);
    orZero("FI_BGC", rs::I_BGC);
    orZero("FI_SELF", rs::I_SELF);
    orZero("FI_SCRL", rs::I_SCRL);
    orZero("FI_IND", rs::I_IND);
    orZero("FI_LOT", rs::I_LOT);
    orZero("FI_COSTC", rs::I_COSTC);
    // I_SDTL is always "0", whatever the firm row holds.
    rs::I_SDTL.set(xb::Value::str("0"));
    const std::string sldt = ftext("FI_SLDT");
    // A blank FI_SLDT gives "0" in edition K and "1" in the other editions.
    rs::I_SPV.set(xb::Value::str(blank(sldt) ? std::string(editionK() ? "0" : "1") : sldt));
    orZero("FI_UPDT", rs::F_UPDT);
    orZero("FI_GRP", rs::F_GRP);
    orZero("FI_LPUR", rs::F_LPUR);
    orZero("EXPY", rs::F_EXPY);
    orZero("STK_DT", rs::F_STKDT);
    const std::string unit = ftext("FI_UNIT");
    // A blank FI_UNIT defaults to "YNNNN".
    rs::F_UNIT.set(xb::Value::str(blank(unit) ? std::string("YNNNN") : unit));

    // Bar-code decimals and pictures.
    const int dec = blankOrZero(ftext("FI_BARD")) ? 0 : 2;
    rs::B_DEC.set(Value::num(dec));
    std::string pic = "99999999";
    if (dec > 0) pic[size_t(8 - dec - 1)] = '.';
    rs::B_PIC.set(xb::Value::str(pic));
    rs::B_PIC0.set(xb::Value::str(dec == 0 ? std::string("'99999'") : "'" + pic + "'"));

    // Printer port.
    const std::string lpt = ftext("FI_LPT");
    const std::string l = xb::alltrim(lpt);
    // FI_LPT "1" selects lpt2, "2" selects lpt3, and anything else lpt1. F_LPT keeps the field
    // text, or "0" when it is blank or zero.
    rs::P_LPT.set(xb::Value::str(l == "1" ? "lpt2" : l == "2" ? "lpt3" : "lpt1"));
    rs::F_LPT.set(xb::Value::str(blankOrZero(lpt) ? std::string("0") : lpt));

    const std::string bno = ftext("FI_BNO");
    rs::F_BNO.set(xb::Value::str(blankOrZero(bno) ? std::string("0") : bno));
    rs::F_HEADS.set(xb::Value::str(ftext("FI_HEADS")));
    orZero("GSTSYSTEM", rs::F_GSTSYS);
    orZero("HSNSYSTEM", rs::F_HSN);
    orZero("COMPFIRM", rs::F_COMP);  // "1" a composition firm
    // Non-numeric text gives 0 through atof, and "3 " gives 3.
    rs::F_BEEP.set(Value::num(std::atof(xb::alltrim(ftext("FI_BEEP")).c_str())));
    rs::F_ASKPRN.set(xb::Value::str(ftext("ASKPRN")));
    orZero("EDITOR", rs::F_EDITOR);
    // F_IRN is always true after deriving, whatever the firm row holds.
    rs::F_IRN.set(Value::logic(true));
}

}  // namespace kx
