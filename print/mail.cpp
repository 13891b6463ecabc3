// E-mail of bills and statements and the SMS of a bill: the mail parameter table and file, the
// settings of the firm and the outside senders.
#include "print/mail.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "core/copies.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/outside.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/secrets.h"
#include "core/split.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "masters/party.h"
#include "print/billrows.h"
#include "print/diskf.h"
#include "print/output.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/paths.h"
#include "runtime/term/screen.h"
#include "runtime/value/codepage.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

constexpr const char* kSettingsMessage = "Define Sender's mail-id and passwords in firms mgmt. of zeb64.exe";
constexpr const char* kSmsSettingsMessage =
    "Define sms service provider details and other parameters in firms mgmt. of dorvu.exe";
// Widths of the five table parts of one logical line (337 characters in all); addMailLine cuts by
// them and EMAILTXT pads by them, so both must use the same table.
constexpr size_t kPartWidths[] = {77, 65, 65, 65, 65};  // LN1..LN5 of dvfile0

// Opens the mail parameter table of the work folder (alone); selected when true.
bool openMailTable() {
    // When dvfile0 is already open in some area it is only selected; otherwise area 0 is selected
    // before the table is opened.
    if (xb::areaOf("dvfile0") != 0) {
        areas::select("dvfile0");
        return true;
    }
    xb::dbSelectArea(0);
    return openTable(0, folders::ydi() + "\\dvfile0", "dvfile0", {}, false);
}

// Appends one logical line to the mail parameter table, cut into its five parts.
bool addMailLine(const std::string& line) {
    areas::Keep keep;
    if (!openMailTable()) return false;
    xb::dbAppend();
    size_t at = 0;
    for (int i = 0; i < 5; ++i) {
        // Parts past the end of the line are stored empty. For example, a 100-character line gives
        // LN1 its first 77 characters, LN2 the remaining 23, and LN3 to LN5 nothing; anything past
        // 337 characters is dropped.
        const std::string part = at < line.size() ? line.substr(at, kPartWidths[i]) : std::string();
        xb::fieldPut("LN" + std::to_string(i + 1), Value::str(part));
        at += kPartWidths[i];
    }
    // Each line is committed on its own as soon as it is appended.
    xb::dbCommit();
    return true;
}

// The mail settings of the open firm's row.
MailSettings firmMailSettings() {
    std::string text;
    // A firm row without an EMLPORT field leaves the text empty, so the sender has no "@" and
    // EMAILGET refuses with the settings message.
    onFirmRow([&] {
        if (xb::fieldPos("EMLPORT") > 0) text = ftext("EMLPORT");
    });
    return parseMailSettings(text);
}

// The party's name and city (master) and its e-mail address and phones (customer).
struct Party {
    std::string name, city, email, phone;
};
// Name and city come from the master row, and e-mail and phone from the customer row; any part
// whose table cannot be had stays empty.
Party partyOf(const std::string& code) {
    Party p;
    billrows::Tables t;
    if (t.need("master", "mce")) {
        const billrows::Row m = billrows::Tables::seek("master", "MCE", code);
        p.name = xb::alltrim(billrows::text(m, "MNE"));
        p.city = xb::alltrim(billrows::text(m, "CA2"));
    }
    if (t.need("customer", "ccc")) {
        const billrows::Row c = billrows::Tables::seek("customer", "CCC", code);
        // The e-mail and phone are taken only when the row found really holds this code, so a seek
        // that lands on another row gives none.
        if (!c.empty() && xb::alltrim(billrows::text(c, "CCC")) == xb::alltrim(code)) {
            p.email = xb::alltrim(billrows::text(c, "CGM"));
            p.phone = xb::alltrim(billrows::text(c, "CPE"));
        }
    }
    return p;
}

}  // namespace

// Part 1, the password's place, is skipped. For example, "S|*|A|H|" gives sender S, alert A and
// host H, and the port stays 587 because part 4 is empty.
MailSettings parseMailSettings(const std::string& emlport) {
    const std::vector<std::string> p = split(emlport, '|');
    MailSettings s;
    const auto part = [&](size_t i) { return i < p.size() ? xb::alltrim(p[i]) : std::string(); };
    s.sender = part(0);
    s.alert = part(2);
    s.host = part(3);
    if (!part(4).empty()) s.port = part(4);
    return s;
}

// Writes the parts back in the order parseMailSettings reads them, with "*" in the password's
// place.
std::string mailSettingsText(const MailSettings& s) { return s.sender + "|*|" + s.alert + "|" + s.host + "|" + s.port; }

