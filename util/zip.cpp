#include "util/zip.h"

#include "util/atomic_file.h"
#include "util/contained_path.h"
#include "util/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zelto {
namespace fs = std::filesystem;
namespace {

constexpr zip_uint32_t kDeflateLevel = 6;

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

[[noreturn]] void Fail(const std::string& what, const std::string& path, zip_error_t* error) {
    std::string message = what + " " + path + ": " + zip_error_strerror(error);
    throw std::runtime_error(message);
}

Archive OpenArchive(const std::string& path, int flags) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), flags, &code);
    if (archive == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string message = "Cannot open archive " + path + ": " + zip_error_strerror(&error);
        zip_error_fini(&error);
        throw std::runtime_error(message);
    }
    return Archive(archive);
}

struct FileToAdd {
    std::string path;
    std::string entry_name;
};

// The listed entry as the files it names: itself, or the files of its folder
// that match its name part when that part is a mask.
void ExpandEntry(const std::string& entry, std::vector<FileToAdd>& out) {
    fs::path path(entry);
    std::string name = path.filename().string();
    if (name.find_first_of("*?") == std::string::npos) {
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) throw std::runtime_error("Cannot add to archive: file not found " + entry);
        out.push_back({entry, name});
        return;
    }
    // A mask matches like the store side's wildcards (any case), in the
    // order its file system lists the folder.
    fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    for (const std::string& match : ListFiles(entry, "")) out.push_back({(folder / match).string(), match});
}

void ExtractEntry(zip_t* archive, zip_uint64_t index, const fs::path& target) {
    Entry entry(zip_fopen_index(archive, index, 0));
    if (!entry) Fail("Cannot read entry of", target.string(), zip_get_error(archive));
    AtomicFileWriter writer(target.string());
    std::string buffer(1 << 16, '\0');
    for (;;) {
        zip_int64_t n = zip_fread(entry.get(), buffer.data(), buffer.size());
        if (n < 0) Fail("Cannot read entry", target.string(), zip_file_get_error(entry.get()));
        if (n == 0) break;
        writer.Write(std::string_view(buffer.data(), static_cast<size_t>(n)));
    }
    writer.Commit();
    zip_stat_t st;
    if (zip_stat_index(archive, index, 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME)) {
        struct timespec times[2] = {{st.mtime, 0}, {st.mtime, 0}};
        ::utimensat(AT_FDCWD, target.c_str(), times, 0);
    }
}

}  // namespace

void ZipFiles(const std::vector<std::string>& files, const std::string& archive_path) {
    std::vector<FileToAdd> to_add;
    for (const auto& entry : files) ExpandEntry(entry, to_add);

    // libzip writes the whole archive to a temporary file beside it when it is
    // closed and renames that over the old one; until then the old archive (or
    // no file) is what readers find.
    Archive archive = OpenArchive(archive_path, ZIP_CREATE);
    for (const auto& file : to_add) {
        // Names compare without case, as on the store side's file systems.
        if (zip_name_locate(archive.get(), file.entry_name.c_str(), ZIP_FL_NOCASE) >= 0) continue;
        zip_source_t* source = zip_source_file(archive.get(), file.path.c_str(), 0, 0);
        if (source == nullptr) Fail("Cannot add", file.path, zip_get_error(archive.get()));
        zip_int64_t index = zip_file_add(archive.get(), file.entry_name.c_str(), source, ZIP_FL_ENC_GUESS);
        if (index < 0) {
            zip_source_free(source);
            Fail("Cannot add", file.path, zip_get_error(archive.get()));
        }
        // libzip alone would deflate at level 9; the usual default level 6 makes
        // packages of nearly the same size in about half the time.
        if (zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kDeflateLevel) != 0)
            Fail("Cannot add", file.path, zip_get_error(archive.get()));
    }
    if (zip_close(archive.get()) != 0) Fail("Cannot write archive", archive_path, zip_get_error(archive.get()));
    archive.release();  // zip_close freed it
}

std::vector<std::string> UnzipFile(const std::string& archive_path, const std::string& destination) {
    std::error_code ec;
    if (!destination.empty()) fs::create_directories(destination, ec);
    if (ec) throw std::runtime_error("Cannot create folder " + destination + ": " + ec.message());
    size_t slash = destination.rfind('/');
    fs::path base = slash == std::string::npos ? fs::path(".") : fs::path(destination.substr(0, slash + 1));
    std::optional<ContainingFolder> root;
    try {
        root.emplace(base.string());
    } catch (const fs::filesystem_error& error) {
        throw std::runtime_error("Cannot open folder " + base.string() + ": " + error.code().message());
    }

    Archive archive = OpenArchive(archive_path, ZIP_RDONLY);
    std::vector<std::string> skipped;
    zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw_name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (raw_name == nullptr) Fail("Cannot read", archive_path, zip_get_error(archive.get()));
        std::string name(raw_name);
        // Links already on disk are followed, so a folder link that leads out
        // of the destination is caught as well; an entry that names the
        // destination folder itself has no place either.
        std::optional<ContainedPath> contained = root->Resolve(name, NameForm::kStoredName);
        if (!contained || contained->relative.empty()) {
            skipped.push_back(name);
            continue;
        }
        fs::path target = contained->path;
        bool is_folder = name.back() == '/' || name.back() == '\\';
        if (is_folder) {
            fs::create_directories(target, ec);
            if (ec) throw std::runtime_error("Cannot create folder " + target.string() + ": " + ec.message());
            continue;
        }
        fs::create_directories(target.parent_path(), ec);
        if (ec) throw std::runtime_error("Cannot create folder " + target.parent_path().string() + ": " + ec.message());
        ExtractEntry(archive.get(), static_cast<zip_uint64_t>(i), target);
    }
    return skipped;
}

}  // namespace zelto
