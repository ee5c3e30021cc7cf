// The skinned main window on the offscreen platform, driving a player with a fake engine: what it
// draws, what it draws again on a hover, what its faces do, and a skin with pictures missing.

#include "platform/engine/fake_engine.h"
#include "platform/system/fake_clock.h"
#include "player/core/player.h"
#include "player/ui/main_window.h"
#include "player/ui/skin_images.h"
#include "tests/core/fakes.h"
#include "tests/support/plain_skin.h"
#include "tests/support/temp_folder.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace korvel::ui {
namespace {

namespace fs = std::filesystem;
using core::ChromeButton;

// Tests a real main window, built from a plain skin in a temporary folder and driven by a player
// whose engine, clock and other ports are fakes. A test may first change the skin's files, then
// calls open(), which loads the skin, builds the window and player, attaches them and shows the
// window. Mouse events then go straight to the window, and the results are read from grabbed
// pixels, logged repaints, the window's layout or the player's state. The skin must outlive the
// window, and the window is detached while the player still exists.
QApplication& app() {
    // QApplication keeps a reference to argc and the argv pointer for its whole life, so all three
    // are static. The application is created on the first call and shared by the tests.
    static int argc = 1;
    static char name[] = "main_window_test";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// Collects the rectangles the window repaints.
struct PaintLog : QObject {
    QRegion painted;
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // The regions are joined, so a test empties the log before each step it wants to judge
            // alone. Only events of the watched window arrive here, not those of its child
            // widgets.
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        // False passes the event on; true would stop the window from painting itself.
        return false;
    }
};

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() {
        // No QWidget can be built before the application exists; the window itself is made later,
        // in open().
        app();
        program = temp.path() / "program";
        fs::create_directories(program);
        test::WritePlainSkin(program);
    }
    ~MainWindowTest() override {
        // This runs before any member is destroyed, so window and player are both still alive. The
        // window is null if open() was never called or the test has reset it.
        if (window) window->detach();
    }

    // The window with the skin as it is now in the program folder, and a player attached.
    void open(int width = 388, int height = 515) {
        // The pictures are loaded here, so changes to the skin folder must come before open(). A
        // test that opens a second time detaches and resets the old window first, because this
        // assignment destroys the skin it was built on.
        skin = std::make_unique<SkinImages>(LoadSkinImages(program.string() + "/"));
        window = std::make_unique<MainWindow>(*skin);
        env = {program.string() + "/", (program / "Config.cfg").string(), "/tmp", "/tmp"};
        player = std::make_unique<core::Player>(
            core::PlayerPorts{*window, *window, list, store, channel, prober, messages, engines, clock, maps}, env);
        window->attach(*player);
        player->Load("");
        window->resize(width, height);
        window->show();
        // ASSERT_TRUE returns from the function it stands in, so open() has to return void.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Delivers the paints still waiting from the first showing, so that they don't turn up in
        // a log a test installs afterwards.
        QApplication::processEvents();
    }
    QImage shot() {
        QImage image = window->grab().toImage();
        // With the variable set, each shot is also saved under the test's name and a running
        // number. The fixture is built anew for each test, so the numbers start at 0: three shots
        // give -0, -1 and -2.
        if (const char* folder = std::getenv("KORVEL_SCREENSHOTS")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            image.save(QString::fromLocal8Bit(folder) + "/" + info->name() + "-" + QString::number(shots++) + ".png");
        }
        return image;
    }
    static QColor centre(const QImage& image, const chrome::Rect& r) {
        // Samples the middle column, two pixels below the top. For a face from 10 to 55 that is x
        // = 32, 22 pixels in, the same column as width / 2 of a picture 45 wide; the tests compare
        // it with row 2 of that picture.
        return image.pixelColor((r.left + r.right) / 2, r.top + 2);
    }
    // Where the face is painted. The layout's hits are the places that take clicks, and they can
    // be smaller, as with the playlist button.
    chrome::Rect drawn(ChromeButton b) const { return window->chrome().layout().drawn[static_cast<int>(b)]; }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton) {
        // Qt reports the buttons held after the event: a press includes its own button, a release
        // no longer does. A move sent from here holds none, so it is a hover and never a drag.
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
                                          ? Qt::MouseButtons(button)
                                          : Qt::MouseButtons(Qt::NoButton);
        QMouseEvent event(type, at, window->mapToGlobal(at), button, held, Qt::NoModifier);
        // Delivered at once and to the window itself, even where a child widget lies under the
        // point. Clicks meant for a child go through QTest::mouseClick instead.
        QApplication::sendEvent(window.get(), &event);
    }
    void click(QPoint at) {
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton);
    }

    // Members are destroyed from the last to the first: the player goes before the window and the
    // fakes it was given, the window before its skin, and the folder last. Keep this order when
    // adding one.
    test::TempFolder temp;
    fs::path program;
    std::unique_ptr<SkinImages> skin;
    std::unique_ptr<MainWindow> window;
    core::PlayerEnvironment env;
    test::FakeControl list;
    sys::MemoryKeyValueStore store;
    test::FakeChannel channel;
    test::FakeProber prober;
    common::RecordedMessages messages;
    engine::FakeEngine engines;
    sys::FakeClock clock;
    core::NameMaps maps;
    std::unique_ptr<core::Player> player;
    int shots = 0;
};

