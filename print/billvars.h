// The print variables of the bill formats: installation data (billvars.csv of the installation
// data folder), read by the bill printer and by the setup tool that writes them into each firm.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kx {

// One print variable of the bill formats: its name, description, type, print size, decimals and
// where the bill printer takes it from.
struct BillVar {
    std::string name;
    std::string description;
    char type = 'C';  // 'C' or 'N'
    int size = 0, dec = 0;
    std::string source;  // "h:FIELD" bill header, "hd:" its date, "la:" a line's amount, "p:FIELD" party's
                         // customer row, "m:FIELD" party's account, "i:FIELD" item, "*" filled by the
                         // printer, "-:group" a variable of a feature no table of the system holds
                         // rows for (it prints blank; "orders", "unnamed" when neither the
                         // designer's list nor the bill tables name its source); a purchase bill
                         // reads the source after a "|" when one is given ("h:D2|h:Q3")
    // The feature group of a variable that prints blank ("" for one with a filler).
    std::string blankGroup() const { return source.rfind("-:", 0) == 0 ? source.substr(2) : std::string(); }
    // The source on a sale's or a purchase's bill.
    std::string sourceFor(bool sale) const {
        const size_t bar = source.find('|');
        if (bar == std::string::npos) return source;
        return sale ? source.substr(0, bar) : source.substr(bar + 1);
    }
};

// The installation data folder: the one named by useInstallData, else KX_DATA_DIR, else the data/
// folder beside the program or above it (the first holding dictionary.csv), else data/ of the
// current folder; empty when none is found.
std::filesystem::path installDataDir();
// Names the installation data folder for this run (the setup tool's --data).
void useInstallData(const std::filesystem::path& dir);

// Reads a variable table: the columns NAME, DESCRIPTION, TYPE, SIZE, DEC and SOURCE under a header
// row. Throws std::runtime_error naming the file and the line of a missing file or a bad row.
std::vector<BillVar> readBillVariables(const std::filesystem::path& file);

// The variables the bill printer fills (report "001" sale, "009" purchase alike): billvars.csv of
// the installation data, read once a run. Throws as readBillVariables when it cannot be read.
const std::vector<BillVar>& billVariables();

// A variable of a numbered report's body: the report code ("014") and the variable.
struct ReportVar {
    std::string code;
    BillVar var;
};
// Reads the report variables: the columns CODE, NAME, DESCRIPTION, TYPE, SIZE and DEC. Throws as
// readBillVariables.
std::vector<ReportVar> readReportVariables(const std::filesystem::path& file);
// The variables the report bodies fill: reportvars.csv of the installation data, read once a run.
const std::vector<ReportVar>& reportVariables();

}  // namespace kx
