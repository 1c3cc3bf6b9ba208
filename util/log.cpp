#include "util/log.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <unistd.h>

#include "util/datetime.h"
#include "util/program_folder.h"
#include "util/text.h"

namespace zelto {

namespace {

// One lock for every append and replacement: a line is written whole, after
// every line whose write started before it.
std::mutex file_write_mutex;

// Plain ASCII reads the same in every code page the store side uses.
std::string ToAnsi(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return Utf8ToAnsi(text);
    return std::string(text);
}

void CreateFolderOf(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw std::system_error(ec, "cannot create the folder " + folder.string());
}

void WriteWhole(const std::string& path, const std::string& bytes, bool append) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + path);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            throw std::system_error(err, std::generic_category(), "cannot write " + path);
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) throw std::system_error(errno, std::generic_category(), "cannot write " + path);
}

}  // namespace

void SaveTextToFile(std::string_view text, const std::string& path, bool append) {
    static constexpr std::string_view kBrokenDeclaration = "<xml version=\"1.0\" encoding=\"UTF-8\">";
    static constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    std::string line = text.find(kBrokenDeclaration) == std::string_view::npos
                           ? ToAnsi(text)
                           : ToAnsi(ReplaceAll(text, kBrokenDeclaration, kDeclaration));
    line += "\r\n";
    CreateFolderOf(path);
    std::lock_guard lock(file_write_mutex);
    WriteWhole(path, line, append);
}

void WriteLog(std::string_view text) {
    DateTime now = DateTime::Now();
    std::string path = GetProgramFolder() + "logWebService/" + now.Format("yyyymmdd") + ".log";
    std::string line = now.Format("yyyy-mm-dd hh:nn:ss");
    line += " - ";
    line += text;
    SaveTextToFile(line, path, true);
}

}  // namespace zelto
