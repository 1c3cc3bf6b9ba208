// The bridge's uploads: the bridge program sends the tills' movement files,
// fiscal XML documents and pictures as multipart bodies, and they land in the
// FTP folders it imports from.
#include <filesystem>
#include <optional>
#include <string>

#include "data/json/html_page.h"
#include "services/bridge/operations.h"
#include "services/endpoint_kit/upload_files.h"
#include "util/contained_path.h"
#include "util/program_folder.h"
#include "util/text.h"
#include "web/file_upload_helper.h"
#include "web/http/response.h"
#include "web/http_glue.h"

namespace zelto::bridge {

namespace {

// A refused part answers this with status 400; the parts before it stay saved.
constexpr std::string_view kRefusedName = "Nome de arquivo inválido";

// An upload name is one bare name inside its FTP folder (the shared rule),
// with no way up ("..") anywhere in it and a base name of its own (".xml"
// alone would become "_123.xml").
bool IsBridgeUploadName(std::string_view sent, std::string_view stem) {
    return IsBareUploadName(sent) && sent.find("..") == std::string_view::npos && !stem.empty() && stem != ".";
}

void RefusePart(bool& end, web::Response& response, std::string_view answer = kRefusedName) {
    response.set_status(400);
    response.set_content(std::string(answer));
    end = true;
}

// Where a file goes, by its extension exactly as sent (".XML" is not ".xml":
// the bridge program's own masks tell them apart the same way).
struct UploadTarget {
    std::string folder;  // below the FTP folder
    bool suffixed;       // name_<r><extension>, never replacing; else name<extension>, replacing
};

UploadTarget TargetFor(std::string_view extension) {
    if (extension == ".xml") return {"XMLPDV", true};
    if (extension == ".jpg" || extension == ".png") return {"IMGUPLOAD", false};
    return {"MovimentoPDV", true};
}

void SaveUploadedFile(std::unique_ptr<web::TMimePartDecoder>& decoder, bool& end, web::Response& response) {
    const UploadName name = SplitUploadName(decoder->FileName());
    if (!IsBridgeUploadName(SentUploadName(*decoder), name.stem)) return RefusePart(end, response);

    const UploadTarget target = TargetFor(name.extension);
    const std::string folder_path = GetFtpFolder() + target.folder;
    std::filesystem::create_directories(folder_path);
    if (UploadNameTooLong(folder_path, name.stem, name.extension, target.suffixed))
        return RefusePart(end, response, kUploadNameTooLong);

    // A picture's name is known before its bytes: a name that a link already
    // in the folder would lead elsewhere is refused before anything is read.
    if (!target.suffixed) {
        const std::string picture = name.stem + name.extension;
        const std::optional<ContainedPath> path =
            ContainingFolder(folder_path).Resolve(picture, NameForm::kStoredName);
        if (!path || path->relative != picture || path->kind == FileKind::kFolder || path->kind == FileKind::kOther)
            return RefusePart(end, response);
    }

    UploadFile file(folder_path);
    // The bridge program's files are stored byte for byte, whatever transfer
    // encoding the part declares.
    decoder->SetHeader("Content-Transfer-Encoding", "8bit");
    std::unique_ptr<web::TMimePartDecoder> next = decoder->ReadBody(file, end);
    if (target.suffixed) {
        file.PublishUnderFreeName(name.stem, name.extension);
    } else {
        file.PublishReplacing(name.stem + name.extension);
    }
    decoder = std::move(next);
}

}  // namespace

std::string GetFtpFolder() {
    const std::string folder = GetProgramFolder() + "FTP/";
    std::filesystem::create_directories(folder);
    return folder;
}

void SaveBridgeUploadPart(std::unique_ptr<web::TMimePartDecoder>& decoder, bool& end, web::Response& response) {
    if (!decoder->FileName().empty()) return SaveUploadedFile(decoder, end, response);
    FirstLineSink field;
    decoder = decoder->ReadBody(field, end);
    // The answer goes out in ISO-8859-1 (the route sets no character set):
    // taking the line's bytes as Latin-1 sends them back exactly as they came,
    // but for "&", "<" and ">", which the HTML answer shows as themselves
    // (as the employee app's uploads echo their fields).
    response.mutable_content() += HtmlEscapeText(Latin1ToUtf8(field.Line()));
}

void ReceiveBridgeUploads(web::Request& request, web::Response& response, std::string_view media_type) {
    // The bridge program sends each route its own media type; a body sent
    // otherwise is not one of its uploads and is left alone.
    if (web::MediaTypeOf(web::RequestContentType(request)) != ToLowerAscii(media_type)) return;
    web::ProcessMultipartFormData(request, response, SaveBridgeUploadPart);
}

}  // namespace zelto::bridge
