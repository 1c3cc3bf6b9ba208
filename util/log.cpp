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

void AppendEscapedByte(std::string& out, unsigned char byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 15]);
}

// The entry's text as one line that shows every character: CR and LF as
// "\r" and "\n", the other control characters of ASCII but TAB (so ESC) and
// DEL as "\x" and two hex digits, the control characters U+0080 to U+009F
// the same ("\x85"). Anything else, backslashes too, is kept as it is.
std::string OneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte >= 0x80) {
            const size_t start = pos;
            const char32_t code_point = NextCodePoint(text, pos);
            if (code_point >= 0x80 && code_point <= 0x9F) {
                AppendEscapedByte(out, static_cast<unsigned char>(code_point));
            } else {
                out.append(text.substr(start, pos - start));
            }
            continue;
        }
        ++pos;
        if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\n') {
            out += "\\n";
        } else if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
            AppendEscapedByte(out, byte);
        } else {
            out.push_back(static_cast<char>(byte));
        }
    }
    return out;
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
    line += OneLine(text);
    SaveTextToFile(line, path, true);
}

}  // namespace zelto
