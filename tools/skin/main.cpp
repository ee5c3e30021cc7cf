// korvel-skin: draws the player's skin and its stock pictures.
//
//   korvel-skin FOLDER                  every picture of skin_files.txt into FOLDER, at 1x and 2x
//   korvel-skin --app-icons FOLDER      the application's icon for the desktop's icon theme:
//                                       FOLDER/<n>x<n>/apps/korvel.png and scalable/apps/korvel.svg
//   korvel-skin --sheet OUT.png         all pictures side by side at 1x and 2x, for review
//   korvel-skin --mock OUT.png [--scale 2] [--size WxH]
//                                       the main window's chrome put together as the window
//                                       paints it (default 388 x 515), for review
//   korvel-skin --mock-about OUT.png [--scale 2]
//                                       the about dialog put together the same way
//
// The output is the same bytes on every run: no time stamps, a fixed JPEG quality, a fixed
// resolution, no text drawn with fonts.

#include "tools/skin/art.h"
#include "tools/skin/type_icons.h"

#include "filetypes/file_types.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace korvel::skin {
namespace {

// skin_files.txt, built in.
const char kFileList[] =
#include "skin_files.inc"
    ;

// Turns a built-in picture list into image files and assembles review images from the same
// drawings. main() picks one writer from the arguments, and that writer's return value becomes the
// exit code: 0 for success, 1 for a failed drawing or write, 2 for wrong usage. pictures() expands
// the list into one entry per output file, and draw() renders an entry at a scale. From there
// writeAll() saves the results, while the sheet and the two mock writers paint them onto one large
// image. The folder names below are indexed by State, so their order must follow that enum, and
// their exact spelling becomes part of the paths that the mocks look up.
const char* const kStateFolders[] = {"Normal", "Over", "Press", "Disabel"};

// One output file before scaling. The size is in 1x pixels and the scale is passed separately, so
// one entry serves both the 1x and the 2x file.
struct Picture {
    QString path;      // relative to the program folder, with "/"
    QString fileName;  // the drawing's name: the last part of the path
    State state = State::Normal;
    QSize size;
};

// Expands the built-in list in file order. A line such as "images/{state}/Play.png 69 83" gives
// four entries, from images/Normal/Play.png to images/Disabel/Play.png, all with fileName
// "Play.png" and size 69 x 83. A line without {state} gives one entry in the Normal state.
std::vector<Picture> pictures() {
    std::vector<Picture> list;
    // A path without spaces, then width and height as whole numbers. The trailing \s* also accepts
    // a carriage return left over from splitting at the newline.
    const QRegularExpression line(QStringLiteral("^(\\S+)\\s+(\\d+)\\s+(\\d+)\\s*$"));
    for (const QString& text : QString::fromUtf8(kFileList).split(QLatin1Char('\n'))) {
        const auto match = line.match(text);
        if (!match.hasMatch()) continue;  // comments and blank lines
        const QString path = match.captured(1);
        const QSize size(match.captured(2).toInt(), match.captured(3).toInt());
        // Taken from the last part of the path, so the four faces of a button share one name.
        // drawPicture() tells them apart by state, and writeSheet() groups them by this name.
        const QString fileName = path.section(QLatin1Char('/'), -1);
        if (!path.contains(QLatin1String("{state}"))) {
            list.push_back({path, fileName, State::Normal, size});
            continue;
        }
        // The loop number serves both as index into kStateFolders and as the State value, which
        // keeps folder and drawn face in step. A new state needs a new folder name and a new bound
        // here.
        for (int state = 0; state < 4; ++state) {
            QString statePath = path;
            statePath.replace(QLatin1String("{state}"), QLatin1String(kStateFolders[state]));
            list.push_back({statePath, fileName, State(state), size});
        }
    }
    return list;
}

// "images/Play.png" -> "images/Play@2x.png": the name Qt looks for on hi-DPI screens.
QString atScale(const QString& path, int scale) {
    if (scale == 1) return path;
    // The last dot is used, so the suffix lands just before the extension even when a folder or
    // the name itself contains dots.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return path.left(dot) + QStringLiteral("@%1x").arg(scale) + path.mid(dot);
}

// Ignores case because the skin has names ending in both .jpg and .JPG. save() relies on this for
// the format and the quality.
bool isJpeg(const QString& path) { return path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive); }

