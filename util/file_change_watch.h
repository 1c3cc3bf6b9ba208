// Whether a few files of one folder may have changed, asked often and cheaply:
// the database settings are consulted at every connection, yet their files
// change perhaps once a year. The kernel reports every change to the folder's
// entries of those names (written, created, replaced, removed, permissions)
// and to the files themselves (so a name that is a link follows what it
// points at); asking costs one system call that never blocks.
#pragma once

#include <atomic>
#include <string>
#include <vector>

struct inotify_event;

namespace zelto {

class FileChangeWatch {
public:
    // Starts watching `names` in `folder` (a path ending with "/"). Inactive
    // when the kernel cannot watch it (no inotify, too many watches, no such
    // folder) or could not hear every change (a folder shared over the
    // network): the caller must then look at the files itself.
    FileChangeWatch(std::string folder, std::vector<std::string> names);
    ~FileChangeWatch();
    FileChangeWatch(const FileChangeWatch&) = delete;
    FileChangeWatch& operator=(const FileChangeWatch&) = delete;

    bool Active() const { return fd_ >= 0; }
    const std::string& Folder() const { return folder_; }

    // True when the kernel holds news about the folder, maybe about other
    // files in it; consumes nothing, so any thread may ask at any time.
    bool HasNews() const;
    // Takes the news the kernel holds: true when some of it concerns the
    // watched files, or when the watch itself was lost (queue overflow, the
    // folder removed or moved), in which case every later call says true
    // until Rearm succeeds. One caller at a time; call Rearm and then read the
    // files after a true answer, so a change made meanwhile is news again.
    bool TakeNews();
    // Watches the files that exist now (again) and the folder when its watch
    // was lost.
    void Rearm();

private:
    bool Concerns(const inotify_event& event) const;

    std::string folder_;
    std::vector<std::string> names_;
    int fd_ = -1;
    std::atomic<int> folder_wd_{-1};  // -1 while the folder is not watched
    std::vector<int> file_wds_;  // the watches on the files as they were at the last Rearm
};

}  // namespace zelto
