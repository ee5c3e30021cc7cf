// The window for assistive technology and the keyboard, on the offscreen platform with a player
// over a fake engine: the accessible tree Qt hands to AT-SPI (the drawn buttons, the sliders, the
// playlist's rows answered from the model), presses and values through it, Tab and the keys of
// the focused controls, and the skin's colours on the list, a message box and the focus ring.

#include "platform/engine/fake_engine.h"
#include "platform/system/fake_clock.h"
#include "player/accessibility/accessibility.h"
#include "player/core/player.h"
#include "player/playlist_control/fancy_list.h"
#include "player/ui/chrome_focus.h"
#include "player/ui/fancy_list_control.h"
#include "player/ui/main_window.h"
#include "player/ui/progress_bar.h"
#include "player/ui/skin_images.h"
#include "player/ui/skin_style.h"
#include "tests/core/fakes.h"
#include "tests/support/plain_skin.h"
#include "tests/support/temp_folder.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <set>

namespace korvel::ui {
namespace {

namespace fs = std::filesystem;
using core::ChromeButton;

QApplication& app() {
    static int argc = 1;
    static char name[] = "accessible_window_test";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* a = new QApplication(argc, argv);
        skin::ApplySkinStyle(*a);
        accessibility::InstallAccessibleWidgets();
        return a;
    }();
    return *instance;
}

// Dark enough to be the skin's surface, not a light default style's.
bool dark(const QColor& c) { return c.lightness() < 80; }
// A pixel by logical coordinates, at whatever scale the picture was grabbed.
QColor at(const QImage& image, int x, int y) {
    const qreal scale = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale));
}

class AccessibleWindow : public ::testing::Test {
protected:
    AccessibleWindow() {
        app();
        program = temp.path() / "program";
        fs::create_directories(program);
        test::WritePlainSkin(program);
        skinImages = std::make_unique<SkinImages>(LoadSkinImages(program.string() + "/"));
        window = std::make_unique<MainWindow>(*skinImages);
        list = std::make_unique<FancyListControl>(window->playlist());
        env = {program.string() + "/", (program / "Config.cfg").string(), "/tmp", "/tmp"};
        player = std::make_unique<core::Player>(
            core::PlayerPorts{*window, *window, *list, store, channel, prober, messages, engines, clock, maps}, env);
        bridge = std::make_unique<accessibility::AccessibilityBridge>(*player, *window);
        window->attach(*player);
        player->Load("");
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QApplication::processEvents();
    }
    ~AccessibleWindow() override {
        window->detach();
        bridge.reset();
    }

    void add(const std::string& title) { player->LoadThumb(title, "/m/" + title, false, false); }

    // Every accessible object under the window, depth first.
    std::vector<QAccessibleInterface*> tree() {
        std::vector<QAccessibleInterface*> all;
        std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
            all.push_back(node);
            for (int i = 0; i < node->childCount(); ++i)
                if (QAccessibleInterface* child = node->child(i)) walk(child);
        };
        walk(QAccessible::queryAccessibleInterface(window.get()));
        return all;
    }
    QAccessibleInterface* find(QAccessible::Role role, const QString& name) {
        for (QAccessibleInterface* node : tree())
            if (node->role() == role && node->text(QAccessible::Name) == name) return node;
        return nullptr;
    }
    QAccessibleInterface* listInterface() { return QAccessible::queryAccessibleInterface(&window->playlist()); }
    void press(const QString& button) {
        QAccessibleInterface* node = find(QAccessible::Button, button);
        ASSERT_NE(node, nullptr) << button.toStdString();
        node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QApplication::processEvents();  // the press runs after the reader's call returns
    }
    void type(QWidget* to, Qt::Key key) {
        QTest::keyClick(to, key);
        QApplication::processEvents();
    }

    test::TempFolder temp;
    fs::path program;
    std::unique_ptr<SkinImages> skinImages;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<FancyListControl> list;
    core::PlayerEnvironment env;
    sys::MemoryKeyValueStore store;
    test::FakeChannel channel;
    test::FakeProber prober;
    common::RecordedMessages messages;
    engine::FakeEngine engines;
    sys::FakeClock clock;
    core::NameMaps maps;
    std::unique_ptr<core::Player> player;
    std::unique_ptr<accessibility::AccessibilityBridge> bridge;
};

