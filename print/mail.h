// E-mail of bills and statements, the SMS of a bill and the help-desk call. The system speaks no
// mail, SMS or help-desk protocol itself: it writes the mail parameter file email.txt, the SMS
// gateway address or the call's line and starts the outside program (orvane, lumbak, kelmit).
//
// Mail settings of a firm: sysmain.EMLPORT holds sender, "|", "*", "|", alert flag, "|", SMTP
// host, "|", port; the sender's password is sealed in the data root's table secrets (kind
// "MAILPWD") and reaches orvane on its standard input only. The SMS settings (gateway address with
// "@mobile@" and "@text@", then the on-flag, ten "|" parts) are sealed there too (kind "SMS"): a
// gateway address carries the account's key.
#pragma once

#include <string>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

inline constexpr const char* kMailPasswordKind = "MAILPWD";
inline constexpr const char* kSmsKind = "SMS";

// The mail settings of EMLPORT.
struct MailSettings {
    std::string sender, alert, host, port = "587";
};
MailSettings parseMailSettings(const std::string& emlport);
// The stored form of the settings (the password place holds "*").
std::string mailSettingsText(const MailSettings& s);

// The mail folder (DOS): the work folder + "_e" on a LAN node, else \emails of the program's drive.
std::string mailFolder();

// EMAILGET: checks the sender settings of the open firm, makes the mail folder and starts a new
// mail parameter table with its first line. False (with the settings message) when the mail
// cannot go.
bool EMAILGET();

// One mail of EMAILLIN.
struct MailItem {
    char kind = '1';       // '1' bill, '2' company statement, '3' statement of the kind below
    int statement = 5;     // kind '3': 1 or 6 unpaid, 2 balance, 3 confirmation, 4 bills, 5 ledger, 7 supply order
    std::string name;      // kind '1': series "_" number; else the account code
    std::string party;     // the recipient's account code (its customer row holds the e-mail)
    std::string date;      // kind '1': the bill's date as shown
    std::string from, to;  // kinds '2', '3': the period as shown
    bool builtIn = false;  // kinds '2', '3': printed on the built-in layout ("DEF")
};
// EMAILLIN: asks the file type when askType ("File Type "; Esc: false, nothing added), then adds
// the mail of item to the parameter table and sets file to the print file it is to be printed
// into (DOS). False (with its message) when the party has no e-mail address, or one that the
// party screen refuses ("|", a line end). The line is mailLine's: no part adds a part or a line.
bool EMAILLIN(const MailItem& item, bool askType, std::string& file);

// One mail's line of the parameter file: address | attachment | subject | body. "|" in the subject
// and body becomes "/" and a line end a blank (the body's line breaks are "^"), so that the line
// has four parts whatever the texts hold; the address and the attachment are taken as given
// (EMAILLIN refuses an address that holds either).
std::string mailLine(const std::string& address, const std::string& attachment, const std::string& subject,
                     const std::string& body);
// The line of the parameter file as orvane reads it: a mail line's subject and body turned from
// the tables' code page into UTF-8 (the first line, the sender's, is kept as it is).
std::string mailLineForSender(const std::string& line);

// A date ("yyyymmdd") as mails and messages show it: "dd/mm/yy".
std::string mailDate(const std::string& stored);

// The subject and body of a mail, and the attachment's extension by the output kind PCONTROL.
std::string mailSubject(const MailItem& item, const std::string& partyName, const std::string& city);
std::string mailBody(const MailItem& item, const std::string& firmName);
std::string mailFileName(const MailItem& item);
// Whether the mail attaches the PDF made from its print file (PCONTROL "3", not a statement on the
// built-in layout).
bool mailWantsPdf(const MailItem& item);

// EMAILTXT: writes email.txt from the parameter table and runs orvane with the sender's password
// on its standard input. False (with "Email not sent: " and the reason on row 23) when it failed;
// email.txt is kept.
bool EMAILTXT();

// The gateway request of an SMS: "@mobile@" the digits of mobile, "@text@" the message
// URL-encoded (every byte but letters, digits and "-_.~" as %XX).
std::string smsRequest(const std::string& address, const std::string& mobile, const std::string& message);
std::string urlEncode(const std::string& text);

// SMSLINE: edits the message for the party and sends it through lumbak (address on its standard
// input). False when nothing was sent.
bool SMSLINE(const std::string& party, std::string& message);

extern const xb::ProcTable kMailProcs;

}  // namespace kx
