// The widget on the offscreen platform: pixels where the model puts the rows, clicks,
// the wheel and file drops.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>
#include <memory>

#include "player/playlist_control/fancy_list.h"
#include "player/playlist_control/fancy_list_painter.h"
#include "tests/playlist_control/list_test_support.h"
#include "tests/support/temp_folder.h"

namespace korvel::playlist_control {
namespace {

using test::Picture;
using test::UseMainWindowSettings;

// Drives a real list widget through Qt's event delivery, then reads back pixels of a grabbed
// image, the model's state or the arguments of emitted signals. The application is created before
// the first test; the fixture gives a 300 × 400 widget four known palette colours, so a pixel
// tells which role painted it. Rows are 80 pixels high, so row n starts at 80 n minus the scroll
// value, and the points for clicks and probes follow from that. Spies record from their
// construction on, so they have to exist before the event.
const QColor kSurface(28, 27, 32);
const QColor kHighlight(20, 40, 200);
// Goes into the palette's Base role, the background of an unselected row, while the Window role
// gets kSurface.
const QColor kWindow(250, 250, 250);
const QColor kFace(120, 160, 120);

// One application for the whole binary, headless and with its home in a temporary folder. It
// goes before main returns: Qt's own globals must still be there when it is destroyed.
class ApplicationEnvironment : public ::testing::Environment {
public:
    // The variables have to be set before the application object, which picks its platform plugin
    // while it is constructed.
    void SetUp() override {
        const QByteArray homePath = QByteArray::fromStdString(home_.path().string());
        qputenv("HOME", homePath);
        qputenv("XDG_CONFIG_HOME", homePath + "/config");
        qputenv("XDG_CACHE_HOME", homePath + "/cache");
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication refers to argc and argv for its whole life, so both are members and not
        // locals of this method.
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    korvel::test::TempFolder home_;
    int argc_ = 1;
    char name_[32] = "fancy_list_widget_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

// googletest takes ownership of the environment. Registering it during static initialisation puts
// it in place before main runs the tests.
[[maybe_unused]] const auto* const kApplication =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

class FancyListWidget : public ::testing::Test {
protected:
    void SetUp() override {
        list_ = std::make_unique<FancyList>();
        QPalette palette = list_->palette();
        palette.setColor(QPalette::Highlight, kHighlight);
        palette.setColor(QPalette::Base, kWindow);
        palette.setColor(QPalette::Mid, kFace);
        palette.setColor(QPalette::Window, kSurface);
        list_->setPalette(palette);
        UseMainWindowSettings(Model());
        list_->resize(300, 400);
    }

    FancyListModel& Model() { return list_->Model(); }

    // Rows with a wide red picture (drawn 64 × 48 in the box, black bands above and below).
    void AddRows(int count) {
        // 640 × 480 shrinks by 64 / 640 to 64 × 48, leaving 8 black pixels above the picture and 8
        // below.
        for (int i = 0; i < count; ++i) Model().AddItem(QStringLiteral("row %1").arg(i), Picture(640, 480));
    }

    // Grabs the whole widget anew, so it shows the state at the time of the call. grab() renders
    // the widget even if it was never shown.
    QColor PixelAt(int x, int y) {
        const QImage shot = list_->grab().toImage();
        return shot.pixelColor(x, y);
    }

    std::unique_ptr<FancyList> list_;
};

TEST_F(FancyListWidget, PaintsRowsWhereTheModelPutsThem) {
    AddRows(3);
    Model().SetSelectedItem(1);
    const QImage shot = list_->grab().toImage();
    // The probes are widget coordinates; an equal image size means that no device pixel ratio
    // other than 1 has scaled them.
    ASSERT_EQ(shot.size(), QSize(300, 400));

    struct Probe {
        const char* what;
        QPoint at;
        QColor colour;
    };
    // Row 0 fills y 0 to 78 with its separator at 79. Its box spans 8 to 71 both ways and the
    // picture y 16 to 63, so y 10 and 70 hit the bands and 40 the picture. Row 1 starts at 80 and
    // its last line is 159: selected, it has no separator there and the surface shows.
    const Probe probes[] = {
        {"unselected row, left margin", {3, 40}, kWindow},
        {"unselected row's separator", {150, 79}, kFace},
        {"thumbnail box, band above the picture", {40, 10}, Qt::black},
        {"picture", {40, 40}, Qt::red},
        {"thumbnail box, band below the picture", {40, 70}, Qt::black},
        {"selected row", {3, 120}, kHighlight},
        {"selected row's last pixel row keeps the surface", {150, 159}, kSurface},
        {"selected row's thumbnail box", {40, 88}, Qt::black},
        {"below the last row", {150, 300}, kSurface},
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(shot.pixelColor(p.at), p.colour);
    }
}

TEST_F(FancyListWidget, WithoutTheBlackBoxTheBandsShowTheRowBackground) {
    AddRows(1);
    Model().SetNoThumbBlack(true);
    EXPECT_EQ(PixelAt(40, 10), kWindow);
    EXPECT_EQ(PixelAt(40, 40), QColor(Qt::red));
}

TEST_F(FancyListWidget, RowWithoutPictureHasNoBox) {
    Model().AddItem(QStringLiteral("no picture"));
    EXPECT_EQ(PixelAt(40, 40), kWindow);
}

TEST_F(FancyListWidget, TitlesStayInsideTheTextBox) {
    // 400 letters are far wider than the 212-pixel text box, so an unclipped title would leave ink
    // beyond x 291.
    Model().AddItem(QString(400, QLatin1Char('W')) + QStringLiteral("\nsecond & line"), Picture(640, 480));
    const QImage shot = list_->grab().toImage();
    const QRect text = Model().TextRect(0);
    int inked = 0;
    // Stops at y 78, since the separator at 79 is not background and would count as ink.
    for (int y = 0; y < 79; ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            const bool inThumbnail = Model().ThumbnailBox(0).contains(x, y);
            if (c == kWindow || inThumbnail) continue;
            EXPECT_TRUE(text.contains(x, y)) << "ink at " << x << "," << y;
            ++inked;
        }
    }
    // Without a font nothing is drawn and the loop has checked nothing, so the test is skipped
    // instead of passing.
    if (inked == 0) GTEST_SKIP() << "no font to draw with";
}

TEST_F(FancyListWidget, LeftClickSelectsTheRowAndReportsTheEvents) {
    AddRows(3);
    QSignalSpy down(list_.get(), &FancyList::MouseDown);
    QSignalSpy click(list_.get(), &FancyList::Click);

    // With rows of 80 pixels, y 170 falls in row 2, which covers 160 to 239.
    QTest::mouseClick(list_.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 170));
    EXPECT_EQ(Model().SelectedItem(), 2);
    ASSERT_EQ(down.count(), 1);
    EXPECT_EQ(down[0][0].toInt(), 1);  // left button
    EXPECT_EQ(down[0][1].toInt(), 1);  // Shift
    EXPECT_FLOAT_EQ(down[0][2].toFloat(), 100.0f);
    EXPECT_FLOAT_EQ(down[0][3].toFloat(), 170.0f);
    EXPECT_EQ(click.count(), 1);
    EXPECT_EQ(PixelAt(3, 170), kHighlight);

