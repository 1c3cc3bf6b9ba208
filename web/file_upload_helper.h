// The walk over a multipart upload body for the upload routes: every part
// goes to the endpoint's part callback, which reads its body and hands on
// the decoder of the next part.
#pragma once

#include <functional>
#include <memory>

#include "web/http_types.h"
#include "web/multipart_decoder.h"

namespace zelto::web {

// The part callback of an endpoint: (decoder in and out, end flag in and
// out, response). It reads the part's body with decoder->ReadBody into a
// sink of its own, stores the decoder that ReadBody returns into its decoder
// argument and the end flag into its end argument, and keeps every
// per-request value in locals. A callback that stores a part as a file names
// it through ContainingFolder::Resolve(FileName(), NameForm::kStoredName)
// (util/contained_path.h), the rule static files and unzipping share: the
// decoder drops folder parts, but a link already in the folder could still
// lead the file elsewhere.
using TMultipartPartProc = std::function<void(std::unique_ptr<TMimePartDecoder>&, bool&, Response&)>;

// No boundary parameter in the request's content type, or a closing line
// before any opening line: status 400 without a body, the header written at
// once and the connection closed after it. A body without any boundary line,
// a malformed part header or a callback's failure escapes to the route.
void ProcessMultipartFormData(Request& request, Response& response, const TMultipartPartProc& callback);

}  // namespace zelto::web