std::string mailFolder() {
    if (folders::onLan()) return folders::ydi() + "_e";
    const std::string prog = folders::czdi();
    // The drive is taken from the program folder only when its second character is ":"; for
    // example, a program folder of D:\prog gives D:\emails, and any other folder gives C:\emails.
    const std::string drive = prog.size() >= 2 && prog[1] == ':' ? prog.substr(0, 2) : std::string("C:");
    return drive + "\\emails";
}

bool EMAILGET() {
    const MailSettings s = firmMailSettings();
    std::string password;
    if (s.sender.find('@') == std::string::npos || s.host.empty() ||
        readSecret(rs::XVN.text(), kMailPasswordKind, password) == SecretState::kUnreadable) {
        BWARN(23, kSettingsMessage);
        return false;
    }
    const std::string folder = mailFolder();
    const std::filesystem::path host = xb::hostPath(folder, true);
    std::error_code ec;
    // Directory creation errors go into ec and are not checked: what decides is whether the folder
    // exists afterwards. An empty host path also counts as a failure.
    if (host.empty() || (std::filesystem::create_directories(host, ec), !std::filesystem::is_directory(host))) {
        BWARN(23, "Unable to create " + folder + " directory to hold email files");
        return false;
    }
    {
        areas::Keep keep;
        if (!openMailTable()) {
            BWARN(23, "Unable to create " + folders::ydi() + "\\dvfile0 to hold the mails");
            return false;
        }
        // The table is emptied so each run starts over; the sender line added next becomes its
        // first row.
        xb::dbZap();
    }
    // The password's place stays empty: orvane reads it on its standard input.
    return addMailLine(s.sender + "||" + s.host + "|" + s.port + "|" + folder + "\\emaillog.txt|" + folder +
                       "|True|300000|" + xb::alltrim(rs::CN.text()));
}

std::string mailDate(const std::string& stored) {
    // Only the first eight characters are read; a date that gives 0 yields an empty string.
    const int32_t j = xb::dateFromDtos(xb::left(stored, 8));
    return j == 0 ? std::string() : xb::dtocFormat(j, "dd/mm/yy");
}

std::string mailFileName(const MailItem& item) {
    if (item.kind == '1') return item.name;
    if (item.kind == '2') return "cmp" + item.name;
    // Kind '3' chooses its prefix by statement number; 5 and every number not listed fall to
    // "led".
    switch (item.statement) {
    case 1:
    case 6:
        return "unp" + item.name;
    case 2:
        return "bal" + item.name;
    case 3:
        return "cnf" + item.name;
    case 4:
        return "stm" + item.name;
    case 7:
        return "sup" + item.name;
    default:
        return "led" + item.name;
    }
}

std::string mailSubject(const MailItem& item, const std::string& partyName, const std::string& city) {
    if (item.kind == '1') return "Bill no:" + item.name + " Dtd:" + item.date + " (" + partyName + ":" + city + ")";
    const std::string period = " w.e.f.:" + item.from + " to " + item.to + " (" + partyName + ")";
    if (item.kind == '2') return "Company Statement" + period;
    switch (item.statement) {
    case 1:
    case 6:
        return "Unpaid Statement" + period;
    case 2:
        return "Balance Statement" + period;
    case 3:
        return "Balance Confirmation" + period;
    case 4:
        return "Statement of bills" + period;
    case 7:
        // The supply-order subject carries the party's name but no period or city.
        return "Supply order of (" + partyName + "(";
    default:
        return "Ledger" + period;
    }
}

std::string mailBody(const MailItem& item, const std::string& firmName) {
    std::string what = "ledger statement";
    if (item.kind == '1')
        what = "bill";
    else if (item.kind == '2')
        what = "company statement";
    else if (item.statement == 1 || item.statement == 6)
        what = "unpaid statement";
    else if (item.statement == 2)
        what = "balance statement";
    else if (item.statement == 3)
        what = "balance confirmation";
    else if (item.statement == 4)
        what = "statement of bills";
    else if (item.statement == 7)
        what = "supply order";
    return "Dear Sir,^^Please find above " + what + " as attachment.^^For " + firmName;
}

bool mailWantsPdf(const MailItem& item) {
    // True for a bill, or for a statement not on the built-in layout, but only when PCONTROL is
    // "3".
    return xb::alltrim(rs::PCONTROL.text()) == "3" && !(item.kind != '1' && item.builtIn);
}

namespace {

// A subject or body as one part of a mail line.
std::string onePart(std::string text) {
    // Replacing, not removing, characters keeps the text's length and keeps the line at four
    // parts.
    for (char& c : text) {
        if (c == '|') c = '/';
        if (c == '\r' || c == '\n') c = ' ';
    }
    return text;
}

}  // namespace

