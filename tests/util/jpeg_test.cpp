/*
 * Tests the JPEG thumbnail code. FitPicture works out where a picture lands inside a box, and
 * ResizeJpeg decodes the source, shrinks it by averaging, paints the uncovered area in a
 * background colour and encodes the result again. ResizeJpegStream rejects bad sizes before it
 * reads any input, and ResizeJpegFile replaces its destination only with a finished thumbnail.
 * Sources are built with EncodeJpeg or directly through libjpeg. Decoded pixels are compared
 * within a tolerance because JPEG is lossy.
 */
#include "util/jpeg_resize.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <jpeglib.h>

namespace zelto {
namespace {
namespace fs = std::filesystem;

// The three colours differ by far more than the default tolerance of 14 in at least one channel,
// so Near never confuses one with another.
constexpr RgbColor kRed{220, 30, 30};
constexpr RgbColor kGreen{30, 200, 40};
constexpr RgbColor kBlue{30, 40, 210};

// A picture whose pixel (x, y) has the colour `paint` gives, encoded at top quality.
std::string Picture(int w, int h, const std::function<RgbColor(int, int)>& paint) {
    RgbImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            RgbColor c = paint(x, y);
            // At returns the three bytes of pixel (x, y) in red, green, blue order.
            uint8_t* p = image.At(x, y);
            p[0] = c.red, p[1] = c.green, p[2] = c.blue;
        }
    // Quality 100 keeps the encoding loss of the source small, so the tolerance mostly has to
    // absorb the loss from the thumbnail.
    return EncodeJpeg(image, 100);
}

// A one-colour picture in another colour space, written with the codec directly.
std::string PictureInColorSpace(int w, int h, J_COLOR_SPACE space, std::vector<uint8_t> pixel) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors;
    // The standard libjpeg error manager ends the process on a codec error instead of throwing.
    // Inputs here are therefore always well formed.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest lets the library allocate and grow the output buffer, with the buffer and its
    // size written back through these pointers. The buffer is released with free once the bytes
    // have been copied out.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = w;
    info.image_height = h;
    // The number of components comes from the sample pixel: one for grayscale, four for CMYK.
    info.input_components = static_cast<int>(pixel.size());
    info.in_color_space = space;
    // jpeg_set_defaults must follow in_color_space, because the defaults it chooses depend on the
    // colour space.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row;
    // A single row is built once and written for every scanline, since the picture has one colour.
    for (int x = 0; x < w; ++x) row.insert(row.end(), pixel.begin(), pixel.end());
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    std::string out(reinterpret_cast<char*>(buffer), size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return out;
}

// Each channel must lie within the tolerance on its own; there is no combined distance.
bool Near(const uint8_t* p, RgbColor c, int tolerance = 14) {
    return std::abs(p[0] - c.red) <= tolerance && std::abs(p[1] - c.green) <= tolerance &&
           std::abs(p[2] - c.blue) <= tolerance;
}

// Every pixel at least `margin` inside the rectangle has the picture's colour,
// every pixel at least `margin` outside it is white.
void ExpectDrawnAt(const RgbImage& thumb, DrawRect rect, RgbColor colour, const std::string& label) {
    // Pixels within 2 of the rectangle's border are not checked. Scaling and compression blend the
    // colours there.
    const int margin = 2;
    int wrong = 0;
    for (int y = 0; y < thumb.height; ++y)
        for (int x = 0; x < thumb.width; ++x) {
            bool inside = x >= rect.left + margin && x < rect.left + rect.width - margin && y >= rect.top + margin &&
                          y < rect.top + rect.height - margin;
            bool outside = x < rect.left - margin || x >= rect.left + rect.width + margin ||
                           y < rect.top - margin || y >= rect.top + rect.height + margin;
            if (inside && !Near(thumb.At(x, y), colour)) ++wrong;
            if (outside && !Near(thumb.At(x, y), kWhite)) ++wrong;
        }
    EXPECT_EQ(wrong, 0) << label;
}

TEST(JpegResize, FitsThePictureIntoTheBoxWithWhiteBands) {
    // Worked case: 640x480 in 60x60 is drawn 60 wide and 480 * 60 / 640 = 45 high, starting at top
    // (60 - 45) / 2 = 7. For 300x300 in 200x50 the height is filled, giving 50x50 at left 75.
    struct Case { int pw, ph, w, h; DrawRect rect; } cases[] = {
        {400, 200, 60, 60, {0, 15, 60, 30}},    // wide: full width, centred vertically
        {200, 400, 60, 60, {15, 0, 30, 60}},    // tall: full height, centred horizontally
        {300, 300, 60, 60, {0, 0, 60, 60}},     // square fills the box
        {640, 480, 60, 60, {0, 7, 60, 45}},     // (60 - 45) div 2 = 7
        {300, 300, 200, 50, {75, 0, 50, 50}},   // square in a wide box
        {40, 20, 60, 60, {0, 15, 60, 30}},      // enlarged
    };
    for (const auto& c : cases) {
        std::string label = std::to_string(c.pw) + "x" + std::to_string(c.ph) + " in " + std::to_string(c.w) + "x" +
                            std::to_string(c.h);
        // The geometry from FitPicture is checked on its own, then against the pixels of the
        // actual thumbnail.
        DrawRect r = FitPicture(c.pw, c.ph, c.w, c.h);
        EXPECT_EQ(std::tie(r.left, r.top, r.width, r.height),
                  std::tie(c.rect.left, c.rect.top, c.rect.width, c.rect.height)) << label;
        RgbImage thumb = DecodeJpeg(ResizeJpeg(Picture(c.pw, c.ph, [](int, int) { return kRed; }), c.w, c.h, kWhite));
        ASSERT_EQ(thumb.width, c.w) << label;
        ASSERT_EQ(thumb.height, c.h) << label;
        ExpectDrawnAt(thumb, c.rect, kRed, label);
    }
}

TEST(JpegResize, WidePictureInAWideBoxLosesItsUpperAndLowerQuarters) {
    // Top quarter red, middle half green, bottom quarter blue: only green stays.
    std::string source = Picture(400, 200, [](int, int y) { return y < 50 ? kRed : y < 150 ? kGreen : kBlue; });
    // At the box's full width of 200 the picture is 100 high, so it sits at top (50 - 100) / 2 =
    // -25 and overflows. Source rows 50 to 150 map to rows 0 to 50 of the box, which is why only
    // green shows.
    DrawRect r = FitPicture(400, 200, 200, 50);
    EXPECT_EQ(std::tie(r.left, r.top, r.width, r.height), std::make_tuple(0, -25, 200, 100));
    RgbImage thumb = DecodeJpeg(ResizeJpeg(source, 200, 50, kWhite));
    ASSERT_EQ(thumb.width, 200);
    ASSERT_EQ(thumb.height, 50);
    // The rectangle reaches past the thumbnail on every side, so the check requires rows 4 to 45
    // across the full width to be green. Only the blended rows at the top and bottom are exempt.
    ExpectDrawnAt(thumb, {-10, 2, 220, 46}, kGreen, "middle rows");
}

// The other side is drawn at 10 / 4 = 2.5 or 14 / 4 = 3.5 pixels. Both halves round to the even
// neighbour, giving 2 and 4.
TEST(JpegResize, DrawnSizesRoundHalvesToEven) {
    struct Case { int pw, ph, w, h, drawn; bool wide; } cases[] = {
        {4, 1, 10, 10, 2, true},   // 2.5 -> 2
        {4, 1, 14, 14, 4, true},   // 3.5 -> 4
        {1, 4, 10, 10, 2, false},  // 2.5 -> 2
        {1, 4, 14, 14, 4, false},  // 3.5 -> 4
    };
    for (const auto& c : cases) {
        DrawRect r = FitPicture(c.pw, c.ph, c.w, c.h);
        EXPECT_EQ(c.wide ? r.height : r.width, c.drawn) << c.pw << "x" << c.ph << " in " << c.w;
    }
}

TEST(JpegResize, ShrinkingAveragesInsteadOfPickingPixels) {
    // One-pixel black and white stripes average to grey; picking pixels would
    // give black or white stripes of uneven width.
    std::string source = Picture(480, 480, [](int x, int) { return x % 2 ? RgbColor{0, 0, 0} : kWhite; });
    RgbImage thumb = DecodeJpeg(ResizeJpeg(source, 60, 60, kWhite));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) ASSERT_TRUE(Near(thumb.At(x, y), {128, 128, 128}, 24)) << x << "," << y;
}

