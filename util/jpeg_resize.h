// JPEG thumbnails: a picture fitted into a fixed box on a plain background and
// written again as a baseline colour JPEG at quality 90.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace zelto {

struct RgbColor {
    uint8_t red = 0, green = 0, blue = 0;
};
inline constexpr RgbColor kWhite{255, 255, 255};

// A decoded picture: rows top to bottom, three bytes (R, G, B) per pixel.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    RgbImage() = default;
    RgbImage(int w, int h, RgbColor fill = kWhite);
    const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 3]; }
    uint8_t* At(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Decodes a JPEG (colour, grayscale or CMYK) into RGB. Throws std::runtime_error
// with the codec's message when the bytes do not decode.
RgbImage DecodeJpeg(std::string_view jpeg);
// Encodes as a baseline JPEG of the given quality (1..100).
std::string EncodeJpeg(const RgbImage& image, int quality);

// Where a picture of picture_width x picture_height lands in a width x height
// box: a wide picture spans the box's width and is centred vertically, a tall or
// square one spans its height and is centred horizontally. For a box that is
// not square the drawn rectangle may reach past the box's edges (a 2:1 picture
// in a 200 x 50 box is drawn 200 x 100 at top -25); what falls outside is cut.
struct DrawRect {
    int left = 0, top = 0, width = 0, height = 0;
};
DrawRect FitPicture(int picture_width, int picture_height, int width, int height);

// Reads a JPEG from `jpeg` and returns a width x height JPEG: the box filled
// with the background colour and the picture drawn stretched into FitPicture's
// rectangle (area averaging when shrinking, bilinear when enlarging). Width
// below 1 fails with "Invalid Width", then height below 1 with "Invalid Height",
// before anything is decoded.
std::string ResizeJpeg(std::string_view jpeg, int width, int height, RgbColor background);

// The same from stream to stream: the whole source is read, and the result is
// written to the destination only when it is complete.
void ResizeJpegStream(std::istream& source, std::ostream& destination, int width, int height,
                      RgbColor background);

// The same from file to file. A source that cannot be opened fails before
// anything else. The destination is replaced only by a complete thumbnail
// (written under a temporary name and renamed); on any failure an existing
// destination stays as it was and no new one appears, so a later run tries again.
void ResizeJpegFile(const std::string& source, const std::string& destination, int width, int height,
                    RgbColor background);

}  // namespace zelto
