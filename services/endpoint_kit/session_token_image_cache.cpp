// The picture cache under the static web root: "/zelto/public/img/<id>.jpg".
#include <filesystem>

#include "data/session/query.h"
#include "services/endpoint_kit/session_token.h"
#include "services/endpoint_kit/session_token_sql.h"
#include "util/atomic_file.h"
#include "util/program_folder.h"

namespace zelto {

namespace {

// Picture ids are GUID texts; anything that could leave the cache folder or
// name no file is not cached.
bool IsSafeFileName(std::string_view id) {
    if (id.empty() || id == "." || id == "..") return false;
    for (char c : id)
        if (c == '/' || c == '\\' || c == '\0' || c == ':') return false;
    return true;
}

}  // namespace

std::string ImageCachePath(std::string_view image_id) {
    return GetProgramFolder() + "webapps/zelto/public/img/" + std::string(image_id) + ".jpg";
}

bool EnsureImageCached(std::string_view image_id, Connection& connection) {
    if (!IsSafeFileName(image_id)) return false;
    const std::filesystem::path path = ImageCachePath(image_id);
    std::filesystem::create_directories(path.parent_path());
    if (std::filesystem::exists(path)) return true;

    DataSet picture;
    OpenQuery(picture, PictureSql(image_id), &connection);
    if (!picture.Active() || picture.IsEmpty()) return false;
    picture.First();
    Field bytes = picture.FieldByName("imagem");
    // An empty column holds no picture either: nothing to serve.
    if (bytes.IsNull() || bytes.TextView().empty()) return false;
    // Two requests may fill the same picture at once: each writes a whole
    // file under a name of its own and renames it into place.
    WriteFileAtomically(path.string(), bytes.TextView());
    return true;
}

}  // namespace zelto