std::string mailLine(const std::string& address, const std::string& attachment, const std::string& subject,
                     const std::string& body) {
    return address + "|" + attachment + "|" + onePart(subject) + "|" + onePart(body);
}

std::string mailLineForSender(const std::string& line) {
    const std::vector<std::string> p = split(line, '|');
    // Only lines of exactly four parts are converted; the sender's line, which has more parts,
    // passes unchanged.
    if (p.size() != 4) return line;
    return p[0] + "|" + p[1] + "|" + xb::cp437ToUtf8(p[2]) + "|" + xb::cp437ToUtf8(p[3]);
}

bool EMAILLIN(const MailItem& item, bool askType, std::string& file) {
    file.clear();
    if (askType) {
        // The screen is restored before the choice is checked, so Esc leaves both the screen and
        // PCONTROL as they were.
        const std::string saved = xb::saveScreen(11, 20, 15, 65);
        BOX(11, 20, 13, 65);
        xb::dispOutAt(12, 22, "File Type ");
        std::string choice = xb::alltrim(rs::PCONTROL.text());
        const bool picked = askFileKind(12, 40, choice);
        xb::restScreen(11, 20, 15, 65, saved);
        if (!picked) return false;
        rs::PCONTROL.set(Value::str(choice));
    }
    const Party p = partyOf(item.party);
    if (p.email.find('@') == std::string::npos || !emailRefusal(p.email).empty()) {
        BWARN(23, p.name + " 's Email id not or wrongly defined,Plz check in dealers mgmt.");
        return false;
    }
    const std::string control = xb::alltrim(rs::PCONTROL.text());
    static const char* const kPrinted[] = {".prn", ".txt", ".csv", ".prn"};
    static const char* const kAttached[] = {".prn", ".txt", ".csv"};
    // k is the PCONTROL digit from 0 to 3, or 0 for anything else. For example, "2" attaches and
    // prints .csv, while "3" prints .prn and attaches .pdf, or attaches .prn when mailWantsPdf is
    // false.
    const int k = control.size() == 1 && control[0] >= '0' && control[0] <= '3' ? control[0] - '0' : 0;
    const std::string base = mailFolder() + "\\" + mailFileName(item);
    const std::string attached = base + (mailWantsPdf(item) ? ".pdf" : kAttached[k == 3 ? 0 : k]);
    if (!addMailLine(mailLine(p.email, attached, mailSubject(item, p.name, p.city),
                              mailBody(item, xb::alltrim(rs::CN.text()))))) {
        BWARN(23, "Unable to create " + folders::ydi() + "\\dvfile0 to hold the mails");
        return false;
    }
    // The print file is set only after the mail line was stored; every failure returns with file
    // cleared.
    file = base + kPrinted[k];
    WARN(23, "Preparing file :" + file);
    return true;
}

// Writes one line per table row, joined with CR LF. If the table cannot be opened, email.txt is
// written empty.
bool EMAILTXT() {
    const std::string folder = mailFolder();
    const std::string name = folder + "\\email.txt";
    {
        std::vector<std::string> lines;
        areas::Keep keep;
        if (openMailTable()) {
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                std::string line;
                for (int i = 1; i <= 5; ++i)
                    line += xb::padr(ftext("LN" + std::to_string(i)), long(kPartWidths[i - 1]));
                lines.push_back(mailLineForSender(xb::alltrim(line)));
            }
        }
        std::string text;
        for (const std::string& l : lines) text += l + "\r\n";
        if (!writeOutsideFile(name, text)) {
            WARN(23, "Email not sent: " + name + " cannot be written");
            return false;
        }
    }
    xb::setPrinterTo("");
    WARN(23, "Sending Email,please wait");
    std::string password, why;
    if (readSecret(rs::XVN.text(), kMailPasswordKind, password) == SecretState::kUnreadable) {
        BWARN(23, "Email not sent: the sender's password cannot be read, set it again");
        return false;
    }
    // The mail log tells why a mail did not go: its lines of this run follow what it held before.
    const std::filesystem::path log = xb::hostPath(folder + "\\emaillog.txt");
    std::error_code ec;
    // The log's size before the run marks where this run's lines begin; a missing log counts as 0,
    // and a failed size read leaves ec set so reading starts at 0.
    const uintmax_t before = log.empty() || !std::filesystem::exists(log, ec) ? 0 : std::filesystem::file_size(log, ec);
    const bool sent = runOutsideWithInput("orvane.exe", {name}, password + "\n", &why, true);
    // The password's bytes are overwritten once orvane has been given them.
    password.assign(password.size(), '\0');
    if (!sent) {
        std::ifstream in(log, std::ios::binary);
        in.seekg(std::streamoff(ec ? 0 : before));
        // The first new log line holding "|failed: " gives the reason, taken after its last such
        // mark; with none, the reason from runOutsideWithInput stays.
        for (std::string line; !log.empty() && std::getline(in, line);) {
            const size_t failed = line.rfind("|failed: ");
            if (failed == std::string::npos) continue;
            why = xb::alltrim(line.substr(failed + 9));
            break;
        }
        BWARN(23, "Email not sent: " + why);
        return false;
    }
    return true;
}

