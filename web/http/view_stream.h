// An input stream over bytes that someone else owns (a request body), read from
// its first byte without copying.
#pragma once

#include <istream>
#include <streambuf>
#include <string_view>

namespace zelto::http {

class ViewStreamBuf : public std::streambuf {
public:
    explicit ViewStreamBuf(std::string_view bytes);

protected:
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;
    std::streamsize showmanyc() override;
};

class ViewStream : public std::istream {
public:
    explicit ViewStream(std::string_view bytes) : std::istream(nullptr), buf_(bytes) { rdbuf(&buf_); }

private:
    ViewStreamBuf buf_;
};

}  // namespace zelto::http
