#include "data/store_files/picture_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "tests/support/data_env.h"
#include "tests/support/temp_folder.h"
#include "util/jpeg_resize.h"

namespace zelto {
namespace {
namespace fs = std::filesystem;

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out = "0x";
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::string SolidJpeg(int w, int h, RgbColor colour) { return EncodeJpeg(RgbImage(w, h, colour), 95); }

// File name -> inode and modification time: a rewritten file (a new file
// renamed over the old one) gets a new inode.
std::map<std::string, std::pair<ino_t, int64_t>> Snapshot(const std::string& folder) {
    std::map<std::string, std::pair<ino_t, int64_t>> files;
    for (const auto& item : fs::directory_iterator(folder)) {
        struct stat st{};
        ::stat(item.path().c_str(), &st);
        files[item.path().filename().string()] = {st.st_ino, static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    }
    return files;
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The picture table as the ERP has it, in a database of its own.
constexpr const char* kPictureTable =
    "CREATE TABLE imagem (imagem_id varchar(36) NOT NULL, imagem longblob, descricao varchar(120) DEFAULT NULL,"
    " datacadastro datetime DEFAULT NULL, PRIMARY KEY (imagem_id)) ENGINE=InnoDB DEFAULT CHARSET=latin1";

TEST(PictureExport, WritesMissingPicturesAndThumbnailsOnce) {
    test::DataEnv env("pictures", true);
    env.Db().Execute(kPictureTable);
    std::map<std::string, std::string> stored;
    std::string inserts;
    for (int i = 1; i <= 25; ++i) {
        std::string id = "pic" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        // Alternately wide and tall pictures, each of its own colour.
        RgbColor colour{static_cast<uint8_t>(i * 9), 80, static_cast<uint8_t>(250 - i * 9)};
        stored[id] = i % 2 ? SolidJpeg(120, 60, colour) : SolidJpeg(60, 120, colour);
        inserts += "INSERT INTO imagem (imagem_id, imagem) VALUES ('" + id + "', " + Hex(stored[id]) + ");";
    }
    env.Db().Execute(inserts);

    ExportImagesToDisk();

    std::vector<std::string> expected;
    for (const auto& [id, bytes] : stored) expected.push_back(id + ".jpg");
    ASSERT_EQ(Names(PictureFolder()), expected);
    ASSERT_EQ(Names(ThumbnailFolder()), expected);
    for (const auto& [id, bytes] : stored) {
        EXPECT_EQ(test::ReadFileBytes(PictureFolder() + id + ".jpg"), bytes) << id;
        RgbImage thumb = DecodeJpeg(test::ReadFileBytes(ThumbnailFolder() + id + ".jpg"));
        EXPECT_EQ(thumb.width, 60);
        EXPECT_EQ(thumb.height, 60);
        // Wide pictures leave white bands above and below, tall ones at the sides.
        bool wide = (id.back() - '0') % 2 == 1;
        const uint8_t* band = wide ? thumb.At(30, 3) : thumb.At(3, 30);
        EXPECT_GE(std::min({band[0], band[1], band[2]}), 245) << id;
        EXPECT_LE(thumb.At(30, 30)[1], 100) << id;  // the picture's own colour in the middle
    }

    // A second run writes nothing; a thumbnail removed by hand comes back alone.
    auto pictures = Snapshot(PictureFolder()), thumbnails = Snapshot(ThumbnailFolder());
    ExportImagesToDisk();
    EXPECT_EQ(Snapshot(PictureFolder()), pictures);
    EXPECT_EQ(Snapshot(ThumbnailFolder()), thumbnails);
    fs::remove(ThumbnailFolder() + "pic07.jpg");
    ExportImagesToDisk();
    EXPECT_EQ(Snapshot(PictureFolder()), pictures);
    auto after = Snapshot(ThumbnailFolder());
    EXPECT_EQ(after.size(), 25u);
    after.erase("pic07.jpg");
    thumbnails.erase("pic07.jpg");
    EXPECT_EQ(after, thumbnails);
}

TEST(PictureExport, NullBrokenAndUnsafeRowsAndAnEmptyTable) {
    test::DataEnv env("pictures_odd", true);
    env.Db().Execute(kPictureTable);
    ExportImagesToDisk();  // empty table: the folders, nothing else
    EXPECT_TRUE(Names(PictureFolder()).empty());
    EXPECT_TRUE(Names(ThumbnailFolder()).empty());

    env.Db().Execute("INSERT INTO imagem (imagem_id, imagem) VALUES ('empty', NULL);"
                     "INSERT INTO imagem (imagem_id, imagem) VALUES ('broken', " + Hex("not a jpeg") + ");"
                     "INSERT INTO imagem (imagem_id, imagem) VALUES ('../escape', " + Hex(SolidJpeg(8, 8, kWhite)) + ");"
                     "INSERT INTO imagem (imagem_id, imagem) VALUES ('good', " + Hex(SolidJpeg(8, 8, kWhite)) + ");");
    ExportImagesToDisk();
    // The broken picture is kept as stored, but gets no thumbnail (not even an
    // empty file that clients would be served); the next run tries again.
    EXPECT_EQ(Names(PictureFolder()), (std::vector<std::string>{"broken.jpg", "good.jpg"}));
    EXPECT_EQ(test::ReadFileBytes(PictureFolder() + "broken.jpg"), "not a jpeg");
    EXPECT_EQ(Names(ThumbnailFolder()), std::vector<std::string>{"good.jpg"});
    EXPECT_FALSE(fs::exists(env.Folder() + "webapps/zelto/public/escape.jpg"));

    // Once the cached picture decodes, the next export makes its thumbnail.
    test::WriteFileBytes(PictureFolder() + "broken.jpg", SolidJpeg(8, 8, kWhite));
    ExportImagesToDisk();
    EXPECT_EQ(Names(ThumbnailFolder()), (std::vector<std::string>{"broken.jpg", "good.jpg"}));
    EXPECT_NO_THROW(DecodeJpeg(test::ReadFileBytes(ThumbnailFolder() + "broken.jpg")));
}

}  // namespace
}  // namespace zelto
