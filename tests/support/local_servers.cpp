// The local mail server and SMS gateway of the tests.
#include "local_servers.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace kxtest {

namespace fs = std::filesystem;

namespace {

// An empty string when the file is missing, which the constructor's poll reads as not started yet.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

LocalServer::LocalServer(const std::string& script, const fs::path& dir, const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env)
    : dir_(dir) {
    std::error_code ec;
    fs::create_directories(dir_, ec);
    // A port file left from an earlier run in this folder would end the wait below at once with a
    // stale port.
    fs::remove(dir_ / "port", ec);
    const std::string path = std::string(KX_SOURCE_DIR) + "/tests/support/" + script;
    std::vector<std::string> argv = {"/usr/bin/python3", path, dir_.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = ::fork();
    // The child sets the variables for itself only and replaces itself with python3; it exits with
    // 127 when that fails.
    if (pid_ == 0) {
        for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> v;
        for (std::string& a : argv) v.push_back(a.data());
        v.push_back(nullptr);
        ::execv(v[0], v.data());
        ::_exit(127);
    }
    // Polls up to 1000 times at 10 ms, about ten seconds, for the port the script writes; if the
    // child has exited, pid_ becomes -1 and port_ stays 0, and after the last try port_ also stays
    // 0 with the child left running.
    for (int i = 0; pid_ > 0 && i < 1000; ++i) {
        const std::string port = readAll(dir_ / "port");
        if (!port.empty()) {
            port_ = std::atoi(port.c_str());
            return;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

LocalServer::~LocalServer() { stop(); }

void LocalServer::stop() {
    // This guard makes a second stop, and the destructor after stop, do nothing.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

int MailServer::count() const {
    int n = 0;
    while (fs::exists(dir() / ("mail" + std::to_string(n + 1) + ".env"))) ++n;
    return n;
}

std::string MailServer::message(int n) const { return readAll(dir() / ("mail" + std::to_string(n) + ".eml")); }

std::string MailServer::envelope(int n) const { return readAll(dir() / ("mail" + std::to_string(n) + ".env")); }

std::vector<std::string> Gateway::requests() const {
    std::vector<std::string> out;
    std::ifstream in(dir() / "requests.txt", std::ios::binary);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

std::string mimeAttachment(const std::string& message, const std::string& name) {
    // The part's body runs from the blank line after its headers up to the next boundary line, or
    // to the end of the message.
    const size_t named = message.find("filename=\"" + name + "\"");
    if (named == std::string::npos) return {};
    size_t at = message.find("\r\n\r\n", named);
    if (at == std::string::npos) return {};
    at += 4;
    const size_t end = message.find("\r\n--", at);
    const std::string coded = message.substr(at, end == std::string::npos ? std::string::npos : end - at);
    std::string out;
    unsigned bits = 0;
    int have = 0;
    // Each table character adds six bits and a byte is emitted once eight are held, so four
    // characters give three bytes; padding, line breaks and anything else outside the table are
    // skipped.
    for (const char c : coded) {
        const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* p = c ? std::strchr(table, c) : nullptr;
        if (!p) continue;
        bits = (bits << 6) | unsigned(p - table);
        have += 6;
        if (have >= 8) {
            have -= 8;
            out += char((bits >> have) & 0xFF);
        }
    }
    return out;
}

std::string percentDecoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A % with fewer than two characters after it is kept as it stands; a + becomes a blank.
        if (text[i] == '%' && i + 2 < text.size()) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

}  // namespace kxtest