TEST_F(MainWindowTest, DrawsEveryPieceAndItsChildrenWhereTheTableSays) {
    for (QSize size : {QSize(388, 515), QSize(370, 370), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        open(size.width(), size.height());
        const chrome::Layout& l = window->chrome().layout();
        ASSERT_EQ(l.width, size.width());
        const QImage image = shot();
        const QImage pause = skin->image(chrome::FaceSlot(chrome::slot::Pause, core::ButtonState::Disabled), 1)->copy();
        // Stopped at start: pause is drawn disabled, play normal.
        EXPECT_EQ(centre(image, drawn(ChromeButton::Pause)), pause.pixelColor(pause.width() / 2, 2));
        const QImage play = *skin->image(chrome::FaceSlot(chrome::slot::Play, core::ButtonState::Normal), 1);
        EXPECT_EQ(centre(image, drawn(ChromeButton::Play)), play.pixelColor(play.width() / 2, 2));
        // Direct children only: their geometry is relative to the window and can be compared with
        // its rect, while a deeper child's is relative to its own parent.
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isVisible()) continue;
            EXPECT_TRUE(window->rect().contains(child->geometry()))
                << child->metaObject()->className() << " " << child->objectName().toStdString() << " "
                << child->geometry().x() << "," << child->geometry().y() << " " << child->width() << "x" << child->height();
        }
        // The next round's open() replaces the skin and the player, so the old window has to be
        // gone by then.
        window->detach();
        window.reset();
    }
}

TEST_F(MainWindowTest, HoveringRepaintsOnlyTheButtonsThatChanged) {
    open();
    PaintLog log;
    window->installEventFilter(&log);
    // From here on the name open means this rectangle and hides the fixture's open().
    const chrome::Rect play = drawn(ChromeButton::Play), open = drawn(ChromeButton::Open);
    mouse(QEvent::MouseMove, QPoint(play.left + 30, play.top + 10));
    // The move only asks for a repaint; the paint event comes when the events are processed.
    QApplication::processEvents();
    EXPECT_EQ(log.painted, QRegion(play.left, play.top, play.width(), play.height()));
    // Grabbing paints the window as well and so reaches the log, which is emptied before the next
    // step.
    const QImage hovered = shot();
    const QImage over = *skin->image(chrome::FaceSlot(chrome::slot::Play, core::ButtonState::Hovered), 1);
    EXPECT_EQ(centre(hovered, play), over.pixelColor(over.width() / 2, 2));

    // Along the same button: nothing to draw; to the next one: both, and nothing else.
    log.painted = {};
    mouse(QEvent::MouseMove, QPoint(play.left + 31, play.top + 11));
    QApplication::processEvents();
    EXPECT_TRUE(log.painted.isEmpty());
    mouse(QEvent::MouseMove, QPoint(open.left + 5, open.top + 5));
    QApplication::processEvents();
    // A region is compared by its exact shape, not its bounding box, so a repaint of the gap
    // between the buttons would fail here too.
    EXPECT_EQ(log.painted, QRegion(play.left, play.top, play.width(), play.height()) +
                               QRegion(open.left, open.top, open.width(), open.height()));
    // A disabled button (stop, while stopped) keeps its face: nothing to draw.
    log.painted = {};
    const chrome::Rect stop = drawn(ChromeButton::Stop);
    // The pointer stays on the open button, so the move to stop that follows can show one change
    // only: open losing its hover.
    mouse(QEvent::MouseMove, QPoint(open.left + 6, open.top + 5));
    QApplication::processEvents();
    log.painted = {};
    mouse(QEvent::MouseMove, QPoint(stop.left + 5, stop.top + 5));
    QApplication::processEvents();
    EXPECT_EQ(log.painted, QRegion(open.left, open.top, open.width(), open.height()));
    // Over the client area and the title bar nothing changes face.
    mouse(QEvent::MouseMove, QPoint(200, 15));
    QApplication::processEvents();
    log.painted = {};
    mouse(QEvent::MouseMove, QPoint(220, 16));
    QApplication::processEvents();
    EXPECT_TRUE(log.painted.isEmpty());
    window->removeEventFilter(&log);
}

