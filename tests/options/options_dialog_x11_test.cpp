// The options dialog on a real X server (Xvfb, started here) with the skin and the type icons the
// build draws: its three pages as the screen shows them, and a drag by its title bar under a
// window manager. With KORVEL_TEST_PICTURES set, the pages are saved there to be looked at.

#include "filetypes/file_types.h"
#include "player/options/options_dialog.h"
#include "tests/integration/x_windows.h"
#include "tests/options/fake_options_host.h"
#include "tests/support/on_path.h"
#include "tests/support/openbox.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace korvel::options {
namespace {

using namespace std::chrono_literals;

// Runs the event loop until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(10ms);
    }
    return true;
}
void Settle(std::chrono::milliseconds time = 300ms) { WaitFor([] { return false; }, time); }

// How many different colours a part of a picture has: a page's controls bring many.
std::size_t Colours(const QImage& image, QRect part) {
    std::set<QRgb> seen;
    for (int y = part.top(); y <= part.bottom(); y += 2)
        for (int x = part.left(); x <= part.right(); x += 2) seen.insert(image.pixel(x, y));
    return seen.size();
}

TEST(OptionsDialogOnX11, ShowsItsThreePagesAndMovesByItsTitle) {
    if (!test::OnPath("Xvfb")) GTEST_SKIP() << "needs Xvfb";
    korvel::test::TempFolder home;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        ::setenv(name, home.path().c_str(), 1);
    ::chmod(home.path().c_str(), 0700);
    korvel::test::Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    std::unique_ptr<korvel::test::Openbox> windowManager;
    korvel::test::XWindows x(xvfb.display());
    ASSERT_TRUE(x.connected());
    if (test::OnPath("openbox")) {
        windowManager = std::make_unique<korvel::test::Openbox>(xvfb.display(), home.path(), home.path() / "openbox.log");
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!x.windowManagerRunning() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(x.windowManagerRunning()) << "openbox did not start";
    }
    ::setenv("DISPLAY", xvfb.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    int argc = 1;
    char name[] = "options_dialog_x11_it";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    const std::string program = KORVEL_PROGRAM_DIR "/";
    const ui::SkinImages skin = ui::LoadSkinImages(program);
    ASSERT_TRUE(skin.has(ui::chrome::slot::TitleBar)) << "no skin in " << program;
    korvel::test::FakeOptionsHost host;
    host.icon = [&](int index) {
        const QImage icon(QString::fromStdString(filetypes::IconFile(program, static_cast<std::size_t>(index))));
        return icon.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    host.file.TitleDisplay = 1;
    host.file.DisableScreenSaver = 1;
    host.file.RememberLastSize = 1;
    for (int i : {1, 3, 4, 9, 20}) host.file.AssociationFlags[static_cast<std::size_t>(i)] = 1;

    OptionsDialog dialog(skin, host);
    dialog.move(60, 50);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_FALSE(host.icon(4).isNull()) << "the type icons were not drawn";

    // Each page chosen by a click on its tab text, as the screen shows it.
    const char* tabs[] = {"lblPlayerSettings", "lblAssocciations", "lblSnapShot"};
    const char* files[] = {"options-player.png", "options-assocciations.png", "options-snapshot.png"};
    std::vector<QImage> shots;
    for (int page = 1; page <= 3; ++page) {
        QTest::mouseClick(dialog.findChild<QLabel*>(QString::fromLatin1(tabs[page - 1])), Qt::LeftButton, {}, QPoint(3, 3));
        ASSERT_EQ(dialog.page(), page);
        Settle();
        const QImage shot = dialog.screen()->grabWindow(dialog.winId()).toImage();
        ASSERT_EQ(shot.size(), dialog.size() * dialog.devicePixelRatio()) << "page " << page;
        shots.push_back(shot);
        if (const char* pictures = std::getenv("KORVEL_TEST_PICTURES"))
            shot.save(QString::fromLocal8Bit(pictures) + QLatin1Char('/') + QLatin1String(files[page - 1]));
    }
    // Page 1 fills the client area with its frames, page 2 with the list; page 3 leaves it bare.
    const QRect frames(40, 90, 420, 270), list(35, 95, 320, 270);
    EXPECT_GT(Colours(shots[0], frames), 3 * Colours(shots[2], frames));
    EXPECT_GT(Colours(shots[1], list), 3 * Colours(shots[2], list));

    // Dragged by its title bar with the mouse, through the window manager's move.
    if (!windowManager || !test::OnPath("xdotool")) GTEST_SKIP() << "no window manager or xdotool for the drag";
    const QPoint start = dialog.pos();
    const QPoint grip = dialog.mapToGlobal(QPoint(150, 12));
    const auto xdotool = [&](const std::string& args) {
        const std::string command = "DISPLAY=" + xvfb.display() + " xdotool " + args;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        Settle(60ms);
    };
    xdotool("mousemove " + std::to_string(grip.x()) + " " + std::to_string(grip.y()));
    xdotool("mousedown 1");
    Settle(200ms);
    for (int step = 1; step <= 10; ++step)
        xdotool("mousemove " + std::to_string(grip.x() + 8 * step) + " " + std::to_string(grip.y() + 5 * step));
    xdotool("mouseup 1");
    EXPECT_TRUE(WaitFor([&] { return dialog.pos() == start + QPoint(80, 50); }))
        << "at " << dialog.pos().x() << "," << dialog.pos().y() << " from " << start.x() << "," << start.y();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(host.applied.empty());
    dialog.reject();
    EXPECT_EQ(host.count("setLoaded"), 1);
}

}  // namespace
}  // namespace korvel::options
