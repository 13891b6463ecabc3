// Two nodes on one data tree in the screen tests: a key source that runs a step of another
// process just before the program takes a given key, and the running of such a step in a real
// second process (its own locks) that the test waits for.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <utility>

#include "runtime/term/keys.h"

namespace kxtest {

// Runs hook once, just before the program takes key number n (0 for the first) of the script.
class HookAtKey : public xb::KeySource {
public:
    HookAtKey(xb::KeySource& inner, size_t n, std::function<void()> hook)
        : inner_(inner), n_(n), hook_(std::move(hook)) {
        xb::setKeySource(this);
    }
    ~HookAtKey() override { xb::setKeySource(&inner_); }
    HookAtKey(const HookAtKey&) = delete;
    HookAtKey& operator=(const HookAtKey&) = delete;
    bool poll(int timeoutMs, xb::KeyEvent& ev) override {
        if (taken_ == n_ && !done_) {
            done_ = true;
            hook_();
        }
        const bool got = inner_.poll(timeoutMs, ev);
        if (got && ev.code != 0) ++taken_;
        return got;
    }
    bool done() const { return done_; }

private:
    xb::KeySource& inner_;
    size_t n_;
    std::function<void()> hook_;
    size_t taken_ = 0;
    bool done_ = false;
};

// Another node: body runs in a forked process. start() returns once body has called ready()
// (for example with a record lock held); finish() waits for the process and is true when body
// returned normally.
class OtherNode {
public:
    explicit OtherNode(std::function<void(const std::function<void()>& ready)> body) : body_(std::move(body)) {}
    ~OtherNode() { finish(); }
    OtherNode(const OtherNode&) = delete;
    OtherNode& operator=(const OtherNode&) = delete;
    void start() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            int rc = 0;
            bool told = false;
            auto ready = [&] {
                if (told) return;
                told = true;
                char c = 'r';
                (void)!::write(fds[1], &c, 1);
            };
            try {
                body_(ready);
            } catch (...) {
                rc = 2;
            }
            ready();
            ::_exit(rc);
        }
        ::close(fds[1]);
        char c = 0;
        (void)!::read(fds[0], &c, 1);
        ::close(fds[0]);
    }
    bool finish() {
        if (pid_ <= 0) return ok_;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        ok_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!ok_) std::fprintf(stderr, "other node ended with status %d\n", status);
        return ok_;
    }

private:
    std::function<void(const std::function<void()>&)> body_;
    pid_t pid_ = 0;
    bool ok_ = false;
};

}  // namespace kxtest