TEST_F(MainWindowTest, FacesRunThePlayersCommandsAndDisabledOnesNothing) {
    open();
    const auto middle = [&](ChromeButton b) {
        // Uses the clickable rectangle; the middle of the drawn one could lie in a part that takes
        // no clicks.
        const chrome::Rect r = window->chrome().layout().hits[static_cast<int>(b)];
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    ASSERT_EQ(player->buttonState(ChromeButton::Pause), core::ButtonState::Disabled);
    click(middle(ChromeButton::Pause));
    EXPECT_EQ(window->chrome().state(static_cast<int>(ChromeButton::Pause)), core::ButtonState::Disabled);

    ASSERT_FALSE(player->transport().IsMuted());
    click(middle(ChromeButton::Sound));
    EXPECT_TRUE(player->transport().IsMuted());
    // The muted faces are drawn.
    const QImage image = shot();
    // The click leaves the pointer on the button, so the face to expect is the hovered one.
    const QImage off = *skin->image(chrome::FaceSlot(chrome::slot::SoundOff, core::ButtonState::Hovered), 1);
    // The whole face is compared here, not one pixel. Images of different formats don't compare
    // equal, hence the conversion.
    EXPECT_EQ(image.copy(QRect(QPoint(drawn(ChromeButton::Sound).left, drawn(ChromeButton::Sound).top), off.size())),
              off.convertToFormat(image.format()));

    const bool shown = player->playlistShown();
    click(middle(ChromeButton::Playlist));
    EXPECT_NE(player->playlistShown(), shown);
    // The lower, cut-off part of the button does nothing.
    const chrome::Rect r = drawn(ChromeButton::Playlist);
    // This point is inside the drawn rectangle but below the clickable one. Had it counted, the
    // playlist would have switched back to its first state and the next check would fail.
    click(QPoint(r.left + 5, r.bottom - 2));
    EXPECT_NE(player->playlistShown(), shown);

    // Double-clicking the icon closes the window.
    bool unloaded = false;
    window->onUnload = [&] { unloaded = true; };
    mouse(QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(10, 10), Qt::LeftButton);
    EXPECT_FALSE(unloaded);
    // Qt makes double clicks out of window system input, not out of events sent directly, so this
    // one is sent as such. The single click before it must not unload.
    mouse(QEvent::MouseButtonDblClick, QPoint(10, 10), Qt::LeftButton);
    EXPECT_TRUE(unloaded);
}

TEST_F(MainWindowTest, SliderAndProgressBarDriveThePlayerWhereTheTableSays) {
    open();
    const chrome::Layout& l = window->chrome().layout();
    // The slider's background starts at its place; clicking 3 + 51 / 2 pixels in is half volume.
    mouse(QEvent::MouseMove, QPoint(10, 200));
    QWidget* slider = window->childAt(l.slider.left + 28, l.slider.top + 6);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->mapTo(window.get(), QPoint(0, 0)).x(), l.slider.left);
    // The point is in the slider's own coordinates. 25 of 51 pixels is 49.02 %, so the volume
    // expected is 49 and not 50.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(3 + 25, 6));
    EXPECT_EQ(player->transport().volume(), 49);

    engines.script.lengthMs = 60000;
    player->LoadThumb("a.mkv", "/m/a.mkv", false, true);
    ASSERT_TRUE(player->transport().IsPlaying());
    QWidget* bar = window->childAt(l.progress.left + 10, l.progress.top + 5);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry(), QRect(l.progress.left, l.progress.top, l.progress.width(), l.progress.height()));
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(l.progress.width() / 2, 5));
    // std::to_string writes six decimals, so the log entry expected is "position 0.500000".
    EXPECT_EQ(engines.log.back(), "position " + std::to_string(0.5));
}

