// The five-pane splitter and the client area on the offscreen platform: where the panes land
// for each playlist position, fill covering the client area above the video, full screen and
// back without an empty strip.

#include "player/ui/client_layout.h"
#include "player/ui/five_pane_splitter.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace korvel::ui {
namespace {

// Qt widgets need a QApplication, and a process may hold only one, so it is made on first use and
// kept if another suite already made it. It is never deleted.
class Widgets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Static because QApplication keeps a reference to argc and uses argv for as long as it
        // lives, which is longer than this function runs.
        static int argc = 1;
        static char name[] = "ui_widget_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
};

// Thickness of the bar between a side pane and the centre. The centre loses it only while that
// side has a size: with 119 at the left it gets 358 - 119 - 4 = 235.
constexpr int kBar = 4;

TEST_F(Widgets, SplitterPlacesEachSidePaneBesideTheCentre) {
    FivePaneSplitter splitter;
    auto* video = new QWidget;
    auto* list = new QWidget;
    splitter.setControl(Pane::Centre, video);
    splitter.resize(358, 312);
    splitter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splitter));

    struct Case {
        Pane pane;
        int size;
        QRect side, centre;
    };
    // Side and centre together with the bar add up to the whole splitter: 104 + 4 + 204 = 312 for
    // top and bottom.
    const Case cases[] = {
        {Pane::Left, 119, {0, 0, 119, 312}, {119 + kBar, 0, 358 - 119 - kBar, 312}},
        {Pane::Right, 119, {358 - 119, 0, 119, 312}, {0, 0, 358 - 119 - kBar, 312}},
        {Pane::Top, 104, {0, 0, 358, 104}, {0, 104 + kBar, 358, 312 - 104 - kBar}},
        {Pane::Bottom, 104, {0, 312 - 104, 358, 104}, {0, 0, 358, 312 - 104 - kBar}},
    };
    // Starts at Left, the pane of the first case, so that round empties and refills the same pane
    // and skips the check of the former one.
    Pane previous = Pane::Left;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.pane));
        // The old side is emptied before the new one is sized; two sides with a size would both
        // take room from the centre.
        splitter.setPaneSize(previous, 0);
        splitter.setPaneSize(c.pane, c.size);
        splitter.setControl(c.pane, list);
        // A widget given to a parent that is already on screen stays hidden until it is shown.
        list->show();
        // Lets pending layout and resize events run, so that the geometry read below is the
        // settled one.
        QApplication::processEvents();
        EXPECT_EQ(splitter.paneGeometry(c.pane), c.side);
        EXPECT_EQ(splitter.paneGeometry(Pane::Centre), c.centre);
        // The list sits inside a container for its pane, so the container is measured here.
        EXPECT_EQ(list->parentWidget()->geometry().size(), c.side.size());
        EXPECT_EQ(video->size(), c.centre.size());
        // The playlist left its former pane, which is out of sight.
        if (c.pane != previous) {
            EXPECT_EQ(splitter.control(previous), nullptr);
            EXPECT_TRUE(splitter.paneGeometry(previous).isEmpty());
        }
        previous = c.pane;
    }
    // No side pane: the video fills the splitter, no bar left over.
    splitter.setPaneSize(previous, 0);
    QApplication::processEvents();
    EXPECT_EQ(splitter.paneGeometry(Pane::Centre), QRect(0, 0, 358, 312));

    // A locked pane keeps its size when the splitter grows; the centre takes the growth.
    splitter.setPaneSize(Pane::Left, 119);
    // Moves the list over from the bottom pane, where the last case left it.
    splitter.setControl(Pane::Left, list);
    splitter.setWidthLocked(Pane::Left, true);
    splitter.resize(558, 312);
    QApplication::processEvents();
    EXPECT_EQ(splitter.paneGeometry(Pane::Left).width(), 119);
    EXPECT_EQ(splitter.paneGeometry(Pane::Centre).width(), 558 - 119 - kBar);
}

// The main window's children as the client layout sees them.
struct Window {
    // Declared first and so destroyed last among the members; the layout, which refers to the
    // widgets, is gone before it deletes its children.
    QWidget window;
    FivePaneSplitter* splitter = new FivePaneSplitter(&window);
    QWidget* video = new QWidget;
    QWidget* playlist = new QWidget(splitter);
    QLabel* caption = new QLabel(&window);
    QLabel* rate = new QLabel(QStringLiteral("1.5x"), &window);
    QLabel* time = new QLabel(QStringLiteral("00:00:00 / 00:00:00"), &window);
    QLabel* volume = new QLabel(QStringLiteral("50"), &window);
    // Must stay below the widgets, because its initializer dereferences their pointers.
    ClientLayout layout{{window, *splitter, *playlist, *caption, *rate, *time, *volume}};
    std::vector<std::pair<int, int>> remembered;

