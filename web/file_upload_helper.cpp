/*
 * Walks a multipart request body part by part, handing each part's decoder and end flag to the
 * endpoint's callback together with the response.
 */
#include "web/file_upload_helper.h"

#include "web/http_glue.h"

namespace zelto::web {

void ProcessMultipartFormData(Request& request, Response& response, const TMultipartPartProc& callback) {
    std::string boundary = HeaderParameter(RequestContentType(request), "boundary");
    std::unique_ptr<ByteSource> body = RequestBodySource(request);
    MultipartWalkResult result = WalkMultipartParts(
        *body, boundary,
        [&](std::unique_ptr<TMimePartDecoder>& decoder, bool& end) { callback(decoder, end, response); });
    if (result == MultipartWalkResult::BadRequest) {
        SetResponseStatus(response, 400);
        SetResponseContentText(response, std::string());
        WriteHeaderAndClose(response);
    }
}

}  // namespace zelto::web