    // Ten pixels below the last row: nothing is selected, and the events still come.
    QTest::mouseClick(list_.get(), Qt::LeftButton, {}, QPoint(100, 250));
    // The rows end at 3 × 80 = 240, so y 250 hits none and the old selection is cleared.
    EXPECT_EQ(Model().SelectedItem(), -1);
    EXPECT_EQ(click.count(), 2);
    EXPECT_EQ(down.count(), 2);
}

TEST_F(FancyListWidget, RightButtonReportsWithoutSelecting) {
    AddRows(3);
    Model().SetSelectedItem(0);
    QSignalSpy down(list_.get(), &FancyList::MouseDown);
    QTest::mouseClick(list_.get(), Qt::RightButton, {}, QPoint(100, 170));
    EXPECT_EQ(Model().SelectedItem(), 0);
    ASSERT_EQ(down.count(), 1);
    EXPECT_EQ(down[0][0].toInt(), 2);
}

TEST_F(FancyListWidget, DoubleClickIsReportedOnceAndItsLastReleaseIsNoClick) {
    AddRows(3);
    QSignalSpy down(list_.get(), &FancyList::MouseDown);
    QSignalSpy click(list_.get(), &FancyList::Click);
    QSignalSpy doubleClick(list_.get(), &FancyList::DblClick);
    // What the platform delivers for a double click: press, release, press, double click, release.
    const QPoint at(100, 90);
    QTest::mouseClick(list_.get(), Qt::LeftButton, {}, at);
    QTest::mousePress(list_.get(), Qt::LeftButton, {}, at);
    QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(at), list_->mapToGlobal(QPointF(at)),
                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list_.get(), &second);
    QTest::mouseRelease(list_.get(), Qt::LeftButton, {}, at);

