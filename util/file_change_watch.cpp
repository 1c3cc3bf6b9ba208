#include "util/file_change_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <utility>

namespace zelto {

namespace {

// What happens to an entry of the folder: written, its permissions or times
// changed, created, removed or renamed away or into place.
constexpr uint32_t kEntryEvents =
    IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
// What happens to a watched object itself.
constexpr uint32_t kSelfEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
// The folder's own watch is gone: its news can no longer be trusted.
constexpr uint32_t kFolderLost = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

// A folder shared over the network is edited from other machines too, and
// the kernel hears nothing of those edits.
bool IsSharedOverNetwork(const std::string& folder) {
    struct statfs info;
    if (::statfs(folder.c_str(), &info) != 0) return true;
    switch (static_cast<unsigned long>(info.f_type)) {
        case 0x6969:      // NFS
        case 0x517B:      // SMB
        case 0xFF534D42:  // CIFS
        case 0xFE534D42:  // SMB2
        case 0x65735546:  // FUSE
        case 0x6A656A63:  // virtiofs
        case 0x01021997:  // 9P
        case 0x00C36400:  // Ceph
        case 0x5346414F:  // AFS
            return true;
        default:
            return false;
    }
}

}  // namespace

FileChangeWatch::FileChangeWatch(std::string folder, std::vector<std::string> names)
    : folder_(std::move(folder)), names_(std::move(names)) {
    if (IsSharedOverNetwork(folder_)) return;
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return;
    Rearm();
    if (folder_wd_.load() < 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

FileChangeWatch::~FileChangeWatch() {
    if (fd_ >= 0) ::close(fd_);
}

bool FileChangeWatch::HasNews() const {
    if (fd_ < 0 || folder_wd_.load(std::memory_order_acquire) < 0) return true;
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) != 0;
}

bool FileChangeWatch::Concerns(const inotify_event& event) const {
    if (event.mask & IN_Q_OVERFLOW) return true;
    if (event.wd == folder_wd_.load(std::memory_order_relaxed)) {
        if (event.len == 0) return (event.mask & kFolderLost) != 0;
        return std::find(names_.begin(), names_.end(), std::string_view(event.name)) != names_.end();
    }
    // A watch of a file that has since been replaced says nothing of the
    // file there now; nor does the farewell of a watch.
    if (event.mask & IN_IGNORED) return false;
    return std::find(file_wds_.begin(), file_wds_.end(), event.wd) != file_wds_.end();
}

bool FileChangeWatch::TakeNews() {
    if (fd_ < 0) return true;
    bool concerned = false;
    // The kernel pads each name so that the next event starts aligned.
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) break;  // EAGAIN: nothing more
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (Concerns(*event)) concerned = true;
            if (event->wd == folder_wd_.load(std::memory_order_relaxed) && (event->mask & kFolderLost)) {
                // A folder moved elsewhere would go on reporting from there.
                if (!(event->mask & IN_IGNORED)) ::inotify_rm_watch(fd_, event->wd);
                folder_wd_.store(-1, std::memory_order_release);
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
        // A read that left room for more emptied the queue.
        if (static_cast<size_t>(n) < sizeof buffer / 2) break;
    }
    return concerned || folder_wd_.load(std::memory_order_relaxed) < 0;
}

void FileChangeWatch::Rearm() {
    if (fd_ < 0) return;
    if (folder_wd_.load(std::memory_order_relaxed) < 0)
        folder_wd_.store(::inotify_add_watch(fd_, folder_.c_str(), kEntryEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR),
                         std::memory_order_release);
    std::vector<int> previous = std::move(file_wds_);
    file_wds_.clear();
    for (const std::string& name : names_) {
        // A file that does not exist now is watched through the folder.
        int wd = ::inotify_add_watch(fd_, (folder_ + name).c_str(), kSelfEvents);
        if (wd >= 0) file_wds_.push_back(wd);
    }
    // Files replaced since: their old selves are of no interest any more.
    for (int wd : previous)
        if (std::find(file_wds_.begin(), file_wds_.end(), wd) == file_wds_.end()) ::inotify_rm_watch(fd_, wd);
}

}  // namespace zelto
