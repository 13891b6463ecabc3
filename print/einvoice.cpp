// The e-invoice request of bills from their work rows.
#include "print/einvoice.h"

#include <set>

#include "runtime/value/strings.h"

namespace kx {

std::vector<std::string> eInvoiceFields() {
    std::vector<std::string> f = {"MREPORT", "SREPORT", "SUBPART", "SUMMHEAD", "RDATE",
                                  "BBN",     "ENT",     "BED",     "BBH",      "BGSTIN"};
    for (int i = 1; i <= 85; ++i) f.push_back("COL" + std::to_string(i));
    for (int i = 1; i <= 36; ++i) f.push_back("JCOL" + std::to_string(i));
    return f;
}

JsonWriter::Json eInvoiceJson(const JsonTable& rows, std::vector<JsonTemplateRow> templateRows) {
    const std::string prefix = "IRN1 MAIN ";
    std::string keyExpr;
    for (const JsonTemplateRow& r : templateRows)
        if (r.report + r.section == prefix && r.group == "START" && !r.seekKeys.empty()) {
            keyExpr = r.seekKeys;
            break;
        }
    if (keyExpr.empty()) throw JsonTemplateError("the JSON template has no rows of IRN1 (group START)");
    JsonWriter w(std::move(templateRows));
    w.addTable(rows);
    w.setNullWhenBlank(true);
    const int mreport = rows.field("MREPORT"), sreport = rows.field("SREPORT"), subpart = rows.field("SUBPART"),
              bbn = rows.field("BBN");
    JsonWriter::Json out = JsonWriter::Json::array();
    std::set<std::string> done;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (xb::padr(rows.at(r, mreport), 5) + xb::padr(rows.at(r, sreport), 5) != prefix ||
            xb::rtrim(rows.at(r, subpart)).substr(0, 5) != "DTL01")
            continue;
        const std::string key = prefix + "DTL01" + xb::rtrim(rows.at(r, bbn));
        if (!done.insert(key).second) continue;
        for (auto& doc : w.build("START", key, prefix, false, keyExpr, rows.name())) out.push_back(std::move(doc));
    }
    return out;
}

}  // namespace kx
