// The GSTR-1 section files, the bill-wise list and the JSON document.
#include "returns/gstr1files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "core/dates_text.h"
#include "core/fields.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/cp437.h"
#include "runtime/value/strings.h"

namespace kx {

using xb::Value;

std::vector<R1Cell> readLayout(const std::string& report) {
    std::vector<R1Cell> out;
    const int area = xb::areaOf("gstr1h");
    if (area == 0) return out;
    const int keep = xb::currentArea();
    xb::dbSelectArea(area);
    const uint32_t rec = xb::recNo();
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::alltrim(ftext("MREPORT")) != report) continue;
        R1Cell c;
        c.section = xb::alltrim(ftext("SREPORT"));
        c.subpart = xb::alltrim(ftext("SUBPART"));
        c.rowNo = int(xb::fieldGet("ROWNO").n());
        c.colSeq = int(xb::fieldGet("COLSEQ").n());
        c.colNo = int(xb::fieldGet("COLNO").n());
        c.size = int(xb::fieldGet("SIZE").n());
        c.dec = int(xb::fieldGet("DEC").n());
        c.valType = xb::alltrim(ftext("VALTYPE"));
        c.content = xb::alltrim(ftext("CONTENT"));
        c.excelOnly = xb::alltrim(ftext("HEAD")) == "E";
        out.push_back(std::move(c));
    }
    xb::dbGoTo(rec);
    xb::dbSelectArea(keep);
    return out;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += "\r\n";
        out += lines[i];
    }
    return out;
}

namespace {

std::string cellOf(const R1Cell* c, const R1Row* row) {
    if (!c) return {};
    if (c->valType == "S") return "\"" + c->content + "\"";
    if (!row) return {};
    if (c->valType == "X") return xb::alltrim(row->txt(c->colNo));
    return r1num(row->n(c->colNo), c->dec);
}

}  // namespace

std::string sectionText(const Gstr1Rows& rows, const std::vector<R1Cell>& layout, const std::string& section,
                        bool excel) {
    std::map<std::pair<int, int>, const R1Cell*> head;
    std::map<int, const R1Cell*> detail;
    int width = 0;
    for (const R1Cell& c : layout) {
        if (c.section != section || (c.excelOnly && !excel)) continue;
        if (c.subpart == "DLINE") {
            detail[c.colSeq] = &c;
            ++width;
        } else if (c.subpart == "HEADE") {
            head[{c.rowNo, c.colSeq}] = &c;
        }
    }
    std::vector<std::string> lines;
    const R1Row* summary = rows.summary(section);
    for (int line = excel ? 1 : 4; line <= 4; ++line) {
        std::string text;
        for (int pos = 1; pos <= width; ++pos) {
            if (pos > 1) text += ",";
            auto it = head.find({line, pos});
            text += cellOf(it == head.end() ? nullptr : it->second, summary);
        }
        lines.push_back(std::move(text));
    }
    for (const R1Row* r : rows.details(section)) {
        std::string text;
        for (int pos = 1; pos <= width; ++pos) {
            if (pos > 1) text += ",";
            auto it = detail.find(pos);
            if (it != detail.end() && it->second->valType != "S") text += cellOf(it->second, r);
        }
        lines.push_back(std::move(text));
    }
    return joinLines(lines);
}

std::map<std::string, std::map<std::string, R1ListLine>> billList(const Gstr1Rows& rows) {
    std::map<std::string, std::map<std::string, R1ListLine>> bySection;
    for (const R1ListLine& l : rows.list()) {
        const std::string key = l.date + xb::padr(l.number, 10) + xb::padr(l.rate, 8);
        auto [it, made] = bySection[xb::padr(l.section, 5)].try_emplace(key, l);
        if (made) continue;
        R1ListLine& t = it->second;
        t.taxable += l.taxable;
        t.igst += l.igst;
        t.cgst += l.cgst;
        t.sgst += l.sgst;
        t.cess += l.cess;
        t.qty += l.qty;
    }
    return bySection;
}