// Bytes outside letters, digits and "-_.~" become %XX in upper-case hex; for example, "a b&c"
// gives "a%20b%26c".
std::string urlEncode(const std::string& text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string smsRequest(const std::string& address, const std::string& mobile, const std::string& message) {
    std::string digits;
    for (const char c : mobile)
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    std::string out = address;
    // Every "@mobile@" is replaced, each time searching again from the start.
    for (size_t at; (at = out.find("@mobile@")) != std::string::npos;) out.replace(at, 8, digits);
    const std::string text = urlEncode(message);
    // The search goes on past the text just inserted, so each "@text@" of the address is replaced
    // once.
    for (size_t at = out.find("@text@"); at != std::string::npos; at = out.find("@text@", at + text.size()))
        out.replace(at, 6, text);
    return out;
}

bool SMSLINE(const std::string& party, std::string& message) {
    std::string settings;
    const SecretState state = readSecret(rs::XVN.text(), kSmsKind, settings);
    const std::vector<std::string> parts = split(settings, '|');
    std::string address;
    // The first nine parts are trimmed and joined with no separator to form the address; part nine
    // is the on-flag, and "0" when it is missing.
    for (size_t i = 0; i < parts.size() && i < 9; ++i) address += xb::alltrim(parts[i]);
    std::string flag = parts.size() >= 10 ? xb::alltrim(parts[9]) : std::string("0");
    // An unreadable secret forces flag "1" and an empty address, so the check below shows the
    // settings message.
    if (state == SecretState::kUnreadable) flag = "1", address.clear();
    // An address under 20 characters, or any flag but "1", stops here; the message is shown only
    // when the flag is "1".
    if (address.size() < 20 || flag != "1") {
        if (flag == "1") BWARN(23, kSmsSettingsMessage);
        return false;
    }
    const Party p = partyOf(party);
    // A phone with no digit at all is refused, since smsRequest keeps only the digits.
    if (std::none_of(p.phone.begin(), p.phone.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        BWARN(23, p.name + " 's mobile no. not defined,Plz check in dealers mgmt.");
        return false;
    }
    const std::string saved = xb::saveScreen(10, 2, 12, 79);
    BOX(10, 2, 12, 79);
    xb::dispOutAt(11, 4, "Message:");
    // The message is padded to 200 characters for editing, and the field shows 65 columns of it at
    // a time.
    Value v = Value::str(xb::padr(message, 200));
    GetsField f;
    f.row = 11;
    f.col = 13;
    f.mode = "'@S65'";
    GETS(v, f);
    xb::restScreen(10, 2, 12, 79, saved);
    // On Esc nothing is sent and the message is left as it came in.
    if (f.esc) return false;
    message = xb::alltrim(v.s());
    WARN(23, "Sending message ,please wait");
    std::string why;
    if (!runOutsideWithInput("lumbak.exe", {}, smsRequest(address, p.phone, message) + "\n", &why, true)) {
        BWARN(23, "SMS not sent: " + why);
        return false;
    }
    return true;
}

namespace {

Value pEMAILGET(xb::Args& a) {
    const bool ready = EMAILGET();
    // The result goes both into the first argument and into the return value.
    a[0] = Value::logic(ready);
    return Value::logic(ready);
}

Value pEMAILTXT(xb::Args&) { return Value::logic(EMAILTXT()); }

Value pSMSLINE(xb::Args& a) {
    std::string message = a.text(1);
    const bool sent = SMSLINE(a.text(0), message);
    // The edited message is written back to the second argument whether or not it was sent.
    a[1] = Value::str(message);
    return Value::logic(sent);
}

// The three procedures that scripts can call from this file, all marked PROC_NOT_FROM_TEXT.
const xb::ProcDef kMailProcDefs[] = {
    {"EMAILGET", pEMAILGET, xb::PROC_NOT_FROM_TEXT},
    {"EMAILTXT", pEMAILTXT, xb::PROC_NOT_FROM_TEXT},
    {"SMSLINE", pSMSLINE, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kMailProcs = kMailProcDefs;

}  // namespace kx
