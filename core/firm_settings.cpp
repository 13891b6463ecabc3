// The firm's settings in the run state: the defaults, the firm row copied in and the switches
// derived from it.
#include <cstdlib>

#include "core/firm.h"
#include "core/firm_internal.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx {

using firm::ftext;
using firm::vset;
using firm::vsetText;
using firm::vtext;
using xb::Value;

namespace {

// The city a firm without a jurisdiction city is taken to be in.
constexpr const char* kDefaultCity = "MUMBAI";

bool blankOrZero(const std::string& s) { return xb::alltrim(s).empty() || xb::alltrim(s) == "0"; }
bool blank(const std::string& s) { return xb::alltrim(s).empty(); }
bool editionK() { return xb::upper(xb::alltrim(vtext("MVL"))) == "K"; }

}  // namespace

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
    for (const char* n : {"CCH1", "CCH2", "CCH3", "CCH4", "MCHL1", "MCHL2", "PW1", "PW2", "TH1", "MVLX",
                          "MVLX1", "MZFORM", "MCHEAD", "MRST", "M_RO", "PFREE", "PMANF", "MDINEX",
                          "MCUSTCODE", "MFI_PAN", "MFI_TDS", "MFI_CID1", "MFI_CID2"})
        text(n, " ");
    pub("INS", Value::logic(false));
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
    for (const char* n : {"F_GSTSYS", "F_HSN", "F_BNO", "F_UPDT", "F_GRP", "F_LPUR", "F_EXPY", "F_STKDT",
                          "F_LPT", "F_ASKPRN", "F_EDITOR"})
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
    vsetText("CN", ftext("VV"));
    vsetText("CN1", ftext("VV1"));
    vset("DATE1", xb::fieldGet("SD"));
    vset("DATE2", xb::fieldGet("ED"));
    vsetText("MDI", ftext("DI"));
    vsetText("XDI", firm::zdi() + "\\" + xb::alltrim(ftext("DI")));
    for (int i : {2, 3, 4, 5, 6, 9, 10, 11}) vsetText("CN" + std::to_string(i), ftext("MCN" + std::to_string(i)));
    vsetText("PW1", ftext("MCN12"));
    vsetText("PW2", ftext("MCN13"));
    vsetText("CCH2", ftext("CH2"));
    vsetText("CCH3", ftext("CH3"));
    vsetText("CCH4", ftext("CH4"));
    vsetText("MCHL1", ftext("CHL1"));
    vsetText("MCHL2", ftext("CHL2"));
    vsetText("MDINEX", ftext("DINEX"));
    vsetText("MCHEAD", ftext("CHEAD"));
    vsetText("MVLX", ftext("CLIENT"));
    vsetText("MZFORM", ftext("ZFORM"));
    std::string variant = ftext("XCLI");
    if (editionK() && xb::lower(xb::alltrim(vtext("ZQTYFLG"))) == "noqty") variant = "q";
    vsetText("MVLX1", variant);
    const std::string city = ftext("XCITY");
    vsetText("TH1", blank(city) ? std::string(kDefaultCity) : city);
    vset("INS", Value::logic(xb::upper(xb::alltrim(city)) == "BHARAT"));
    vsetText("MRST", ftext("RST"));
    vsetText("M_RO", ftext("RO"));
    vsetText("PFREE", ftext("FREE"));
    vsetText("PMANF", ftext("MANF"));
    vsetText("I_PROD", ftext("MANF") == "0" ? "Y" : "N");
    vsetText("MF_TYPE", editionK() ? ftext("FTYPE") : std::string(" "));
    const std::string bwt = ftext("BWT");
    vsetText("XBWT", blank(bwt) ? std::string("0") : bwt);
    const std::string fcode = ftext("FCODE");
    vsetText("MFCODE", fcode);
    vsetText("NMVL0", fcode);
    if (blank(vtext("MVL0"))) vsetText("MVL0", fcode);
    const double trln = xb::fieldGet("TRLN").n(), trdn = xb::fieldGet("TRDN").n();
    vset("TEARLN", Value::num(trln));
    vset("TEARDN", Value::num(trdn == 0 ? trln : trdn));
    vsetText("O_XVN", ftext("VN1"));
    vsetText("MFI_PAN", ftext("FI_PAN"));
    vsetText("MFI_TDS", ftext("FI_TDS"));
    vsetText("MFI_CID1", ftext("FI_CID1"));
    vsetText("MFI_CID2", ftext("FI_CID2"));
    vsetText("MCUSTCODE", ftext("CUSTCODE"));
}

