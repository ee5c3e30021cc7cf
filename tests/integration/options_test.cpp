// The options dialog in the real player under Xvfb and openbox: opened from the Tools menu by
// its keys, used with the mouse (xdotool). Apply saves the settings and changes the desktop's
// associations at once; Cancle afterwards keeps what was applied; the main window takes the
// settings when the dialog closes.

#include "mpris_player_fixture.h"
#include "player/core/settings/settings_file.h"
#include "player/options/options_layout.h"

#include <algorithm>
#include <filesystem>

#include <QRect>

namespace korvel::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class OptionsInPlayer : public MprisPlayerFixture {
protected:
    void SetUp() override {
        MprisPlayerFixture::SetUp();
        startWindowManager();
        fs::copy(fs::path(KORVEL_PLAYER_BINARY).parent_path() / "icons", sandbox.programFolder() / "icons",
                 fs::copy_options::recursive);
    }
    // The one top-level window of the player with this title, or "".
    QString window(pid_t pid, const QString& title) {
        QString found;
        PlayerSandbox::waitFor(
            [&] {
                const QStringList shown = xdotool({"search", "--all", "--onlyvisible", "--pid", QString::number(pid),
                                                   "--name", "^" + title})
                                              .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                found = shown.size() == 1 ? shown.front() : QString();
                return !found.isEmpty();
            },
            20s);
        return found;
    }
    // Alt+T opens the Tools menu; its first item is Options.
    void openOptions(pid_t pid, const QString& mainWindow) {
        xdotool({"windowactivate", "--sync", mainWindow});
        xdotool({"key", "--clearmodifiers", "alt+t"});
        // The menu opens under its title, also on a fresh start, when the window manager has
        // not yet told the window where it stands.
        const QRect main = geometry(mainWindow);
        QRect menu;
        PlayerSandbox::waitFor(
            [&] {
                for (const QString& shown : xdotool({"search", "--all", "--onlyvisible", "--pid", QString::number(pid)})
                                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                    if (shown != mainWindow && geometry(shown).height() < main.height() / 2) menu = geometry(shown);
                return !menu.isEmpty();
            },
            10s);
        EXPECT_TRUE(main.contains(menu.topLeft())) << "menu at " << menu.x() << "," << menu.y();
        xdotool({"key", "Down", "Return"});
    }
    QRect geometry(const QString& window) {
        int x = 0, y = 0, width = 0, height = 0;
        for (const QString& line : xdotool({"getwindowgeometry", "--shell", window}).split(QLatin1Char('\n'))) {
            const QStringList pair = line.split(QLatin1Char('='));
            if (pair.size() != 2) continue;
            const int value = pair[1].toInt();
            if (pair[0] == "X") x = value;
            else if (pair[0] == "Y") y = value;
            else if (pair[0] == "WIDTH") width = value;
            else if (pair[0] == "HEIGHT") height = value;
        }
        return QRect(x, y, width, height);
    }
    // A click in the middle of one of the dialog's drawn pieces.
    void click(const QString& dialog, int page, int hit) {
        const options::Rect r = options::LayOut(page, options::kDesignWidth, options::kDesignHeight).hits[hit];
        xdotool({"mousemove", "--window", dialog, QString::number(r.left + r.width() / 2),
                 QString::number(r.top + r.height() / 2)});
        xdotool({"click", "1"});
    }
    std::optional<core::Settings> saved() { return core::ReadSettingsFile(sandbox.configFile()); }
    // Whether the desktop opens the MIME type with the player (its default in mimeapps.list).
    bool ours(const std::string& mimeType) const {
        return ReadBytes(sandbox.home() / ".config/mimeapps.list").find("\n" + mimeType + "=korvel.desktop;") !=
               std::string::npos;
    }

};

TEST_F(OptionsInPlayer, ApplySavesAndAssociatesAtOnceAndCancelKeepsIt) {
    const pid_t pid = startPlayer({makeClip("film.mkv", 60)});
    const QString main = window(pid, QStringLiteral("Korvel"));
    ASSERT_FALSE(main.isEmpty()) << sandbox.log(pid);

    openOptions(pid, main);
    const QString dialog = window(pid, QStringLiteral("Options"));
    ASSERT_FALSE(dialog.isEmpty()) << sandbox.log(pid);
    click(dialog, options::kPlayerPage, options::kHitSecondTab);
    click(dialog, options::kAssociationsPage, options::kHitSelectAll);
    EXPECT_FALSE(ours("video/x-matroska")) << "nothing is applied before Apply";
    click(dialog, options::kAssociationsPage, options::kHitApply);

    const auto allFlags = [&](std::int16_t value) {
        const std::optional<core::Settings> s = saved();
        return s && std::ranges::all_of(s->AssociationFlags, [&](std::int16_t flag) { return flag == value; });
    };
    ASSERT_TRUE(PlayerSandbox::waitFor([&] { return allFlags(1); }, 20s)) << sandbox.log(pid);
    EXPECT_TRUE(ours("video/x-matroska") && ours("audio/mpeg")) << "associated before the file was saved";
    EXPECT_FALSE(window(pid, QStringLiteral("Options")).isEmpty()) << "Apply leaves the dialog open";

    click(dialog, options::kAssociationsPage, options::kHitCancel);
    EXPECT_TRUE(PlayerSandbox::waitFor(
        [&] {
            return xdotool({"search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name", "^Options"})
                .isEmpty();
        },
        10s));
    EXPECT_TRUE(ours("video/x-matroska")) << "Cancel keeps what was applied";
    EXPECT_TRUE(allFlags(1));

    // Opened again, the dialog shows the applied marks; clearing them gives the types back.
    openOptions(pid, main);
    const QString again = window(pid, QStringLiteral("Options"));
    ASSERT_FALSE(again.isEmpty()) << sandbox.log(pid);
    click(again, options::kPlayerPage, options::kHitSecondTab);
    click(again, options::kAssociationsPage, options::kHitDeselectAll);
    click(again, options::kAssociationsPage, options::kHitOk);
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return allFlags(0); }, 20s)) << sandbox.log(pid);
    EXPECT_FALSE(ours("video/x-matroska"));
    EXPECT_EQ(status(), QStringLiteral("Playing")) << "the player played on meanwhile";
}

}  // namespace
}  // namespace korvel::test
