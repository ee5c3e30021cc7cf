// The package as installed: unpacked with dpkg-deb into a temporary root, its program folder made
// read-only as /usr/lib/korvel is for a user, and run from its /usr/bin links under Xvfb with a
// sandboxed home. The links lead the programs to their folder (through /proc/self/exe), the
// settings go to $XDG_CONFIG_HOME/korvel, and nothing is written beside the programs.

#include "tests/integration/mpris_player_fixture.h"
#include "tests/support/config_lines.h"

#include "korvel_version.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

namespace korvel::test {
namespace {

namespace fs = std::filesystem;

std::set<std::string> filesBelow(const fs::path& folder) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) files.insert(entry.path().string());
    return files;
}

// Write permission off (on) for everybody, on the folder and all below it.
void setWritable(const fs::path& folder, bool writable) {
    const auto bits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    const auto options = writable ? fs::perm_options::add : fs::perm_options::remove;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_symlink()) fs::permissions(entry.path(), bits, options);
    fs::permissions(folder, bits, options);
}

class InstalledPlayer : public MprisPlayerFixture {
protected:
    void SetUp() override {
        MprisPlayerFixture::SetUp();
        fs::path deb;
        for (const auto& entry : fs::directory_iterator(KORVEL_TEST_DEB_DIR))
            if (entry.path().extension() == ".deb") deb = entry.path();
        ASSERT_FALSE(deb.empty()) << "no package in " << KORVEL_TEST_DEB_DIR;
        ASSERT_EQ(std::system(("dpkg-deb -x '" + deb.string() + "' '" + root().string() + "'").c_str()), 0);
        setWritable(programFolder(), false);
        sandbox.program = root() / "usr/bin/korvel";
    }
    void TearDown() override {
        MprisPlayerFixture::TearDown();
        // The sandbox removes its folder afterwards.
        if (fs::exists(programFolder())) setWritable(programFolder(), true);
    }

    fs::path root() const { return sandbox.root() / "root"; }
    fs::path programFolder() const { return root() / "usr/lib/korvel"; }
    fs::path userSettings() const { return sandbox.home() / ".config/korvel/Config.cfg"; }

    // Runs a program of the unpacked package with the sandbox's home; its exit status, and its
    // standard output and error in `output`.
    int run(const std::string& link, const QStringList& args, QString& output,
            const QStringList& extraEnvironment = {}) {
        QProcess process;
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), QString::fromStdString(sandbox.home().string()));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((sandbox.home() / ".config").string()));
        env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString((sandbox.home() / ".local/share").string()));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), QString::fromStdString((sandbox.home() / ".cache").string()));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString((sandbox.root() / "run").string()));
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const QString& entry : extraEnvironment) env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QString::fromStdString((root() / "usr/bin" / link).string()), args);
        if (!process.waitForFinished(60000)) {
            ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
            process.waitForFinished(10000);
            return -1;
        }
        output = QString::fromUtf8(process.readAll());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
};

// The player reached through /usr/bin/korvel plays, keeps its settings and its registration of
// the control library in the user's folders, and leaves its read-only program folder as it was.
TEST_F(InstalledPlayer, PlaysFromItsLinkWithSettingsInTheUserFolder) {
    const std::set<std::string> before = filesBelow(programFolder());
    const pid_t pid = startPlayer({clips[0]});
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return status() == QStringLiteral("Playing"); }, std::chrono::seconds(20)))
        << sandbox.log(pid);
    EXPECT_EQ(url(), fileUrl(clips[0]));
    ::kill(pid, SIGTERM);
    EXPECT_EQ(sandbox.waitExit(pid, std::chrono::seconds(20)), 0) << sandbox.log(pid);

    EXPECT_TRUE(fs::is_regular_file(userSettings())) << sandbox.log(pid);
    EXPECT_EQ(filesBelow(programFolder()), before) << "the player wrote into its program folder";
    // The control library registered itself, from the program folder the link led to.
    const std::string registry = ReadBytes(sandbox.home() / ".config/korvel/registry/HKEY_CLASSES_ROOT.txt");
    EXPECT_NE(registry.find((programFolder() / "libquillon.so").string()), std::string::npos) << registry;
}

