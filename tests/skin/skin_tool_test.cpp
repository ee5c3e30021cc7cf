// korvel-skin draws every picture of its list, at the listed size and at twice that size, with
// the four button faces told apart, pieces that the windows stretch free of seams, and the same
// bytes on every run.

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace korvel::test {
namespace {

namespace fs = std::filesystem;

// The spellings go into file paths as they stand, and the order counts: the button test reads
// index 0 as at rest, 1 as hovered and 3 as disabled.
const char* const kStates[] = {"Normal", "Over", "Press", "Disabel"};
// The file-type table's names, each with an icon.
const char* const kTypeNames[] = {"wav", "flv", "mka", "mkv", "mp3", "mpg", "mpe", "mpeg",
                                  "aac", "mp4", "m4v", "m4a", "ogm", "ogg", "mov", "hdmov",
                                  "qt", "3gp", "3gpp", "3g2", "avi", "wma", "wmv", "asf"};

// One picture of the list. The width and height are those of the plain file; its @2x twin has both
// doubled.
struct Listed {
    std::string path;  // as listed, "{state}" included
    int width = 0;
    int height = 0;
};

// Blank lines and lines starting with # are passed over. A list that cannot be opened gives an
// empty vector, not an error.
std::vector<Listed> readList() {
    std::vector<Listed> list;
    std::ifstream in(KORVEL_SKIN_LIST);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Listed item;
        // The fields are split at white space, so a path cannot contain a space. A line without
        // two numbers after its path is dropped, and anything after them is ignored.
        if (fields >> item.path >> item.width >> item.height) list.push_back(item);
    }
    return list;
}

// Fills in the first "{state}", 7 characters long: "images/{state}/a.png" with "Over" becomes
// "images/Over/a.png". A path without it comes back unchanged.
std::string replaceState(std::string path, const char* state) {
    const auto at = path.find("{state}");
    if (at != std::string::npos) path.replace(at, 7, state);
    return path;
}

std::string twice(const std::string& path) {
    const auto dot = path.rfind('.');
    return path.substr(0, dot) + "@2x" + path.substr(dot);
}

bool isPng(const std::string& path) { return path.ends_with(".png"); }

// Returns the status of std::system, which is 0 when the tool ran and exited with 0. The offscreen
// platform lets Qt draw without a display.
int drawInto(const fs::path& folder) {
    const std::string command = "QT_QPA_PLATFORM=offscreen " + std::string(KORVEL_SKIN_TOOL) + " " + folder.string();
    return std::system(command.c_str());
}

// Paths are relative to the folder, so the sets of two different folders can be compared directly.
// Folders themselves are not counted.
std::set<std::string> filesUnder(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), folder).string());
    return names;
}

// A file that is missing or cannot be decoded gives a null image, not an exception.
QImage load(const fs::path& path) { return QImage(QString::fromStdString(path.string())); }

// Mean light of a face over its whole box, transparent pixels counting as nothing.
double meanLight(const QImage& face) {
    const QImage image = face.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            // The weights add up to 1, so an opaque white pixel counts 1, a half transparent white
            // one about 0.5 and an opaque pure green one 0.7152.
            sum += c.alphaF() * (0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF());
        }
    // Divides by the whole box, so a white shape covering half of it gives 0.5. A null image gives
    // 0/0, which is not a number, and both comparisons of the button test then fail.
    return sum / (image.width() * image.height());
}

// Compares channel by channel, alpha included, with some slack because JPEG does not keep exact
// values: 100 and 103 are near, 100 and 104 are not.
bool near(QRgb a, QRgb b, int tolerance = 3) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

// The tool runs once for the whole suite, and the tests only read the folder it filled.
class SkinTool : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        status_ = drawInto(folder_->path());
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    // A fatal failure here keeps the test body from running, so no test looks at the pictures of a
    // failed run.
    void SetUp() override { ASSERT_EQ(status_, 0) << "korvel-skin failed"; }

    static QImage picture(const std::string& path) { return load(folder_->path() / path); }

    static TempFolder* folder_;
    static int status_;
};

