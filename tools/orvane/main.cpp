// orvane: the mail sender. Its one argument is the mail parameter file (a DOS name, email.txt):
// the first line sender | password (left empty) | SMTP host | port | log file | mail folder | ... |
// time limit in milliseconds | firm name, then one line per mail: recipient | attachment |
// subject | body ("^" a line break; subject and body in UTF-8), a line of more parts refused. The sender's password
// comes on the first line of standard input, never in the file nor on the command line; an empty one sends without
// logging in (a relay that takes mail from the office).
//
// Each mail goes by SMTP to the host and port of the first line (port 465: TLS from the start),
// from the sender to the recipient, as a MIME message of the body and the attachment. The link is
// made private with STARTTLS, which the server must offer; only towards a host on this machine
// (a local relay) may the mail go in the clear when the server offers no STARTTLS. Each mail gets
// one line in the log file the first line names (recipient | subject | "sent" or "failed: " and
// the reason). Ends with 0 when every mail went, 1 when one did not, 2 on a wrong call.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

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

// A header value on one line (a line break in data would start a header of its own).
std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

// A header text as it may travel: ASCII as it is, UTF-8 text as one encoded word (RFC 2047, base64).
std::string encodedWords(const std::string& text) {
    bool ascii = true;
    for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return text;
    static const char* const kB64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out = "=?UTF-8?B?";
    for (size_t i = 0; i < text.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(text[i]) << 16;
        if (i + 1 < text.size()) v |= static_cast<unsigned char>(text[i + 1]) << 8;
        if (i + 2 < text.size()) v |= static_cast<unsigned char>(text[i + 2]);
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += i + 1 < text.size() ? kB64[(v >> 6) & 63] : '=';
        out += i + 2 < text.size() ? kB64[v & 63] : '=';
    }
    return out + "?=";
}

// Whether every address of the host is on this machine.
bool loopbackHost(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    bool all = true;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family == AF_INET) {
            const uint32_t ip = ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
            all = all && (ip >> 24) == 127;
        } else if (a->ai_family == AF_INET6) {
            const in6_addr& ip = reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr;
            all = all && (IN6_IS_ADDR_LOOPBACK(&ip) || (IN6_IS_ADDR_V4MAPPED(&ip) && ip.s6_addr[12] == 127));
        } else {
            all = false;
        }
    }
    ::freeaddrinfo(found);
    return all;
}

std::string nowHeader() {
    char text[64];
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S %z", &tm);
    return text;
}

struct Server {
    std::string sender, host, port, password;
    long limitMs = 300000;
    bool plainAllowed = false;
};

struct Mail {
    std::string to, attachment, subject, body;
};

// The attachment's own name (the last part of its DOS name).
std::string attachmentName(const std::string& dos) {
    const size_t cut = dos.find_last_of("\\/:");
    return cut == std::string::npos ? dos : dos.substr(cut + 1);
}

// Sends one mail; "" when it went, else why not.
std::string send(const Server& s, const Mail& m) {
    const std::filesystem::path file = xb::hostPath(m.attachment);
    if (file.empty() || !std::filesystem::is_regular_file(file)) return "no attachment " + m.attachment;
    if (m.to.find('@') == std::string::npos) return "no recipient's address";
    CURL* curl = curl_easy_init();
    if (!curl) return "the mail library cannot start";
    char error[CURL_ERROR_SIZE] = "";
    const std::string url = std::string(s.port == "465" ? "smtps://" : "smtp://") + s.host + ":" + s.port;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(s.plainAllowed ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, s.limitMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (!s.password.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, s.sender.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, s.password.c_str());
    }
    const std::string from = "<" + oneLine(s.sender) + ">", to = "<" + oneLine(m.to) + ">";
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_slist* rcpt = curl_slist_append(nullptr, to.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_slist* headers = nullptr;
    for (const std::string& h : {"Date: " + nowHeader(), "From: " + oneLine(s.sender), "To: " + oneLine(m.to),
                                 "Subject: " + encodedWords(oneLine(m.subject))})
        headers = curl_slist_append(headers, h.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    std::string body;
    for (const char c : m.body) body += c == '^' ? std::string("\r\n") : std::string(1, c);
    body += "\r\n";
    curl_mime* mime = curl_mime_init(curl);
    curl_mimepart* text = curl_mime_addpart(mime);
    curl_mime_data(text, body.c_str(), CURL_ZERO_TERMINATED);
    curl_mime_type(text, "text/plain; charset=utf-8");
    curl_mime_encoder(text, "quoted-printable");
    curl_mimepart* attached = curl_mime_addpart(mime);
    curl_mime_filedata(attached, file.c_str());
    const std::string name = attachmentName(m.attachment);
    curl_mime_filename(attached, name.c_str());
    const std::string ext = std::filesystem::path(name).extension().string();
    curl_mime_type(attached, ext == ".pdf" || ext == ".PDF" ? "application/pdf" : "application/octet-stream");
    curl_mime_encoder(attached, "base64");
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    const CURLcode rc = curl_easy_perform(curl);
    std::string why;
    if (rc != CURLE_OK) why = *error ? error : curl_easy_strerror(rc);
    curl_mime_free(mime);
    curl_slist_free_all(headers);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    return why;
}

}  // namespace

int main(int argc, char** argv) {
    Server s;
    if (!std::getline(std::cin, s.password)) s.password.clear();
    s.password = chomp(s.password);
    std::vector<std::string> lines;
    if (argc == 2) {
        std::ifstream in(xb::hostPath(argv[1]), std::ios::binary);
        for (std::string l; std::getline(in, l);)
            if (!chomp(l).empty()) lines.push_back(chomp(l));
    }
    if (argc != 2 || lines.empty()) {
        std::cerr << "usage: orvane <mail parameter file>  (password on standard input)\n";
        return 2;
    }
    const std::vector<std::string> first = parts(lines[0]);
    const auto part = [&](size_t i) { return i < first.size() ? first[i] : std::string(); };
    s.sender = part(0);
    s.host = part(2);
    s.port = part(3).empty() ? "587" : part(3);
    if (s.port.find_first_not_of("0123456789") != std::string::npos) s.port = "587";
    if (const long limit = std::atol(part(7).c_str()); limit > 0) s.limitMs = limit;
    s.plainAllowed = loopbackHost(s.host);
    std::ofstream log;
    if (!part(4).empty()) {
        const std::filesystem::path logFile = xb::hostPath(part(4), true);
        if (!logFile.empty()) log.open(logFile, std::ios::app | std::ios::binary);
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    int rc = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> p = parts(lines[i]);
        Mail m;
        m.to = p[0];
        m.attachment = p.size() > 1 ? p[1] : "";
        m.subject = p.size() > 2 ? p[2] : "";
        m.body = p.size() > 3 ? p[3] : "";
        // A line of more parts than its four was bent by what a part held: it goes nowhere.
        const std::string why = p.size() > 4     ? std::string("the mail line has more than four parts")
                                : s.host.empty() ? std::string("no SMTP host")
                                                 : send(s, m);
        const std::string result = why.empty() ? "sent" : "failed: " + oneLine(why);
        if (!why.empty()) rc = 1;
        if (log)
            log << m.to << '|' << m.subject << '|' << result << "\r\n" << std::flush;
        else if (!why.empty())
            std::cerr << "orvane: " << result << '\n';
    }
    s.password.assign(s.password.size(), '\0');
    curl_global_cleanup();
    return rc;
}