    EXPECT_EQ(doubleClick.count(), 1);
    // Two releases arrive, but the one that ends the double click is not reported as a click.
    EXPECT_EQ(click.count(), 1);
    EXPECT_EQ(down.count(), 2);
    EXPECT_EQ(Model().SelectedItem(), 1);

    QTest::mouseClick(list_.get(), Qt::LeftButton, {}, at);  // the next click counts again
    EXPECT_EQ(click.count(), 2);
}

TEST_F(FancyListWidget, WheelScrollsTheRowsAndTheBar) {
    AddRows(6);  // 80 pixels to scroll
    // isVisible() of a child is false as long as its window is hidden, so the list must be shown
    // first.
    list_->show();
    ASSERT_TRUE(list_->ScrollBar()->isVisible());

    const QPointF at(100, 100);
    // The angle delta of one notch is 120, negative for scrolling down; a sixteenth of it is 7.5
    // pixels.
    QWheelEvent notchDown(at, list_->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
    QApplication::sendEvent(list_.get(), &notchDown);
    EXPECT_EQ(Model().ScrollValue(), 8);  // 7.5 rounds to 8
    EXPECT_EQ(list_->ScrollBar()->value(), 8);
    EXPECT_EQ(list_->ScrollBar()->maximum(), 80);
    // Row 0's box moved up by 8: its lower black band now starts at y 56, the picture ends there.
    EXPECT_EQ(PixelAt(40, 54), QColor(Qt::red));
    EXPECT_EQ(PixelAt(40, 58), QColor(Qt::black));

    // The wheel over the bar follows the same rule.
    QWheelEvent notchUp(QPointF(5, 5), list_->ScrollBar()->mapToGlobal(QPointF(5, 5)), QPoint(),
                        QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Delivered to the bar itself, where QScrollBar's own handling would move by its step sizes
    // instead.
    QApplication::sendEvent(list_->ScrollBar(), &notchUp);
    EXPECT_EQ(Model().ScrollValue(), 0);  // 0.5 rounds to 0
}

TEST_F(FancyListWidget, DraggingTheBarScrollsTheList) {
    AddRows(6);
    // setValue() clamps to the bar's range, so reaching 50 also proves that adding rows has raised
    // the maximum without the list being shown.
    list_->ScrollBar()->setValue(50);
    EXPECT_EQ(Model().ScrollValue(), 50);
    EXPECT_EQ(Model().HitTest(0), 0);
    EXPECT_EQ(Model().HitTest(30), 1);
}

TEST_F(FancyListWidget, BarHidesWhenTheRowsFit) {
    AddRows(5);
    list_->show();
    EXPECT_FALSE(list_->ScrollBar()->isVisible());
    AddRows(1);
    EXPECT_TRUE(list_->ScrollBar()->isVisible());
    // 279 + 17 = 296, which leaves 4 pixels free at the right edge, and the height leaves 4 at the
    // bottom.
    EXPECT_EQ(list_->ScrollBar()->geometry(), QRect(279, 0, 17, 396));
}

TEST_F(FancyListWidget, DroppedFilesAreReportedAsLocalPaths) {
    QSignalSpy dropped(list_.get(), &FancyList::OLEDragDrop);
    // The events keep a pointer to this object and do not own it, so it has to outlive them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/media/films/a b.mkv")),
                  QUrl(QStringLiteral("https://example.invalid/remote.mp4")),
                  QUrl::fromLocalFile(QStringLiteral("/media/films/c.avi"))});

    const QPointF at(30, 40);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list_.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());

    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(list_.get(), &drop);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped[0][0].toStringList(),
              QStringList({QStringLiteral("/media/films/a b.mkv"), QStringLiteral("/media/films/c.avi")}));
    EXPECT_EQ(dropped[0][1].toInt(), 1);  // copy
    EXPECT_EQ(dropped[0][2].toInt(), 1);  // left button
    EXPECT_EQ(dropped[0][3].toInt(), 2);  // Ctrl
    EXPECT_FLOAT_EQ(dropped[0][4].toFloat(), 30.0f);
    EXPECT_FLOAT_EQ(dropped[0][5].toFloat(), 40.0f);
    EXPECT_EQ(Model().Count(), 0);  // reported, not handled
}

