// The main window's cost while the mouse sweeps over it: 100 moves a second across the title bar
// and the bottom panel's buttons, sent to the real window on the offscreen platform. Prints the
// processor time used per second of sweeping, and how much of the window was drawn again.
//   build/bench/korvel_chrome_bench [seconds] [scale]     (scale: the device pixel ratio, 1 or 2)

#include "player/ui/main_window.h"
#include "player/ui/skin_images.h"
#include "tests/support/plain_skin.h"
#include "tests/support/temp_folder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

struct PaintCount : QObject {
    long paints = 0;
    double pixels = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) pixels += double(r.width()) * r.height();
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string scale = argc > 2 ? argv[2] : "1";
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QT_SCALE_FACTOR", scale.c_str(), 1);
    QApplication app(argc, argv);

    // The build's skin when there is one, else a plain one of the same files.
    korvel::test::TempFolder temp;
    std::filesystem::path program = std::filesystem::path(argv[0]).parent_path().parent_path() / "program";
    if (!std::filesystem::exists(program / "images/TitleBar.jpg")) {
        program = temp.path();
        korvel::test::WritePlainSkin(program);
    }
    const korvel::ui::SkinImages skin = korvel::ui::LoadSkinImages(program.string() + "/");
    korvel::ui::MainWindow window(skin);
    window.resize(388, 515);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    QApplication::processEvents();

    PaintCount count;
    window.installEventFilter(&count);
    // Back and forth along the panel's buttons, then along the title bar.
    const auto pointAt = [&](long step) {
        const int phase = static_cast<int>(step % 400);
        const int x = 20 + (phase < 200 ? phase : 400 - phase) * 350 / 200;
        const int y = (step / 400) % 2 == 0 ? 440 + (phase % 40) : 12;
        return QPointF(x, y);
    };
    long step = 0;
    QTimer sweep;
    sweep.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sweep, &QTimer::timeout, [&] {
        const QPointF at = pointAt(step++);
        QMouseEvent move(QEvent::MouseMove, at, window.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &move);
    });
    const double cpuStart = processSeconds();
    QElapsedTimer wall;
    wall.start();
    sweep.start(10);
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const double cpu = processSeconds() - cpuStart, elapsed = wall.elapsed() / 1000.0;
    const double windowPixels = double(window.width()) * window.height();
    std::printf("chrome mouse sweep at %s x: %ld moves in %.1f s\n", scale.c_str(), step, elapsed);
    std::printf("  processor time: %.1f ms per second (%.1f %% of a core)\n", cpu / elapsed * 1000, cpu / elapsed * 100);
    std::printf("  paints: %.1f per second, %.2f windows' worth of pixels per second\n", count.paints / elapsed,
                count.pixels / windowPixels / elapsed);
    return 0;
}
