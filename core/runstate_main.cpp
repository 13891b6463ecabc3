// The main program's run state with its start-up defaults. Colours, keys, screen and the fixed
// texts are declared by declareRunState (core/runstate.cpp).
#include "core/runstate_main.h"
#include "runtime/vars/memvar.h"

namespace kx {

// Every default goes through the lambdas below, and they all end in one xb::declarePublic call per
// name, so a name listed in a group gets exactly the value given for that group.
void declareMainRunState() {
    using xb::Value;
    // pub hands each name and value to xb::declarePublic; text, texts, logics and arrays are thin
    // wrappers over it.
    auto pub = [](const char* name, Value v) { xb::declarePublic(name, std::move(v)); };
    auto text = [&](const char* name, const char* v) { pub(name, Value::str(v)); };
    // texts gives every name in the list the same text: the eight I_ flags, for example, all start
    // as "N".
    auto texts = [&](std::initializer_list<const char*> names, const char* v) {
        for (const char* n : names) text(n, v);
    };
    // logics does the same for logical defaults, one Value::logic per name.
    auto logics = [&](std::initializer_list<const char*> names, bool v) {
        for (const char* n : names) pub(n, Value::logic(v));
    };
    // arrays declares each name as an empty array value, not as text.
    auto arrays = [&](std::initializer_list<const char*> names) {
        for (const char* n : names) pub(n, Value::array());
    };

    // Program identity (MAIN fills them from the environment and the edition).
    text("MVL", "A");
    // MVL0 and MVL00 start as one space, not as empty text like P_VER.
    text("MVL0", " ");
    text("MVL00", " ");
    text("APPTYPE", "eaa");
    pub("TNODC", Value::num(2));
    text("TPIC", "9999999.99");
    // TPIC0 holds the same picture text as TPIC, written between single quotes.
    text("TPIC0", "'9999999.99'");
    text("THR", "asub");
    text("P_VER", "");
    text("P_VER2", "100010");
    text("CMP", "0");

    // Folders.
    texts({"C_ZDI", "ZDI", "YDI", "XDI"}, "");
    text("O_DI", " ");
    text("MPATH", "");
    text("M_UNODE", " ");

    // Mode and hand-over.
    text("D_T", "N");
    // MVL, L_NET, O_PRG, the folders ZDI, YDI and XDI, DATE1, DATE2, F_BNO and MVLX1 get the same
    // defaults here as in declareLibRunState, so their start values are the same whichever of the
    // two runs first.
    pub("L_NET", Value::logic(false));
    pub("L_WIN", Value::logic(true));
    text("C_LINE", "");
    text("OF0", "A");
    text("EXEPART", " ");
    text("ZQTYFLG", "");
    text("DENTRY", "");
    text("REFLAG", "x");
    text("CW", "0");
    text("O_PRG", "0");
    text("X_CL", "N");
    // These eight flags all start as "N", while the Z_ rights below start as "Y".
    texts({"IRPT", "IPASS", "IPURP", "I_GOD", "I_SALE", "I_SALM", "I_PART", "I_PROD"}, "N");
    pub("M_MON", Value::logic(true));
    pub("HPN1", Value::logic(true));
    pub("OPN", Value::logic(false));
    text("VNC", "bbbb");
    pub("FND0", Value::logic(false));
    text("YER", "");
    text("MPRG", "");
    text("M_PX2", " ");
    logics({"ONCE1", "ONCE2", "ONCE3"}, false);

    // User.
    text("MUCODE", " ");
    pub("YES", Value::logic(false));
    pub("TRIAL", Value::num(0));
    text("TFIRMS", "");
    text("TRIGHT", " ");
    text("TENTRY", "   ");
    // Each of these eighteen rights starts as "Y".
    texts({"Z_ADD", "Z_DEL", "Z_PRN", "Z_RATE", "Z_STK", "Z_NEXT", "Z_CHAL", "Z_CRED", "Z_ACC", "Z_ITM", "Z_DLR",
           "Z_CHG", "Z_PROF", "Z_COST", "Z_DIS", "Z_PAID", "Z_ALLOW", "Q_ALLOW"},
          "Y");
    // TODAYDT starts as five spaces of text, not as a date value like DATE1.
    texts({"Z_BIL", "Z_PUR", "Z_VOU", "Z_SVOU", "Z_HIDE", "TODAYDT"}, "     ");
    texts({"Z_DATE1", "Z_DATE2"}, "");
    texts({"SAL_F", "PUR_F", "VOU_F", "STK_F", "COL_F", "ORD_F", "HIDE_F"}, "");

    // Firm.
    text("XVN", "0");
    text("U_XVN", "");
    text("O_XVN", "0");
    pub("I__REC", Value::num(0));
    // CN starts as eighteen spaces, while CN1 to CN11 start empty.
    text("CN", "                  ");
    texts({"CN1", "CN2", "CN3", "CN4", "CN5", "CN6", "CN7", "CN8", "CN9", "CN10", "CN11"}, "");
    pub("DATE1", Value::date(0));
    pub("DATE2", Value::date(0));
    text("MDI", "");
    texts({"CCH1",  "CCH2",   "CCH3",   "CCH4", "MCHL1", "MCHL2", "PW1",   "PW2",     "TH1",    "MVLX",
           "MVLX1", "MZFORM", "MCHEAD", "MRST", "M_RO",  "PFREE", "PMANF", "MF_TYPE", "MFCODE", "XBWT"},
          " ");
    pub("INS", Value::logic(false));
    pub("TEARLN", Value::num(0));
    pub("TEARDN", Value::num(0));
    pub("QDBL", Value::num(0));
    // These five are arrays from the start, so code that indexes them finds an array value, not
    // text.
    arrays({"N_XVN", "F_XVN", "M_SALES", "M_PURCH", "G_TYPE"});
    texts({"MTRADE", "MPAL", "M_BS", "M_HEADS", "M_FIXED", "ASRS"}, "");
    text("DATELOG", "");
    text("P_BACKUP", "");
    // The three M_ switches start as the text "0", not the number 0.
    texts({"M_MOVE", "M_SELECT", "M_DISABLE"}, "0");

    // Firm switches.
    texts({"F_GSTSYS", "F_HSN", "F_BNO", "F_UPDT", "F_GRP", "F_LPUR", "F_EXPY", "F_STKDT", "F_LPT", "F_ASKPRN",
           "F_EDITOR", "F_COMP"},
          "0");
    text("F_UNIT", " ");
    text("F_HEADS", "");
    pub("F_IRN", Value::logic(false));
    pub("F_NOTSTK", Value::logic(false));
    texts({"I_STK", "I_VREF", "I_SDIS", "I_PDIS", "I_FORM", "I_PUR", "I_BGC", "I_SELF", "I_SCRL", "I_IND", "I_LOT",
           "I_COSTC", "I_SDTL", "I_SPV"},
          "0");

    // Printing.
    text("MPRINTER", "lpt1");
    text("P_LPT", "lpt1");
    text("PRNTYPE", "0");
    text("PRNNAME", "");
    text("MPRNCODES", "");
    text("MPFONT", "0");
    // PGBREAK and MFLN are numbers (60 and 36), while their neighbours are texts.
    pub("PGBREAK", Value::num(60));
    text("PDFDRIVER", "");
    text("PDFTYPE", "0");
    text("PDFNAME", " ");
    text("MFNAME", "");
    // These six printing flags all start false.
    logics({"LASERPRN", "NOEJECT", "LMARGIN", "LDSTRIKE", "SCN1", "ABT1"}, false);
    text("HEADFLG", "0");
    text("ITEMHEAD", "     ");
    pub("PT0", Value::num(1));
    pub("MFLN", Value::num(36));
    text("PCONTROL", "0");

    // Numbers.
    pub("ZERO1", Value::num(0));
    // QMAX holds 9999999999.99, ten whole digits and two decimals.
    pub("QMAX", Value::num(9999999999.99, 2));
    text("MCURRF", "0");
    pub("MCURRN", Value::num(1));
    pub("H_FIX", Value::num(0));
    pub("B_35", Value::num(0));
    pub("MFBR", Value::num(0));
    pub("B_DEC", Value::num(0));
    text("B_PIC", "99999999");
    // B_PIC0 is a quoted picture text like TPIC0, and it holds five nines where B_PIC holds eight.
    text("B_PIC0", "'99999'");

    // Tax and documents.
    texts({"MTDSHEAD", "MTCSHEAD"}, "     ");
    // There is no helper for groups of numbers, so this loop declares each of the four as the
    // number 0.
    for (const char* n : {"MTDSRATE", "MTDSAMT", "MTCSRATE", "MTCSAMT"}) pub(n, Value::num(0));
    text("GST_SEC", "");
    texts({"MPVAT", "MDOCTYPE", "MPTYPE"}, "0");
    texts({"P_SALEF", "P_PURF"}, "");
    text("A_OLDGST", "");
    pub("FCHARG3", Value::logic(false));

    // Audit.
    arrays({"LOGLINES"});

    // Report selection.
    texts({"AREA_S", "CUST_S", "SCHD_S", "COMP_S", "ITEM_S", "MKTG_S", "MCTY_S", "MCTY1_S", "GRP1_S", "GRP2_S",
           "COMP_G", "COMP_I", "DIST_C", "TYPE_C", "TR_C",   "UPD_B",  "UPD_C",  "UPD_D",   "COMP_D", "BR_1",
           "BR_2",   "BR_3",   "DR_1",   "DR_2",   "SR_1",   "SM_1",   "AR_1",   "CS_1",    "OP_1",   "PIGP0_"},
          "");
    texts({"M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8"}, " ");
    texts({"SALEFILT", "PURFILT", "MASTFILT", "ITEMFILT", "VOUFILT", "SVOUFILT"}, "");
    // Each of the four MRP5 record counters starts at 0, and their YN0 partners start empty.
    for (const char* n : {"MRP5X_REC", "MRP5Y_REC", "MRP5Z_REC", "MRP5N_REC"}) pub(n, Value::num(0));
    texts({"MRP5X_YN0", "MRP5Y_YN0", "MRP5Z_YN0", "MRP5N_YN0"}, "");

    // Entry work.
    text("I_NAME", "");
    // These six entry lists are arrays.
    arrays({"I_CODE", "I_QTY", "L_DC", "U_SPLG", "ACC_SCH", "ABANK"});
    text("EMP_C", "");
    texts({"AA_BBN", "CO", "FL", "MBILL", "P_QPORT0", "QPORT0", "MGTY", "NFIRMS", "P_ACTS"}, " ");
    text("Q_PF", "*");
    // These five entry flags all start false.
    logics({"U_BX", "FMAKE", "E_QTY", "P_COND", "P_PTR"}, false);
    text("OFBIC", "");
    text("YONC", "B");
    // KVAL5 starts at -4, SMAIN true and PH401 1.
    pub("KVAL5", Value::num(-4));
    pub("SMAIN", Value::logic(true));
    pub("PH401", Value::num(1));
    text("I_BOTT", "");
    text("QQ", "N");
    texts({"P_MECH", "P_TVEH", "P_JOB", "P_VEHNO", "P_CHASS", "P_WARR", "P_JOBDT", "P_DRIV", "P_TRUCK", "P_TOCITY",
           "P_KHALL", "P_FROMCITY", "P_CHLNNO", "P_SLIP"},
          "");
}

}  // namespace kx
