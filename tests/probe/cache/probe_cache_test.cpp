// The probe cache: hits only for the file as it was stored, damage and planted links survived,
// the size bound, unusable folders, and many writers at once.

#include "player/probe/probe_cache.h"
#include "tests/support/temp_folder.h"

#include <QCryptographicHash>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace korvel::probe {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// Runs the cache on real files in temporary folders and checks that Find returns an entry just for
// the file as it was stored. Fixture supplies media files with fixed modification times and a
// cache whose folder does not exist at first. Tests store a report and a picture, change the media
// file, the entry or the folder, and look again; EntryPath leads them to the entry itself. Later
// tests bound the size, make writes fail and share a folder between threads and processes. Where a
// test changes the umask, a limit or environment variables, it puts them back at its end.
const QSize kBox(90, 72);

void SetModified(const fs::path& path, std::time_t seconds, long nanoseconds = 0) {
    // Access and modification time are both set. The change time cannot be chosen this way: the
    // kernel moves it to the present, which the case of a file rewritten in place relies on.
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Returns once the clock that stamps files has moved on, so that a change made now gets another
// change time than one made before.
void WaitForTheNextFileTimeTick() {
    struct timespec start {}, now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &start);
    do {
        std::this_thread::yield();
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    } while (now.tv_sec == start.tv_sec && now.tv_nsec == start.tv_nsec);
}

// The seed shifts the red channel and fills the blue one, so pictures of different seeds below 256
// differ in each pixel and a mix-up shows in a comparison. The masks keep the channel values
// within 0 to 255.
QImage Picture(int width, int height, int seed) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.setPixel(x, y, qRgb((x * 7 + seed) & 255, (y * 13) & 255, seed & 255));
    return picture;
}

// Counts the cache's warnings while it lives.
class CacheWarnings {
public:
    // The handler is process-wide and a plain function, so the count is static and starts at 0
    // with each object; two objects alive at once would share it.
    CacheWarnings() { previous_ = qInstallMessageHandler(&Handle); count_ = 0; }
    ~CacheWarnings() { qInstallMessageHandler(previous_); }
    int count() const { return count_; }

private:
    // While installed it swallows the messages, counted or not, instead of passing them to the
    // previous handler. The category can be null, which std::string must not be given.
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString&) {
        if (type == QtWarningMsg && context.category && std::string(context.category) == "korvel.cache") ++count_;
    }
    static inline std::atomic<int> count_{0};
    QtMessageHandler previous_ = nullptr;
};

// A media folder with files of fixed modification times, and a cache two folders down.
struct Fixture {
    TempFolder media;
    TempFolder cacheRoot;
    // Members initialise in order of declaration: this needs cacheRoot, and cache needs this. Both
    // folders below the root are left for the cache to create, which the check of their modes
    // needs.
    std::string folder = (cacheRoot / "cache/korvel").string();
    ProbeCache cache{folder};
    FileStamp stampBefore;

    // Sets the time after writing, since writing would move it. Two files made with the default
    // bytes and time agree in size and modification time, so the path or another part of the stamp
    // must tell them apart.
    std::string Media(const std::string& name, const std::string& bytes = "media bytes",
                      std::time_t modified = 1'700'000'000) {
        const fs::path path = media / name;
        WriteBytes(path, bytes);
        SetModified(path, modified);
        return path.string();
    }
    std::vector<std::string> CacheNames() const {
        std::vector<std::string> names;
        std::error_code error;
        // With the error code a missing folder yields an empty list instead of an exception, so
        // tests can ask before anything was stored.
        for (const auto& item : fs::directory_iterator(folder, error)) names.push_back(item.path().filename());
        return names;
    }
};

const CachedProbe kValue{"Stream #0:0: Video: h264, 1920x1080, 25 fps\nDuration: 00:01:00.00\n", Picture(90, 52, 1)};

