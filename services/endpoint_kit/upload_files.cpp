/*
 * Writes an upload to a private temporary file inside its target folder, then publishes it under a
 * bare name: a numbered free one, or one it replaces. The constructor opens the temporary file,
 * Write appends to it, and a Publish method closes it and moves it into place; the destructor
 * removes any temporary file still there, so a failed upload leaves nothing behind. Names pass
 * IsBareUploadName and the folder's Resolve, so a published file stays inside the folder.
 * FirstLineSink keeps only the first line written to it.
 */
#include "services/endpoint_kit/upload_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <vector>

#include "util/files.h"

namespace zelto {

namespace {

namespace fs = std::filesystem;

// mkostemps replaces the six X's and keeps the five-character suffix, so every temporary name
// starts with a dot and ends in ".part".
constexpr std::string_view kTemporaryPattern = ".upload-XXXXXX.part";
constexpr int kTemporarySuffix = 5;  // ".part"

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(error));
}

int DrawUploadNumber() {
    // One generator per thread, seeded once, so concurrent uploads never share its state.
    thread_local std::mt19937 random(std::random_device{}());
    // A random starting number spreads concurrent uploads of one stem over different names, so
    // they seldom meet on link().
    return std::uniform_int_distribution<int>(0, kUploadNumbers - 1)(random);
}

}  // namespace

bool IsBareUploadName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes and path or drive separators are refused; bytes from 0x80 up pass, so
        // UTF-8 names are kept.
        if (byte < 0x20 || byte == 0x7f || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

void RequireBareUploadName(std::string_view name) {
    // The name itself stays out of the message: it may hold control characters
    // that would break the log line.
    if (!IsBareUploadName(name)) throw std::runtime_error("Nome de arquivo inválido no envio");
}

std::string SentUploadName(const web::TMimePartDecoder& part) {
    std::string name = web::HeaderParameter(part.Header("Content-Disposition"), "filename");
    if (name.empty()) name = web::HeaderParameter(part.Header("Content-Type"), "name");
    // Only the last path part is kept, whichever separator the client uses: "C:\docs\a.txt"
    // becomes "a.txt". The result is empty when neither header names a file.
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    return name;
}

UploadName SplitUploadName(std::string_view name) {
    // The last dot splits: "a.tar.gz" gets the extension ".gz", and a name without a dot gets an
    // empty one.
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {std::string(name), std::string()};
    return {FileNameWithoutExtension(name), std::string(name.substr(dot))};
}

bool UploadNameTooLong(const std::string& folder, std::string_view stem, std::string_view extension,
                       bool numbered) {
    // A folder not made yet lies on the same file system as the others.
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    // pathconf answers -1 when it cannot tell the limit; NAME_MAX is used then.
    const size_t longest = static_cast<size_t>(limit > 0 ? limit : NAME_MAX);
    // A numbered name adds "_" and at most the digits of the largest number: for 999, 1 + 3 = 4
    // bytes.
    const size_t number = numbered ? 1 + std::to_string(kUploadNumbers - 1).size() : 0;
    return stem.size() + number + extension.size() > longest;
}

UploadFile::UploadFile(const std::string& folder) {
    fs::create_directories(folder);
    folder_.emplace(folder);
    std::string pattern = folder_->Path() + "/" + std::string(kTemporaryPattern);
    // mkostemps rewrites the X's in place, so it needs a writable NUL-ended copy, which is read
    // back into temp_path_.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // O_CLOEXEC keeps the descriptor out of any program this process starts.
    fd_ = ::mkostemps(buffer.data(), kTemporarySuffix, O_CLOEXEC);
    if (fd_ < 0) Fail("Cannot create", pattern, errno);
    temp_path_.assign(buffer.data());
    // mkstemp makes the file private; the bridge program reads it as any
    // other file of the folder.
    ::fchmod(fd_, 0644);
}

// A nonempty temp_path_ means nothing was published, so the temporary file is removed.
UploadFile::~UploadFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
}

void UploadFile::Write(std::string_view bytes) {
    if (fd_ < 0) throw std::logic_error("Upload file already closed");
    const char* p = bytes.data();
    size_t left = bytes.size();
    // write may take fewer bytes than asked, so the loop goes on from where it stopped; on EINTR
    // it tries again.
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("Cannot write", temp_path_, errno);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// A second call returns at once; after publishing it throws. fd_ is cleared before close, so a
// failing close is never retried by the destructor, and close's error, which may report a delayed
// write failure, stops the publish.
void UploadFile::CloseTemporary() {
    if (temp_path_.empty()) throw std::logic_error("Upload file already published");
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail("Cannot write", temp_path_, errno);
}

std::optional<std::string> UploadFile::PathOf(std::string_view name) const {
    std::optional<ContainedPath> found = folder_->Resolve(name, NameForm::kStoredName);
    // A bare name resolves to itself; anything else is not this folder's file.
    if (!found || found->relative != name) return std::nullopt;
    return std::move(found->path);
}

std::string UploadFile::PublishUnderFreeName(std::string_view stem, std::string_view extension) {
    const std::string prefix = std::string(stem) + "_";
    // The check runs before CloseTemporary and covers prefix and extension; the number adds only
    // digits, so every numbered name is bare as well.
    RequireBareUploadName(prefix + std::string(extension));
    CloseTemporary();
    const int drawn = DrawUploadNumber();
    // Each number is tried at most once, wrapping around: with 1000 numbers and a draw of 998, the
    // order is 998, 999, 0, 1 and on.
    for (int step = 0; step < kUploadNumbers; ++step) {
        const std::string name = prefix + std::to_string((drawn + step) % kUploadNumbers) + std::string(extension);
        // A name that resolves outside is a link someone left there: taken.
        const std::optional<std::string> path = PathOf(name);
        if (!path) continue;
        // link() never replaces: a name taken meanwhile fails with EEXIST.
        if (::link(temp_path_.c_str(), path->c_str()) == 0) {
            ::unlink(temp_path_.c_str());
            // Cleared, so the destructor no longer removes the temporary name, which is already
            // gone.
            temp_path_.clear();
            return *path;
        }
        // Any error other than a taken name ends the search at once.
        if (errno != EEXIST) Fail("Cannot create", *path, errno);
    }
    // Reached only when every number is taken or resolves outside the folder.
    throw std::runtime_error("Nenhum nome livre para " + prefix + "N" + std::string(extension) + " em " +
                             folder_->Path());
}

std::string UploadFile::PublishReplacing(std::string_view name) {
    RequireBareUploadName(name);
    CloseTemporary();
    const std::optional<std::string> path = PathOf(name);
    if (!path) throw std::runtime_error("Nome de arquivo fora da pasta de envio");
    // rename replaces an existing file of that name in one step, so a reader sees the old file or
    // the new one, never a partial one.
    if (::rename(temp_path_.c_str(), path->c_str()) != 0) Fail("Cannot replace", *path, errno);
    temp_path_.clear();
    return *path;
}

void FirstLineSink::Write(std::string_view bytes) {
    // Once a newline has been seen, every later byte is dropped.
    if (complete_) return;
    const size_t end = bytes.find('\n');
    // With no newline, substr keeps the whole chunk, so a line split across several writes is
    // joined.
    line_.append(bytes.substr(0, end));
    complete_ = end != std::string_view::npos;
}

std::string FirstLineSink::Line() const {
    // A CR LF ending loses its CR; a bare LF ending was never stored.
    if (!line_.empty() && line_.back() == '\r') return line_.substr(0, line_.size() - 1);
    return line_;
}

}  // namespace zelto
