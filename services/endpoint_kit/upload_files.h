// What the upload routes of the bridge and of the employee app share: a file
// part written into its FTP folder, and a plain field's first line.
//
// An uploaded file is streamed into a temporary file of its target folder and
// only then given its name, so the store programs that pick files up by name
// ("*.xml", "*.pdv", "*.zip", "*.jpg", "*.png") never see half a file. The
// temporary name (".upload-XXXXXX.part") matches none of their masks and is
// removed on every path that does not publish it.
//
// Names come from the client. Only a bare name is taken: the multipart decoder
// already drops folder parts, and a name that still holds ":" (a drive or a
// stream), NUL or another control character is refused like a file that cannot
// be written. The published name is then resolved beneath the folder by the
// containment rule of util/contained_path.h, so a link already in the folder
// cannot lead the file elsewhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "util/contained_path.h"
#include "web/multipart_decoder.h"

namespace zelto {

// True for a name that can be stored as it is in an upload folder: not empty,
// not "." or "..", without "/", "\", ":", NUL or control characters.
bool IsBareUploadName(std::string_view name);
// Raises std::runtime_error unless IsBareUploadName.
void RequireBareUploadName(std::string_view name);

// The file name a part was sent with, only its folder part dropped. The
// decoder's FileName() also drops control characters, which would store a
// name the client never sent; this is the name to check before storing.
std::string SentUploadName(const web::TMimePartDecoder& part);

// A bare name split as the store programs split file names: the extension
// runs from the last dot; the stem is the name with that extension removed
// where it first occurs (FileNameWithoutExtension), so "nota.xml.v2.xml"
// gives "nota.v2.xml" and ".xml". A name without a dot has no extension.
struct UploadName {
    std::string stem;
    std::string extension;
};
UploadName SplitUploadName(std::string_view name);

// Upload names carry a number from 0 to 9998 after "_".
inline constexpr int kUploadNumbers = 9999;

// The answer (status 400) to a name the upload folder cannot hold.
inline constexpr std::string_view kUploadNameTooLong = "Nome de arquivo muito longo";

// True when a file of `stem` and `extension` cannot be named in `folder`:
// the name (numbered: with the longest "_N") is longer than the folder's file
// system allows in one name. Checked before any byte is stored, so such a
// name is refused at once instead of failing on every number.
bool UploadNameTooLong(const std::string& folder, std::string_view stem, std::string_view extension,
                       bool numbered);

// One uploaded file on its way into `folder`. The part's body is written into
// it as a sink (web::TMimePartDecoder::ReadBody), then one Publish call names
// it. A file that is never published leaves nothing behind.
class UploadFile : public web::ByteSink {
public:
    // Creates the folder when missing and the temporary file in it. Raises
    // std::runtime_error (or std::filesystem::filesystem_error) when either
    // cannot be made.
    explicit UploadFile(const std::string& folder);
    ~UploadFile() override;
    UploadFile(const UploadFile&) = delete;
    UploadFile& operator=(const UploadFile&) = delete;

    // Raises std::runtime_error when the bytes cannot be written.
    void Write(std::string_view bytes) override;

    // Publishes as stem + "_" + N + extension, N drawn from 0..9998; a name
    // already taken is never replaced: the numbers after the drawn one are
    // tried in turn. Returns the published path. Raises std::runtime_error
    // when the name is not bare or every number is taken.
    std::string PublishUnderFreeName(std::string_view stem, std::string_view extension);
    // Publishes as `name`, replacing a file of that name in one step (readers
    // see the old file or the new one). Returns the published path.
    std::string PublishReplacing(std::string_view name);

private:
    // The path of `name` beneath the folder, or none when it would lead out.
    std::optional<std::string> PathOf(std::string_view name) const;
    void CloseTemporary();

    std::optional<ContainingFolder> folder_;
    std::string temp_path_;  // empty once published
    int fd_ = -1;
};

// The sink of a plain form field: keeps the field's first line (up to the
// first LF, a CR before it dropped) and lets the rest pass, so a long field
// costs no memory.
class FirstLineSink : public web::ByteSink {
public:
    void Write(std::string_view bytes) override;
    std::string Line() const;

private:
    std::string line_;
    bool complete_ = false;
};

}  // namespace zelto
