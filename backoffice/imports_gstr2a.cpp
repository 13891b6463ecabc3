// The GSTR-2A statement through an import format: its mapping form and its reader.
#include "backoffice/imports_gstr2a.h"

#include <cmath>

#include "backoffice/procs.h"
#include "backoffice/vou_imp.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"

namespace kx {

using xb::Value;

namespace {

// The cells of the GSTR-2A mapping (0 is cell "001").
enum PortalCell : size_t {
    kInvoiceDate,
    kInvoiceNo,
    kSupplierGstin,
    kInvoiceValue,
    kTaxableValue,
    kTaxRate,
    kIgst,
    kCgst,
    kSgst,
    kCess,
    kPortalCells,
};

bool editCells(const std::string& key, ImportMapping& m) {
    const std::vector<MappingCell> cells = {
        {kInvoiceDate, "InvoiceDt:"},
        {kInvoiceNo, "InvoiceNo:"},
        {kSupplierGstin, "Supplier GSTIN"},
        {kInvoiceValue, "InvoiceValue:"},
        {kTaxableValue, "TaxableValue:"},
        {kTaxRate, "TaxRate:"},
        {kIgst, "IGST:"},
        {kCgst, "CGST"},
        {kSgst, "SGST:"},
        {kCess, "Cess:"},
    };
    return editMappingCells(key, m, cells);
}

// Pads the line number to width 6 on the left: 42 gives "    42". Numbers of six or more digits
// come back unpadded.
std::string rowNumber(size_t line) {
    const std::string no = std::to_string(line);
    return std::string(no.size() < 6 ? 6 - no.size() : 0, ' ') + no;
}

}  // namespace

std::string portalRowsByMapping(const ImportFormat& f, const ImportMapping& m, const std::string& hostFile,
                                const std::string& file, std::vector<PortalRow>& out) {
    out.clear();
    std::string why = formatRefusal(f);
    std::vector<CellExpr> cells(kPortalCells);
    // Every cell is compiled before anything is loaded, and the loop stops at the first refusal. A
    // cell holding "," is refused before compiling. The refusal names the cell in three digits: c
    // = 4 gives "Invalid expression in cell 005".
    for (size_t c = 0; c < kPortalCells && why.empty(); ++c) {
        std::string error;
        if (m.cells[c].find(',') != std::string::npos || !cells[c].compile(m.cells[c], error))
            why = "Invalid expression in cell " + xb::strZero(double(c + 1), 3);
    }
    ImportRows rows;
    // The files are loaded only when the format and every cell passed, so one refusal is returned
    // and the rest is not tried.
    if (why.empty()) why = loadImport(f, m, hostFile, rows);
    if (!why.empty()) return why;
    for (size_t i = 0; i < rows.tables[0].size(); ++i) {
        std::string text[kPortalCells];
        double number[kPortalCells] = {};
        for (size_t c = 0; c < kPortalCells; ++c) {
            // The enum order decides the type: cells from kInvoiceValue on ("004".."010") come
            // back as numbers, and the first three come back as trimmed text.
            const bool numeric = c >= kInvoiceValue;
            Value v;
            std::string error;
            if (!cells[c].value(rows, i, numeric, v, error))
                return "Cell " + xb::strZero(double(c + 1), 3) + ": " + error;
            if (numeric)
                number[c] = v.n();
            else
                text[c] = xb::alltrim(v.s());
        }
        PortalRow r;
        // The invoice number is cut to 20 characters before trimming.
        r.number = xb::alltrim(xb::left(text[kInvoiceNo], 20));
        // The value is rounded to cents before the zero test, so 0.004 rounds to 0 and the row is
        // passed over, the same as a "-total" line.
        if (std::round(number[kInvoiceValue] * 100) == 0 || xb::lower(r.number).find("-total") != std::string::npos)
            continue;
        const std::string& d = text[kInvoiceDate];
        // An 8-character "yyyymmdd" that dateFromDtos turns into a nonzero date is kept as it
        // stands; any other text goes to portalDate.
        const bool ymd = d.size() == 8 && xb::dateFromDtos(d) != 0;
        if (ymd)
            r.date = d;
        else if (!portalDate(d, r.date))
            return "Invalid invoice date format on row no. " + rowNumber(rows.mainLines[i]) + " in " + file;
        r.gstin = xb::upper(text[kSupplierGstin]);
        r.value = number[kInvoiceValue];
        r.taxable = number[kTaxableValue];
        r.rate = number[kTaxRate];
        r.igst = number[kIgst];
        r.cgst = number[kCgst];
        r.sgst = number[kSgst];
        r.cess = number[kCess];
        out.push_back(std::move(r));
    }
    return {};
}

// Edits the mapping row under option "17", the GSTR-2A option of the format.
bool editPortalMapping(const std::string& key) { return editOptionMapping(key, "17", editCells); }

namespace {

// QOPT_17A(key): the GSTR-2A mapping of key edited and saved.
Value qopt17aProc(xb::Args& a) { return Value::logic(editPortalMapping(a.text(0))); }

const xb::ProcDef kPortalImportProcDefs[] = {
    {"QOPT_17A", qopt17aProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kPortalImportProcs = kPortalImportProcDefs;

}  // namespace kx
