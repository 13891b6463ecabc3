// The installation data of the GST returns: the layout rows of the return files (gstr1h) and the
// JSON template rows (jsondbf), shipped as data/<table>.csv.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace dorvu {

// The CSV file of data that fills a table of the program folder (the returns tables gstr1h and
// jsondbf, the help-desk types xmaster; "" for other tables or when the file is missing).
std::filesystem::path returnsDataFile(const std::filesystem::path& dataDir, const std::string& table);

// Copies the template files of the GSTR-2A and GSTR-4A comparison (data/gstr2tmp.csv,
// data/gstr4tmp.csv) into the program folder where they are missing. The number copied.
int installReturnTemplates(const std::filesystem::path& dataDir, const std::filesystem::path& progDir);

}  // namespace dorvu

namespace dorvu {

// Adds to the open firm's code book (alias sysfirm) the sales-return series "R", "SALES RETURN":
// series type ("CH1") "1", document type "1", the series a credit note is made in.
void addReturnSeries();

// The demo firm's other bills of the first month (the firm open for a script, its sale tables
// set): to NAVRANG TRADING CO (Gujarat, unregistered) on the 15th, to RAJU ELECTRONICS (home
// state, unregistered) on the 20th, and a credit note R-1 to SHREE GANESH STORES against the
// bill of the 5th (key billOf5th) on the 25th, made in the return series (addReturnSeries),
// which takes the laptop back into stock and credits the party; the two parties are added
// first. day(n) gives the date of the nth of the month. Throws when a bill is refused.
void saveReturnDemoBills(const std::string& billOf5th, const std::function<std::string(int)>& day);

// The demo firm's purchases of the first month (the firm open for a script): the supplier
// VELLORE COMPONENTS (C0002, Tamil Nadu) added, the items marked for input tax credit, then two
// credit purchases saved through the purchase saving: on the 12th from DECCAN SUPPLIERS, invoice
// DS 101, 10 OPTICAL MOUSE @ 310.00 (CGST and SGST 9 %), and on the 18th from C0002, invoice
// VC 2201, 2 LED MONITOR 24 INCH @ 8,200.00 (IGST 18 %). Throws when one is refused.
void saveDemoPurchases(const std::function<std::string(int)>& day);

}  // namespace dorvu
