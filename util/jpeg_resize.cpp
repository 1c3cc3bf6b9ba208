#include "util/jpeg_resize.h"

#include "util/atomic_file.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <jpeglib.h>

namespace zelto {
namespace {

// libjpeg reports fatal errors through a callback that must not return; it
// jumps back to the library call's caller, which turns the message into an
// exception. Between setjmp and the library call only trivially destructible
// locals live, so the jump skips no destructor.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void Quiet(j_common_ptr) {}  // warnings (such as a truncated file) are not printed

void InitErrors(ErrorManager& errors) {
    jpeg_std_error(&errors.pub);
    errors.pub.error_exit = ErrorExit;
    errors.pub.output_message = Quiet;
    errors.message[0] = '\0';
}

#define ZELTO_JPEG_GUARD(errors) \
    if (setjmp((errors).jump) != 0) throw std::runtime_error((errors).message)

// Row-by-row decoding into RGB, optionally with the codec's own DCT scaling
// (which averages whole blocks and is far cheaper than decoding full size).
class Decoder {
public:
    explicit Decoder(std::string_view data) {
        ZELTO_JPEG_GUARD(errors_);
        jpeg_mem_src(&info_, reinterpret_cast<const unsigned char*>(data.data()),
                     static_cast<unsigned long>(data.size()));
        jpeg_read_header(&info_, TRUE);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    int PictureWidth() const { return static_cast<int>(info_.image_width); }
    int PictureHeight() const { return static_cast<int>(info_.image_height); }

    // Starts decoding at scale num/8; the output size is then Width() x Height().
    void Start(int scale_num) {
        cmyk_ = info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK;
        inverted_cmyk_ = cmyk_ && info_.saw_Adobe_marker;
        ZELTO_JPEG_GUARD(errors_);
        info_.out_color_space = cmyk_ ? JCS_CMYK : JCS_RGB;
        info_.scale_num = static_cast<unsigned>(scale_num);
        info_.scale_denom = 8;
        info_.dct_method = JDCT_ISLOW;
        jpeg_start_decompress(&info_);
        row_.resize(static_cast<size_t>(info_.output_width) * info_.output_components);
    }
    int Width() const { return static_cast<int>(info_.output_width); }
    int Height() const { return static_cast<int>(info_.output_height); }

    // Reads the next row as RGB into rgb (3 x Width() bytes).
    void ReadRow(uint8_t* rgb) {
        JSAMPROW rows[1] = {row_.data()};
        {
            ZELTO_JPEG_GUARD(errors_);
            jpeg_read_scanlines(&info_, rows, 1);
        }
        if (!cmyk_) {
            std::copy(row_.begin(), row_.end(), rgb);
            return;
        }
        // Adobe writes CMYK inverted (0 = full ink); others write it plain.
        for (size_t x = 0, n = info_.output_width; x < n; ++x) {
            int c = row_[x * 4], m = row_[x * 4 + 1], y = row_[x * 4 + 2], k = row_[x * 4 + 3];
            if (!inverted_cmyk_) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
            rgb[x * 3] = static_cast<uint8_t>((c * k + 127) / 255);
            rgb[x * 3 + 1] = static_cast<uint8_t>((m * k + 127) / 255);
            rgb[x * 3 + 2] = static_cast<uint8_t>((y * k + 127) / 255);
        }
    }

    void Finish() {
        ZELTO_JPEG_GUARD(errors_);
        jpeg_finish_decompress(&info_);
    }

private:
    // Created before the constructor's body runs, destroyed even when it throws.
    struct Handle {
        ErrorManager errors;
        jpeg_decompress_struct info{};
        Handle() {
            InitErrors(errors);
            info.err = &errors.pub;
            jpeg_create_decompress(&info);
        }
        ~Handle() { jpeg_destroy_decompress(&info); }
        Handle(const Handle&) = delete;
        Handle& operator=(const Handle&) = delete;
    };
    Handle handle_;
    ErrorManager& errors_ = handle_.errors;
    jpeg_decompress_struct& info_ = handle_.info;
    bool cmyk_ = false;
    bool inverted_cmyk_ = false;
    std::vector<JSAMPLE> row_;
};

// Halves go to the even neighbour, as the thumbnail geometry asks.
int RoundHalfEven(double value) {
    double floor = std::floor(value);
    double diff = value - floor;
    if (diff > 0.5) return static_cast<int>(floor) + 1;
    if (diff < 0.5) return static_cast<int>(floor);
    return static_cast<int>(std::fmod(floor, 2.0) == 0 ? floor : floor + 1);
}

// The source samples that make one output sample along one axis.
struct Taps {
    int first = 0;
    std::vector<float> weights;  // sum to 1
};

// Output sample i of `out_len` covers [i, i+1) x src_len / out_len of the source.
// Shrinking averages that span with partial weights at its ends; enlarging
// interpolates linearly between the two nearest source samples.
Taps AxisTaps(int i, int src_len, int out_len) {
    Taps taps;
    double scale = static_cast<double>(src_len) / out_len;
    if (scale >= 1.0) {
        double start = i * scale, end = (i + 1) * scale;
        int first = static_cast<int>(std::floor(start));
        int last = std::min(src_len - 1, static_cast<int>(std::ceil(end)) - 1);
        taps.first = first;
        double total = 0;
        for (int j = first; j <= last; ++j) {
            double w = std::min<double>(end, j + 1) - std::max<double>(start, j);
            taps.weights.push_back(static_cast<float>(std::max(0.0, w)));
            total += std::max(0.0, w);
        }
        for (float& w : taps.weights) w = static_cast<float>(w / total);
        return taps;
    }
    double centre = (i + 0.5) * scale - 0.5;
    int j0 = static_cast<int>(std::floor(centre));
    float f = static_cast<float>(centre - j0);
    if (j0 < 0) j0 = 0, f = 0;
    if (j0 >= src_len - 1) j0 = src_len - 1, f = 0;
    taps.first = j0;
    taps.weights = {1.0f - f};
    if (f > 0) taps.weights.push_back(f);
    return taps;
}

// The smallest DCT scale (num/8) that still gives at least the drawn size, so
// the averaging filter always has whole source pixels to work with.
int ChooseScale(int picture_width, int picture_height, int drawn_width, int drawn_height) {
    for (int num = 1; num < 8; ++num) {
        long w = (static_cast<long>(picture_width) * num + 7) / 8;
        long h = (static_cast<long>(picture_height) * num + 7) / 8;
        if (w >= drawn_width && h >= drawn_height) return num;
    }
    return 8;
}

// Draws the decoded picture stretched into `rect` of `box`, clipped to the box.
// Source rows are read once, top to bottom; each is filtered horizontally and
// added into the output rows it contributes to, so memory stays at one source
// row plus the box, whatever the picture's size.
void DrawStretched(Decoder& decoder, const DrawRect& rect, RgbImage& box) {
    int x0 = std::max(0, rect.left), x1 = std::min(box.width, rect.left + rect.width);
    int y0 = std::max(0, rect.top), y1 = std::min(box.height, rect.top + rect.height);
    if (x0 >= x1 || y0 >= y1) return;
    int sw = decoder.Width(), sh = decoder.Height();
    int vis_w = x1 - x0, vis_h = y1 - y0;

    std::vector<Taps> columns(vis_w), rows(vis_h);
    for (int x = 0; x < vis_w; ++x) columns[x] = AxisTaps(x + x0 - rect.left, sw, rect.width);
    for (int y = 0; y < vis_h; ++y) rows[y] = AxisTaps(y + y0 - rect.top, sh, rect.height);

    std::vector<float> sums(static_cast<size_t>(vis_w) * vis_h * 3, 0.0f);
    std::vector<float> filtered(static_cast<size_t>(vis_w) * 3);
    std::vector<uint8_t> line(static_cast<size_t>(sw) * 3);
    int y_lo = 0;  // first output row whose taps may still need source row j
    for (int j = 0; j < sh; ++j) {
        decoder.ReadRow(line.data());
        while (y_lo < vis_h && rows[y_lo].first + static_cast<int>(rows[y_lo].weights.size()) <= j) ++y_lo;
        if (y_lo == vis_h) continue;  // rows below the visible part are read and dropped
        if (rows[y_lo].first > j) continue;
        for (int x = 0; x < vis_w; ++x) {
            float r = 0, g = 0, b = 0;
            const Taps& taps = columns[x];
            for (size_t k = 0; k < taps.weights.size(); ++k) {
                const uint8_t* p = &line[static_cast<size_t>(taps.first + static_cast<int>(k)) * 3];
                r += taps.weights[k] * p[0];
                g += taps.weights[k] * p[1];
                b += taps.weights[k] * p[2];
            }
            filtered[x * 3] = r, filtered[x * 3 + 1] = g, filtered[x * 3 + 2] = b;
        }
        for (int y = y_lo; y < vis_h && rows[y].first <= j; ++y) {
            size_t k = static_cast<size_t>(j - rows[y].first);
            if (k >= rows[y].weights.size()) continue;
            float w = rows[y].weights[k];
            float* out = &sums[static_cast<size_t>(y) * vis_w * 3];
            for (int i = 0; i < vis_w * 3; ++i) out[i] += w * filtered[i];
        }
    }
    for (int y = 0; y < vis_h; ++y) {
        for (int x = 0; x < vis_w; ++x) {
            const float* s = &sums[(static_cast<size_t>(y) * vis_w + x) * 3];
            uint8_t* d = box.At(x + x0, y + y0);
            for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(std::clamp(std::lround(s[c]), 0L, 255L));
        }
    }
}

}  // namespace

RgbImage::RgbImage(int w, int h, RgbColor fill) : width(w), height(h) {
    pixels.resize(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = fill.red;
        pixels[i + 1] = fill.green;
        pixels[i + 2] = fill.blue;
    }
}

RgbImage DecodeJpeg(std::string_view jpeg) {
    Decoder decoder(jpeg);
    decoder.Start(8);
    RgbImage image(decoder.Width(), decoder.Height());
    for (int y = 0; y < image.height; ++y) decoder.ReadRow(image.At(0, y));
    decoder.Finish();
    return image;
}

std::string EncodeJpeg(const RgbImage& image, int quality) {
    ErrorManager errors;
    InitErrors(errors);
    jpeg_compress_struct info{};
    info.err = &errors.pub;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    struct Cleanup {
        jpeg_compress_struct& info;
        unsigned char*& buffer;
        ~Cleanup() {
            jpeg_destroy_compress(&info);
            std::free(buffer);
        }
    };
    jpeg_create_compress(&info);
    Cleanup cleanup{info, buffer};
    {
        ZELTO_JPEG_GUARD(errors);
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = static_cast<JDIMENSION>(image.width);
        info.image_height = static_cast<JDIMENSION>(image.height);
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, quality, TRUE);  // baseline tables
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(image.At(0, static_cast<int>(info.next_scanline)));
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
    }
    return std::string(reinterpret_cast<const char*>(buffer), size);
}

DrawRect FitPicture(int picture_width, int picture_height, int width, int height) {
    DrawRect rect;
    double ratio = static_cast<double>(picture_width) / picture_height;
    if (ratio > 1) {
        rect.width = width;
        rect.height = RoundHalfEven(width / ratio);
        rect.top = (height - rect.height) / 2;
    } else {
        rect.height = height;
        rect.width = RoundHalfEven(ratio * height);
        rect.left = (width - rect.width) / 2;
    }
    return rect;
}

std::string ResizeJpeg(std::string_view jpeg, int width, int height, RgbColor background) {
    if (width < 1) throw std::runtime_error("Invalid Width");
    if (height < 1) throw std::runtime_error("Invalid Height");
    Decoder decoder(jpeg);
    DrawRect rect = FitPicture(decoder.PictureWidth(), decoder.PictureHeight(), width, height);
    RgbImage box(width, height, background);
    if (rect.width > 0 && rect.height > 0) {
        decoder.Start(ChooseScale(decoder.PictureWidth(), decoder.PictureHeight(), rect.width, rect.height));
        DrawStretched(decoder, rect, box);
    }
    return EncodeJpeg(box, 90);
}

void ResizeJpegStream(std::istream& source, std::ostream& destination, int width, int height,
                      RgbColor background) {
    if (width < 1) throw std::runtime_error("Invalid Width");
    if (height < 1) throw std::runtime_error("Invalid Height");
    std::string data{std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>()};
    std::string result = ResizeJpeg(data, width, height, background);
    destination.write(result.data(), static_cast<std::streamsize>(result.size()));
    if (!destination) throw std::runtime_error("Cannot write the thumbnail");
}

void ResizeJpegFile(const std::string& source, const std::string& destination, int width, int height,
                    RgbColor background) {
    std::ifstream in(source, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open file \"" + source + "\"");
    std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw std::runtime_error("Cannot read file \"" + source + "\"");
    WriteFileAtomically(destination, ResizeJpeg(data, width, height, background));
}

}  // namespace zelto