TEST_F(AccessibleWindow, EveryDrawnButtonIsANamedButtonThatPressesLikeAClick) {
    const char* const names[] = {"Play", "Pause", "Stop", "Previous", "Next", "Rewind", "Fast Forward", "Playlist",
                                 "Open", "DVD", "Full Screen", "Mute", "Minimize", "Maximize", "Close",
                                 "Media Information"};
    for (const char* name : names) {
        QAccessibleInterface* node = find(QAccessible::Button, QString::fromLatin1(name));
        ASSERT_NE(node, nullptr) << name;
        EXPECT_TRUE(node->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        EXPECT_FALSE(node->rect().isEmpty()) << name;
    }
    // A button's description is the help line of the command it runs; the title bar's run none.
    EXPECT_EQ(find(QAccessible::Button, QStringLiteral("Mute"))->text(QAccessible::Description),
              QStringLiteral("Sound off or on"));
    EXPECT_EQ(find(QAccessible::Button, QStringLiteral("Close"))->text(QAccessible::Description), QString());
    // Stopped with nothing listed: pause is disabled, and pressing it does nothing.
    EXPECT_TRUE(find(QAccessible::Button, QStringLiteral("Pause"))->state().disabled);
    EXPECT_FALSE(find(QAccessible::Button, QStringLiteral("Play"))->state().disabled);

    add("a.mkv");
    press(QStringLiteral("Play"));
    ASSERT_TRUE(player->transport().IsPlaying());
    EXPECT_FALSE(find(QAccessible::Button, QStringLiteral("Pause"))->state().disabled);
    press(QStringLiteral("Pause"));
    EXPECT_TRUE(player->paused());
    press(QStringLiteral("Mute"));
    EXPECT_TRUE(player->transport().IsMuted());
    // The window's name is its caption.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window.get())->text(QAccessible::Name),
              QString::fromStdString(player->TitleText()));
    // The title bar's buttons do what the window does on their click.
    press(QStringLiteral("Minimize"));
    EXPECT_TRUE(window->isMinimized());
}

TEST_F(AccessibleWindow, TheSlidersReadAndSetThePlayersPositionAndVolume) {
    engines.script.lengthMs = 60000;
    add("a.mkv");
    press(QStringLiteral("Play"));
    QAccessibleInterface* volume = find(QAccessible::Slider, QStringLiteral("Volume"));
    QAccessibleInterface* position = find(QAccessible::Slider, QStringLiteral("Position"));
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(volume->valueInterface()->currentValue().toDouble(), player->transport().volume());
    EXPECT_EQ(volume->valueInterface()->maximumValue().toDouble(), 100);
    EXPECT_EQ(position->valueInterface()->maximumValue().toDouble(), 60);

    struct Case {
        double value;
        int volume;
    };
    // A value from outside is kept in range; what is not a number changes nothing.
    for (const Case c : {Case{40, 40}, Case{250, 100}, Case{-3, 0}, Case{std::numeric_limits<double>::quiet_NaN(), 0}}) {
        volume->valueInterface()->setCurrentValue(c.value);
        EXPECT_EQ(player->transport().volume(), c.volume) << c.value;
    }
    position->valueInterface()->setCurrentValue(30.0);
    EXPECT_EQ(engines.log.back(), "position " + std::to_string(0.5));
}

