// The engine drawing into a host window on X11 (Xvfb started here): the picture must reach the
// window through libVLC's own X11 output, with OpenGL kept out.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QRasterWindow>
#include <QScreen>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/engine/vlc/vlc_engine.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb.h"

// Plays clips through VlcEngine in a Qt application on a virtual X display and judges the result
// by its pixels. The single test goes through three stages in order: video in a host window, the
// same control following that window after it is remade, and a control without a window whose
// frames go to a FrameSink. The first two grab the screen and measure it with ColourfulShare; the
// third reads the frame that Frames kept. WaitFor runs Qt's events while it polls, since the
// window would otherwise not be shown.
extern char** environ;

namespace korvel::engine {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Returns without waiting for the program, or gives -1 if it could not start; the caller has to
// reap the process.
pid_t Spawn(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

int RunTool(std::vector<std::string> arguments) {
    const pid_t pid = Spawn(std::move(arguments));
    int status = 0;
    // The pid is tested first because waitpid with -1 would wait for any child process, not for
    // this tool.
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using test::Xvfb;

// Must run on the application's thread, where Qt delivers its window events.
bool WaitFor(QGuiApplication& app, const std::function<bool()>& condition) {
    const auto deadline = Clock::now() + 10s;
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        app.processEvents();
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// testsrc is all saturated colour bars; a black or empty frame has none.
double ColourfulShare(const QImage& image) {
    // Looks at every fourth pixel both ways, so 320x240 gives 80 x 60 = 4800 samples. Greys have
    // nearly equal channels and fail the test of more than 100 between highest and lowest; pure
    // red, 255 against 0, passes. An empty image gives 0 instead of a division by zero.
    int colourful = 0;
    int samples = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4, ++samples) {
            const QRgb p = image.pixel(x, y);
            const int high = std::max({qRed(p), qGreen(p), qBlue(p)});
            const int low = std::min({qRed(p), qGreen(p), qBlue(p)});
            if (high - low > 100) ++colourful;
        }
    }
    return samples ? static_cast<double>(colourful) / samples : 0;
}

// A host that records the frames it is handed.
class Frames : public FrameSink {
public:
    // The lock lets frames arrive on another thread than the one calling latest. The count goes on
    // rising across clear, which drops just the picture.
    void present(std::shared_ptr<const VideoFrame> frame) override {
        std::lock_guard lock(mutex_);
        latest_ = std::move(frame);
        ++count_;
    }
    void clear() override {
        std::lock_guard lock(mutex_);
        latest_.reset();
    }
    std::pair<std::shared_ptr<const VideoFrame>, int> latest() {
        std::lock_guard lock(mutex_);
        // The copied pointer keeps this frame alive after a newer one has replaced it here.
        return {latest_, count_};
    }

private:
    std::mutex mutex_;
    std::shared_ptr<const VideoFrame> latest_;
    int count_ = 0;
};

TEST(VlcEngineWindowTest, DrawsIntoTheHostWindow) {
    test::TempFolder folder;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        setenv(name, folder.path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);  // no sound server in there
    unsetenv("PULSE_SERVER");
    // The vlc_engine_test suite sets this for its headless runs; here a real video output is
    // needed.
    unsetenv("KORVEL_ENGINE_DUMMY");
    const std::string clip = (folder / "bars.mkv").string();
    ASSERT_EQ(0, RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                          "testsrc=size=320x240:rate=25:duration=20", "-c:v", "mpeg4", clip}));

    // Declared before the application so that the display outlives it. DISPLAY must be set before
    // QGuiApplication connects.
    Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", xvfb.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Qt keeps references to argc and argv, so both must live as long as the application.
    int argc = 1;
    char name[] = "engine_vlc_window_test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    QRasterWindow window;
    window.setGeometry(20, 20, 320, 240);
    window.show();
    ASSERT_TRUE(WaitFor(app, [&] { return window.isExposed(); }));

    VlcEngine engine;
    auto control = engine.create(window.winId(), {"snapshot-format=PNG", "no-disable-screensaver"});
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(0, control->playlistAdd(clip, "bars", {}));
    control->playlistPlay();
    ASSERT_TRUE(WaitFor(app, [&] { return control->inputTime() > 1000; }))
        << "state " << static_cast<int>(control->inputState());

    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    double share = 0;
    // The result is not used: share keeps the last measurement, and the EXPECT after it reports
    // that number.
    WaitFor(app, [&] {
        // Window 0 means the whole screen, so the coordinates are global and the grab includes
        // what libVLC draws in its own window.
        share = ColourfulShare(window.screen()->grabWindow(0, origin.x(), origin.y(), 320, 240).toImage());
        return share > 0.5;
    });
    EXPECT_GT(share, 0.5) << "the video did not reach the window";

    // The host makes its window anew (as changing a top-level's flags does): the old one, and
    // libVLC's inside it, are gone. Told at once, the engine draws into the new one.
    window.destroy();
    window.show();
    ASSERT_TRUE(WaitFor(app, [&] { return window.isExposed(); }));
    engine.videoWindowChanged(window.winId());
    // Asked again, since the new window may have been placed elsewhere.
    const QPoint moved = window.mapToGlobal(QPoint(0, 0));
    share = 0;
    WaitFor(app, [&] {
        share = ColourfulShare(window.screen()->grabWindow(0, moved.x(), moved.y(), 320, 240).toImage());
        return share > 0.5;
    });
    EXPECT_GT(share, 0.5) << "the video did not follow the new window";
    ASSERT_TRUE(WaitFor(app, [&] { return control->inputState() == EngineState::Playing; }));
    EXPECT_GT(control->inputTime(), 1000) << "opened again where it was";
    control.reset();

    // With no window to give, the frames go to the host: the video's 200 lines, which the
    // decoder rounds up to 224, unstretched, down to the white ones at the bottom.
    const std::string shortClip = (folder / "short.mkv").string();
    ASSERT_EQ(0, RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                          "testsrc=size=320x200:rate=25:duration=20,drawbox=y=196:w=iw:h=4:color=white:t=fill",
                          "-c:v", "mpeg4", "-q:v", "2", shortClip}));
    Frames frames;
    // Set before the control is created with window 0, so its frames have somewhere to go from the
    // start.
    engine.frameSink = &frames;
    control = engine.create(0, {});
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(0, control->playlistAdd(shortClip, "bars", {}));
    control->playlistPlay();
    ASSERT_TRUE(WaitFor(app, [&] { return frames.latest().second > 10; })) << "no frames";
    const auto [frame, count] = frames.latest();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, 320);
    ASSERT_EQ(frame->height, 200);
    // QImage uses these pixels without copying them, so frame must outlive image.
    const QImage image(frame->pixels.data(), frame->width, frame->height, frame->bytesPerLine(), QImage::Format_RGB32);
    EXPECT_GT(ColourfulShare(image), 0.5);
    // Compression blurs the white a little, so a grey level of 200 is enough.
    const auto whiteRow = [&](int y) {
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 200) return false;
        return true;
    };
    EXPECT_TRUE(whiteRow(199)) << "the bottom line";
    EXPECT_FALSE(whiteRow(192)) << "the picture stretched";
    control.reset();
    EXPECT_FALSE(frames.latest().first) << "stopping clears the picture";
}

}  // namespace
}  // namespace korvel::engine