std::string billListText(const Gstr1Rows& rows) {
    const auto bySection = billList(rows);
    auto w13 = [](double v) {
        char b[48];
        std::snprintf(b, sizeof b, "%13.2f", r1round(v) == 0 ? 0.0 : r1round(v));
        return std::string(b);
    };
    std::vector<std::string> lines = {
        "", "Section,Date,billno,taxrate/hsn,Taxable,IGST,CGST,SGST,CESS,PartyName,BillQty", ""};
    for (const auto& [section, list] : bySection) {
        double t[5] = {0, 0, 0, 0, 0};
        for (const auto& [k, l] : list) {
            char q[48];
            std::snprintf(q, sizeof q, "%12.2f", l.qty);
            lines.push_back(xb::alltrim(section) + "," + DTFORMAT(l.date) + "," + l.number + "," + l.rate + "," +
                            w13(l.taxable) + "," + w13(l.igst) + "," + w13(l.cgst) + "," + w13(l.sgst) + "," +
                            w13(l.cess) + "," + l.party + "," + q);
            t[0] += l.taxable;
            t[1] += l.igst;
            t[2] += l.cgst;
            t[3] += l.sgst;
            t[4] += l.cess;
        }
        lines.push_back("");
        std::string total = ",,,Total:";
        for (double v : t) total += "," + r1num(v);
        lines.push_back(total);
        lines.push_back("");
    }
    return joinLines(lines);
}

void storeWorkRows(const Gstr1Rows& rows, const std::string& report) {
    const int keep = xb::currentArea();
    auto put = [](const char* field, const std::string& v) {
        if (xb::fieldPos(field) > 0) xb::fieldPut(field, Value::str(v));
    };
    if (const int area = xb::areaOf("gstr1d")) {
        xb::dbSelectArea(area);
        auto store = [&](const R1Row& r) {
            if (!xb::dbAppend()) return;
            put("MREPORT", report);
            put("SREPORT", xb::padr(r.section, 5));
            put("SUBPART", r.summary ? "HEADE" : "DLINE");
            put("SUMMHEAD", r.key);
            put("RDATE", r.date);
            for (int col = 1; col <= 73; ++col) {
                const std::string name = "COL" + std::to_string(col);
                auto t = r.text.find(col);
                auto n = r.num.find(col);
                if (t != r.text.end()) {
                    put(name.c_str(), t->second);
                } else if (n != r.num.end()) {
                    char buf[48];
                    std::snprintf(buf, sizeof buf, "%13.2f", r1round(n->second) == 0 ? 0.0 : r1round(n->second));
                    put(name.c_str(), buf);
                }
            }
            const bool party = r.section == "B2B" || r.section == "B2BA" || r.section == "CDNR" || r.section == "CDNRA";
            put("BBN", r.key.substr(0, std::min<size_t>(r.key.size(), 10)));
            put("BGSTIN", party ? r.txt(1) : std::string("000000000000000"));
            if (r.section == "HSN") put("BBH", r.txt(2));
        };
        for (const std::string& s : gstr1Sections()) {
            for (const R1Row* r : rows.details(s)) store(*r);
            if (const R1Row* h = rows.summary(s)) store(*h);
        }
        xb::dbCommit();
        xb::dbUnlock();
    }
    if (const int area = xb::areaOf("gstr1e")) {
        xb::dbSelectArea(area);
        for (const auto& [section, list] : billList(rows))
            for (const auto& [k, l] : list) {
                if (!xb::dbAppend()) continue;
                put("MREPORT", report);
                put("SREPORT", section);
                put("BILLDT", l.date);
                put("BILLNO", l.number);
                put("TAXRATE", l.rate);
                put("PARTY", l.party);
                const std::pair<const char*, double> amounts[] = {{"TAXABLE", l.taxable}, {"IGST", l.igst},
                                                                  {"CGST", l.cgst},       {"SGST", l.sgst},
                                                                  {"CESS", l.cess},       {"BILLQTY", l.qty}};
                for (const auto& [f, v] : amounts) xb::fieldPut(f, Value::num(r1round(v, 3), 3));
            }
        xb::dbCommit();
        xb::dbUnlock();
    }
    if (const int area = xb::areaOf("gstr1t")) {
        xb::dbSelectArea(area);
        for (const std::string& k : rows.seen())
            if (xb::dbAppend()) put("SUMMHEAD", k);
        xb::dbCommit();
        xb::dbUnlock();
    }
    xb::dbSelectArea(keep);
}

const std::vector<std::string>& jsonSections() {
    static const std::vector<std::string> s = {"B2B",   "B2CL", "B2CS",  "CDNR", "CDNRA",
                                               "CDNUR", "EXP",  "EXEMP", "HSN",  "DOCS"};
    return s;
}

