// The MPRIS service over a player built on fakes, driven from a second connection on a private
// session bus.

#include "platform/engine/fake_engine.h"
#include "platform/system/fake_clock.h"
#include "player/core/player.h"
#include "player/mpris/media_uri.h"
#include "player/mpris/mpris_bridge.h"
#include "player/mpris/mpris_service.h"
#include "player/mpris/track_ids.h"
#include "tests/core/fakes.h"
#include "tests/support/private_bus.h"
#include "tests/support/temp_folder.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

namespace korvel::mpris {

// Collects the signals the service sends.
class SignalLog : public QObject {
    Q_OBJECT
public:
    // Kept in order of arrival. A test that cares only about later signals clears this list first,
    // after waiting for the earlier ones to come in.
    QList<QDBusMessage> received;
    // Compares the member name alone, not the interface, and keeps the order of arrival, so index
    // 1 of the result is the second signal of that name.
    QList<QDBusMessage> named(const QString& member) const {
        QList<QDBusMessage> found;
        for (const QDBusMessage& m : received)
            if (m.member() == member) found.push_back(m);
        return found;
    }
public Q_SLOTS:
    // start() connects to this slot by the text "record(QDBusMessage)", so renaming it or changing
    // its parameter breaks the connection at run time, not at compile time. Taking the whole
    // message lets one slot receive signals of different signatures.
    void record(const QDBusMessage& message) { received.push_back(message); }
};

namespace {

namespace fs = std::filesystem;

const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kTrackList = QStringLiteral("org.mpris.MediaPlayer2.TrackList");

// Runs the event loop until done() holds; false when the deadline passed first.
bool waitUntil(const std::function<bool()>& done, int deadlineMs = 10000) {
    // The clock starts here, before the first check, and covers the whole wait rather than a
    // single round of the loop.
    const QDeadlineTimer deadline(deadlineMs);
    // The condition is tested before the deadline, so one that already holds returns true without
    // running the event loop at all.
    while (!done()) {
        if (deadline.hasExpired()) return false;
        // The service and the client share this thread, so calls, replies and signals move only
        // while events are processed here.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns at once when nothing is pending. The short sleep keeps the wait
        // from using a whole processor core.
        QThread::msleep(1);
    }
    return true;
}

// QtDBus hands over compound values inside a variant, such as a{sv} or ao, as a QDBusArgument that
// still has to be read into a C++ type. Simple values such as strings and object paths arrive
// ready to use. Both forms pass through here, so a test need not know which one it got.
template <typename T>
T unwrap(const QVariant& value) {
    if (value.canConvert<QDBusArgument>()) return qdbus_cast<T>(value.value<QDBusArgument>());
    return value.value<T>();
}

// Stands in for the window: it counts the requests so that a test can check that Raise and Quit
// reached the host, and how often.
struct FakeHost : MprisHost {
    int raises = 0, quits = 0;
    void Raise() override { ++raises; }
    void Quit() override { ++quits; }
};

// The bus and the home folders are made once for the suite, while each test gets its own player,
// fakes, service and connections. Tests that need the service call start() themselves, which
// leaves room for one that runs without a bus. Calls go over the bus through call(), and the
// results are compared with what the player and the fakes recorded.
class MprisServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        home_ = new test::TempFolder;
        // Everything a library might look up stays in the test's own folders.
        for (const char* name :
             {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            // Each variable gets a folder of its own, named after the variable, so HOME and
            // XDG_CACHE_HOME do not share one.
            const fs::path folder = home_->path() / name;
            fs::create_directories(folder);
            // The XDG rules require the runtime folder to be accessible to its owner alone. The
            // other folders get the same mode.
            fs::permissions(folder, fs::perms::owner_all);
            ::setenv(name, folder.c_str(), 1);
        }
        // Made after the loop, so the folders exist and the variables are set before the bus
        // starts. Its address then replaces the session bus of whoever runs the tests.
        bus_ = new test::PrivateBus(home_->path());
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().toUtf8().constData(), 1);
        // Qt allows one application object per process, and the event loop in waitUntil() needs
        // it, so one that already exists is kept.
        if (!QCoreApplication::instance()) {
            // QCoreApplication keeps referring to argc and argv for as long as it lives, which is
            // longer than this function runs. That is why all three are static.
            static int argc = 1;
            static char name[] = "mpris_service_test";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);  // lives to the end of the process
        }
        // QtDBus can marshal a type of the program's own only after it is registered. This one is
        // the aa{sv} that GetTracksMetadata answers with.
        qDBusRegisterMetaType<QList<QVariantMap>>();
    }
    static void TearDownTestSuite() {
        // The bus was given a path in the home folder, so it goes before the folder does.
        delete bus_;
        delete home_;
    }

    // Members are built in the order they are declared, not the order written here: temp_ must
    // come before env_, which takes its paths from it, and player_ must come after every fake it
    // refers to.
    MprisServiceTest()
        : env_{temp_.path().string() + "/", (temp_ / "Config.cfg").string(), temp_.path().string(),
               temp_.path().string()},
          player_({view_, view_, list_, store_, channel_, prober_, messages_, engines_, clock_, maps_}, env_) {
        // Loaded with an empty argument before every test, so the list starts out empty and a test
        // adds its own files.
        player_.Load("");
        // 100 seconds. MPRIS counts in microseconds, so the same length is 100'000'000 there, and
        // a position of 50'000'000 is the fraction 0.5 for the engine.
        engines_.script.lengthMs = 100000;
    }
    // The service goes first, while its connection is still open. Qt keeps named connections until
    // they are disconnected by name, and since the count in connect() starts again for each test,
    // a name left behind would hand the next test an old connection.
    ~MprisServiceTest() override {
        service_.reset();
        for (const QString& name : connections_) QDBusConnection::disconnectFromBus(name);
    }

    // A fatal failure in SetUp keeps the test body from running, so a missing bus gives one clear
    // message instead of a row of timeouts.
    void SetUp() override { ASSERT_FALSE(bus_->address().isEmpty()) << "dbus-daemon did not start"; }

    // connectToBus returns the existing connection when the name is already in use. The running
    // number prevents that: the first two connections of a test are mpris-test-service-1 and
    // mpris-test-client-2. Each name is noted for the destructor to disconnect.
    QDBusConnection connect(const QString& role) {
        const QString name = QStringLiteral("mpris-test-%1-%2").arg(role).arg(++connectionCount_);
        connections_.push_back(name);
        return QDBusConnection::connectToBus(bus_->address(), name);
    }

    // The service on a connection of its own, a client connection, and the client listening.
    void start() {
        // The service and the client have separate connections, so every call and signal really
        // crosses the bus and is marshalled on the way.
        service_ = std::make_unique<MprisService>(player_, host_, connect("service"));
        ASSERT_TRUE(service_->registered());
        client_ = std::make_unique<QDBusConnection>(connect("client"));
        ASSERT_TRUE(client_->isConnected());
        // The signals are matched by the name the service was given. They are subscribed to after
        // the service registers, so the log holds nothing from its construction.
        const QString name = service_->busName();
        for (const auto& [iface, member] : {std::pair{QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("PropertiesChanged")},
                                            {kPlayer, QStringLiteral("Seeked")},
                                            {kTrackList, QStringLiteral("TrackAdded")},
                                            {kTrackList, QStringLiteral("TrackRemoved")},
                                            {kTrackList, QStringLiteral("TrackListReplaced")}})
            ASSERT_TRUE(
                client_->connect(name, kObjectPath, iface, member, &signals_, SLOT(record(QDBusMessage))));
    }

    // Sends one method call from the client and runs the event loop until the answer is in. An
    // empty destination means the service of this test; another name reaches a second player. The
    // answer may be an error message, which the caller has to check.
    QDBusMessage call(const QString& iface, const QString& method, const QVariantList& args = {},
                      const QString& destination = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            destination.isEmpty() ? service_->busName() : destination, kObjectPath, iface, method);
        message.setArguments(args);
        // Asynchronous: the service answers on this same thread.
        QDBusPendingCall pending = client_->asyncCall(message, 10000);
        // A blocking call would hold the thread the service needs for its answer, and would end in
        // a timeout. Waiting in the event loop lets both sides work.
        EXPECT_TRUE(waitUntil([&] { return pending.isFinished(); })) << method.toStdString();
        return pending.reply();
    }
    // For calls that must succeed. An error reply fails the test with the error's text but does
    // not stop it, and the reply's values are dropped.
    void ok(const QString& iface, const QString& method, const QVariantList& args = {}) {
        const QDBusMessage reply = call(iface, method, args);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << method.toStdString() << ": " << reply.errorMessage().toStdString();
    }
    // Reads through the standard Properties interface, as a desktop panel would, so the value has
    // been through the bus types.
    QVariant get(const QString& iface, const QString& property, const QString& destination = {}) {
        const QDBusMessage reply = call(QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {iface, property}, destination);
        // first() must not be called on an empty list. The failure is recorded here and an invalid
        // value returned, so the test can go on.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            ADD_FAILURE() << property.toStdString() << ": " << reply.errorMessage().toStdString();
            return {};
        }
        // Get answers with a variant, which arrives as a QDBusVariant. This takes off that one
        // layer; a compound value inside may still need unwrap().
        return reply.arguments().first().value<QDBusVariant>().variant();
    }
    // Returns the reply without judging it, since some tests set values that are meant to be
    // ignored. The QDBusVariant wrapper makes the third argument travel as the variant type that
    // Set expects.
    QDBusMessage set(const QString& iface, const QString& property, const QVariant& value) {
        return call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                    {iface, property, QVariant::fromValue(QDBusVariant(value))});
    }
    // Asks over the bus rather than the player, and so also runs the event loop, which lets
    // waiting signals come in.
    QString status() { return get(kPlayer, QStringLiteral("PlaybackStatus")).toString(); }
    QList<QDBusObjectPath> tracks() {
        return unwrap<QList<QDBusObjectPath>>(get(kTrackList, QStringLiteral("Tracks")));
    }

    // One byte is enough, as the prober and the engine are fakes. The file does have to exist,
    // because OpenUri refuses a path where there is none.
    std::string media(const std::string& name) {
        const std::string path = (temp_ / name).string();
        test::WriteBytes(path, "x");
        return path;
    }
    // Counts whole entries that match exactly, over the entire log since the test began, so the
    // numbers add up from step to step.
    int engineCount(const std::string& entry) const {
        return static_cast<int>(std::count(engines_.log.begin(), engines_.log.end(), entry));
    }
    // Whether a PropertiesChanged for the interface told the property this value.
    bool told(const QString& iface, const QString& property, const QVariant& value) const {
        // Looks through every signal so far and does not wait. A test must have run the event loop
        // before, either through a call or with waitUntil(). An older signal counts as well as the
        // latest one.
        for (const QDBusMessage& m : signals_.named(QStringLiteral("PropertiesChanged"))) {
            if (m.arguments().value(0).toString() != iface) continue;
            // PropertiesChanged carries the interface name, then the changed properties as a map.
            const QVariantMap changed = unwrap<QVariantMap>(m.arguments().value(1));
            if (changed.contains(property) && changed.value(property) == value) return true;
        }
        return false;
    }

    // Shared by all tests of the suite: set in SetUpTestSuite and deleted in TearDownTestSuite.
    static inline test::TempFolder* home_ = nullptr;
    static inline test::PrivateBus* bus_ = nullptr;

    // Declared first because env_ is built from its path. It is also destroyed last, after
    // everything that may use the files in it.
    test::TempFolder temp_;
    core::PlayerEnvironment env_;
    test::FakeView view_;
    test::FakeControl list_;
    sys::MemoryKeyValueStore store_;
    test::FakeChannel channel_;
    test::FakeProber prober_;
    common::RecordedMessages messages_;
    engine::FakeEngine engines_;
    sys::FakeClock clock_;
    core::NameMaps maps_;
    // Declared after the fakes it refers to and before the service that refers to it, so
    // destruction in reverse order leaves no reference dangling.
    core::Player player_;
    FakeHost host_;
    SignalLog signals_;
    std::unique_ptr<MprisService> service_;
    std::unique_ptr<QDBusConnection> client_;
    QStringList connections_;
    int connectionCount_ = 0;
};

