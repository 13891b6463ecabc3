// The local servers the mail and SMS tests send to: a recording script of tests/support run by the
// system's python3 on a free port of 127.0.0.1, ended when the object goes.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kxtest {

class LocalServer {
public:
    // script: the file name in tests/support; dir: where it records (made when missing); env:
    // variables set for the script only.
    LocalServer(const std::string& script, const std::filesystem::path& dir, const std::vector<std::string>& args = {},
                const std::vector<std::pair<std::string, std::string>>& env = {});
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;
    // The port it listens on, 0 when it did not start.
    int port() const { return port_; }
    // Ends it; its port is closed afterwards (a server that is down).
    void stop();
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// The recording SMTP server (smtp_recorder.py) that takes a login with this password only.
class MailServer : public LocalServer {
public:
    MailServer(const std::filesystem::path& dir, const std::string& password)
        : LocalServer("smtp_recorder.py", dir, {}, {{"KX_TEST_SMTP_PASSWORD", password}}) {}
    // How many messages it took.
    int count() const;
    // Message n (from 1) as received, and its envelope record (from=, to=, login=... password=...).
    std::string message(int n) const;
    std::string envelope(int n) const;
};

// The stand-in SMS gateway (http_recorder.py) answering with status.
class Gateway : public LocalServer {
public:
    explicit Gateway(const std::filesystem::path& dir, int status = 200)
        : LocalServer("http_recorder.py", dir, {std::to_string(status)}) {}
    // Each request as "METHOD path".
    std::vector<std::string> requests() const;
};

// The decoded content of the MIME part of a message whose file name is name ("" when none), and
// the text of %XX escapes decoded.
std::string mimeAttachment(const std::string& message, const std::string& name);
std::string percentDecoded(const std::string& text);

}  // namespace kxtest