// Writes one image and reports a failure on stderr with its path. The folder must already exist,
// since QImageWriter does not create it; callers run mkpath() first.
bool save(const QImage& image, const QString& path) {
    // The format is named outright, so it follows isJpeg() and anything that is not a JPEG is
    // written as PNG.
    QImageWriter writer(path, isJpeg(path) ? "jpg" : "png");
    if (isJpeg(path)) writer.setQuality(95);
    if (writer.write(image)) return true;
    std::fprintf(stderr, "korvel-skin: %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
    return false;
}

// Reports a missing drawing but still returns the null image, leaving the decision to the caller:
// writeAll() stops with an error, while the sheet and the mocks carry on with a gap in that place.
QImage draw(const Picture& picture, int scale) {
    QImage image = drawPicture(picture.fileName, picture.state, picture.size, scale);
    if (image.isNull()) std::fprintf(stderr, "korvel-skin: no drawing for %s\n", qPrintable(picture.path));
    return image;
}

// "icons/<name>.ico" for every file type, and "icons/Unkowen.bmp".
int writeIcons(const QString& folder) {
    // Ends in a slash because the file names are appended to it directly.
    const QString icons = folder + QStringLiteral("/icons/");
    if (!QDir().mkpath(icons)) return 1;
    int index = 0;
    for (const auto& type : filetypes::FileTypes()) {
        // The length is passed along with the pointer, so the name does not have to end in a null
        // byte.
        const QString name = QString::fromUtf8(type.name.data(), qsizetype(type.name.size()));
        QList<QImage> images;
        // One .ico file holds the type's icon at each size in kIconSizes. The index is the type's
        // position in FileTypes(), so it stays the same for the whole set of sizes.
        for (const int size : kIconSizes) images.push_back(drawTypeIcon(name, index, size));
        ++index;
        QFile file(icons + name + QStringLiteral(".ico"));
        if (!file.open(QIODevice::WriteOnly) || file.write(icoFile(images)) < 0) {
            std::fprintf(stderr, "korvel-skin: %s: %s\n", qPrintable(file.fileName()), qPrintable(file.errorString()));
            return 1;
        }
    }
    QImageWriter writer(icons + QStringLiteral("Unkowen.bmp"), "bmp");
    if (writer.write(drawUnknownIcon(32))) return 0;
    std::fprintf(stderr, "korvel-skin: Unkowen.bmp: %s\n", qPrintable(writer.errorString()));
    return 1;
}

// Stops at the first failure and leaves the files already written in place. The type icons come
// first, then each listed picture at 1x and 2x.
int writeAll(const QString& folder) {
    if (writeIcons(folder) != 0) return 1;
    for (const Picture& picture : pictures()) {
        for (const int scale : {1, 2}) {
            const QImage image = draw(picture, scale);
            if (image.isNull()) return 1;
            const QString path = folder + QLatin1Char('/') + atScale(picture.path, scale);
            // The folder is made per picture because the state folders come from the paths
            // themselves. The short circuit keeps save() from running when the folder could not be
            // made.
            if (!QDir().mkpath(QFileInfo(path).path()) || !save(image, path)) return 1;
        }
    }
    return 0;
}

// The sizes the hicolor theme looks in for an application's icon.
constexpr int kAppIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

int writeAppIcons(const QString& folder) {
    for (const int size : kAppIconSizes) {
        // Both %1 marks take the same number, so 48 gives /48x48/apps/korvel.png.
        const QString path = folder + QStringLiteral("/%1x%1/apps/korvel.png").arg(size);
        if (!QDir().mkpath(QFileInfo(path).path()) || !save(drawAppIcon(size), path)) return 1;
    }
    const QString svgPath = folder + QStringLiteral("/scalable/apps/korvel.svg");
    QFile svg(svgPath);
    // The order matters: the folder has to exist before the file can be opened for writing. An SVG
    // of zero bytes also counts as a failure.
    if (QDir().mkpath(QFileInfo(svgPath).path()) && svg.open(QIODevice::WriteOnly) && svg.write(appIconSvg()) > 0)
        return 0;
    std::fprintf(stderr, "korvel-skin: %s: %s\n", qPrintable(svgPath), qPrintable(svg.errorString()));
    return 1;
}

// ---- review pictures --------------------------------------------------------------------

const QColor kSheetBack(0x26, 0x24, 0x2b);

// Sized in pixels rather than points, so labels do not depend on the screen's resolution setting.
// On a painter scaled by 2, a 12 pixel font comes out 24 pixels high.
QFont labelFont(int pixels) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    return font;
}