void deriveFirmSwitches() {
    // Optional-field passwords: the firm's digit, else what the environment gave.
    const std::string fipass = ftext("FIPASS");
    if (blankOrZero(fipass)) {
        const std::string env = xb::alltrim(vtext("IPASS"));
        vsetText("IPASS", env == "1" || env == "2" || env == "3" ? env : std::string("0"));
    } else {
        vsetText("IPASS", xb::alltrim(fipass));
    }
    // Stock edition letter.
    const std::string fstk = ftext("FSTK");
    if (!blank(fstk) && vtext("MVL00") != "M") vsetText("MVL00", fstk == "1" ? "G" : " ");

    auto yesNo = [](const char* field, const char* var) { vsetText(var, blankOrZero(ftext(field)) ? "N" : "Y"); };
    yesNo("FIPURP", "IPURP");
    yesNo("FI_GOD", "I_GOD");
    yesNo("FI_SALE", "I_SALE");
    yesNo("FI_SALM", "I_SALM");
    yesNo("FI_PART", "I_PART");
    const std::string mvlx = xb::alltrim(vtext("MVLX"));
    if (mvlx == "I" || mvlx == "V" || mvlx == "H" || xb::alltrim(vtext("MVLX1")) == "c") vsetText("I_GOD", "Y");

    const std::string fistk = ftext("FI_STK");
    vsetText("I_STK", blankOrZero(fistk) ? std::string("0") : fistk);

    auto orZero = [](const char* field, const char* var) {
        const std::string v = ftext(field);
        vsetText(var, blank(v) ? std::string("0") : v);
    };
    orZero("FI_VREF", "I_VREF");
    orZero("FI_SDIS", "I_SDIS");
    orZero("FI_PDIS", "I_PDIS");
    orZero("FI_FORM", "I_FORM");
    orZero("FI_PBPS", "I_PUR");
    orZero("FI_BGC", "I_BGC");
    orZero("FI_SELF", "I_SELF");
    orZero("FI_SCRL", "I_SCRL");
    orZero("FI_IND", "I_IND");
    orZero("FI_LOT", "I_LOT");
    orZero("FI_COSTC", "I_COSTC");
    vsetText("I_SDTL", "0");
    const std::string sldt = ftext("FI_SLDT");
    vsetText("I_SPV", blank(sldt) ? std::string(editionK() ? "0" : "1") : sldt);
    orZero("FI_UPDT", "F_UPDT");
    orZero("FI_GRP", "F_GRP");
    orZero("FI_LPUR", "F_LPUR");
    orZero("EXPY", "F_EXPY");
    orZero("STK_DT", "F_STKDT");
    const std::string unit = ftext("FI_UNIT");
    vsetText("F_UNIT", blank(unit) ? std::string("YNNNN") : unit);

    // Bar-code decimals and pictures.
    const int dec = blankOrZero(ftext("FI_BARD")) ? 0 : 2;
    vset("B_DEC", Value::num(dec));
    std::string pic = "99999999";
    if (dec > 0) pic[size_t(8 - dec - 1)] = '.';
    vsetText("B_PIC", pic);
    vsetText("B_PIC0", dec == 0 ? std::string("'99999'") : "'" + pic + "'");

    // Printer port.
    const std::string lpt = ftext("FI_LPT");
    const std::string l = xb::alltrim(lpt);
    vsetText("P_LPT", l == "1" ? "lpt2" : l == "2" ? "lpt3" : "lpt1");
    vsetText("F_LPT", blankOrZero(lpt) ? std::string("0") : lpt);

    const std::string bno = ftext("FI_BNO");
    vsetText("F_BNO", blankOrZero(bno) ? std::string("0") : bno);
    vsetText("F_HEADS", ftext("FI_HEADS"));
    orZero("GSTSYSTEM", "F_GSTSYS");
    orZero("HSNSYSTEM", "F_HSN");
    vset("F_BEEP", Value::num(std::atof(xb::alltrim(ftext("FI_BEEP")).c_str())));
    vsetText("F_ASKPRN", ftext("ASKPRN"));
    orZero("EDITOR", "F_EDITOR");
    vset("F_IRN", Value::logic(true));
}

}  // namespace kx