TempFolder* SkinTool::folder_ = nullptr;
// Not 0, so SetUp fails unless a run has stored its own status.
int SkinTool::status_ = -1;

TEST_F(SkinTool, WritesEveryListedPictureAtItsSizeAndTwiceThatAndNothingElse) {
    const std::vector<Listed> list = readList();
    ASSERT_FALSE(list.empty());
    std::map<std::string, QSize> expected;
    for (const Listed& item : list) {
        const bool perState = item.path.find("{state}") != std::string::npos;
        for (const char* state : kStates) {
            const std::string path = replaceState(item.path, state);
            expected[path] = QSize(item.width, item.height);
            expected[twice(path)] = QSize(item.width * 2, item.height * 2);
            // Without "{state}" the path is the same for every state, so one round is enough.
            if (!perState) break;
        }
    }
    // The icons are not in the list, so their names are added by hand. Comparing whole sets
    // catches a missing file as well as an extra one.
    std::set<std::string> names;
    for (const auto& [path, size] : expected) names.insert(path);
    for (const char* type : kTypeNames) names.insert("icons/" + std::string(type) + ".ico");
    names.insert("icons/Unkowen.bmp");
    EXPECT_EQ(filesUnder(folder_->path()), names);

    for (const auto& [path, size] : expected) {
        SCOPED_TRACE(path);
        const QImage image = picture(path);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), size);
        // PNG pictures are laid over other pictures; JPEG ones are opaque surfaces
        EXPECT_EQ(image.hasAlphaChannel(), isPng(path));
    }
}

TEST_F(SkinTool, ButtonFacesAreTransparentAroundAndTheirFourStatesDiffer) {
    for (const Listed& item : readList()) {
        if (item.path.find("{state}") == std::string::npos) continue;
        for (const bool doubled : {false, true}) {
            SCOPED_TRACE(item.path + (doubled ? " at 2x" : ""));
            std::vector<QImage> faces;
            for (const char* state : kStates) {
                const std::string path = replaceState(item.path, state);
                faces.push_back(picture(doubled ? twice(path) : path));
            }
            for (std::size_t i = 0; i < faces.size(); ++i) {
                EXPECT_EQ(qAlpha(faces[i].pixel(0, 0)), 0) << kStates[i] << " face fills its corner";
                // Starting at i + 1 compares each pair once, six pairs for four faces.
                for (std::size_t j = i + 1; j < faces.size(); ++j)
                    EXPECT_NE(faces[i], faces[j]) << kStates[i] << " and " << kStates[j] << " look the same";
            }
            // hovered lighter than at rest, disabled dimmer
            EXPECT_GT(meanLight(faces[1]), meanLight(faces[0]));
            EXPECT_LT(meanLight(faces[3]), meanLight(faces[0]));
        }
    }
    EXPECT_EQ(qAlpha(picture("images/About.png").pixel(0, 0)), 0);
}

