// The GSTR-1 run's fixture: a sales firm with the shipped layout and JSON template rows of GSTR-1,
// the converters' drive mapped, and sale bills of one goods head.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "r1_fixture.h"
#include "returns/gstr1.h"
#include "returns/gstr1files.h"
#include "runtime/sys/paths.h"
#include "unit/select/sales_fixture.h"

namespace r1test {

// Builds on the sales firm so that every test starts with the GSTR-1 layout, the version 3 JSON
// template rows, and two parties. R0000 is a buyer with a GSTIN and U2HOM is one without. Files
// are reached on the host through out() and read(). The fixture's helpers work on whichever table
// sel() last chose, so each helper selects its table before writing.
class Gstr1Run : public seltest::SalesFirm {
protected:
    using Value = xb::Value;

    void SetUp() override {
        SalesFirm::SetUp();
        // The run writes to C:\OUT and install() puts programs under prog. With KX_DRIVE_C
        // pointing C: at dir_, both folders are what C:\OUT and C_ZDI's C:\PROG resolve to.
        std::filesystem::create_directories(dir_ / "out");
        std::filesystem::create_directories(dir_ / "prog");
        set("C_ZDI", "C:\\PROG");
        ::setenv("KX_STANDIN_LOG", (dir_ / "standin.log").c_str(), 1);
        ::setenv("KX_DRIVE_C", dir_.c_str(), 1);  // the converters see the same drive
        set("FGSTIN", "27AAAPD1234D1ZK");
        set("HOMSTATE", "R");
        set("MHEAD", "2");
        set("MVERSION", "3");
        set("HSUMM", "2");
        set("MCHARS", "&,.+*%!'()\\/-:\"");
        xb::assignMemvar("MHSNSIZE", Value::num(8));
        xb::assignMemvar("SRSFLAG", Value::logic(false));
        // Each shipped layout cell becomes one gstr1h row. Cells meant for the workbook only are
        // marked with HEAD "E"; the rest have HEAD blank.
        makeTable("gstr1h");
        for (const kx::R1Cell& c : r1test::shippedLayout())
            addRow({{"MREPORT", Value::str("GSTR1")},
                    {"SREPORT", Value::str(c.section)},
                    {"SUBPART", Value::str(c.subpart)},
                    {"ROWNO", Value::num(c.rowNo)},
                    {"COLSEQ", Value::num(c.colSeq)},
                    {"COLNO", Value::num(c.colNo)},
                    {"SIZE", Value::num(c.size)},
                    {"DEC", Value::num(c.dec)},
                    {"VALTYPE", Value::str(c.valType)},
                    {"CONTENT", Value::str(c.content)},
                    {"HEAD", Value::str(c.excelOnly ? "E" : "")}});
        makeTable("jsondbf");
        // Only the version 3 rows are loaded, matching MVERSION above. A run under any other
        // version finds no template rows, and FaultyTemplateKeepsTheCsvFiles relies on that.
        for (const kx::JsonTemplateRow& r : r1test::shippedTemplate("3")) {
            // Template flags are stored as "Y" for yes and an empty string for no.
            auto yes = [](bool b) { return Value::str(b ? "Y" : ""); };
            addRow({{"VERSION", Value::str(r.version)},
                    {"MREPORT", Value::str(r.report)},
                    {"SREPORT", Value::str(r.section)},
                    {"GRPNAME", Value::str(r.group)},
                    {"FLDNAME", Value::str(r.name)},
                    {"PARENT", yes(r.parent)},
                    {"SQRBRKT", yes(r.array)},
                    {"MULTIREC", yes(r.multi)},
                    {"TABLE", Value::str(r.table)},
                    {"FLDVALUE", Value::str(r.value)},
                    {"VALTYPE", Value::str(r.type)},
                    {"FLDSIZE", Value::num(r.size)},
                    {"FLDDEC", Value::num(r.dec)},
                    {"NULLGROUP", Value::str(r.nullGroup)},
                    {"NULLFLD", Value::str(r.nullField)},
                    {"SEEKKEYS", Value::str(r.seekKeys)},
                    {"REPEATFLD", Value::str(r.repeat)}});
        }
        // R0000 gets a date and, on the next line, a GSTIN, so its bills go to B2B. U2HOM has
        // neither, so its bills go to B2CS in the tests below.
        party("R0000", "0", "20170701");
        gstin("R0000", "27AABCS1429B1ZU");
        party("U2HOM", "2", "");
    }
    void TearDown() override {
        ::unsetenv("KX_STANDIN_LOG");
        ::unsetenv("KX_DRIVE_C");
        // The variables are cleared before the base teardown, so no later test inherits this
        // test's drive mapping or log.
        SalesFirm::TearDown();
    }
    // Leaves the customer table selected, so callers must select their own table again before
    // writing.
    static void gstin(const char* party, const char* g) {
        sel("customer");
        addRow({{"CCC", Value::str(party)}, {"CDL", Value::str(g)}});
    }
    // A sale bill of one line of goods head G0001 (18%) with CGST and SGST.
    static void sale(const char* bbn, long number, const char* date, const char* partyCode, double taxable,
                     const char* doc = "0", const char* ref = "") {
        // For a taxable value of 1000, half is 90 and the bill total is 1180. These are the val
        // 1180 and camt 90 that the JSON test expects.
        const double half = taxable * 0.09;
        bill(bbn, date, partyCode, doc, taxable + 2 * half, {}, "1", ref);
        sel("btemp");
        // The number and series are written to the btemp record that bill() leaves current. The
        // record lock is held only around this one commit.
        ASSERT_TRUE(xb::rLock());
        xb::fieldPut("BNK", Value::num(static_cast<double>(number)));
        // Series "A" makes bill number 1 print as "A-1". An empty series prints "-n", which the
        // portal refuses.
        xb::fieldPut("BTI", Value::str("A"));
        xb::dbCommit();
        xb::dbUnlock();
        sel("bills");
        addRow({{"BBN", Value::str(bbn)},
                {"BGC", Value::str("G0001")},
                {"BIC", Value::str("I0001")},
                {"BQY", Value::num(1)},
                {"GSTBASE", Value::num(taxable, 2)},
                {"CGST", Value::num(half, 2)},
                {"SGST", Value::num(half, 2)}});
    }
    std::filesystem::path out(const std::string& name) const { return xb::hostPath("C:\\OUT\\" + name); }
    // Reads in binary so the CRLF line ends stay visible to the tests. A missing file reads as an
    // empty string.
    std::string read(const std::filesystem::path& p) const {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Runs the April 2024 period into C:\OUT and returns the message the run gives; tests search
    // that text for refusals.
    std::string run() { return kx::GSTR1("C:\\OUT", "20240401", "20240430"); }
    // Installs a program of the build (or a shell script) as <name>.exe in the program folder.
    void install(const std::string& name, const std::string& script = {}) {
        const std::filesystem::path target = dir_ / "prog" / (name + ".exe");
        // Without a script, the tool of the same name from the build is copied in; otherwise a
        // shell script is written in its place.
        if (script.empty()) {
            std::filesystem::copy_file(std::filesystem::path(KX_BINARY_DIR) / "tools" / name, target,
                                       std::filesystem::copy_options::overwrite_existing);
        } else {
            std::ofstream(target) << "#!/bin/sh\n" << script << "\n";
            // The temporary ofstream has already closed the file by this line. Owner permissions
            // make the script executable.
            std::filesystem::permissions(target, std::filesystem::perms::owner_all);
        }
    }
    // Lists the sections whose CSV file for month 04 is in C:\OUT. It is empty after a JSON run
    // and holds every section after a CSV run.
    std::vector<std::string> sectionFiles() const {
        std::vector<std::string> found;
        for (const std::string& s : kx::gstr1Sections())
            if (std::filesystem::exists(out(s + "_04.csv"))) found.push_back(s);
        return found;
    }
};

}  // namespace r1test
