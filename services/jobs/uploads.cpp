// The employee app's file uploads (route "uploadimg"): fiscal XML documents
// land in FTP/XMLPDV/ and every other file in FTP/MovimentoPDV/, the folders
// the bridge program picks them up from, each under "name_N.ext" so that two
// devices sending the same name keep both files. Plain fields answer their
// first line.
#include <string>

#include "data/json/html_page.h"
#include "services/endpoint_kit/upload_files.h"
#include "services/jobs/operations.h"
#include "util/program_folder.h"
#include "web/file_upload_helper.h"
#include "web/http/response.h"
#include "web/http_glue.h"

namespace zelto::jobs {

namespace {

// The extension is compared as sent, case included, as the bridge's own
// uploads compare it: "NOTA.XML" goes to the movement folder.
std::string UploadFolderFor(std::string_view extension) {
    return GetProgramFolder() + (extension == ".xml" ? "FTP/XMLPDV/" : "FTP/MovimentoPDV/");
}

}  // namespace

void ReceiveJobsUploads(web::Request& request, web::Response& response) {
    // Any other body is not an upload: an empty answer, nothing written.
    if (web::MediaTypeOf(web::RequestContentType(request)) != "multipart/form-data") return;
    web::ProcessMultipartFormData(request, response, SaveJobsUploadPart);
}

void SaveJobsUploadPart(std::unique_ptr<web::TMimePartDecoder>& decoder, bool& end, web::Response& response) {
    const std::string& file_name = decoder->FileName();
    if (file_name.empty()) {
        FirstLineSink field;
        decoder = decoder->ReadBody(field, end);
        response.mutable_content().append(HtmlEscapeText(field.Line()));
        return;
    }
    // Refused before a byte is written: the rest of the request is not read.
    RequireBareUploadName(SentUploadName(*decoder));
    const UploadName name = SplitUploadName(file_name);
    const std::string folder = UploadFolderFor(name.extension);
    if (UploadNameTooLong(folder, name.stem, name.extension, true)) {
        response.set_status(400);
        response.set_content(std::string(kUploadNameTooLong));
        end = true;
        return;
    }
    UploadFile file(folder);
    std::unique_ptr<web::TMimePartDecoder> next = decoder->ReadBody(file, end);
    file.PublishUnderFreeName(name.stem, name.extension);
    decoder = std::move(next);
}

}  // namespace zelto::jobs