// Pieces the windows stretch along one axis stay the same along it, and pieces laid side by
// side meet without an edge: the panel's ends and middle, the progress track over the panel.
TEST_F(SkinTool, StretchedPiecesHaveNoSeams) {
    struct Stretch {
        const char* path;
        bool horizontal;
    };
    // BGCC.jpg is there twice because it is checked along both axes.
    const Stretch stretched[] = {
        {"images/BGDC.jpg", true},      {"images/TitleBar.jpg", true},        {"images/menu.jpg", true},
        {"images/BGBCorner.jpg", true}, {"images/ProgressBarBack.jpg", true}, {"images/Progress.png", true},
        {"images/HLine.png", true},     {"images/BGCC.jpg", true},            {"images/BGCC.jpg", false},
        {"images/BGCL.jpg", false},     {"images/BGCR.jpg", false},           {"images/VLine.png", false},
    };
    for (const Stretch& piece : stretched) {
        for (const bool doubled : {false, true}) {
            SCOPED_TRACE(std::string(piece.path) + (doubled ? " at 2x" : ""));
            const QImage image = picture(doubled ? twice(piece.path) : piece.path);
            // Lines run along the stretch: for a horizontal piece each row is a line, and along is
            // its length in pixels.
            const int lines = piece.horizontal ? image.height() : image.width();
            const int along = piece.horizontal ? image.width() : image.height();
            for (int line = 0; line < lines; ++line)
                for (int at = 1; at < along; ++at) {
                    // Each pixel is held against the first of its line, not against its neighbour.
                    // A slow gradient of one step per pixel would pass between neighbours, but
                    // here it fails at the fourth step.
                    const QRgb first = piece.horizontal ? image.pixel(0, line) : image.pixel(line, 0);
                    const QRgb here = piece.horizontal ? image.pixel(at, line) : image.pixel(line, at);
                    ASSERT_TRUE(near(first, here)) << "line " << line << " changes at " << at;
                }
        }
    }

    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale == 2 ? "at 2x" : "at 1x");
        const auto at = [scale](const std::string& path) { return picture(scale == 2 ? twice(path) : path); };
        const QImage middle = at("images/BGDC.jpg");
        const QImage left = at("images/BGDL.jpg");
        const QImage right = at("images/BGDR.jpg");
        const QImage track = at("images/ProgressBarBack.jpg");
        for (int y = 0; y < middle.height(); ++y) {
            // Column 0 can stand for the whole middle, since the loop above found its rows even
            // from end to end.
            EXPECT_TRUE(near(left.pixel(left.width() - 1, y), middle.pixel(0, y))) << "left end, row " << y;
            EXPECT_TRUE(near(right.pixel(0, y), middle.pixel(0, y))) << "right end, row " << y;
        }
        // the track's rows above and below its groove are the panel's rows where the bar sits
        const int barTop = 38 * scale;
        // Rows 0, 1, 12 and 13 at 1x, and 0, 1, 24 and 27 at 2x. The last ones meet panel rows 51
        // and 103.
        for (const int y : {0, 1, 12 * scale, 14 * scale - 1})
            EXPECT_TRUE(near(track.pixel(0, y), middle.pixel(0, barTop + y))) << "track row " << y;
    }
}

TEST_F(SkinTool, EveryFileTypeHasItsOwnIconAtEverySize) {
    std::set<std::string> seen;
    for (const char* type : kTypeNames) {
        SCOPED_TRACE(type);
        QImageReader reader(QString::fromStdString((folder_->path() / "icons" / (std::string(type) + ".ico")).string()));
        ASSERT_EQ(reader.imageCount(), 4);
        std::vector<int> sizes;
        for (int i = 0; i < reader.imageCount(); ++i) {
            ASSERT_TRUE(reader.jumpToImage(i));
            const QImage image = reader.read();
            ASSERT_FALSE(image.isNull());
            EXPECT_TRUE(image.hasAlphaChannel());
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the page stands on a transparent ground";
            sizes.push_back(image.width());
            // Only the first picture, the 32 pixel one, is kept as raw bytes. Equal pictures fall
            // together in the set, so its size shows whether two types share one.
            if (i == 0) seen.insert(std::string(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
        }
        EXPECT_EQ(sizes, (std::vector<int>{32, 16, 48, 64})) << "32 first: the size a plain reader shows";
    }
    EXPECT_EQ(seen.size(), std::size(kTypeNames)) << "no two types look the same";
    const QImage unknown = picture("icons/Unkowen.bmp");
    EXPECT_EQ(unknown.size(), QSize(32, 32));
}

TEST_F(SkinTool, TwoRunsWriteTheSameBytes) {
    TempFolder again;
    ASSERT_EQ(drawInto(again.path()), 0);
    const std::set<std::string> names = filesUnder(folder_->path());
    // Must hold before the bytes are compared, so that each name stands for a file in both
    // folders.
    ASSERT_EQ(filesUnder(again.path()), names);
    for (const std::string& name : names)
        EXPECT_EQ(ReadBytes(folder_->path() / name), ReadBytes(again / name)) << name;
}

}  // namespace
}  // namespace korvel::test