TEST_F(AccessibleWindow, ThePlaylistsRowsAreItemsAnsweredFromTheList) {
    player->ShowPlaylist(true);
    for (const char* title : {"one.mkv", "two.mkv", "three & four.mkv"}) add(title);
    QAccessibleInterface* rows = listInterface();
    ASSERT_EQ(rows->role(), QAccessible::List);
    ASSERT_EQ(rows->childCount(), 3);
    EXPECT_EQ(rows->child(2)->text(QAccessible::Name), QStringLiteral("three & four.mkv"));
    EXPECT_EQ(rows->child(1)->role(), QAccessible::ListItem);
    EXPECT_EQ(rows->indexOfChild(rows->child(1)), 1);

    window->playlist().Model().SetSelectedItem(1);
    EXPECT_TRUE(rows->child(1)->state().selected);
    EXPECT_FALSE(rows->child(0)->state().selected);

    // A row removed: the rows read by index are those of the list now.
    QAccessibleInterface* before = rows->child(2);
    ASSERT_TRUE(player->Execute("removeEntry", player->entries()[0].id));
    EXPECT_EQ(rows->childCount(), 2);
    EXPECT_EQ(rows->child(0)->text(QAccessible::Name), QStringLiteral("two.mkv"));
    EXPECT_EQ(rows->child(1)->text(QAccessible::Name), QStringLiteral("three & four.mkv"));
    (void)before;  // dropped with the change; no longer to be used

    // Pressing a row plays it; the list says which entry plays.
    rows->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(player->CurrentFile(), "/m/three & four.mkv");
    EXPECT_EQ(rows->text(QAccessible::Description), QStringLiteral("Playing three & four.mkv"));
}

TEST_F(AccessibleWindow, TenThousandRowsAreCountedNotBuilt) {
    playlist_control::FancyListModel& model = window->playlist().Model();
    model.SetRefresh(false);
    for (int i = 0; i < 10000; ++i) model.AddItem(QStringLiteral("entry %1").arg(i));
    model.SetRefresh(true);
    QAccessibleInterface* rows = listInterface();
    EXPECT_EQ(rows->childCount(), 10000);
    EXPECT_EQ(rows->child(9999)->text(QAccessible::Name), QStringLiteral("entry 9999"));
    // Asked while rows go: never a row past the end, never a stale title.
    model.RemoveItem(0);
    EXPECT_EQ(rows->childCount(), 9999);
    EXPECT_EQ(rows->child(9999), nullptr);
    EXPECT_EQ(rows->child(0)->text(QAccessible::Name), QStringLiteral("entry 1"));
    model.Clear();
    EXPECT_EQ(rows->childCount(), 0);
    EXPECT_EQ(rows->child(0), nullptr);
}