    Window() {
        splitter->setControl(Pane::Centre, video);
        // Captures this, so a Window must stay where it was built; a copy would go on reporting to
        // the original.
        layout.onRememberSize = [this](int w, int h) { remembered.emplace_back(w, h); };
        window.resize(388, 515);
        window.show();
    }
    // Reads the present size, so the window has to be resized before the state is made.
    WindowState state(int position, bool visible) const {
        WindowState s;
        s.width = window.width();
        s.height = window.height();
        s.playlistVisible = visible;
        s.configuredPosition = position;
        return s;
    }
    // The playlist and the video lie at different depths below the window. Mapping both to window
    // coordinates makes them comparable with the client area; w must be a descendant of the
    // window.
    QRect inWindow(QWidget* w) const { return QRect(w->mapTo(&window, QPoint(0, 0)), w->size()); }
};

TEST_F(Widgets, ClientLayoutDocksFillsHidesAndGivesFullScreenBack) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    const QRect client(15, 56, 358, 312);

    // Left: a third of the splitter.
    w.layout.WindowResize(w.state(kPlaylistLeft, true));
    QApplication::processEvents();
    EXPECT_EQ(w.splitter->geometry(), client);
    EXPECT_TRUE(w.playlist->isVisible());
    EXPECT_EQ(w.inWindow(w.playlist), QRect(15, 56, 119, 312));
    EXPECT_EQ(w.remembered.back(), std::make_pair(388, 515));
    EXPECT_EQ(w.rate->pos(), QPoint(60, 383));
    // The width of this label comes from its text and font, so the centred position is computed
    // from it.
    EXPECT_EQ(w.time->x(), (388 - w.time->width()) / 2);
    EXPECT_EQ(w.volume->pos(), QPoint(371, 487));
    EXPECT_EQ(w.caption->geometry(), QRect(30, 8, 278, 16));

    // Fill: over the whole client area, above the video.
    w.layout.WindowResize(w.state(kPlaylistFill, true));
    QApplication::processEvents();
    EXPECT_EQ(w.inWindow(w.playlist), client);
    // childAt returns the topmost visible child at the point. The video covers the same rectangle,
    // so geometry alone could not tell which of the two is in front.
    EXPECT_EQ(w.window.childAt(client.center()), w.playlist);
    EXPECT_EQ(w.inWindow(w.video), client);
    w.window.resize(500, 600);  // a resize keeps it over the client area
    w.layout.WindowResize(w.state(kPlaylistFill, true));
    QApplication::processEvents();
    EXPECT_EQ(w.inWindow(w.playlist), QRect(15, 56, 470, 397));

    // Hidden: the video alone, across resizes.
    w.layout.dockFor(w.state(kPlaylistRight, false));
    for (QSize size : {QSize(388, 515), QSize(640, 480)}) {
        w.window.resize(size);
        w.layout.WindowResize(w.state(kPlaylistRight, false));
        QApplication::processEvents();
        EXPECT_FALSE(w.playlist->isVisible());
        // The video has the full client area, with no room kept for a pane or its bar: 640 × 480
        // gives 610 × 277.
        EXPECT_EQ(w.inWindow(w.video), QRect(15, 56, size.width() - 30, size.height() - 203));
    }

    // Docked at the right, then full screen and back: no empty strip anywhere.
    w.layout.dockFor(w.state(kPlaylistRight, true));
    QApplication::processEvents();
    const QRect docked = w.inWindow(w.video);
    EXPECT_EQ(docked, QRect(15, 56, 610 - 203 - kBar, 277));
    WindowState full = w.state(kPlaylistRight, true);
    full.fullScreen = true;
    w.layout.WindowResize(full);
    QApplication::processEvents();
    EXPECT_EQ(w.inWindow(w.video), QRect(0, 0, 640, 480));
    EXPECT_FALSE(w.playlist->isVisible());
    w.layout.WindowResize(w.state(kPlaylistRight, true));
    QApplication::processEvents();
    // Compared with the rectangle measured before full screen, at an unchanged window size, so any
    // leftover strip would show as a difference.
    EXPECT_EQ(w.inWindow(w.video), docked);
    EXPECT_TRUE(w.playlist->isVisible());
}

TEST_F(Widgets, CaptionIsShortenedWithTheFullTitleInItsTooltip) {
    Window w;
    const QString title = QStringLiteral("Korvel - (/media/films/a very long folder name indeed/another one/holiday.mkv)");
    w.layout.setTitle(title);
    // The resize gives the caption its width of 278, and the title set before it has to be
    // shortened to fit that.
    w.layout.WindowResize(w.state(kPlaylistLeft, false));
    // The cut falls inside the path: the file name at the end survives and dots stand for what was
    // left out.
    EXPECT_TRUE(w.caption->text().endsWith(QStringLiteral("/holiday.mkv)")));
    EXPECT_TRUE(w.caption->text().contains(QStringLiteral("...")));
    EXPECT_LE(w.caption->fontMetrics().horizontalAdvance(w.caption->text()), w.caption->width());
    EXPECT_EQ(w.caption->toolTip(), title);
    EXPECT_EQ(w.caption->property("tag").toString(), title);
    // No resize follows, so setTitle has to update the text by itself, and a title that fits is
    // shown unchanged.
    w.layout.setTitle(QStringLiteral("Korvel"));
    EXPECT_EQ(w.caption->text(), QStringLiteral("Korvel"));
}

}  // namespace
}  // namespace korvel::ui
