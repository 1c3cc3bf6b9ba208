// Files that other programs and web clients read while this service writes
// them (packages, pictures, thumbnails, unpacked web files) are written under a
// temporary name in the same folder and renamed into place once complete, so a
// reader sees either the old file or the whole new one, never a part.
#pragma once

#include <string>
#include <string_view>

namespace zelto {

class AtomicFileWriter {
public:
    // Creates a temporary file beside `path` (same folder, so the rename stays on
    // one file system). Throws std::runtime_error when it cannot be created.
    explicit AtomicFileWriter(std::string path);
    // Removes the temporary file unless Commit succeeded.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Write(std::string_view bytes);
    // Flushes, closes and renames the temporary file over the target path.
    void Commit();

    const std::string& TemporaryPath() const { return temp_path_; }

private:
    std::string path_;
    std::string temp_path_;
    int fd_ = -1;
    bool committed_ = false;
};

// Writes `bytes` as the whole content of `path` through an AtomicFileWriter.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace zelto