// All pictures: one row per button (its four faces at 1x, then at 2x), then the other pieces.
int writeSheet(const QString& out) {
    // Cells and placements below hold pointers into this vector, so it must stay unchanged until
    // the sheet is painted.
    const std::vector<Picture> all = pictures();
    const int margin = 16;
    const int labelWidth = 120;
    struct Cell {
        QString label;
        std::vector<const Picture*> faces;
    };
    std::vector<Cell> rows;
    std::vector<const Picture*> singles;
    for (const Picture& picture : all) {
        // Two slashes mean a picture in a subfolder such as images/Over/Play.png. Those faces are
        // skipped here because the Normal entry of the same button collects them into its row.
        if (!picture.path.contains(QLatin1String("/Normal/")) && picture.path.count(QLatin1Char('/')) == 2) continue;
        if (picture.path.contains(QLatin1String("/Normal/"))) {
            Cell cell{picture.fileName, {}};
            // Matching by file name finds the Normal entry too, so a row is never empty and
            // faces.front() can be used. The faces keep the list's order, with Normal first.
            for (const Picture& face : all)
                if (face.fileName == picture.fileName) cell.faces.push_back(&face);
            rows.push_back(cell);
        } else {
            singles.push_back(&picture);
        }
    }
    // low pictures first, so the lines stay short
    std::stable_sort(singles.begin(), singles.end(),
                     [](const Picture* a, const Picture* b) { return a->size.height() < b->size.height(); });
    // The layout is worked out before any painting, because the image needs its final height when
    // it is created. The width is fixed and the height grows with each row and line.
    int width = 1400;
    int height = margin;
    // Twice the 1x height leaves room for the 2x faces in the same row. The painting loop advances
    // y by the same sum; change both together or rows and the pieces below them will collide.
    for (const Cell& cell : rows) height += cell.faces.front()->size.height() * 2 + margin;
    // the other pieces flow in lines, each at 1x with its 2x beside it
    struct Placed {
        const Picture* picture;
        QPoint at;
    };
    std::vector<Placed> placed;
    int x = margin, lineHeight = 0;
    height += 20;
    for (const Picture* picture : singles) {
        const QSize s = picture->size;
        // Room for the picture at 1x, an 8 pixel gap and its 2x copy, with 4 pixels to spare. A
        // width of 60 gives 192; a width of 20 would give 72 and is raised to 140 to leave space
        // for the label.
        const int cellWidth = std::max(s.width() * 3 + 12, 140);
        if (x + cellWidth > width - margin) {
            x = margin;
            height += lineHeight + 18 + margin;
            lineHeight = 0;
        }
        // Placed 16 pixels below the top of the line, which is where the path label is written
        // later.
        placed.push_back({picture, QPoint(x, height + 16)});
        x += cellWidth + margin;
        lineHeight = std::max(lineHeight, s.height() * 2);
    }
    // Closes the last line, which the loop adds to the height only when a following picture wraps.
    height += lineHeight + 18 + margin * 2;

    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(kSheetBack);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(labelFont(11));
    int y = margin;
    for (const Cell& cell : rows) {
        const QSize s = cell.faces.front()->size;
        p.setPen(QColor(0xb0, 0xb0, 0xb8));
        p.drawText(QRect(margin, y, labelWidth, 16), Qt::AlignLeft, cell.label);
        int cx = margin + labelWidth;
        // Both scales share one running cx: the 1x faces, an extra gap, then the 2x faces. A
        // missing drawing has width 0 and moves cx by just the 8 pixel gap.
        for (const int scale : {1, 2}) {
            for (const Picture* face : cell.faces) {
                const QImage image = draw(*face, scale);
                p.drawImage(QPoint(cx, y), image);
                cx += image.width() + 8;
            }
            cx += 24;
        }
        y += s.height() * 2 + margin;
    }
    for (const Placed& item : placed) {
        const QSize s = item.picture->size;
        p.setPen(QColor(0xb0, 0xb0, 0xb8));
        p.drawText(QRect(item.at.x(), item.at.y() - 16, 260, 14), Qt::AlignLeft, item.picture->path);
        p.drawImage(item.at, draw(*item.picture, 1));
        p.drawImage(item.at + QPoint(s.width() + 8, 0), draw(*item.picture, 2));
    }
    // Painting has to be finished before the image is saved.
    p.end();
    return sheet.save(out) ? 0 : 1;
}