TEST_F(MainWindowTest, OwnEdgeDragResizesWhereTheWindowSystemOffersNone) {
    open();
    // The window is 388 wide, so this point is just inside its right edge.
    mouse(QEvent::MouseMove, QPoint(386, 200));
    mouse(QEvent::MouseButtonPress, QPoint(386, 200), Qt::LeftButton);
    // Built by hand because mouse() sends moves with no button held, and a drag needs the left
    // one.
    QMouseEvent drag(QEvent::MouseMove, QPointF(250, 200), window->mapToGlobal(QPointF(250, 200)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drag);
    QApplication::processEvents();
    // The pointer went to 250, but the width stops at 370, the narrowest the window gets.
    EXPECT_EQ(window->width(), 370);
    mouse(QEvent::MouseButtonRelease, QPoint(250, 200), Qt::LeftButton);
    EXPECT_EQ(window->chrome().layout().width, 370);
}

TEST_F(MainWindowTest, MissingPicturesAreLeftOutAndTheRestStillWorks) {
    fs::remove(program / "images/TitleBar.jpg");
    fs::remove(program / "images/Normal/Play.png");
    fs::remove(program / "images/ProgressBarBack.jpg");
    // Not a picture at all.
    std::ofstream(program / "images/Normal/Stop.png") << "not a picture";
    open();
    EXPECT_FALSE(skin->has(chrome::slot::TitleBar));
    EXPECT_FALSE(skin->has(chrome::FaceSlot(chrome::slot::Stop, core::ButtonState::Normal)));
    EXPECT_TRUE(skin->has(chrome::slot::MenuStrip));
    const QImage image = shot();
    // Where the title bar would be, the background; the close button still on it.
    EXPECT_EQ(image.pixelColor(200, 15), QColor(0x16, 0x19, 0x1e));
    const QImage close = *skin->image(chrome::FaceSlot(chrome::slot::Close, core::ButtonState::Normal), 1);
    EXPECT_EQ(centre(image, drawn(ChromeButton::Close)), close.pixelColor(close.width() / 2, 2));
    // Play has no face but still plays.
    player->LoadThumb("a.mkv", "/m/a.mkv", false, false);
    // The clickable rectangle comes from the layout, which has a place for the button even when
    // its picture is missing.
    const chrome::Rect play = window->chrome().layout().hits[static_cast<int>(ChromeButton::Play)];
    click(QPoint(play.left + 20, play.top + 20));
    EXPECT_TRUE(player->transport().IsPlaying());

    // No skin at all: nothing drawn but the background, no crash.
    window->detach();
    window.reset();
    fs::remove_all(program / "images");
    open();
    const QImage bare = shot();
    EXPECT_EQ(bare.pixelColor(drawn(ChromeButton::Play).left + 5, drawn(ChromeButton::Play).top + 5),
              QColor(0x16, 0x19, 0x1e));
}

// A "@2x" picture is read when a screen first asks for it, not at start-up: one written after the
// skin was loaded is the one given at a ratio of 2, read once; a slot without one gives its own.
TEST_F(MainWindowTest, DoublePicturesAreReadWhenAScreenFirstAsksForThem) {
    const int play = chrome::FaceSlot(chrome::slot::Play, core::ButtonState::Normal);
    const int stop = chrome::FaceSlot(chrome::slot::Stop, core::ButtonState::Normal);
    open();
    // The size must differ from that of the plain skin's play picture, since the size is what
    // tells the two apart below.
    QImage twice(QSize(50, 40), QImage::Format_ARGB32_Premultiplied);
    twice.fill(Qt::red);
    ASSERT_TRUE(twice.save(QString::fromStdString((program / "images/Normal/Play@2x.png").string())));
    const QImage* one = skin->image(play, 1);
    ASSERT_NE(one, nullptr);
    EXPECT_NE(one->size(), twice.size());
    const QImage* two = skin->image(play, 2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->size(), twice.size());
    // Compares addresses, not pixels: asking again gives the very same stored image.
    EXPECT_EQ(skin->image(play, 2), two);
    EXPECT_EQ(skin->image(stop, 2), skin->image(stop, 1));
}

TEST_F(MainWindowTest, CancelShowsWhileFilesAreQueuedAndDropsTheRest) {
    open();
    auto* cancel = window->findChild<QLabel*>(QStringLiteral("cancelAdding"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(cancel->isVisible());
    // Set before the files are added, so that the prober keeps its answers back and the files stay
    // queued until released.
    prober.hold = true;
    player->AddFiles({"/m/a.mkv", "/m/b.mkv", "/m/c.mkv"}, false);
    prober.release(0);
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_TRUE(window->rect().contains(cancel->geometry()));
    // Stands in for a click on the label's link. The first file has been released and stays in the
    // list; the two still waiting are dropped with a single cancel to the prober.
    Q_EMIT cancel->linkActivated(QStringLiteral("cancel"));
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(prober.cancels, 1);
}

}  // namespace
}  // namespace korvel::ui
