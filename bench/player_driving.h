#pragma once
// What the benchmarks that run the real player share: clips made with ffmpeg, the modes
// written into Config.cfg, the player driven through MPRIS on a private bus, and what /proc
// tells about a process.

#include "tests/integration/player_process.h"
#include "tests/support/private_bus.h"
#include "tests/support/xvfb.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QUrl>

#include <signal.h>
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace korvel::bench {

inline const QString kService = QStringLiteral("org.mpris.MediaPlayer2.korvel");
inline const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
inline const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
inline const QString kTrackList = QStringLiteral("org.mpris.MediaPlayer2.TrackList");
inline const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// A field of /proc/<pid>/status ("VmRSS", "Threads") as a number; 0 when it cannot be read.
inline long StatusField(pid_t pid, const std::string& name) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(name + ":")) return std::atol(line.c_str() + name.size() + 1);
    return 0;
}

// VmRSS of a process in kB; 0 when it cannot be read.
inline long ResidentKb(pid_t pid) { return StatusField(pid, "VmRSS"); }

inline long OpenFiles(pid_t pid) {
    std::error_code error;
    long count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

inline double Mb(long kb) { return kb / 1024.0; }

inline bool MakeClip(const std::filesystem::path& path, double seconds) {
    char length[32];
    std::snprintf(length, sizeof length, "%.2f", seconds);
    const std::string command =
        std::string("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=") +
        length + " -f lavfi -i sine=duration=" + length + " -c:v mpeg4 -c:a mp2 '" + path.string() + "'";
    return std::system(command.c_str()) == 0;
}

// Sets play mode and repeat mode (lines 3 and 4 of Config.cfg) in the file a first run wrote.
inline bool SetModes(const std::filesystem::path& config, int playMode, int repeatMode) {
    std::string text = korvel::test::ReadBytes(config);
    std::size_t at = 0;
    for (int i = 0; i < 2; ++i) {
        at = text.find("\r\n", at);
        if (at == std::string::npos) return false;
        at += 2;
    }
    const std::size_t fourth = text.find("\r\n", at);
    if (fourth == std::string::npos) return false;
    const std::size_t end = text.find("\r\n", fourth + 2);
    if (end == std::string::npos) return false;
    text.replace(at, end - at, " " + std::to_string(playMode) + " \r\n " + std::to_string(repeatMode) + " ");
    korvel::test::WriteBytes(config, text);
    return true;
}

class Mpris {
public:
    explicit Mpris(const QString& address)
        : connection_(QDBusConnection::connectToBus(address, QStringLiteral("bench"))) {}
    bool connected() const { return connection_.isConnected(); }

    QDBusMessage call(const QString& iface, const QString& method, const QVariantList& args = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, iface, method);
        message.setArguments(args);
        return connection_.call(message, QDBus::Block, 30000);
    }
    QVariant property(const QString& iface, const char* name) {
        const QDBusMessage reply = call(kProperties, QStringLiteral("Get"), {iface, QString::fromLatin1(name)});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
        return reply.arguments().first().value<QDBusVariant>().variant();
    }
    QString status() { return property(kPlayer, "PlaybackStatus").toString(); }
    QVariantMap metadata() {
        QVariantMap metadata;
        property(kPlayer, "Metadata").value<QDBusArgument>() >> metadata;
        return metadata;
    }
    QString url() { return metadata().value(QStringLiteral("xesam:url")).toString(); }
    QString trackId() {
        return metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
    }
    QList<QDBusObjectPath> tracks() {
        QList<QDBusObjectPath> list;
        property(kTrackList, "Tracks").value<QDBusArgument>() >> list;
        return list;
    }
    void addTrack(const std::string& path) {
        call(kTrackList, QStringLiteral("AddTrack"),
             {QUrl::fromLocalFile(QString::fromStdString(path)).toString(),
              QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"))),
              false});
    }

private:
    QDBusConnection connection_;
};

// Everything a driven player needs around it: its sandbox, an Xvfb of its own (unless offscreen),
// a private session bus, the MPRIS connection, and short clips made in the sandbox.
struct DrivenPlayer {
    test::PlayerSandbox sandbox;
    std::unique_ptr<test::Xvfb> xvfb;
    std::unique_ptr<test::PrivateBus> bus;
    std::unique_ptr<Mpris> mpris;
    std::vector<std::string> clips;

    // "" once ready, else what failed. environment goes to the player.
    std::string prepare(bool offscreen, std::vector<std::string> environment, int clipCount, double seconds) {
        if (!offscreen) {
            xvfb = std::make_unique<test::Xvfb>();
            if (xvfb->display().empty()) return "Xvfb did not start";
        }
        bus = std::make_unique<test::PrivateBus>(sandbox.root());
        if (bus->address().isEmpty()) return "dbus-daemon did not start";
        mpris = std::make_unique<Mpris>(bus->address());
        if (!mpris->connected()) return "no connection to the private bus";

        sandbox.extraEnvironment = std::move(environment);
        sandbox.extraEnvironment.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus->address().toStdString());
        if (xvfb) {
            sandbox.extraEnvironment.push_back("DISPLAY=" + xvfb->display());
            sandbox.extraEnvironment.push_back("QT_QPA_PLATFORM=xcb");
        }
        for (int i = 0; i < clipCount; ++i) {
            clips.push_back((sandbox.root() / ("clip" + std::to_string(i) + ".mkv")).string());
            if (!MakeClip(clips.back(), seconds)) return "ffmpeg could not make a clip";
        }
        return "";
    }
};

// The player with the given play and repeat modes and every clip in its list before the first
// one plays. Returns its pid, or -1 with why (and the log) set.
inline pid_t StartWithClips(test::PlayerSandbox& sandbox, Mpris& mpris, const std::vector<std::string>& clips,
                            int playMode, int repeatMode, std::string& why, std::string& log) {
    using namespace std::chrono_literals;
    // A first run writes the default settings; the modes go in after it.
    const pid_t first = sandbox.start();
    if (!sandbox.waitUntilRunningPlayer(first, 30s)) return why = "the player did not start", log = sandbox.log(first), -1;
    ::kill(first, SIGTERM);
    if (sandbox.waitExit(first, 20s) != 0) return why = "the player did not end cleanly", -1;
    if (!SetModes(sandbox.configFile(), playMode, repeatMode)) return why = "Config.cfg is not as expected", -1;

    const pid_t pid = sandbox.start({clips.front(), "*Add"});
    if (!sandbox.waitUntilRunningPlayer(pid, 30s)) return why = "the player did not start", log = sandbox.log(pid), -1;
    if (!test::PlayerSandbox::waitFor([&] { return mpris.property(kPlayer, "PlaybackStatus").isValid(); }, 10s))
        return why = "the player did not appear on the bus", -1;
    for (std::size_t i = 1; i < clips.size(); ++i) mpris.addTrack(clips[i]);
    // Adding goes on after the calls return.
    const auto all = static_cast<qsizetype>(clips.size());
    if (!test::PlayerSandbox::waitFor([&] { return mpris.tracks().size() == all; }, 120s))
        return why = "not every clip reached the playlist", -1;
    return pid;
}

}  // namespace korvel::bench
