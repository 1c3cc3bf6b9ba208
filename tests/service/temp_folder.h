// A temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace zelto::test {

// Holds one unique temporary folder for as long as the object lives and deletes it with its
// contents in the destructor. It cannot be copied, because two copies would remove the same folder
// twice.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the XXXXXX in place, so the string becomes the real folder name.
        std::string pattern = (std::filesystem::temp_directory_path() / "zelto-service-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        // The trailing "/" lets operator/ and the file methods join names by plain concatenation.
        path_ = pattern + "/";
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code form keeps the destructor from throwing when removal fails.
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, ending with "/".
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }

    void Write(const std::string& name, const std::string& contents) const {
        // Parent folders are created first, so a name such as "a/b/c.txt" works in an empty
        // folder.
        std::filesystem::create_directories(std::filesystem::path(path_ + name).parent_path());
        // Binary mode keeps "\r\n" exactly as given, and trunc replaces any earlier contents.
        std::ofstream(path_ + name, std::ios::binary | std::ios::trunc) << contents;
    }
    std::string Read(const std::string& name) const {
        // A file that is missing reads as an empty string, not as an error.
        std::ifstream in(path_ + name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(path_ + name); }

private:
    std::string path_;
};

}  // namespace zelto::test