// The main window as it paints its chrome at W x H, with the play button hovered, a part
// played and the volume half way: the pieces at the places and sizes the window uses.
int writeMock(const QString& out, QSize windowSize, int scale) {
    // Images are keyed by full path, state folder included, and drawn at the output scale, so
    // pieces shown at their listed size are not enlarged from 1x.
    QHash<QString, QImage> images;
    for (const Picture& picture : pictures()) images.insert(picture.path, draw(picture, scale));
    const int W = windowSize.width();
    const int H = windowSize.height();
    // Left edge of the 69 pixel wide play button, centred and rounded: 388 gives 159.5, which
    // becomes 160. Pause and stop are placed from this value so that they touch its sides.
    const int mid = qRound((W - 69) / 2.0);
    // Top of the 147 pixel high control panel; 368 at the default height. Controls given relative
    // to it move with the bottom edge when the window size changes.
    const int base = H - 147;
    QImage window(windowSize * scale, QImage::Format_RGB32);
    window.fill(Qt::black);
    QPainter p(&window);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates are in 1x window units, whatever the output scale.
    p.scale(scale, scale);
    // Stretches a piece to the given rectangle, which is how the background strips fill a window
    // of another size. A path that is not in the list gives a null image and nothing is drawn.
    const auto put = [&](const QString& path, double x, double y, double w, double h) {
        p.drawImage(QRectF(x, y, w, h), images.value(QStringLiteral("images/") + path));
    };
    const auto button = [&](const QString& name, const char* state, double x, double y, double w, double h) {
        put(QString::fromLatin1(state) + QLatin1Char('/') + name, x, y, w, h);
    };
    // The pieces overlap, so the painting order matters. The menu strip ends at 57 while the
    // client area starts at 56, and the side strips run 12 pixels into the control panel; the
    // later piece covers the earlier one.
    put(QStringLiteral("menu.jpg"), 15, 31, W - 15, 26);
    put(QStringLiteral("TitleBar.jpg"), 0, 0, W, 31);
    put(QStringLiteral("About.png"), 3, 3, 24, 24);
    put(QStringLiteral("BGCC.jpg"), 15, 56, W - 30, H - 203);
    put(QStringLiteral("BGCL.jpg"), 0, 31, 15, H - 166);
    put(QStringLiteral("BGCR.jpg"), W - 16, 31, 16, H - 166);
    // Runs 6 pixels under the right end piece, which is painted afterwards and hides the overlap.
    put(QStringLiteral("BGDC.jpg"), 58, base, W - 110, 147);
    put(QStringLiteral("BGDL.jpg"), 0, base, 58, 147);
    put(QStringLiteral("BGDR.jpg"), W - 58, base, 58, 147);
    button(QStringLiteral("Close.png"), "Normal", W - 30, 1, 23, 24);
    button(QStringLiteral("Maxmize.png"), "Normal", W - 53, 1, 23, 24);
    button(QStringLiteral("Minimize.png"), "Normal", W - 76, 1, 22, 24);
    button(QStringLiteral("Play.png"), "Over", mid, base + 60, 69, 83);
    button(QStringLiteral("Pause.png"), "Normal", mid + 69, base + 90, 35, 44);
    button(QStringLiteral("Stop.png"), "Normal", mid - 36, base + 90, 36, 47);
    button(QStringLiteral("Previous.png"), "Normal", 42, base + 63, 29, 37);
    button(QStringLiteral("Rewind.png"), "Normal", 71, base + 65, 30, 37);
    button(QStringLiteral("Next.png"), "Disabel", W - 66, base + 63, 28, 34);
    button(QStringLiteral("ff.png"), "Normal", W - 95, base + 64, 29, 37);
    button(QStringLiteral("SnapShoot.png"), "Normal", 6, base + 32, 29, 39);
    button(QStringLiteral("FullScreen.png"), "Normal", W - 38, base + 32, 30, 39);
    button(QStringLiteral("PlayList.png"), "Normal", 8, H - 33, 25, 31);
    button(QStringLiteral("dvd.png"), "Normal", 45, H - 34, 25, 32);
    button(QStringLiteral("Open.png"), "Normal", 85, H - 33, 26, 30);
    button(QStringLiteral("SoundOn.png"), "Normal", W - 104, H - 32, 23, 31);
    // the progress bar, 40 % played, and the volume slider with its knob centred on it
    const int barWidth = W - 112;
    put(QStringLiteral("ProgressBarBack.jpg"), 56, base + 38, barWidth, 14);
    put(QStringLiteral("Progress.png"), 56, base + 40, qRound(barWidth * 0.4), 9);
    put(QStringLiteral("Slider.png"), W - 80, base + 120, 61, 12);
    // The 17 pixel knob is taller than the 12 pixel slider, so it starts 2.5 pixels higher to
    // share its middle line. The offset of 30 is about half the slider's 61 pixels.
    put(QStringLiteral("SliderButton.png"), W - 80 + 30, base + 120 - 2.5, 10, 17);
    // the audio logo in the client area, and the labels the window writes
    const QImage logo = drawPicture(QStringLiteral("Audio.JPG"), State::Normal, QSize(90, 72), scale);
    // Centred in the client area, which starts at 56 and is H - 203 high. At 388 x 515 the logo
    // lands at 149, 176.
    p.drawImage(QRectF((W - 90) / 2.0, 56 + (H - 203 - 72) / 2.0, 90, 72), logo);
    QFont bold = labelFont(12);
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::white);
    p.drawText(QRectF(30, 8, W - 110, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Korvel - demo clip.mkv"));
    p.setPen(QColor(0xb8, 0xbc, 0xc4));
    p.drawText(QRectF(0, H - 132, W, 16), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("00:01:12 / 00:03:00"));
    p.setFont(labelFont(11));
    p.setPen(QColor(242, 255, 255));
    // The menu strip starts at 15, and the first caption is set in by 8. Each further caption
    // starts 16 pixels after the measured end of the one before, so the font has to be set before
    // this loop.
    double x = 15 + 8;
    for (const char* caption : {"File", "Play", "PlayList", "Tools", "Help"}) {
        const QString text = QString::fromLatin1(caption);
        p.drawText(QRectF(x, 31, 200, 25), Qt::AlignLeft | Qt::AlignVCenter, text);
        x += p.fontMetrics().horizontalAdvance(text) + 16;
    }
    p.setPen(Qt::white);
    p.drawText(QRectF(W - 17, H - 28, 20, 14), Qt::AlignLeft, QStringLiteral("50"));
    p.end();
    return window.save(out) ? 0 : 1;
}

// The about dialog as it paints itself (416 x 213), its OK face hovered.
int writeAboutMock(const QString& out, int scale) {
    QHash<QString, QImage> images;
    for (const Picture& picture : pictures()) images.insert(picture.path, draw(picture, scale));
    const int W = 416;
    const int H = 213;
    QImage dialog(QSize(W, H) * scale, QImage::Format_RGB32);
    dialog.fill(Qt::black);
    QPainter p(&dialog);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    const auto put = [&](const QString& path, double x, double y, double w, double h) {
        p.drawImage(QRectF(x, y, w, h), images.value(QStringLiteral("images/") + path));
    };
    put(QStringLiteral("TitleBar.jpg"), 0, 0, W, 31);
    put(QStringLiteral("Normal/Close.png"), W - 30, 1, 23, 24);
    // The side strips start under the title bar at 31 and end at H - 14, exactly where the bottom
    // strip begins.
    put(QStringLiteral("BGCL.jpg"), 0, 31, 15, H - 45);
    put(QStringLiteral("BGCR.jpg"), W - 16, 31, 16, H - 45);
    put(QStringLiteral("BGCd.jpg"), 0, H - 14, W, 14);
    // Starts at 12 and ends at W - 13, so it covers the inner 3 pixels of both side strips. It has
    // to be painted after them.
    put(QStringLiteral("BGCC.jpg"), 12, 31, W - 25, H - 45);
    put(QStringLiteral("About.png"), 20, 51, 80, 80);
    put(QStringLiteral("Over/Button.png"), W - 75, H - 45, 60, 30);
    QFont bold = labelFont(12);
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::white);
    p.drawText(QRectF(131, 6, 145, 16), Qt::AlignLeft, QStringLiteral("About Korvel"));
    p.setFont(labelFont(13));
    p.setPen(QColor(0xd8, 0xdc, 0xe2));
    p.drawText(QRectF(118, 42, 277, 91), Qt::TextWordWrap,
               QStringLiteral("Korvel is an easy-to-use program with amazing interface to play almost all media "
                              "files with an easy-to-use playlist."));
    p.drawText(QRectF(118, 134, 199, 18), Qt::AlignLeft, QStringLiteral("Korvel is based on"));
    p.setPen(QColor(0x6f, 0xe6, 0xda));
    p.drawText(QRectF(262, 134, 80, 18), Qt::AlignLeft, QStringLiteral("VideoLan"));
    p.setPen(Qt::white);
    // Uses the same rectangle as the button face above, so the caption stays centred on it; move
    // the two together.
    p.drawText(QRectF(W - 75, H - 45, 60, 30), Qt::AlignCenter, QStringLiteral("OK"));
    p.end();
    return dialog.save(out) ? 0 : 1;
}

