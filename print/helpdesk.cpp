// The help-desk call: the form, the look-up of business and issue types in xmaster of the program
// folder, and the call handed to kelmit.
#include "print/helpdesk.h"

#include <cctype>
#include <functional>

#include "core/folders.h"
#include "core/libstate.h"
#include "core/outside.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "ui/entry.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

std::string helpDeskLine(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        std::string f = fields[i];
        for (char& c : f)
            if (c == '|') c = ' ';
        if (i > 0) line += '|';
        line += xb::alltrim(f);
    }
    return line;
}

namespace {

// A type of xmaster: its code and the number the help desk is sent.
struct HelpType {
    std::string code, name, number;
};

constexpr int kTypeWidth = 20;  // the type fields of the form
// A check's answer that asks the field again without a message (a look-up list left with Esc).
const std::string kAskAgain = "\n";

// The type of xmaster of the kind ("C" business, "E" issue) named by its code, or picked from
// the list of the kind's types whose names begin with the letters typed (the screen kit's
// look-up); Left when the list was left with Esc, Unknown when no type answers.
LookUp findType(char kind, const std::string& typed, HelpType& out) {
    std::string code = xb::upper(xb::alltrim(typed));
    if (code.empty()) return LookUp::Unknown;
    areas::Keep keep;
    xb::dbSelectArea(0);
    const std::string prog = folders::czdi();
    if (!openTable(0, prog + "\\xmaster", "xmaster", {prog + "\\xind1", prog + "\\xind2"})) return LookUp::Unknown;
    LookUp got = LOOKUP(code, "@", std::string(1, kind), kTypeWidth);
    if (got == LookUp::Taken) {
        xb::dbSetOrder(1);
        if (xb::dbSeek(Value::str(code), 0)) {
            out.code = xb::alltrim(xb::fieldGet("ACE").s());
            out.name = xb::alltrim(xb::fieldGet("ANE").s());
            out.number = xb::alltrim(xb::fieldGet("EMAIL").s());
        } else {
            got = LookUp::Unknown;
        }
    }
    xb::dbCloseArea();
    return got;
}

bool blank(const Value& v) { return xb::alltrim(v.s()).empty(); }

}  // namespace

void HELPDESK() {
    const std::string screen = xb::saveScreen();
    BOX(2, 3, 22, 76);
    xb::dispOutAt(3, 31, "Register Your Call");
    xb::dispOutAt(4, 5, "Please submit your issues, concerns,complaints and suggestions here.");
    xb::dispOutAt(5, 5, "We would get back to you at the earliest");
    struct Field {
        int row;
        const char* prompt;
        int width;
        // The refusal of a typed value, "" when it is taken.
        std::function<std::string(const Value&)> check;
    };
    HelpType business, issue;
    // A type's refusal when nothing matches; the type's name shown beside it when found.
    const auto typeRefusal = [](char kind, const Value& v, HelpType& type, const char* unknown) -> std::string {
        const LookUp got = findType(kind, v.s(), type);
        if (got == LookUp::Left) return kAskAgain;
        if (got == LookUp::Unknown) return unknown;
        xb::dispOutAt(kind == 'C' ? 13 : 14, 47, xb::padr(type.code + " " + type.name, 28));
        return {};
    };
    const std::vector<Field> fields = {
        {7, "Mobile No        :", 10,
         [](const Value& v) {
             const std::string s = v.s();
             bool ok = s.size() == 10;
             for (char c : s) ok = ok && std::isdigit(static_cast<unsigned char>(c));
             return ok ? std::string() : std::string("Invalid mobile no.");
         }},
        {8, "Regd. Firm Name  :", 40, [](const Value& v) { return blank(v) ? "Inalid firm name:" : ""; }},
        {9, "City/Town        :", 20, [](const Value& v) { return blank(v) ? "Inalid city name:" : ""; }},
        {10, "State            :", 20, [](const Value& v) { return blank(v) ? "Inalid state name:" : ""; }},
        {11, "Contact Person   :", 20, [](const Value& v) { return blank(v) ? "Inalid Contact name:" : ""; }},
        {12, "Email            :", 40,
         [](const Value& v) {
             if (blank(v)) return std::string("Inalid email id:");
             const std::string s = v.s();
             return s.find('@') == std::string::npos || s.find('.') == std::string::npos
                        ? std::string("Invalid email id ")
                        : std::string();
         }},
        {13, "Bussiness Type   :", kTypeWidth,
         [&](const Value& v) { return typeRefusal('C', v, business, " Such business type does not exist"); }},
        {14, "Call Regarding   :", kTypeWidth,
         [&](const Value& v) { return typeRefusal('E', v, issue, " Such issue type not exist"); }},
        {15, "Brief Description:", 40, [](const Value& v) { return blank(v) ? "Inalid description:" : ""; }},
        {16, "", 40, nullptr},
        {17, "", 40, nullptr},
        {18, "", 40, nullptr},
    };
    for (const Field& f : fields)
        if (*f.prompt) xb::dispOutAt(f.row, 5, f.prompt);
    std::vector<Value> values;
    for (const Field& f : fields) values.push_back(Value::str(std::string(size_t(f.width), ' ')));
    const auto leave = [&] { xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen); };
    for (size_t i = 0; i < fields.size();) {
        GetsField g;
        g.row = fields[i].row;
        g.col = 24;
        GETS(values[i], g);
        if (g.esc) return leave();
        if (g.back) {
            if (i > 0) --i;
            continue;
        }
        values[i] = Value::str(xb::padr(values[i].s(), fields[i].width));
        if (fields[i].check) {
            const std::string refusal = fields[i].check(values[i]);
            if (!refusal.empty()) {
                if (refusal != kAskAgain) BWARN(23, refusal);
                continue;
            }
        }
        ++i;
    }
    xb::dispOutAt(20, 5, "Confirm          :");
    const int confirm = MENUCH(Value::array({Value::str("20|24|YES|"), Value::str("20|28|No |")}), 2, false);
    if (confirm != 1) return leave();
    std::string description;
    for (size_t i = 8; i < 12; ++i) {
        const std::string l = xb::alltrim(values[i].s());
        if (l.empty()) continue;
        if (!description.empty()) description += ' ';
        description += l;
    }
    std::vector<std::string> parts = {xb::left(xb::alltrim(rs::MCUSTCODE.text()), 5)};
    for (size_t i = 0; i < 6; ++i) parts.push_back(values[i].s());
    parts.push_back(business.number);
    parts.push_back(issue.number);
    parts.push_back(description);
    parts.push_back(xb::alltrim(rs::MVL.text()));
    parts.push_back(rs::L_NET.isTrue() ? "Y" : "N");
    WARN(23, "Registering call , plz wait ! it will take some time");
    std::string why;
    if (!runOutside("kelmit.exe", {helpDeskLine(parts)}, &why, true)) BWARN(23, "Call not registered: " + why);
    leave();
}

namespace {

const xb::ProcDef kHelpDeskProcDefs[] = {{"HELPDESK", xb::adapt<HELPDESK>, xb::PROC_NOT_FROM_TEXT}};

}  // namespace

const xb::ProcTable kHelpDeskProcs = kHelpDeskProcDefs;

}  // namespace kx
