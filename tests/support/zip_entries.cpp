/*
 * Opens the archive read-only with libzip. Each entry is read whole, in index order, into a string
 * sized from its stat, then paired with its name. The archive is closed with zip_discard, which
 * writes nothing back.
 */
#include "tests/support/zip_entries.h"

#include <zip.h>

#include <stdexcept>

namespace zelto::test {

std::vector<std::pair<std::string, std::string>> ZipEntries(const std::string& path) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive) throw std::runtime_error("cannot open " + path);
    std::vector<std::pair<std::string, std::string>> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, i, 0, &st);
        std::string content(st.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, i, 0);
        zip_fread(file, content.data(), st.size);
        zip_fclose(file);
        entries.emplace_back(st.name, content);
    }
    zip_discard(archive);
    return entries;
}

}  // namespace zelto::test