TEST_F(FancyListWidget, DragsWithoutFilesAreRefused) {
    QSignalSpy dropped(list_.get(), &FancyList::OLEDragDrop);
    QMimeData data;
    data.setText(QStringLiteral("just text"));
    QDragEnterEvent enter(QPoint(30, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so that an accepted event could come only from the list's own decision.
    enter.setAccepted(false);
    QApplication::sendEvent(list_.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    // Sent although the enter event was refused, so the drop handler has to check for files
    // itself.
    QDropEvent drop(QPointF(30, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list_.get(), &drop);
    EXPECT_EQ(dropped.count(), 0);
}

TEST_F(FancyListWidget, KeyReleaseReportsTheVirtualKeyAndShiftState) {
    QSignalSpy keyUp(list_.get(), &FancyList::KeyUp);
    QTest::keyRelease(list_.get(), Qt::Key_Delete, Qt::ControlModifier);  // then Ctrl's own release
    ASSERT_EQ(keyUp.count(), 2);
    // Keys are reported as Windows virtual-key codes and not as Qt::Key values: 0x2E is Delete,
    // 0x11 is Control.
    EXPECT_EQ(keyUp[0][0].toInt(), 0x2E);
    EXPECT_TRUE(keyUp[0][1].toBool());
    EXPECT_EQ(keyUp[1][0].toInt(), 0x11);
}

TEST_F(FancyListWidget, RenderThumbDrawsThePictureFittedIntoTheBox) {
    QImage target(100, 100, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        list_->RenderThumb(painter, Picture(480, 640), 10, 10, 64, 64);
    }
    // The 480 × 640 picture shrinks to 48 × 64 and is centred: 10 + (64 - 48) / 2 = 18, so it
    // covers x 18 to 65 and the bands take the rest of x 10 to 73.
    EXPECT_EQ(target.pixelColor(12, 40), QColor(Qt::black));  // band left of the tall picture
    EXPECT_EQ(target.pixelColor(40, 40), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(80, 40), QColor(Qt::white));  // outside the box
}

// A title too long for its box ends in an ellipsis on each line, never cut mid-letter.
TEST_F(FancyListWidget, LongTitlesEndInAnEllipsis) {
    const QFontMetrics metrics(list_->font());
    const QString longName = QStringLiteral("clip.mp4 with a name far too long for the playlist's box.mp4");
    const QStringList lines = TitleLines(longName + QStringLiteral("\r\nshort"), metrics, 120);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QChar(0x2026))) << lines[0].toStdString();
    EXPECT_LE(metrics.horizontalAdvance(lines[0]), 120);
    EXPECT_EQ(lines[1], QStringLiteral("short"));
    EXPECT_EQ(TitleLines(QStringLiteral("a & b"), metrics, 120), QStringList{QStringLiteral("a & b")});
}

// The focused list takes its keys before the window's shortcuts: the arrows and Home/End move the
// selection into view, Enter reports the row to play.
TEST_F(FancyListWidget, FocusedListMovesTheSelectionAndActivatesWithEnter) {
    AddRows(10);
    QSignalSpy activated(list_.get(), &FancyList::ItemActivated);
    QTest::keyClick(list_.get(), Qt::Key_Down);
    EXPECT_EQ(Model().SelectedItem(), 0);
    QTest::keyClick(list_.get(), Qt::Key_End);
    EXPECT_EQ(Model().SelectedItem(), 9);
    // Ten rows overflow the surface by 800 - 400 = 400 pixels; the last row is fully in view only
    // at that end.
    EXPECT_EQ(Model().ScrollValue(), Model().ScrollMax());
    QTest::keyClick(list_.get(), Qt::Key_Up);
    QTest::keyClick(list_.get(), Qt::Key_Return);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated[0][0].toInt(), 8);

    // Qt sends ShortcutOverride to the focused widget before it looks for a matching shortcut;
    // accepting it makes the key arrive as an ordinary press.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Down, Qt::NoModifier);
    // Events start out accepted, so without ignore() the check would pass with no handler at all.
    override.ignore();
    QApplication::sendEvent(list_.get(), &override);
    EXPECT_TRUE(override.isAccepted());
    QKeyEvent other(QEvent::ShortcutOverride, Qt::Key_M, Qt::NoModifier);
    other.ignore();
    QApplication::sendEvent(list_.get(), &other);
    EXPECT_FALSE(other.isAccepted());  // the window's keys go on working
}

}  // namespace
}  // namespace korvel::playlist_control