TEST_F(AccessibleWindow, TabWalksTheListTheBarsAndTheButtonsAndKeysPressThem) {
    player->ShowPlaylist(true);
    add("one.mkv");
    add("two.mkv");
    window->playlist().setFocus();
    std::vector<QWidget*> order;
    for (QWidget* w = &window->playlist(); w && (order.empty() || w != order.front()); w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus && w->isVisible() && w->isEnabled() && w->window() == window.get())
            order.push_back(w);
    std::vector<QString> names;
    for (QWidget* w : order) names.push_back(w->accessibleName());
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], &window->playlist());
    EXPECT_EQ(order[1], window->progressBar());
    EXPECT_EQ(order[2], window->volumeSlider());
    std::set<QString> reached(names.begin(), names.end());
    // Stopped, with entries: the buttons that can act are reached, the disabled ones skipped.
    for (const char* name : {"Play", "Playlist", "Open", "DVD", "Mute", "Minimize", "Maximize", "Close"})
        EXPECT_TRUE(reached.count(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(reached.count(QStringLiteral("Pause")));

    // In the focused list Down and Enter play the second entry; the volume stays.
    const int volume = player->transport().volume();
    type(&window->playlist(), Qt::Key_Home);
    type(&window->playlist(), Qt::Key_Down);
    EXPECT_EQ(window->playlist().Model().SelectedItem(), 1);
    type(&window->playlist(), Qt::Key_Return);
    EXPECT_EQ(player->CurrentFile(), "/m/two.mkv");
    EXPECT_EQ(player->transport().volume(), volume);
    EXPECT_TRUE(window->playlist().isVisible());

    // Space on the focused pause button pauses; on the focused slider Left lowers the volume.
    ChromeButtonFocus* pause = window->buttonFocus(ChromeButton::Pause);
    pause->setFocus();
    type(pause, Qt::Key_Space);
    EXPECT_TRUE(player->paused());
    window->volumeSlider()->setFocus();
    type(window->volumeSlider(), Qt::Key_Left);
    EXPECT_EQ(player->transport().volume(), volume - 5);
}

TEST_F(AccessibleWindow, TheFocusRingTheDarkListAndTheDarkBoxWearTheSkinsColours) {
    player->ShowPlaylist(true);
    add(std::string(60, 'x') + ".mkv");
    add("two.mkv");
    window->playlist().Model().SetSelectedItem(1);
    QApplication::processEvents();
    playlist_control::FancyList* const listWidget = &window->playlist();
    const QImage rows = listWidget->grab().toImage();
    const playlist_control::FancyListModel& model = listWidget->Model();
    EXPECT_TRUE(dark(at(rows, model.TextRect(0).right() - 2, model.RowRect(0).bottom() - 3)));
    EXPECT_EQ(at(rows, 3, model.RowRect(1).top() + 3), skin::kAccent);
    EXPECT_TRUE(dark(at(rows, listWidget->width() / 2, listWidget->height() - 3)));

    ChromeButtonFocus* play = window->buttonFocus(ChromeButton::Play);
    play->setFocus();
    QApplication::processEvents();
    const QImage shot = window->grab().toImage();
    // The ring runs along the piece's edge, just inside it.
    const QRect piece = play->geometry();
    int ringPixels = 0;
    for (int x = piece.left(); x <= piece.right(); ++x) {
        const QColor c = at(shot, x, piece.top() + 1);
        if (std::abs(c.hue() - skin::kAccentLight.hue()) < 12 && c.lightness() > 120) ++ringPixels;
    }
    EXPECT_GT(ringPixels, piece.width() / 3);

    // The volume figure at its widest fits inside its label, clear of the window's edge.
    auto* figure = window->findChild<QLabel*>(QStringLiteral("lblVolume"));
    ASSERT_NE(figure, nullptr);
    EXPECT_LE(QFontMetrics(figure->font()).horizontalAdvance(QStringLiteral("100")), figure->contentsRect().width());
    EXPECT_LE(figure->geometry().right(), window->width() - 1);

    // The box's text is not cut: each line fits, or where the box wraps, each word.
    const QString lines = QStringLiteral("Stream information of the clip /m/a-clip.mkv\nDuration  : 30");
    QMessageBox box(QMessageBox::Information, QStringLiteral("Korvel"), lines, QMessageBox::Ok, window.get());
    box.show();
    QApplication::processEvents();
    auto* text = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(text, nullptr);
    for (const QString& line : lines.split(QLatin1Char('\n')))
        for (const QString& part : text->wordWrap() ? line.split(QLatin1Char(' ')) : QStringList{line})
            EXPECT_LE(QFontMetrics(text->font()).horizontalAdvance(part), text->contentsRect().width()) << part.toStdString();
    const QImage boxShot = box.grab().toImage();
    EXPECT_TRUE(dark(at(boxShot, 4, box.height() / 2)));
    EXPECT_TRUE(dark(at(boxShot, box.width() - 4, 4)));
}

TEST_F(AccessibleWindow, TheEmptyVideoAreaSaysHowToBeginUntilSomethingIsListed) {
    const auto inked = [&] {
        const QImage shot = window->videoFrame()->grab().toImage();
        int light = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) light += shot.pixelColor(x, y).lightness() > 60;
        return light;
    };
    EXPECT_GT(inked(), 30);
    add("a.mkv");
    EXPECT_EQ(inked(), 0);
    player->Execute("RemoveAll");
    EXPECT_GT(inked(), 30);
}

}  // namespace
}  // namespace korvel::ui