TEST(ProbeCache, StoredEntryIsFoundWithItsPictureAndKeptPrivate) {
    const mode_t oldMask = ::umask(0);  // the modes come from the cache, not from a kind umask
    Fixture f;
    const std::string film = f.Media("film.mkv");
    const std::string song = f.Media("song.mp3");
    EXPECT_FALSE(f.cache.Find(film, kBox));

    QImage withAlpha = Picture(30, 30, 9).convertToFormat(QImage::Format_ARGB32);
    // One partly transparent pixel shows whether alpha survives the round trip, which the opaque
    // picture in kValue cannot.
    withAlpha.setPixel(3, 4, qRgba(10, 20, 30, 40));
    f.cache.Store(film, kBox, kValue);
    // A null picture is a valid part of an entry: it must come back as a hit without a picture,
    // not as a miss.
    f.cache.Store(song, kBox, {"audio", QImage()});
    const std::string cover = f.Media("cover.mp3");
    f.cache.Store(cover, kBox, {"with cover", withAlpha});

    const auto film_ = f.cache.Find(film, kBox);
    ASSERT_TRUE(film_);
    EXPECT_EQ(film_->report, kValue.report);
    EXPECT_EQ(film_->picture, kValue.picture);
    const auto song_ = f.cache.Find(song, kBox);
    ASSERT_TRUE(song_);
    EXPECT_EQ(song_->report, "audio");
    EXPECT_TRUE(song_->picture.isNull());
    const auto cover_ = f.cache.Find(cover, kBox);
    ASSERT_TRUE(cover_);
    EXPECT_EQ(cover_->picture, withAlpha);

    // Another cache on the folder (another player) finds them too.
    EXPECT_TRUE(ProbeCache(f.folder).Find(film, kBox));

    struct stat st {};
    ASSERT_EQ(::stat(f.folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((f.cacheRoot / "cache").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(f.cache.EntryPath(film, kBox).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(f.CacheNames().size(), 3u);  // no temporary file left
    ::umask(oldMask);
}

TEST(ProbeCache, FileChangedOrOtherKeyMisses) {
    struct Case {
        const char* what;
        std::function<void(Fixture&, const std::string& film)> change;
        std::function<std::optional<CachedProbe>(Fixture&, const std::string& film)> find;
    };
    auto findFilm = [](Fixture& f, const std::string& film) { return f.cache.Find(film, kBox); };
    const Case cases[] = {
        {"one byte more, same time",
         [](Fixture& f, const std::string& film) { f.Media("film.mkv", "media bytes!"); }, findFilm},
        {"same size, a nanosecond later",
         [](Fixture&, const std::string& film) { SetModified(film, 1'700'000'000, 1); }, findFilm},
        {"same size, replaced by other bytes a day later",
         [](Fixture& f, const std::string&) { f.Media("film.mkv", "MEDIA BYTES", 1'700'086'400); }, findFilm},
        // A replacement with the size and the modification time of the old file (`touch -r`).
        {"same size and time, other bytes written in place",
         [](Fixture& f, const std::string& film) {
             // Size, modification time and inode all stay the same here, so the change time has to
             // tell the versions apart. Without the wait both could fall into one clock tick and
             // look equal.
             WaitForTheNextFileTimeTick();
             f.Media("film.mkv", "MEDIA BYTES");
             ASSERT_EQ(ProbeCache::StampOf(film)->inode, f.stampBefore.inode);
         },
         findFilm},
        {"same size and time, another file renamed over it",
         [](Fixture& f, const std::string& film) {
             const std::string other = f.Media("other.mkv", "MEDIA BYTES");
             fs::rename(other, film);
         },
         findFilm},
        {"another thumbnail box", [](Fixture&, const std::string&) {},
         [](Fixture& f, const std::string& film) { return f.cache.Find(film, QSize(72, 90)); }},
        {"another probe revision", [](Fixture&, const std::string&) {},
         [](Fixture& f, const std::string& film) { return ProbeCache(f.folder, 1 << 20, kProbeRevision + 1).Find(film, kBox); }},
        {"a copy of it under another name (same size and time)",
         [](Fixture& f, const std::string&) { f.Media("copy.mkv"); },
         [](Fixture& f, const std::string&) { return f.cache.Find((f.media / "copy.mkv").string(), kBox); }},
        {"the entry of another file under its name (a hash collision)",
         [](Fixture& f, const std::string& film) {
             const std::string other = f.Media("other.mkv");
             f.cache.Store(other, kBox, {"other", QImage()});
             // The copied entry is intact and its checksum matches; it is refused because it was
             // stored for another path. The name of an entry alone cannot prove whose it is.
             fs::copy_file(f.cache.EntryPath(other, kBox), f.cache.EntryPath(film, kBox),
                           fs::copy_options::overwrite_existing);
         },
         findFilm},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        const std::string film = f.Media("film.mkv");
        f.cache.Store(film, kBox, kValue);
        f.stampBefore = *ProbeCache::StampOf(film);
        ASSERT_TRUE(f.cache.Find(film, kBox));
        c.change(f, film);
        EXPECT_FALSE(c.find(f, film));
    }

    // The file changed: the next store replaces its entry in place.
    Fixture f;
    const std::string film = f.Media("film.mkv");
    f.cache.Store(film, kBox, kValue);
    f.Media("film.mkv", "longer media bytes");
    f.cache.Store(film, kBox, {"new", QImage()});
    ASSERT_TRUE(f.cache.Find(film, kBox));
    EXPECT_EQ(f.cache.Find(film, kBox)->report, "new");
    // The entry's path depends on the file's path and not on its size or times, so the new entry
    // takes the place of the old one.
    EXPECT_EQ(f.CacheNames().size(), 1u);
}

// An entry as the first layout wrote it: keyed by size and modification time alone, so it cannot
// tell a replaced file from the one it was made of.
std::string FirstLayoutEntry(const std::string& path, const FileStamp& stamp, const std::string& report) {
    std::string entry = "KORVPRB1";
    // Writes the low byte first: put(0x0102, 4) appends 02 01 00 00.
    const auto put = [&](std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) entry.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    put(kProbeRevision, 4);
    put(static_cast<std::uint64_t>(kBox.width()), 4);
    put(static_cast<std::uint64_t>(kBox.height()), 4);
    put(stamp.size, 8);
    put(static_cast<std::uint64_t>(stamp.mtimeNs), 8);
    put(path.size(), 4);
    entry += path;
    put(QImage::Format_Invalid, 4);
    put(report.size(), 4);
    entry += report;
    put(0, 4);  // no picture
    // The checksum covers the bytes written so far and closes the entry with 32 bytes, so the
    // entry is intact by its own rules.
    entry += QCryptographicHash::hash(QByteArrayView(entry.data(), static_cast<qsizetype>(entry.size())),
                                      QCryptographicHash::Sha256)
                 .toStdString();
    return entry;
}

TEST(ProbeCache, EntryOfTheFirstLayoutIsAMissThatTheNextStoreReplaces) {
    Fixture f;
    const std::string film = f.Media("film.mkv");
    fs::create_directories(f.folder);
    // Path, box, revision, size and time all match the file, so the miss can come only from the
    // older layout.
    WriteBytes(f.cache.EntryPath(film, kBox), FirstLayoutEntry(film, *ProbeCache::StampOf(film), "old reading"));
    EXPECT_FALSE(f.cache.Find(film, kBox));
    f.cache.Store(film, kBox, kValue);
    const auto found = f.cache.Find(film, kBox);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->report, kValue.report);
}

TEST(ProbeCache, FileChangedDuringItsProbeIsNotStored) {
    Fixture f;
    const std::string film = f.Media("film.mkv");
    const auto before = ProbeCache::StampOf(film);
    ASSERT_TRUE(before);
    f.Media("film.mkv", "media bytes, now complete");
    // The stamp taken before the probe goes in as the last argument; the file has grown since, so
    // Store drops a reading that may describe the unfinished file.
    f.cache.Store(film, kBox, kValue, *before);
    EXPECT_FALSE(f.cache.Find(film, kBox));
    EXPECT_TRUE(f.CacheNames().empty());
}

// Flips the first byte of the picture's header and seals the entry again, so only the picture
// is wrong.
std::string BreakPicture(std::string entry) {
    // The picture is kept as PNG. IHDR names its header chunk, and the four bytes after the name
    // are the width, whose first byte is changed here.
    const auto at = entry.find("IHDR");
    if (at == std::string::npos) return {};
    entry[at + 4] ^= 0x5a;
    const std::size_t body = entry.size() - 32;
    const QByteArray sum = QCryptographicHash::hash(QByteArrayView(entry.data(), body), QCryptographicHash::Sha256);
    entry.replace(body, 32, sum.constData(), 32);
    return entry;
}

TEST(ProbeCache, DamagedEntryIsIgnoredRemovedAndRewritten) {
    // Each function takes the bytes of a good entry and returns the damaged ones. The last case
    // has a matching checksum, so there the damage shows only when the picture is decoded.
    const std::pair<const char*, std::function<std::string(std::string)>> damages[] = {
        {"empty", [](std::string) { return std::string(); }},
        {"cut in half", [](std::string e) { return e.substr(0, e.size() / 2); }},
        {"last byte missing", [](std::string e) { return e.substr(0, e.size() - 1); }},
        {"a byte flipped in the report", [](std::string e) { e[e.find("Video") + 1] ^= 1; return e; }},
        {"a byte flipped in the checksum", [](std::string e) { e.back() ^= 0x80; return e; }},
        {"another magic", [](std::string e) { e[0] = 'X'; return e; }},
        {"bytes after the end", [](std::string e) { return e + "tail"; }},
        {"garbage of the same length", [](std::string e) { return std::string(e.size(), '\x7f'); }},
        {"an undecodable picture under a good checksum", &BreakPicture},
    };
    for (const auto& [what, damage] : damages) {
        SCOPED_TRACE(what);
        Fixture f;
        const std::string film = f.Media("film.mkv");
        f.cache.Store(film, kBox, kValue);
        const std::string entry = f.cache.EntryPath(film, kBox);
        const std::string damaged = damage(ReadBytes(entry));
        ASSERT_NE(damaged, ReadBytes(entry));
        WriteBytes(entry, damaged);

        EXPECT_FALSE(f.cache.Find(film, kBox));
        // The lookup itself deletes the entry it rejects; no Store has run since the damage.
        EXPECT_FALSE(fs::exists(entry));
        f.cache.Store(film, kBox, kValue);
        const auto found = f.cache.Find(film, kBox);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->picture, kValue.picture);
    }
}

TEST(ProbeCache, LinkPlantedAtAnEntryIsReplacedNotFollowed) {
    Fixture f;
    TempFolder elsewhere;
    const std::string film = f.Media("film.mkv");
    const std::string entry = f.cache.EntryPath(film, kBox);
    // The link leads to a good entry for this very file: followed, it would be a hit.
    f.cache.Store(film, kBox, kValue);
    const fs::path planted = elsewhere / "planted";
    fs::rename(entry, planted);
    const std::string plantedBytes = ReadBytes(planted);
    fs::create_symlink(planted, entry);

    EXPECT_FALSE(f.cache.Find(film, kBox));
    f.cache.Store(film, kBox, {"stored again", QImage()});

    EXPECT_FALSE(fs::is_symlink(entry));
    EXPECT_TRUE(fs::is_regular_file(entry));
    EXPECT_EQ(ReadBytes(planted), plantedBytes);
    ASSERT_TRUE(f.cache.Find(film, kBox));
    EXPECT_EQ(f.cache.Find(film, kBox)->report, "stored again");
}

TEST(ProbeCache, FilesThatAreNotRegularAreNeverCached) {
    Fixture f;
    const fs::path fifo = f.media / "pipe.mkv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = f.media / "folder.avi";
    fs::create_directory(folder);
    for (const std::string& path : {fifo.string(), folder.string(), std::string("/dev/null"),
                                   (f.media / "missing.mp4").string()}) {
        SCOPED_TRACE(path);
        f.cache.Store(path, kBox, kValue);  // would block forever if it opened the FIFO
        EXPECT_FALSE(f.cache.Find(path, kBox));
    }
    EXPECT_TRUE(f.CacheNames().empty());
}

TEST(ProbeCache, UnusableFolderMeansNoCacheAndOneWarning) {
    struct Case {
        const char* what;
        std::function<std::string(const TempFolder&)> prepare;  // the cache folder
        bool needsPermissions;
    };
    // Below a regular file no folder can be created by any user. The second folder can be entered
    // and listed but not written to.
    const Case cases[] = {
        {"a folder below a regular file",
         [](const TempFolder& t) {
             WriteBytes(t / "file", "x");
             return (t / "file" / "korvel").string();
         },
         false},
        {"a read-only folder",
         [](const TempFolder& t) {
             fs::create_directory(t / "korvel");
             fs::permissions(t / "korvel", fs::perms::owner_read | fs::perms::owner_exec);
             return (t / "korvel").string();
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsPermissions && ::geteuid() == 0) continue;  // root writes anyway
        Fixture f;
        TempFolder root;
        ProbeCache cache(c.prepare(root));
        CacheWarnings warnings;
        for (const char* name : {"a.mkv", "b.mkv", "c.mkv"}) {
            const std::string path = f.Media(name);
            cache.Store(path, kBox, kValue);
            EXPECT_FALSE(cache.Find(path, kBox));
        }
        // Three files make six calls but one warning: a cache object reports an unusable folder
        // once and then keeps quiet.
        EXPECT_EQ(warnings.count(), 1);
    }
}

// A disk that fills up during a write: the write fails part way (the file size limit stands in
// for the full disk).
TEST(ProbeCache, WriteFailingPartWayLeavesNothingBehind) {
    Fixture f;
    const std::string first = f.Media("first.mkv");
    f.cache.Store(first, kBox, {"small", QImage()});  // makes the folder
    const std::string film = f.Media("film.mkv");
    CacheWarnings warnings;

    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Exceeding the limit raises SIGXFSZ, which ends the process by default; ignored, the write
    // fails with an error instead.
    const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, so it can be raised again without privileges. 100 bytes are
    // less than an entry with kValue needs.
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    for (int i = 0; i < 3; ++i) f.cache.Store(film, kBox, kValue);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldSignal);

    EXPECT_FALSE(f.cache.Find(film, kBox));
    EXPECT_TRUE(f.cache.Find(first, kBox));
    // The one file left is the entry of first.mkv, so the three broken writes removed their
    // partial files.
    EXPECT_EQ(f.CacheNames().size(), 1u);
    EXPECT_EQ(warnings.count(), 1);
}

TEST(ProbeCache, SizeBoundDropsTheLeastRecentlyUsedFirst) {
    Fixture f;
    // Entries of about 10 kB each; room for three and a half.
    ProbeCache cache(f.folder, 35'000);
    const CachedProbe value{std::string(10'000, 'r'), QImage()};
    const std::string a = f.Media("a.mkv"), b = f.Media("b.mkv"), c = f.Media("c.mkv"), d = f.Media("d.mkv");
    const std::time_t now = std::time(nullptr);
    // Sets the entries' ages by hand, a the oldest, because entries stored within the test would
    // be almost equally old. The modification time of an entry stands for its last use.
    for (const auto& [path, age] : {std::pair{a, 300}, {b, 200}, {c, 100}}) {
        cache.Store(path, kBox, value);
        SetModified(cache.EntryPath(path, kBox), now - age);
    }
    // At 20,000 bytes it would push out c as well if it counted towards the bound.
    WriteBytes(fs::path(f.folder) / "notes.txt", std::string(20'000, 'n'));  // not an entry: left alone
    ASSERT_TRUE(cache.Find(a, kBox));  // a is used again: now the most recent

    // Four entries take about 40,000 bytes, over the bound of 35,000. Dropping b, now the oldest,
    // leaves about 30,000, so c stays.
    cache.Store(d, kBox, value);
    EXPECT_TRUE(fs::exists(cache.EntryPath(a, kBox)));
    EXPECT_FALSE(fs::exists(cache.EntryPath(b, kBox)));
    EXPECT_TRUE(fs::exists(cache.EntryPath(c, kBox)));
    EXPECT_TRUE(fs::exists(cache.EntryPath(d, kBox)));
    EXPECT_TRUE(fs::exists(fs::path(f.folder) / "notes.txt"));
}

struct Tally {
    int hits = 0, wrong = 0;
};

// Four threads storing and finding the files at random; a hit must be its own file's entry.
Tally Hammer(ProbeCache& cache, const std::vector<std::string>& paths, const std::vector<CachedProbe>& values,
             unsigned seed) {
    std::atomic<int> hits{0}, wrong{0};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // Seeds 1 and 2 give the generators 10 to 13 and 20 to 23, so no two of the eight
            // threads start from the same number.
            std::mt19937 random(seed * 10 + t);
            for (int round = 0; round < 300; ++round) {
                const std::size_t i = random() % paths.size();
                if (random() % 2) {
                    cache.Store(paths[i], kBox, values[i]);
                } else if (const auto found = cache.Find(paths[i], kBox)) {
                    ++hits;
                    if (found->report != values[i].report || found->picture != values[i].picture) ++wrong;
                }
            }
        });
    }
    // The threads hold references to locals of this function, so they have to end before it
    // returns.
    for (auto& thread : threads) thread.join();
    return {hits.load(), wrong.load()};
}

// Two players on one folder, four threads each, with a bound that keeps dropping entries: every
// hit is the whole entry of its own file and no temporary file is left.
TEST(ProbeCache, TwoProcessesWithManyThreadsSeeWholeEntries) {
    Fixture f;
    std::vector<std::string> paths;
    std::vector<CachedProbe> values;
    for (int i = 0; i < 12; ++i) {
        // The files differ in size from 1 to 12 bytes and the reports grow by 500 characters each;
        // together they far exceed the bound of 6,000, so storing them keeps pushing others out.
        paths.push_back(f.Media("file" + std::to_string(i) + ".mkv", std::string(i + 1, 'm')));
        values.push_back({"report " + std::to_string(i) + std::string(500 * i, '.'), Picture(16, 12, i)});
    }
    const pid_t child = ::fork();  // before any thread starts
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so its destructors do not run and the temporary folders stay
    // for the parent; its result travels in the exit status.
    if (child == 0) {
        ProbeCache cache(f.folder, 6'000);
        const Tally tally = Hammer(cache, paths, values, 2);
        ::_exit(tally.wrong == 0 ? 0 : 1);
    }
    ProbeCache cache(f.folder, 6'000);
    const Tally tally = Hammer(cache, paths, values, 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WIFEXITED is false when a signal killed the child, so a crash counts as a failure too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process saw a wrong entry";
    // Without a single hit, the check for wrong entries would prove nothing.
    EXPECT_GT(tally.hits, 0);
    EXPECT_EQ(tally.wrong, 0);
    for (const auto& name : f.CacheNames()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST(ProbeCache, DefaultFolderFollowsTheBaseDirectoryRules) {
    struct Case {
        const char* cacheHome;  // nullptr: unset
        const char* home;
        const char* expected;
    };
    // XDG_CACHE_HOME counts only as an absolute path: an empty or relative value is treated like
    // an unset one, and a final slash is not doubled.
    const Case cases[] = {
        {"/x/cache", "/h", "/x/cache/korvel"},
        {"/x/cache/", "/h", "/x/cache/korvel"},
        {"relative/cache", "/h", "/h/.cache/korvel"},
        {"", "/h", "/h/.cache/korvel"},
        {nullptr, "/h", "/h/.cache/korvel"},
    };
    // Copied into strings before the loop, because setenv can invalidate the pointers getenv
    // returned. The optional keeps an unset variable apart from an empty one.
    const std::optional<std::string> oldCache =
        std::getenv("XDG_CACHE_HOME") ? std::optional<std::string>(std::getenv("XDG_CACHE_HOME")) : std::nullopt;
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const auto& c : cases) {
        if (c.cacheHome) ::setenv("XDG_CACHE_HOME", c.cacheHome, 1);
        else ::unsetenv("XDG_CACHE_HOME");
        ::setenv("HOME", c.home, 1);
        EXPECT_EQ(ProbeCache::DefaultFolder(), c.expected) << (c.cacheHome ? c.cacheHome : "(unset)");
    }
    if (oldCache) ::setenv("XDG_CACHE_HOME", oldCache->c_str(), 1);
    else ::unsetenv("XDG_CACHE_HOME");
    ::setenv("HOME", oldHome.c_str(), 1);
}

}  // namespace
}  // namespace korvel::probe
