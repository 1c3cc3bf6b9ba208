#include "data/store_files/picture_export.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "data/session/connection.h"
#include "data/dataset/dataset.h"
#include "data/session/query.h"
#include "data/store_files/picture_export_sql.h"
#include "util/atomic_file.h"
#include "util/jpeg_resize.h"
#include "util/program_folder.h"

namespace zelto {
namespace {
namespace fs = std::filesystem;

constexpr int kPageSize = 10;
constexpr int kThumbnailSize = 60;

bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// An id becomes a file name; one that could name another folder is left out.
bool IsSafeFileName(const std::string& id) {
    return !id.empty() && id != "." && id != ".." && id.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// The next page of picture ids after `last` (from the start when empty), in
// id order. Only ids travel here: the bytes are fetched per missing file, so
// a run over a cache that is already complete reads no picture at all.
std::vector<std::string> NextPage(Connection& connection, const std::string& last) {
    DataSet page;
    OpenQuery(page, PicturePageSql(last, kPageSize), &connection);
    std::vector<std::string> ids;
    if (!page.Active()) return ids;
    for (size_t i = 0; i < page.RecordCount(); ++i) ids.push_back(page.RowAt(i).AsString(size_t{0}));
    return ids;
}

void WritePicture(Connection& connection, const std::string& id, const std::string& path) {
    DataSet row;
    OpenQuery(row, PictureBytesSql(id), &connection);
    if (!row.Active() || row.RecordCount() == 0) return;  // removed since the page was read
    WriteFileAtomically(path, row.RowAt(0).TextView(size_t{0}));
}

}  // namespace

std::string PictureFolder() { return GetProgramFolder() + "webapps/zelto/public/img/"; }
std::string ThumbnailFolder() { return GetProgramFolder() + "webapps/zelto/public/thumb/"; }

void ExportImagesToDisk() {
    ConnectionPtr connection = CreateDatabaseConnection();
    const std::string pictures = PictureFolder(), thumbnails = ThumbnailFolder();
    fs::create_directories(pictures);
    fs::create_directories(thumbnails);

    std::string last;
    for (;;) {
        std::vector<std::string> ids = NextPage(*connection, last);
        for (const std::string& id : ids) {
            if (!IsSafeFileName(id)) continue;
            std::string picture = pictures + id + ".jpg", thumbnail = thumbnails + id + ".jpg";
            // A picture that cannot be written or does not decode is skipped;
            // the next run tries it again. Database failures are not skipped:
            // they end the export like a failing page.
            try {
                if (!FileExists(picture)) WritePicture(*connection, id, picture);
            } catch (const DatabaseError&) {
                throw;
            } catch (const std::exception&) {
            }
            try {
                if (FileExists(picture) && !FileExists(thumbnail))
                    ResizeJpegFile(picture, thumbnail, kThumbnailSize, kThumbnailSize, kWhite);
            } catch (const std::exception&) {
            }
        }
        if (ids.size() < static_cast<size_t>(kPageSize)) break;
        last = ids.back();
    }
}

}  // namespace zelto