// The version, the probe and the association program through their links.
TEST_F(InstalledPlayer, ToolsWorkThroughTheirLinks) {
    QString output;
    const QString version = QStringLiteral("Korvel ") + QString::fromLatin1(kVersion) + QLatin1Char('\n');
    EXPECT_EQ(run("korvel", {QStringLiteral("--version")}, output), 0);
    EXPECT_EQ(output, version);
    EXPECT_EQ(run("korvel-mediainfo", {QStringLiteral("--version")}, output), 0);
    EXPECT_EQ(output, version);

    EXPECT_EQ(run("korvel-mediainfo", {QString::fromStdString(clips[0])}, output), 0) << output.toStdString();
    // The codec names come from the maps in the program folder the link led to.
    EXPECT_TRUE(output.contains(QStringLiteral("MPEG-4 Part 2"))) << output.toStdString();

    // Without a display nor a terminal it asks nothing: the first association asks no question.
    EXPECT_EQ(run("korvel-associate", {QStringLiteral("/Associate")}, output), 0) << output.toStdString();
    const fs::path entry = sandbox.home() / ".local/share/applications/korvel.desktop";
    const std::string text = ReadBytes(entry);
    EXPECT_NE(text.find("Exec=" + (programFolder() / "korvel").string() + " %f\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Icon=" + (programFolder() / "images/About.png").string() + "\n"), std::string::npos) << text;
    EXPECT_NE(ReadBytes(sandbox.home() / ".config/mimeapps.list").find("video/x-matroska=korvel.desktop;"),
              std::string::npos);
    EXPECT_EQ(run("korvel-associate", {QStringLiteral("/DeAssociate")}, output), 0) << output.toStdString();
    EXPECT_FALSE(fs::exists(entry));
}

// No session bus, no mpgtx, the tray asked for with no notification area, and the read-only
// program folder: the installed player starts, says what it cannot do, plays on and closes
// cleanly.
TEST_F(InstalledPlayer, StartsWithoutBusTrayOrMpgtxAndSaysSo) {
    // Only ffmpeg on the path.
    const fs::path tools = sandbox.root() / "tools";
    fs::create_directories(tools);
    fs::create_symlink("/usr/bin/ffmpeg", tools / "ffmpeg");
    // "Show in Tray." on (line 13) in settings of the user's own.
    const pid_t first = sandbox.start({});
    ASSERT_TRUE(sandbox.waitUntilRunningPlayer(first, std::chrono::seconds(30))) << sandbox.log(first);
    ::kill(first, SIGTERM);
    ASSERT_EQ(sandbox.waitExit(first, std::chrono::seconds(20)), 0);
    ASSERT_EQ(ConfigLines(userSettings()).at(12), " 0 ");
    SetConfigLines(userSettings(), {{13, " 1 "}});

    sandbox.extraEnvironment = {"DISPLAY=" + xvfb.display(), "QT_QPA_PLATFORM=xcb",
                                "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (sandbox.root() / "no-bus").string(),
                                "PATH=" + tools.string()};
    const std::string mpeg = makeClip("clip.mpg");
    const pid_t pid = sandbox.start({mpeg});
    ASSERT_TRUE(sandbox.waitUntilRunningPlayer(pid, std::chrono::seconds(30))) << sandbox.log(pid);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_TRUE(sandbox.running(pid)) << sandbox.log(pid);
    ::kill(pid, SIGTERM);
    EXPECT_EQ(sandbox.waitExit(pid, std::chrono::seconds(20)), 0) << sandbox.log(pid);
    const std::string log = sandbox.log(pid);
    EXPECT_NE(log.find("no session bus"), std::string::npos) << log;
    EXPECT_NE(log.find("no notification area"), std::string::npos) << log;
    EXPECT_EQ(log.find("Cannot open file"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(programFolder() / "Config.cfg"));
    EXPECT_EQ(ConfigLines(userSettings()).at(12), " 1 ") << "the tray was not asked for";
}

}  // namespace
}  // namespace korvel::test