int usage() {
    std::fprintf(stderr,
                 "usage: korvel-skin FOLDER\n"
                 "       korvel-skin --app-icons FOLDER\n"
                 "       korvel-skin --sheet OUT.png\n"
                 "       korvel-skin --mock OUT.png [--scale 1|2] [--size WxH]\n"
                 "       korvel-skin --mock-about OUT.png [--scale 1|2]\n");
    return 2;
}

}  // namespace
}  // namespace korvel::skin

int main(int argc, char** argv) {
    using namespace korvel::skin;
    // The pictures themselves need no display nor fonts; the review pictures write labels.
    const bool review = argc > 1 && QByteArray(argv[1]).startsWith("--") && QByteArray(argv[1]) != "--app-icons";
    // nothing is ever shown on a screen
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable has to be set before this, as QGuiApplication reads it while being
    // constructed. The sheet and mocks need QGuiApplication for fonts; plain QCoreApplication is
    // enough for the rest.
    const std::unique_ptr<QCoreApplication> app(review ? new QGuiApplication(argc, argv)
                                                       : new QCoreApplication(argc, argv));
    const QStringList args = QCoreApplication::arguments().mid(1);
    // A single argument is taken as the output folder unless it was recognised as a review option,
    // so a lone --sheet ends in the usage text.
    if (args.size() == 1 && !review) return writeAll(args[0]);
    if (args.size() == 2 && args[0] == QLatin1String("--app-icons")) return writeAppIcons(args[1]);
    if (args.size() == 2 && args[0] == QLatin1String("--sheet")) return writeSheet(args[1]);
    if (args.size() >= 2 && args[0] == QLatin1String("--mock-about")) {
        const int scale = args.size() == 4 && args[2] == QLatin1String("--scale") ? args[3].toInt() : 1;
        // A scale that is not a number becomes 0 through toInt() and is refused here, as is an
        // option without its value.
        if ((scale != 1 && scale != 2) || (args.size() != 2 && args.size() != 4)) return usage();
        return writeAboutMock(args[1], scale);
    }
    if (args.size() >= 2 && args[0] == QLatin1String("--mock")) {
        int scale = 1;
        QSize size(388, 515);
        // Options are read as name and value pairs in either order, and a repeated option takes
        // its last value.
        for (int i = 2; i + 1 < args.size(); i += 2) {
            if (args[i] == QLatin1String("--scale")) {
                scale = args[i + 1].toInt();
            } else if (args[i] == QLatin1String("--size")) {
                const QStringList parts = args[i + 1].split(QLatin1Char('x'));
                if (parts.size() == 2) size = QSize(parts[0].toInt(), parts[1].toInt());
            } else {
                return usage();
            }
        }
        // The lower limits keep the computed sizes positive: at 200 x 250 the progress bar is
        // still 88 wide and the client area 47 high. Text that is not a number becomes 0 and is
        // refused as well.
        if ((scale != 1 && scale != 2) || size.width() < 200 || size.height() < 250) return usage();
        return writeMock(args[1], size, scale);
    }
    return usage();
}
