#include "util/text_spool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zelto {

namespace {

// Once the text is in a file, the tail is written in blocks of this size.
constexpr size_t kBlock = 256u * 1024;

[[noreturn]] void Fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

// An unnamed file in `folder`, readable and writable by this process only.
FileDescriptor UnnamedFile(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) return FileDescriptor(fd);
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) Fail("cannot make a temporary file");
    // A file system without unnamed files: a named one, unlinked at once.
    std::string name = folder + "/zelto-spool-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) Fail("cannot make a temporary file");
    ::unlink(name.c_str());
    return FileDescriptor(fd);
}

}  // namespace

TextSpool::TextSpool(size_t memory_limit, std::string folder)
    : memory_limit_(memory_limit), folder_(std::move(folder)) {}

void TextSpool::Spill() {
    if (file_ ? tail_.size() >= kBlock : tail_.size() > memory_limit_) WriteTail();
}

void TextSpool::WriteTail() {
    if (!file_) {
        std::string folder = folder_;
        if (folder.empty()) {
            std::error_code error;
            folder = std::filesystem::temp_directory_path(error).string();
            if (error || folder.empty()) folder = "/tmp";
        }
        file_ = UnnamedFile(folder);
    }
    size_t done = 0;
    while (done < tail_.size()) {
        ssize_t n = ::write(file_.get(), tail_.data() + done, tail_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail("cannot write a temporary file");
        done += static_cast<size_t>(n);
    }
    written_ += done;
    tail_.clear();
}

SpooledText TextSpool::Finish() {
    SpooledText finished;
    if (!file_) {
        finished.text = std::move(tail_);
        tail_.clear();
        return finished;
    }
    WriteTail();
    if (::lseek(file_.get(), 0, SEEK_SET) != 0) Fail("cannot read a temporary file");
    finished.file = std::move(file_);
    written_ = 0;
    std::string().swap(tail_);
    return finished;
}

}  // namespace zelto