TEST(JpegResize, WritesABaselineColourJpegAtQuality90) {
    std::string thumb = ResizeJpeg(Picture(100, 100, [](int, int) { return kBlue; }), 60, 60, kWhite);
    // The header is read back with libjpeg itself. The expectations are 3 YCbCr components, a
    // baseline (not progressive) scan and Huffman rather than arithmetic coding.
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(thumb.data()), thumb.size());
    jpeg_read_header(&info, TRUE);
    EXPECT_EQ(info.num_components, 3);
    EXPECT_EQ(info.jpeg_color_space, JCS_YCbCr);
    EXPECT_FALSE(info.progressive_mode);
    EXPECT_FALSE(info.arith_code);
    // Quality 90 scales the standard tables by 20%: luminance 16 11 10 16 -> 3 2 2 3.
    ASSERT_NE(info.quant_tbl_ptrs[0], nullptr);
    // quantval holds values scaled as (v * 20 + 50) / 100. For example 16 gives 370 / 100 = 3, and
    // 10 gives 250 / 100 = 2.
    const UINT16* q = info.quant_tbl_ptrs[0]->quantval;
    EXPECT_EQ(std::vector<int>(q, q + 4), (std::vector<int>{3, 2, 2, 3}));
    jpeg_destroy_decompress(&info);
}

