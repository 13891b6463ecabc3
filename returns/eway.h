// EWAY: the bulk e-way bill file of the period's sale bills that have e-way details: EWAYMMDD.csv
// (one line a bill line, after a heading line) and, with file type JSON, EWAYMMDD.json in the
// portal's bulk-generation layout (written by the template writer from the "EWAY " rows of
// jsondbf); with file type Excel the workbook of the CSV (sextant).
#pragma once

#include <string>
#include <vector>

#include "print/jsontemplate.h"
#include "runtime/vars/procs.h"

namespace kx {

// The e-way rows of the period ("HDR04", one a bill line; cells COL1..COL73 as the file takes
// them), or the refusal of a bill whose details are not complete (rows then empty).
struct EwayRows {
    JsonTable rows{"gstr1d", {}};
    std::string refusal;
    int bills = 0;
};
EwayRows ewayRows(const std::string& from, const std::string& to, const std::string& sales, int hsnSize);
// The CSV text of the rows (heading line, then a line a row; RFC 4180, CR LF).
std::string ewayCsv(const EwayRows& rows);
// The JSON document of the rows by the template rows; userGstin (when given) the GSTIN of who
// issues the e-way bills (else the firm's).
std::string ewayJson(const EwayRows& rows, const std::vector<JsonTemplateRow>& templateRows,
                     const std::string& userGstin = {});

// Who issues the e-way bills of the JSON: the firm (taxpayer) or a transporter's account.
struct EwayIssuer {
    bool transporter = false;
    std::string code;  // the transporter's account
    std::string name, gstin, address, place, state, pin;
};
// EWAYNOTE: asks who issues them ("Taxpayer" the firm, "Transporter" an account of the groups
// ACASH, "0", "2", "G", "T", "E" with a GSTIN), shows the issuer and asks "Confirm:"; true on Yes.
bool EWAYNOTE(EwayIssuer& who);

// EWAY (folder, from, to, sales, purchase): writes the files and shows where; its message.
std::string EWAY(const std::string& folder, const std::string& from, const std::string& to, const std::string& sales);

extern const xb::ProcTable kEwayProcs;  // eway.cpp

}  // namespace kx
