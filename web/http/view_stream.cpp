/*
 * Implements the read-only buffer by making the whole view its get area at once, so reading never
 * refills and seeking only moves the read pointer.
 */
#include "web/http/view_stream.h"

namespace zelto::http {

ViewStreamBuf::ViewStreamBuf(std::string_view bytes) {
    char* begin = const_cast<char*>(bytes.data());  // get area only: never written through
    setg(begin, begin, begin + bytes.size());
}

ViewStreamBuf::pos_type ViewStreamBuf::seekoff(off_type off, std::ios_base::seekdir dir,
                                               std::ios_base::openmode which) {
    if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
    // Offsets count from the view's start: with 10 of 30 bytes read, seekoff(-4, cur) takes base
    // 10 to target 6.
    off_type base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? gptr() - eback() : egptr() - eback();
    off_type target = base + off;
    // The end itself is a valid target, leaving nothing to read.
    if (target < 0 || target > egptr() - eback()) return pos_type(off_type(-1));
    setg(eback(), eback() + target, egptr());
    return pos_type(target);
}

ViewStreamBuf::pos_type ViewStreamBuf::seekpos(pos_type pos, std::ios_base::openmode which) {
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

std::streamsize ViewStreamBuf::showmanyc() {
    std::streamsize left = egptr() - gptr();
    // -1 tells the stream that no more bytes can ever come.
    return left > 0 ? left : -1;
}

}  // namespace zelto::http