namespace {

using Json = nlohmann::ordered_json;

// Text of the tables (code page 437) as UTF-8.
std::string utf8(const std::string& s) {
    std::string out;
    for (unsigned char ch : s) {
        const auto u = static_cast<unsigned>(ch < 0x80 ? ch : static_cast<unsigned>(xb::kCp437[ch]));
        if (u < 0x80) {
            out += char(u);
        } else if (u < 0x800) {
            out += char(0xC0 | (u >> 6));
            out += char(0x80 | (u & 0x3F));
        } else {
            out += char(0xE0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// An amount: whole numbers as integers, others with their decimals.
Json amount(double v) {
    v = r1round(v);
    if (v == std::round(v)) return Json(static_cast<long long>(std::llround(v)));
    return Json(v);
}

std::string text(const R1Row& r, int col) { return utf8(xb::alltrim(r.txt(col))); }

// The tax members of an item, zero taxes left out.
void taxes(Json& d, const R1Row& r, bool split, int cess, bool positive = false) {
    auto put = [&](const char* name, double v) {
        if (positive) v = std::fabs(v);
        if (std::fabs(v) >= 0.005) d[name] = amount(v);
    };
    put("iamt", r.n(51));
    if (split) {
        put("camt", r.n(52));
        put("samt", r.n(53));
    }
    put("csamt", r.n(cess));
}

// The member array of a group key, made on first use and kept in order of first meeting.
Json& member(Json& array, std::map<std::string, size_t>& at, const std::string& key, const Json& head) {
    auto it = at.find(key);
    if (it != at.end()) return array[it->second];
    at[key] = array.size();
    array.push_back(head);
    return array.back();
}

void etin(Json& j, const R1Row& r, int col) {
    const std::string e = text(r, col);
    if (!e.empty()) j["etin"] = e;
}

}  // namespace

std::string gstr1Json(const Gstr1Rows& rows, const std::string& period, const std::string& version,
                      std::string& refused) {
    refused.clear();
    for (const std::string& s : gstr1Sections())
        if (!rows.details(s).empty() &&
            std::find(jsonSections().begin(), jsonSections().end(), s) == jsonSections().end()) {
            refused = s;
            return {};
        }
    Json doc;
    doc["gstin"] = utf8(rows.firm().gstin);
    doc["fp"] = period;
    doc["version"] = version;
    doc["hash"] = "hash";

    if (auto d = rows.details("B2B"); !d.empty()) {
        Json b2b = Json::array();
        std::map<std::string, size_t> parties;
        std::map<std::string, std::map<std::string, size_t>> invs;
        for (const R1Row* r : d) {
            const std::string ctin = text(*r, 1);
            Json& p = member(b2b, parties, ctin, Json{{"ctin", ctin}, {"inv", Json::array()}});
            Json inv{{"inum", text(*r, 3)}, {"idt", text(*r, 64)},  {"val", amount(r->n(5))},
                     {"pos", text(*r, 61)}, {"rchrg", text(*r, 7)}, {"inv_typ", "R"}};
            etin(inv, *r, 10);
            inv["itms"] = Json::array();
            Json& i = member(p["inv"], invs[ctin], text(*r, 3), inv);
            Json det{{"rt", amount(r->n(11))}, {"txval", amount(r->n(12))}};
            taxes(det, *r, true, 13);
            i["itms"].push_back(Json{{"num", std::atoi(text(*r, 63).c_str())}, {"itm_det", det}});
        }
        doc["b2b"] = b2b;
    }
    if (auto d = rows.details("B2CL"); !d.empty()) {
        Json b2cl = Json::array();
        std::map<std::string, size_t> places;
        std::map<std::string, std::map<std::string, size_t>> invs;
        for (const R1Row* r : d) {
            const std::string pos = text(*r, 61);
            Json& p = member(b2cl, places, pos, Json{{"pos", pos}, {"inv", Json::array()}});
            Json inv{{"inum", text(*r, 1)}, {"idt", text(*r, 64)}, {"val", amount(r->n(3))}};
            etin(inv, *r, 9);
            inv["itms"] = Json::array();
            Json& i = member(p["inv"], invs[pos], text(*r, 1), inv);
            Json det{{"rt", amount(r->n(6))}, {"txval", amount(r->n(7))}};
            taxes(det, *r, false, 8);
            i["itms"].push_back(Json{{"num", static_cast<int>(i["itms"].size()) + 1}, {"itm_det", det}});
        }
        doc["b2cl"] = b2cl;
    }
    if (auto d = rows.details("B2CS"); !d.empty()) {
        Json b2cs = Json::array();
        for (const R1Row* r : d) {
            const std::string pos = text(*r, 22);
            const bool intra = pos == rows.firm().homeState;
            Json j{{"sply_ty", intra ? "INTRA" : "INTER"}, {"pos", pos}, {"typ", text(*r, 1)}};
            etin(j, *r, 7);
            j["rt"] = amount(r->n(4));
            j["txval"] = amount(r->n(5));
            taxes(j, *r, intra, 6);
            b2cs.push_back(j);
        }
        doc["b2cs"] = b2cs;
    }
    if (auto d = rows.details("CDNR"); !d.empty()) {
        Json cdnr = Json::array();
        std::map<std::string, size_t> parties;
        std::map<std::string, std::map<std::string, size_t>> notes;
        for (const R1Row* r : d) {
            const std::string ctin = text(*r, 1);
            Json& p = member(cdnr, parties, ctin, Json{{"ctin", ctin}, {"nt", Json::array()}});
            Json nt{{"ntty", text(*r, 7)}, {"nt_num", text(*r, 5)}, {"nt_dt", text(*r, 64)}, {"val", amount(r->n(9))},
                    {"pos", text(*r, 61)}, {"rchrg", "N"},          {"inv_typ", "R"},        {"itms", Json::array()}};
            Json& n = member(p["nt"], notes[ctin], text(*r, 5) + text(*r, 7), nt);
            Json det{{"rt", amount(r->n(11))}, {"txval", amount(std::fabs(r->n(12)))}};
            taxes(det, *r, true, 54, true);
            n["itms"].push_back(Json{{"num", std::atoi(text(*r, 63).c_str())}, {"itm_det", det}});
        }
        doc["cdnr"] = cdnr;
    }
    if (auto d = rows.details("CDNRA"); !d.empty()) {
        Json cdnra = Json::array();
        std::map<std::string, size_t> parties;
        std::map<std::string, std::map<std::string, size_t>> notes;
        for (const R1Row* r : d) {
            const std::string ctin = text(*r, 1);
            Json& p = member(cdnra, parties, ctin, Json{{"ctin", ctin}, {"nt", Json::array()}});
            Json nt{{"ntty", text(*r, 9)},   {"ont_num", text(*r, 3)}, {"ont_dt", text(*r, 65)},
                    {"nt_num", text(*r, 7)}, {"nt_dt", text(*r, 64)},  {"val", amount(std::fabs(r->n(12)))},
                    {"pos", text(*r, 61)},   {"rchrg", "N"},           {"inv_typ", "R"},
                    {"itms", Json::array()}};
            Json& n = member(p["nt"], notes[ctin], text(*r, 7) + text(*r, 9), nt);
            Json det{{"rt", amount(r->n(13))}, {"txval", amount(std::fabs(r->n(14)))}};
            taxes(det, *r, true, 54, true);
            n["itms"].push_back(Json{{"num", std::atoi(text(*r, 63).c_str())}, {"itm_det", det}});
        }
        doc["cdnra"] = cdnra;
    }
    if (auto d = rows.details("CDNUR"); !d.empty()) {
        Json cdnur = Json::array();
        std::map<std::string, size_t> notes;
        for (const R1Row* r : d) {
            const std::string typ = text(*r, 1);
            Json nt{{"typ", typ},
                    {"ntty", text(*r, 4)},
                    {"nt_num", text(*r, 2)},
                    {"nt_dt", text(*r, 64)},
                    {"val", amount(std::fabs(r->n(8)))}};
            if (typ == "B2CL") nt["pos"] = text(*r, 61);
            nt["itms"] = Json::array();
            Json& n = member(cdnur, notes, text(*r, 2) + text(*r, 4), nt);
            Json det{{"rt", amount(r->n(10))}, {"txval", amount(std::fabs(r->n(11)))}};
            taxes(det, *r, false, 54, true);
            n["itms"].push_back(Json{{"num", static_cast<int>(n["itms"].size()) + 1}, {"itm_det", det}});
        }
        doc["cdnur"] = cdnur;
    }
    if (auto d = rows.details("EXP"); !d.empty()) {
        Json exp = Json::array();
        std::map<std::string, size_t> kinds;
        std::map<std::string, std::map<std::string, size_t>> invs;
        for (const R1Row* r : d) {
            const std::string kind = text(*r, 1);
            Json& k = member(exp, kinds, kind, Json{{"exp_typ", kind}, {"inv", Json::array()}});
            Json inv{{"inum", text(*r, 2)}, {"idt", text(*r, 64)}, {"val", amount(r->n(4))}};
            if (!text(*r, 5).empty()) inv["sbpcode"] = text(*r, 5);
            if (!text(*r, 6).empty()) inv["sbnum"] = text(*r, 6);
            if (!text(*r, 7).empty()) inv["sbdt"] = text(*r, 7);
            inv["itms"] = Json::array();
            Json& i = member(k["inv"], invs[kind], text(*r, 2), inv);
            Json item{{"rt", amount(r->n(9))}, {"txval", amount(r->n(10))}};
            taxes(item, *r, false, 11);
            i["itms"].push_back(item);
        }
        doc["exp"] = exp;
    }
    if (auto d = rows.details("EXEMP"); !d.empty()) {
        // The four kinds of supply, each once.
        std::map<std::string, Json> kinds;
        std::vector<std::string> order;
        for (const R1Row* r : d) {
            const std::string t = r->key;
            const std::string kind = t == "0"               ? "INTRAB2B"
                                     : t == "1" || t == "4" ? "INTRB2B"
                                     : t == "5"             ? "INTRB2C"
                                                            : "INTRAB2C";
            if (!kinds.count(kind)) {
                order.push_back(kind);
                kinds[kind] = Json{{"sply_ty", kind}, {"nil_amt", 0.0}, {"expt_amt", 0.0}, {"ngsup_amt", 0.0}};
            }
            Json& k = kinds[kind];
            k["nil_amt"] = amount(k["nil_amt"].get<double>() + r->n(2));
            k["expt_amt"] = amount(k["expt_amt"].get<double>() + r->n(3));
            k["ngsup_amt"] = amount(k["ngsup_amt"].get<double>() + r->n(4));
        }
        Json inv = Json::array();
        for (const std::string& k : order) inv.push_back(kinds[k]);
        doc["nil"] = Json{{"inv", inv}};
    }
    if (auto d = rows.details("HSN"); !d.empty()) {
        std::vector<const R1Row*> byKey = d;
        std::sort(byKey.begin(), byKey.end(), [](const R1Row* a, const R1Row* b) { return a->key < b->key; });
        Json data = Json::array();
        int num = 0;
        for (const R1Row* r : byKey) {
            Json j{{"num", ++num},           {"hsn_sc", text(*r, 62)}, {"desc", text(*r, 2)},     {"uqc", text(*r, 3)},
                   {"qty", amount(r->n(4))}, {"rt", amount(r->n(11))}, {"txval", amount(r->n(6))}};
            auto put = [&](const char* name, int col) {
                if (std::fabs(r->n(col)) >= 0.005) j[name] = amount(r->n(col));
            };
            put("iamt", 7);
            put("camt", 8);
            put("samt", 9);
            put("csamt", 10);
            data.push_back(j);
        }
        doc["hsn"] = Json{{"data", data}};
    }
    if (auto d = rows.details("DOCS"); !d.empty()) {
        std::vector<const R1Row*> byKey = d;
        std::sort(byKey.begin(), byKey.end(), [](const R1Row* a, const R1Row* b) { return a->key < b->key; });
        // The portal's fixed number of each document nature.
        auto natureNumber = [](const std::string& docType) {
            return docType == "4" ? 4 : docType == "1" ? 5 : docType == "2" ? 8 : 1;
        };
        Json det = Json::array();
        std::map<int, Json> groups;
        std::vector<int> order;
        for (const R1Row* r : byKey) {
            const int n = natureNumber(r->key.substr(1, 1));
            if (!groups.count(n)) {
                order.push_back(n);
                groups[n] = Json{{"doc_num", n}, {"docs", Json::array()}};
            }
            Json& docs = groups[n]["docs"];
            docs.push_back(Json{{"num", static_cast<int>(docs.size()) + 1},
                                {"from", text(*r, 2)},
                                {"to", text(*r, 3)},
                                {"totnum", amount(r->n(4))},
                                {"cancel", amount(r->n(5))},
                                {"net_issue", amount(r->n(63))}});
        }
        std::sort(order.begin(), order.end());
        for (int n : order) det.push_back(groups[n]);
        doc["doc_issue"] = Json{{"doc_det", det}};
    }
    return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace kx