TEST(JpegResize, DecodesGrayscaleAndCmykSources) {
    RgbImage gray = DecodeJpeg(ResizeJpeg(PictureInColorSpace(80, 80, JCS_GRAYSCALE, {90}), 60, 60, kWhite));
    // A grey level of 90 must come back as equal red, green and blue of about 90.
    EXPECT_TRUE(Near(gray.At(30, 30), {90, 90, 90}, 4));
    // The codec marks CMYK files as Adobe does, with inverted values: this is red.
    RgbImage cmyk = DecodeJpeg(ResizeJpeg(PictureInColorSpace(80, 80, JCS_CMYK, {255, 0, 0, 255}), 60, 60, kWhite));
    EXPECT_TRUE(Near(cmyk.At(30, 30), {255, 0, 0}, 12));
}

TEST(JpegResize, RefusesBadSizesBeforeReadingAnything) {
    // The case 0x0 expects "Invalid Width", so width is checked before height.
    struct Case { int w, h; const char* message; } cases[] = {
        {0, 0, "Invalid Width"}, {0, 60, "Invalid Width"}, {-1, 60, "Invalid Width"}, {60, 0, "Invalid Height"},
    };
    for (const auto& c : cases) {
        std::istringstream source("not a picture at all");
        std::ostringstream destination;
        try {
            ResizeJpegStream(source, destination, c.w, c.h, kWhite);
            ADD_FAILURE() << "no failure for " << c.w << "x" << c.h;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // A read position still at 0 shows that the size check happens before the source is
        // touched, and the empty output shows nothing was written.
        EXPECT_EQ(source.tellg(), 0);
        EXPECT_TRUE(destination.str().empty());
    }
    std::istringstream garbage("not a picture at all");
    std::ostringstream destination;
    // Input that is not a JPEG raises runtime_error instead of ending the process, and still
    // writes nothing.
    EXPECT_THROW(ResizeJpegStream(garbage, destination, 60, 60, kWhite), std::runtime_error);
    EXPECT_TRUE(destination.str().empty());
}

TEST(JpegResize, FileToFileReplacesTheDestinationOnlyWithACompleteThumbnail) {
    char pattern[] = "/tmp/zelto-jpeg-XXXXXX";
    // mkdtemp replaces the Xs in the pattern and creates a unique folder, so the pattern holds
    // that folder's path afterwards.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    fs::path dir = pattern;
    // Each temporary ofstream is closed at the end of its statement, so the bytes are on disk
    // before they are read.
    std::ofstream(dir / "good.jpg", std::ios::binary) << Picture(400, 200, [](int, int) { return kGreen; });
    std::ofstream(dir / "bad.jpg", std::ios::binary) << "not a jpeg";
    std::ofstream(dir / "old-thumb.jpg", std::ios::binary) << "previous thumbnail";

    EXPECT_THROW(ResizeJpegFile((dir / "missing.jpg").string(), (dir / "t1.jpg").string(), 60, 60, kWhite),
                 std::runtime_error);
    EXPECT_THROW(ResizeJpegFile((dir / "bad.jpg").string(), (dir / "t2.jpg").string(), 60, 60, kWhite),
                 std::runtime_error);
    EXPECT_THROW(ResizeJpegFile((dir / "bad.jpg").string(), (dir / "old-thumb.jpg").string(), 60, 60, kWhite),
                 std::runtime_error);
    EXPECT_FALSE(fs::exists(dir / "t1.jpg"));
    EXPECT_FALSE(fs::exists(dir / "t2.jpg"));
    // The failed resize over old-thumb.jpg must leave the previous bytes in place, checked here by
    // size.
    EXPECT_EQ(fs::file_size(dir / "old-thumb.jpg"), std::string("previous thumbnail").size());

    ResizeJpegFile((dir / "good.jpg").string(), (dir / "old-thumb.jpg").string(), 60, 60, kWhite);
    std::ifstream in(dir / "old-thumb.jpg", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    RgbImage thumb = DecodeJpeg(bytes);
    ExpectDrawnAt(thumb, {0, 15, 60, 30}, kGreen, "file thumbnail");
    size_t files = std::distance(fs::directory_iterator(dir), fs::directory_iterator());
    // The three files are good.jpg, bad.jpg and old-thumb.jpg. t1.jpg and t2.jpg never appeared,
    // and no temporary names remain.
    EXPECT_EQ(files, 3u);  // no working files left behind
    fs::remove_all(dir);
}

}  // namespace
}  // namespace zelto
