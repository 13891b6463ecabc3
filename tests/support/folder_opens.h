// The opens of the files of a folder, watched from the file system (inotify): what a routine
// opens, counted from outside it, without a wait (the kernel queues each open as it happens).
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <string>

namespace kxtest {

// The opens of each file of a folder from construction on, by file name.
class FolderOpens {
public:
    explicit FolderOpens(const std::string& hostFolder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) watch_ = inotify_add_watch(fd_, hostFolder.c_str(), IN_OPEN);
    }
    ~FolderOpens() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderOpens(const FolderOpens&) = delete;
    FolderOpens& operator=(const FolderOpens&) = delete;
    bool ok() const { return fd_ >= 0 && watch_ >= 0; }
    // The opens queued so far (the kernel queues each as the open happens).
    std::map<std::string, int> taken() {
        alignas(inotify_event) char buf[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;)
            for (char* p = buf; p < buf + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len) ++opens_[e->name];
                p += sizeof(inotify_event) + e->len;
            }
        return opens_;
    }

private:
    int fd_, watch_ = -1;
    std::map<std::string, int> opens_;
};

}  // namespace kxtest