TEST_F(MprisServiceTest, NamesThePlayerAndWhatItOpens) {
    start();
    // The private bus has no other player on it, so the first service gets the plain name.
    EXPECT_EQ(service_->busName(), kServiceName);
    EXPECT_EQ(get(kRoot, "Identity").toString(), "Korvel");
    EXPECT_EQ(get(kRoot, "DesktopEntry").toString(), "korvel");
    for (const char* flag : {"CanQuit", "CanRaise", "HasTrackList"})
        EXPECT_TRUE(get(kRoot, flag).toBool()) << flag;
    EXPECT_EQ(unwrap<QStringList>(get(kRoot, "SupportedUriSchemes")), QStringList{"file"});
    const QStringList types = unwrap<QStringList>(get(kRoot, "SupportedMimeTypes"));
    for (const char* type : {"video/x-matroska", "audio/mpeg", "video/mp4", "video/x-ms-wmv", "video/3gpp"})
        EXPECT_TRUE(types.contains(type)) << type;

    // A wrong C++ type would still compile, so the signatures are read from the introspection
    // text: x is a 64-bit integer, ao an array of object paths, and aa{sv} an array of maps from
    // string to variant.
    const QString xml =
        call(QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"))
            .arguments()
            .value(0)
            .toString();
    // The signatures clients rely on.
    for (const char* part :
         {"<property name=\"Metadata\" type=\"a{sv}\"", "<property name=\"Position\" type=\"x\"",
          "<property name=\"Tracks\" type=\"ao\"", "<arg type=\"aa{sv}\" direction=\"out\"/>",
          "<arg name=\"Position\" type=\"x\" direction=\"out\"/>"})
        EXPECT_TRUE(xml.contains(QLatin1String(part))) << part;
    ok(kRoot, "Raise");
    EXPECT_EQ(host_.raises, 1);
    // Quit closes the window after the caller has its reply.
    ok(kRoot, "Quit");
    // The reply can arrive before the host is asked to quit, so the count is waited for rather
    // than read at once.
    EXPECT_TRUE(waitUntil([&] { return host_.quits == 1; }));
}

TEST_F(MprisServiceTest, OpenUriAddsTheFileAndPlaysIt) {
    start();
    EXPECT_EQ(status(), "Stopped");
    EXPECT_TRUE(get(kPlayer, "Metadata").isValid());
    const std::string film = media("Night Film.mkv");
    ok(kPlayer, "OpenUri", {FileUrl(film)});

    EXPECT_EQ(engineCount("add " + film), 1);
    EXPECT_EQ(list_.rows, std::vector<std::string>{"Night Film.mkv"});
    EXPECT_EQ(status(), "Playing");
    // told() does not wait. The signal has to have come in while the calls above were running the
    // event loop.
    EXPECT_TRUE(told(kPlayer, "PlaybackStatus", "Playing"));

    // Panels read everything at once: one property that does not marshal would break it all.
    const QDBusMessage all =
        call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"), {kPlayer});
    const QVariantMap properties = unwrap<QVariantMap>(all.arguments().value(0));
    for (const char* name :
         {"PlaybackStatus", "LoopStatus", "Rate", "Shuffle", "Metadata", "Volume", "Position", "MinimumRate",
          "MaximumRate", "CanGoNext", "CanGoPrevious", "CanPlay", "CanPause", "CanSeek", "CanControl"})
        EXPECT_TRUE(properties.contains(name)) << name;

    const QVariantMap metadata = unwrap<QVariantMap>(get(kPlayer, "Metadata"));
    EXPECT_EQ(metadata.value("xesam:url").toString(), FileUrl(film));
    EXPECT_EQ(metadata.value("xesam:title").toString(), "Night Film.mkv");
    // The engine's 100000 milliseconds, times 1000.
    EXPECT_EQ(metadata.value("mpris:length").toLongLong(), 100'000'000);
    // The current track must carry the same id in the player's metadata as in the track list, or a
    // client could not match the two.
    EXPECT_EQ(unwrap<QDBusObjectPath>(metadata.value("mpris:trackid")), tracks().value(0));
}

TEST_F(MprisServiceTest, OpenUriRefusesWhatIsNoLocalMediaFile) {
    start();
    const std::string notes = media("notes.txt");
    // In turn: a scheme other than file, an existing file of a type that is not media, a media
    // name with no file behind it, a file URI that names another host, and text that is no URI at
    // all.
    for (const QString& uri :
         {QStringLiteral("http://example.com/a.mkv"), FileUrl(notes), FileUrl((temp_ / "gone.mkv").string()),
          QStringLiteral("file://server/a.mkv"), QStringLiteral("rubbish")}) {
        const QDBusMessage reply = call(kPlayer, "OpenUri", {uri});
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << uri.toStdString();
        EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.InvalidArgs") << uri.toStdString();
    }
    // The refusal comes before any probing, so neither the prober nor the list has seen these
    // files.
    EXPECT_TRUE(prober_.probed.empty());
    EXPECT_TRUE(list_.rows.empty());
    // With nothing to play, Play opens no dialog on the user's screen.
    ok(kPlayer, "Play");
    EXPECT_TRUE(view_.dialogFolders.empty());
    EXPECT_EQ(status(), "Stopped");
}

TEST_F(MprisServiceTest, TransportCallsFollowTheButtonsRules) {
    start();
    const std::string film = media("a.mkv");
    ok(kPlayer, "OpenUri", {FileUrl(film)});
    struct Step {
        const char* method;
        const char* status;
        int toggles;  // pause toggles the engine has seen after the step
        int starts = 1;  // times the entry was given to an engine
    };
    // Each step starts from the state the one before left, and the counts run on. The first Pause
    // brings the toggles to 1 and the second leaves them there, then PlayPause twice makes 2 and
    // 3. The order of the rows therefore matters.
    const Step steps[] = {
        {"Play", "Playing", 0},                               // already playing: nothing happens
        {"Pause", "Paused", 1},      {"Pause", "Paused", 1},  // paused stays paused
        {"PlayPause", "Playing", 2}, {"PlayPause", "Paused", 3},
        {"Play", "Playing", 3},                                // resumes without toggling
        {"Stop", "Stopped", 3},      {"Pause", "Stopped", 3},  // nothing to pause
        // plays the entry again from its start rather than toggling a stopped engine
        {"PlayPause", "Playing", 3, 2},
    };
    for (const Step& step : steps) {
        ok(kPlayer, step.method);
        EXPECT_EQ(status(), step.status) << step.method;
        EXPECT_EQ(engineCount("togglePause"), step.toggles) << step.method;
        // OpenUri gave the entry to the engine once, hence the default of 1. Only the last step,
        // PlayPause after Stop, makes it 2.
        EXPECT_EQ(engineCount("add " + film), step.starts) << step.method;
    }
    EXPECT_TRUE(told(kPlayer, "PlaybackStatus", "Paused"));
    EXPECT_TRUE(told(kPlayer, "PlaybackStatus", "Stopped"));
}

TEST_F(MprisServiceTest, ModesVolumeAndRateReachThePlayer) {
    start();
    struct Loop {
        const char* name;
        std::int32_t mode;
    };
    // Playlist comes last, so the unknown name tried below meets a mode other than the zero value,
    // and a silent reset would show.
    for (const Loop& loop : {Loop{"Track", 1}, Loop{"None", 0}, Loop{"Playlist", 2}}) {
        set(kPlayer, "LoopStatus", loop.name);
        EXPECT_EQ(static_cast<int>(player_.playlist().repeatMode()), loop.mode) << loop.name;
        EXPECT_EQ(get(kPlayer, "LoopStatus").toString(), loop.name);
    }
    EXPECT_TRUE(player_.State("RMRepeatAll").checked);
    set(kPlayer, "LoopStatus", "Sometimes");
    // An unknown name leaves the mode as the last round of the loop set it.
    EXPECT_EQ(player_.playlist().repeatMode(), core::RepeatMode::All);
    EXPECT_TRUE(told(kPlayer, "LoopStatus", "None"));

    set(kPlayer, "Shuffle", true);
    EXPECT_EQ(player_.playlist().playMode(), core::PlayMode::Shuffle);
    EXPECT_TRUE(player_.State("PMShuffle").checked);
    EXPECT_TRUE(get(kPlayer, "Shuffle").toBool());
    set(kPlayer, "Shuffle", false);
    EXPECT_EQ(player_.playlist().playMode(), core::PlayMode::Continuous);
    EXPECT_TRUE(told(kPlayer, "Shuffle", true));

    ok(kPlayer, "OpenUri", {FileUrl(media("a.mkv"))});
    struct Volume {
        double set, read;
        const char* engine;
    };
    // MPRIS volume runs from 0 to 1 and the engine's from 0 to 100. Values outside are brought to
    // the nearest end: 2.0 reads back as 1.0 and reaches the engine as 100, and -1 becomes 0.
    for (const Volume& v :
         {Volume{0.5, 0.5, "volume 50"}, Volume{2.0, 1.0, "volume 100"}, Volume{-1, 0, "volume 0"}}) {
        set(kPlayer, "Volume", v.set);
        EXPECT_EQ(engines_.log.back(), v.engine) << v.set;
        EXPECT_DOUBLE_EQ(get(kPlayer, "Volume").toDouble(), v.read) << v.set;
    }

    struct Rate {
        double asked, ladder;
    };
    // A rate is moved to one of the player's own steps: 3 becomes 4, 0.3 becomes 0.25, and
    // anything beyond the ends becomes 16 or 0.125. Each row differs from the one before, and the
    // last returns to normal speed.
    for (const Rate& r :
         {Rate{2, 2}, Rate{3, 4}, Rate{100, 16}, Rate{0.3, 0.25}, Rate{0.01, 0.125}, Rate{1, 1}}) {
        set(kPlayer, "Rate", r.asked);
        EXPECT_DOUBLE_EQ(player_.position().rate(), r.ladder) << r.asked;
        // std::to_string writes six decimals, so the entry for 0.125 reads "rate 0.125000".
        EXPECT_EQ(engines_.log.back(), "rate " + std::to_string(r.ladder)) << r.asked;
        EXPECT_DOUBLE_EQ(get(kPlayer, "Rate").toDouble(), r.ladder);
    }
    EXPECT_DOUBLE_EQ(get(kPlayer, "MinimumRate").toDouble(), 0.125);
    EXPECT_DOUBLE_EQ(get(kPlayer, "MaximumRate").toDouble(), 16);
    // a rate of zero pauses
    set(kPlayer, "Rate", 0.0);
    EXPECT_EQ(status(), "Paused");
}

TEST_F(MprisServiceTest, SeeksMoveTheEngineAndAreAnnounced) {
    start();
    ok(kPlayer, "OpenUri", {FileUrl(media("a.mkv"))});
    const QDBusObjectPath track = tracks().value(0);
    EXPECT_TRUE(get(kPlayer, "CanSeek").toBool());

    // 50 of 100 seconds, which the engine receives as the fraction 0.5.
    ok(kPlayer, "SetPosition", {QVariant::fromValue(track), qlonglong(50'000'000)});
    EXPECT_EQ(engines_.log.back(), "position 0.500000");
    EXPECT_EQ(get(kPlayer, "Position").toLongLong(), 50'000'000);
    // The signal travels apart from the reply, so it is waited for.
    ASSERT_TRUE(waitUntil([&] { return !signals_.named("Seeked").isEmpty(); }));
    EXPECT_EQ(signals_.named("Seeked").last().arguments().value(0).toLongLong(), 50'000'000);

    // a stale track, or a position outside the track, is ignored
    const std::size_t logged = engines_.log.size();
    // The last position is one microsecond past the end of the 100 second track. All four calls
    // get a normal reply, and the unchanged log shows that nothing reached the engine.
    for (const auto& [id, at] : {std::pair{QDBusObjectPath("/org/korvel/track/999"), qlonglong(1'000'000)},
                                 {QDBusObjectPath("/elsewhere"), qlonglong(1'000'000)},
                                 {track, qlonglong(-1)},
                                 {track, qlonglong(100'000'001)}})
        ok(kPlayer, "SetPosition", {QVariant::fromValue(id), at});
    EXPECT_EQ(engines_.log.size(), logged);

    struct Seek {
        qlonglong offset;
        const char* engine;
    };
    // Offsets count from the current position. From 50 seconds, 10 more gives 60, or 0.6. Going
    // back 1000 seconds stops at the start, and so does the smallest 64-bit number, which cannot
    // be negated without overflow.
    for (const Seek& s : {Seek{10'000'000, "position 0.600000"}, Seek{-1'000'000'000, "position 0.000000"},
                          Seek{std::numeric_limits<qlonglong>::min(), "position 0.000000"}}) {
        ok(kPlayer, "Seek", {s.offset});
        EXPECT_EQ(engines_.log.back(), s.engine) << s.offset;
    }
    // past the end is the next entry: with one entry, that entry from its start
    const int adds = engineCount("add " + player_.CurrentFile());
    ok(kPlayer, "Seek", {std::numeric_limits<qlonglong>::max()});
    EXPECT_EQ(engineCount("add " + player_.CurrentFile()), adds + 1);

    // while paused the bar does not seek, and neither does MPRIS
    ok(kPlayer, "Pause");
    EXPECT_FALSE(get(kPlayer, "CanSeek").toBool());
    // The log already holds the pause, so its length is taken after that call. The seek is
    // answered normally but adds no entry.
    const std::size_t pausedLog = engines_.log.size();
    ok(kPlayer, "Seek", {qlonglong(1'000'000)});
    EXPECT_EQ(engines_.log.size(), pausedLog);
}

TEST_F(MprisServiceTest, TrackListFollowsThePlaylist) {
    start();
    // The files are added with no track named to follow, and they end up in the list in the order
    // they were sent: a, b, c.
    const std::string a = media("a.mkv"), b = media("b.mp3"), c = media("c.avi");
    for (const std::string& file : {a, b, c})
        ok(kTrackList, "AddTrack", {FileUrl(file), QVariant::fromValue(QDBusObjectPath(kNoTrack)), false});
    EXPECT_EQ(engineCount("add " + a), 0);  // added, not played
    EXPECT_TRUE(get(kTrackList, "CanEditTracks").toBool());

    const QList<QDBusObjectPath> ids = tracks();
    ASSERT_EQ(ids.size(), 3);
    ASSERT_TRUE(waitUntil([&] { return signals_.named("TrackAdded").size() == 3; }));
    // TrackAdded carries the metadata and then the id of the track before the new one. For b, the
    // second signal, that is a.
    EXPECT_EQ(unwrap<QDBusObjectPath>(signals_.named("TrackAdded")[1].arguments().value(1)), ids[0]);

    // Asks out of list order and with an unknown id in the middle. The answer keeps the order
    // asked for and leaves out the unknown one: c, then a.
    QDBusMessage reply =
        call(kTrackList, "GetTracksMetadata",
             {QVariant::fromValue(QList<QDBusObjectPath>{ids[2], QDBusObjectPath("/x"), ids[0]})});
    const auto metadata = unwrap<QList<QVariantMap>>(reply.arguments().value(0));
    ASSERT_EQ(metadata.size(), 2);
    EXPECT_EQ(metadata[0].value("xesam:url").toString(), FileUrl(c));
    EXPECT_EQ(metadata[1].value("xesam:title").toString(), "a.mkv");

    // GoTo plays the row; Next and Previous step through the order
    ok(kTrackList, "GoTo", {QVariant::fromValue(ids[1])});
    EXPECT_EQ(player_.CurrentFile(), b);
    EXPECT_EQ(unwrap<QDBusObjectPath>(unwrap<QVariantMap>(get(kPlayer, "Metadata")).value("mpris:trackid")),
              ids[1]);
    // From b, Next goes to c. Two Previous calls go back over b to a, which is then the current
    // entry for the removal below.
    ok(kPlayer, "Next");
    EXPECT_EQ(player_.CurrentFile(), c);
    ok(kPlayer, "Previous");
    ok(kPlayer, "Previous");
    EXPECT_EQ(player_.CurrentFile(), a);

    // removing the middle entry keeps the lists in step and renames no other entry
    list_.setSelectedItem(2);
    ok(kTrackList, "RemoveTrack", {QVariant::fromValue(ids[1])});
    // Paths, media reports, visible rows and the selection are held separately, so each is
    // checked. Row 2 was selected; with row 1 gone, c.avi is row 1 and the selection has to follow
    // it.
    EXPECT_EQ(player_.playlist().lstFullPath(0), a);
    EXPECT_EQ(player_.playlist().lstFullPath(1), c);
    EXPECT_EQ(player_.playlist().lstMediaInfo(1), "report of " + c);
    EXPECT_EQ(list_.rows, (std::vector<std::string>{"a.mkv", "c.avi"}));
    EXPECT_EQ(list_.selected, 1);  // still on c.avi
    // Ids belong to entries, not to rows: c keeps ids[2] although it is now the second row.
    EXPECT_EQ(tracks(), (QList<QDBusObjectPath>{ids[0], ids[2]}));
    ASSERT_TRUE(waitUntil([&] { return !signals_.named("TrackRemoved").isEmpty(); }));
    EXPECT_EQ(unwrap<QDBusObjectPath>(signals_.named("TrackRemoved")[0].arguments().value(0)), ids[1]);

    // ids of no entry change nothing
    for (const QString& method : {QStringLiteral("RemoveTrack"), QStringLiteral("GoTo")})
        ok(kTrackList, method, {QVariant::fromValue(ids[1])});
    EXPECT_EQ(list_.rows.size(), 2u);
    EXPECT_EQ(player_.CurrentFile(), a);
}

// What MPRIS calls invalid is refused with InvalidArgs, an argument longer than any path with
// LimitsExceeded, and neither changes anything. Property values the player cannot use are
// ignored, as MPRIS allows (QtDBus gives a property setter no way to answer with an error).
TEST_F(MprisServiceTest, BadArgumentsAreRefusedWithAnErrorAndChangeNothing) {
    start();
    const std::string film = media("a.mkv");
    ok(kPlayer, "OpenUri", {FileUrl(film)});
    const QDBusObjectPath track = tracks().value(0);
    const QVariant noTrack = QVariant::fromValue(QDBusObjectPath(kNoTrack));
    // One character over the limit, the shortest length that has to be refused.
    const QString huge(kLongestArgument + 1, u'a');
    // The path part names a real media file that is already in the list, and the excess sits in
    // the query. The expected error is the one for length, not the one for a file already there.
    const QString hugeUri = FileUrl(film) + QStringLiteral("?") + huge;
    QList<QDBusObjectPath> manyIds;
    // The loop includes its upper bound, which makes one id more than allowed. Every id is a real
    // one, so only their number can be the reason for refusal.
    for (qsizetype i = 0; i <= kMostTrackIds; ++i) manyIds.push_back(track);
    const QString kInvalid = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
    const QString kLimits = QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded");
    struct Case {
        const char* what;
        QString iface, method;
        QVariantList args;
        QString error;
    };
    const Case cases[] = {
        {"position of no track", kPlayer, "SetPosition", {noTrack, qlonglong(1'000'000)}, kInvalid},
        {"go to no track", kTrackList, "GoTo", {noTrack}, kInvalid},
        {"remove no track", kTrackList, "RemoveTrack", {noTrack}, kInvalid},
        {"add after a path under /org/mpris", kTrackList, "AddTrack",
         {FileUrl(film), QVariant::fromValue(QDBusObjectPath("/org/mpris/MediaPlayer2")), false}, kInvalid},
        {"open a relative file URI", kPlayer, "OpenUri", {QStringLiteral("file:a.mkv")}, kInvalid},
        {"open a huge URI", kPlayer, "OpenUri", {hugeUri}, kLimits},
        {"add a huge URI", kTrackList, "AddTrack", {hugeUri, noTrack, true}, kLimits},
        {"a huge track id", kTrackList, "GoTo", {QVariant::fromValue(QDBusObjectPath("/" + huge))}, kLimits},
        {"more ids than any list", kTrackList, "GetTracksMetadata", {QVariant::fromValue(manyIds)}, kLimits},
    };
    // Taken after the file is playing and before the first bad call, to be compared as a whole
    // below.
    const std::vector<std::string> log = engines_.log;
    const QString loop = get(kPlayer, "LoopStatus").toString();
    for (const Case& c : cases) {
        const QDBusMessage reply = call(c.iface, c.method, c.args);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.what;
        EXPECT_EQ(reply.errorName(), c.error) << c.what << ": " << reply.errorMessage().toStdString();
    }
    struct Ignored {
        const char* property;
        QVariant value;
    };
    // NaN compares false with everything, so a plain range check can let it through. Each of these
    // is answered with a normal reply, and the comparisons below show that it had no effect.
    for (const Ignored& i : {Ignored{"LoopStatus", "Sometimes"}, Ignored{"LoopStatus", huge},
                             Ignored{"Rate", std::numeric_limits<double>::quiet_NaN()},
                             Ignored{"Rate", std::numeric_limits<double>::infinity()}, Ignored{"Rate", -2.0},
                             Ignored{"Volume", std::numeric_limits<double>::quiet_NaN()}})
        EXPECT_EQ(set(kPlayer, i.property, i.value).type(), QDBusMessage::ReplyMessage) << i.property;
    // Comparing the whole log also catches a command that would have sent the engine the value it
    // already had.
    EXPECT_EQ(engines_.log, log);
    EXPECT_EQ(tracks(), QList<QDBusObjectPath>{track});
    EXPECT_EQ(get(kPlayer, "LoopStatus").toString(), loop);
    EXPECT_DOUBLE_EQ(get(kPlayer, "Rate").toDouble(), 1.0);
    // The one probe is for the file opened at the start.
    EXPECT_EQ(prober_.probed.size(), 1u);
    // and the service answers on
    ok(kPlayer, "Pause");
    EXPECT_EQ(status(), "Paused");
}

// A file in the list or on its way there is known when the call comes: the caller hears it, in
// the words of the player's box, and no box appears, however often it asks. What only the probe
// finds out about files sent together is told in one box.
TEST_F(MprisServiceTest, WhatIsKnownAtOnceIsAnsweredAndTheRestToldInOneBox) {
    start();
    const QVariant noTrack = QVariant::fromValue(QDBusObjectPath(kNoTrack));
    const std::string a = media("a.mkv"), b = media("b.mkv");
    ok(kTrackList, "AddTrack", {FileUrl(a), noTrack, false});
    // From here on the prober keeps its results back. So a is in the list while b is still on its
    // way, the two cases in which a file counts as already there.
    prober_.hold = true;
    ok(kTrackList, "AddTrack", {FileUrl(b), noTrack, false});
    // Even rounds send a and odd rounds b. Every fifth call is OpenUri, the others AddTrack: round
    // 4 opens a and round 9 opens b, so both files go through both methods.
    for (int i = 0; i < 50; ++i) {
        const std::string& file = i % 2 ? b : a;
        const QDBusMessage reply = i % 5 == 4 ? call(kPlayer, "OpenUri", {FileUrl(file)})
                                              : call(kTrackList, "AddTrack", {FileUrl(file), noTrack, true});
        EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.InvalidArgs") << i;
        EXPECT_EQ(reply.errorMessage().toStdString(),
                  "\"" + fs::path(file).filename().string() + "\" is already in your playlist");
    }
    // Lets b arrive. The fake clock then has to run the events that carry the result to the
    // player.
    prober_.releaseAll();
    clock_.processPendingEvents();
    EXPECT_TRUE(messages_.shown.empty());
    EXPECT_EQ(tracks().size(), 2);
    // The repeated calls asked for the file to be made current, yet a was not played, since a
    // refused call does nothing further.
    EXPECT_EQ(engineCount("add " + a), 0);

    const std::string bad1 = media("bad1.mkv"), bad2 = media("bad2.mkv");
    // Both calls succeed, as the failure is not known until the probe ends. The prober is still
    // holding, so the two results are released together.
    for (const std::string& file : {bad1, bad2}) ok(kTrackList, "AddTrack", {FileUrl(file), noTrack, false});
    prober_.releaseAll();
    clock_.processPendingEvents();
    ASSERT_EQ(messages_.shown.size(), 1u);
    for (const std::string& file : {bad1, bad2})
        EXPECT_NE(messages_.shown[0].text.find("Cannot open file <" + file + ">"), std::string::npos);
    // One probe each for a, b, bad1 and bad2. The fifty refused calls added none.
    EXPECT_EQ(prober_.probed.size(), 4u);
}

TEST_F(MprisServiceTest, ChangesMadeOutsideMprisAreToldWithoutBeingAskedFor) {
    start();
    ok(kPlayer, "OpenUri", {FileUrl(media("a.mkv"))});
    // What the call changed is told: the new track, then the player's state.
    ASSERT_TRUE(waitUntil([&] {
        // Both signals must be in before the log is cleared, or a late one would be taken for the
        // first signal of the changes below.
        return !signals_.named("TrackAdded").isEmpty() && told(kPlayer, "PlaybackStatus", "Playing");
    }));
    signals_.received.clear();

    // Two changes with no event loop run in between. They must come out together in one
    // PropertiesChanged, whose map holds both.
    player_.Execute("btnPause");
    player_.Execute("RMSingleRepeat");
    ASSERT_TRUE(waitUntil([&] { return !signals_.received.isEmpty(); }));
    const QDBusMessage first = signals_.received.first();
    EXPECT_EQ(first.member(), "PropertiesChanged");
    EXPECT_EQ(first.arguments().value(0).toString(), kPlayer);
    const QVariantMap changed = unwrap<QVariantMap>(first.arguments().value(1));
    EXPECT_EQ(changed.value("PlaybackStatus").toString(), "Paused");
    EXPECT_EQ(changed.value("LoopStatus").toString(), "Track");
    // The track is still the same, so its metadata is not sent again.
    EXPECT_FALSE(changed.contains("Metadata"));
}

TEST_F(MprisServiceTest, ASecondPlayerTakesAnInstanceName) {
    start();
    // The plain name is taken by the service from start(), so this one adds its process id. Both
    // stand on the same player and host but have a connection each.
    MprisService second(player_, host_, connect("second"));
    ASSERT_TRUE(second.registered());
    EXPECT_EQ(second.busName(), kServiceName + ".instance" + QString::number(::getpid()));
    EXPECT_EQ(get(kRoot, "Identity", second.busName()).toString(), "Korvel");

    // the first name is free again once its player is gone
    service_.reset();
    // Made while the second service is still running, which shows that the plain name depends on
    // its owner alone.
    MprisService third(player_, host_, connect("third"));
    EXPECT_EQ(third.busName(), kServiceName);
}

TEST_F(MprisServiceTest, WithoutABusThePlayerRunsOn) {
    // Nothing listens at this path, so the connection fails. start() is not called here, so
    // service_ and client_ stay empty and the helpers that use the bus cannot be used.
    const QDBusConnection none = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=") + (temp_ / "no-bus").c_str(), "mpris-test-none");
    connections_.push_back("mpris-test-none");
    ASSERT_FALSE(none.isConnected());
    // Building the service on a dead connection must neither throw nor wait. It reports itself as
    // not registered and has an empty name.
    MprisService service(player_, host_, none);
    EXPECT_FALSE(service.registered());
    EXPECT_TRUE(service.busName().isEmpty());
    // Plays a file through the player directly, with the unregistered service still attached to
    // it.
    player_.LoadThumb("a.mkv", media("a.mkv"), false, true);
    EXPECT_TRUE(player_.IsPlaying());
}

}  // namespace
}  // namespace korvel::mpris

#include "mpris_service_test.moc"
