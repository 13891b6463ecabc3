// orvane: stands in for the mail sender (no mail server can be reached from here). Its one
// argument is the mail parameter file (a DOS name, email.txt): the first line sender | password
// (left empty) | SMTP host | port | log file | mail folder | ... | firm name, then one line per
// mail: recipient | attachment | subject | body ("^" a line break). The sender's password comes on
// the first line of standard input, never in the file nor on the command line.
//
// Each call is recorded in KX_STANDIN_LOG (default C:\cntr_dir\standin.log): the argument vector,
// the number of mails and whether a password came (with KX_ORVANE_EXPECT set, whether it is that
// one), never the password. Each mail gets its line in the log file the first line names
// (recipient, subject, result); with KX_ORVANE_DIR set each mail is also left there as the
// message the server would receive (mail1.txt, mail2.txt...: From, To, Subject, the body and the
// attachment's name and text). Ends with 0 when every mail went; 1 when one did not (its
// attachment is missing, or KX_ORVANE_FAIL is set: the server cannot be reached); 2 on a wrong call.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "print/standin.h"
#include "runtime/sys/paths.h"

namespace {

std::vector<std::string> parts(const std::string& line) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        const size_t bar = line.find('|', at);
        out.push_back(line.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos) return out;
        at = bar + 1;
    }
}

std::string chomp(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    std::string password;
    if (!std::getline(std::cin, password)) password.clear();
    password = chomp(password);
    std::vector<std::string> lines;
    if (argc == 2) {
        std::ifstream in(xb::hostPath(argv[1]), std::ios::binary);
        for (std::string l; std::getline(in, l);)
            if (!chomp(l).empty()) lines.push_back(chomp(l));
    }
    std::string pw = password.empty() ? "password=none" : "password=given";
    if (const char* expect = std::getenv("KX_ORVANE_EXPECT"); expect && !password.empty())
        pw = password == expect ? "password=matches" : "password=differs";
    std::string mails = "mails=" + std::to_string(lines.empty() ? 0 : lines.size() - 1);
    std::vector<char*> record(argv, argv + argc);
    record.push_back(mails.data());
    record.push_back(pw.data());
    kx::recordStandInCall("orvane", int(record.size()), record.data());
    if (argc != 2 || lines.empty()) {
        std::cerr << "usage: orvane <mail parameter file>  (password on standard input)\n";
        return 2;
    }
    const std::vector<std::string> first = parts(lines[0]);
    const std::string sender = first[0];
    std::ofstream log;
    if (first.size() > 4 && !first[4].empty()) {
        const std::filesystem::path logFile = xb::hostPath(first[4], true);
        if (!logFile.empty()) log.open(logFile, std::ios::app | std::ios::binary);
    }
    const char* down = std::getenv("KX_ORVANE_FAIL");
    const char* keep = std::getenv("KX_ORVANE_DIR");
    int rc = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> m = parts(lines[i]);
        const std::string to = m[0], attachment = m.size() > 1 ? m[1] : "", subject = m.size() > 2 ? m[2] : "";
        std::string body = m.size() > 3 ? m[3] : "";
        for (char& c : body)
            if (c == '^') c = '\n';
        const std::filesystem::path file = xb::hostPath(attachment);
        std::string result = "sent";
        if (down && *down)
            result = "failed: the mail server cannot be reached";
        else if (file.empty() || !std::filesystem::is_regular_file(file))
            result = "failed: no attachment " + attachment;
        if (result != "sent") {
            std::cerr << "orvane: " << result << '\n';
            rc = 1;
        }
        if (log) log << to << '|' << subject << '|' << result << "\r\n";
        if (result == "sent" && keep && *keep) {
            std::ifstream a(file, std::ios::binary);
            std::stringstream text;
            text << a.rdbuf();
            std::ofstream out(std::filesystem::path(keep) / ("mail" + std::to_string(i) + ".txt"), std::ios::binary);
            out << "From: " << sender << "\nTo: " << to << "\nSubject: " << subject << "\n\n"
                << body << "\n\nAttachment: " << file.filename().string() << "\n"
                << text.str();
        }
    }
    return rc;
}
