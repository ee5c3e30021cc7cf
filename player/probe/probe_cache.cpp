#include "player/probe/probe_cache.h"

#include <QBuffer>
#include <QByteArray>
#include <QCryptographicHash>
#include <QLoggingCategory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcCache, "korvel.cache", QtInfoMsg)

namespace korvel::probe {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMagic = "KORVPRB2";
// Entries of an older layout (size and modification time alone) start with this and another
// digit; they are misses, replaced by the next store.
constexpr std::string_view kMagicFamily = "KORVPRB";
constexpr std::string_view kEntrySuffix = ".probe";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kHashLength = 32;  // SHA-256
constexpr std::size_t kHexLength = 2 * kHashLength;
// Far above any real entry (a report and a thumbnail); a larger file is not read.
constexpr off_t kMaxEntryBytes = 32 << 20;
// A temporary file this old belongs to a writer that died; younger ones may still be written.
constexpr std::time_t kAbandonedSeconds = 3600;

struct Key {
    std::string path;
    FileStamp stamp;
    QSize box;
    int revision = 0;
    bool operator==(const Key& other) const {
        return path == other.path && stamp == other.stamp && box == other.box && revision == other.revision;
    }
};

struct Entry {
    Key key;
    int pictureFormat = QImage::Format_Invalid;
    std::string report;
    std::string picture;  // PNG bytes
};

std::int64_t Nanoseconds(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// The key names the file as the user gave it, made absolute; links are not resolved, so two
// names of one file are two entries.
std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

void PutU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

void PutU64(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

void PutBytes(std::string& out, std::string_view bytes) {
    PutU32(out, static_cast<std::uint32_t>(bytes.size()));
    out.append(bytes);
}

QByteArray Sha256(std::string_view bytes) {
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256);
}

// Reads the entry layout; every read checks the bounds first.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return position_ == bytes_.size(); }

    std::uint64_t Unsigned(int width) {
        if (!Has(width)) return 0;
        std::uint64_t value = 0;
        for (int i = 0; i < width; ++i)
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[position_ + i])) << (8 * i);
        position_ += width;
        return value;
    }
    std::string_view Raw(std::size_t length) {
        if (!Has(length)) return {};
        const std::string_view raw = bytes_.substr(position_, length);
        position_ += length;
        return raw;
    }
    std::string Bytes() {
        const auto length = Unsigned(4);
        return std::string(Raw(length));
    }

private:
    bool Has(std::size_t length) {
        if (ok_ && bytes_.size() - position_ >= length) return true;
        ok_ = false;
        return false;
    }
    std::string_view bytes_;
    std::size_t position_ = 0;
    bool ok_ = true;
};

std::string Encode(const Entry& entry) {
    std::string out(kMagic);
    PutU32(out, static_cast<std::uint32_t>(entry.key.revision));
    PutU32(out, static_cast<std::uint32_t>(entry.key.box.width()));
    PutU32(out, static_cast<std::uint32_t>(entry.key.box.height()));
    PutU64(out, entry.key.stamp.size);
    PutU64(out, static_cast<std::uint64_t>(entry.key.stamp.mtimeNs));
    PutU64(out, entry.key.stamp.inode);
    PutU64(out, static_cast<std::uint64_t>(entry.key.stamp.ctimeNs));
    PutBytes(out, entry.key.path);
    PutU32(out, static_cast<std::uint32_t>(entry.pictureFormat));
    PutBytes(out, entry.report);
    PutBytes(out, entry.picture);
    const QByteArray sum = Sha256(out);
    out.append(sum.constData(), static_cast<std::size_t>(sum.size()));
    return out;
}

// Nothing for a damaged entry: short, another magic, a failed checksum, or bytes left over.
std::optional<Entry> Decode(std::string_view bytes) {
    if (bytes.size() < kMagic.size() + kHashLength || bytes.substr(0, kMagic.size()) != kMagic) return std::nullopt;
    const std::string_view body = bytes.substr(0, bytes.size() - kHashLength);
    const QByteArray sum = Sha256(body);
    if (std::memcmp(sum.constData(), bytes.data() + body.size(), kHashLength) != 0) return std::nullopt;

    Reader in(body);
    in.Raw(kMagic.size());
    Entry entry;
    entry.key.revision = static_cast<std::int32_t>(in.Unsigned(4));
    const auto width = static_cast<std::int32_t>(in.Unsigned(4));
    const auto height = static_cast<std::int32_t>(in.Unsigned(4));
    entry.key.box = QSize(width, height);
    entry.key.stamp.size = in.Unsigned(8);
    entry.key.stamp.mtimeNs = static_cast<std::int64_t>(in.Unsigned(8));
    entry.key.stamp.inode = in.Unsigned(8);
    entry.key.stamp.ctimeNs = static_cast<std::int64_t>(in.Unsigned(8));
    entry.key.path = in.Bytes();
    entry.pictureFormat = static_cast<std::int32_t>(in.Unsigned(4));
    entry.report = in.Bytes();
    entry.picture = in.Bytes();
    if (!in.ok() || !in.atEnd()) return std::nullopt;
    if (entry.pictureFormat < QImage::Format_Invalid || entry.pictureFormat >= QImage::NImageFormats)
        return std::nullopt;
    return entry;
}

std::optional<QImage> DecodePicture(const Entry& entry) {
    if (entry.picture.empty()) return QImage();
    QImage picture;
    if (!picture.loadFromData(reinterpret_cast<const uchar*>(entry.picture.data()),
                              static_cast<int>(entry.picture.size()), "PNG"))
        return std::nullopt;
    const auto format = static_cast<QImage::Format>(entry.pictureFormat);
    if (format != QImage::Format_Invalid && picture.format() != format) picture.convertTo(format);
    return picture;
}

std::optional<std::string> EncodePicture(const QImage& picture) {
    if (picture.isNull()) return std::string();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) return std::nullopt;
    return png.toStdString();
}

// The entry's file name: the hash of the path and the box. The file's stamp and the
// revision are checked inside, so a file that changed, or a new probe, replaces its entry
// rather than leaving the old one to age out.
std::string EntryName(const std::string& absolutePath, QSize box) {
    std::string key = absolutePath;
    key.push_back('\0');
    PutU32(key, static_cast<std::uint32_t>(box.width()));
    PutU32(key, static_cast<std::uint32_t>(box.height()));
    return Sha256(key).toHex().toStdString() + std::string(kEntrySuffix);
}

bool IsEntryName(std::string_view name) {
    return name.size() == kHexLength + kEntrySuffix.size() && name.ends_with(kEntrySuffix) &&
           std::all_of(name.begin(), name.begin() + kHexLength,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// ".<entry name>.<pid>-<n>.tmp"
bool IsTempName(std::string_view name) {
    return name.size() > 1 + kHexLength + kEntrySuffix.size() && name.front() == '.' &&
           name.ends_with(kTempSuffix) && IsEntryName(name.substr(1, kHexLength + kEntrySuffix.size()));
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = other.release();
        }
        return *this;
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

std::optional<std::string> ReadAll(int fd, off_t size) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

// Makes the folder and its missing parents, each 0700 as new cache folders should be.
void MakeFolders(const fs::path& folder) {
    fs::path partial;
    for (const auto& part : folder) {
        partial /= part;
        if (part == "/" || part.empty()) continue;
        ::mkdir(partial.c_str(), 0700);
    }
}

}  // namespace

ProbeCache::ProbeCache(std::string folder, std::uint64_t maxBytes, int revision)
    : folder_(std::move(folder)), maxBytes_(maxBytes), revision_(revision) {}

std::string ProbeCache::DefaultFolder() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
        return (fs::path(cache) / "korvel").lexically_normal().string();
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return (fs::path(home) / ".cache" / "korvel").lexically_normal().string();
    return {};
}

std::optional<FileStamp> ProbeCache::StampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(st.st_size), Nanoseconds(st.st_mtim),
                     static_cast<std::uint64_t>(st.st_ino), Nanoseconds(st.st_ctim)};
}

std::string ProbeCache::EntryPath(const std::string& path, QSize thumbBox) const {
    return (fs::path(folder_) / EntryName(AbsolutePath(path), thumbBox)).string();
}

std::optional<CachedProbe> ProbeCache::Find(const std::string& path, QSize thumbBox) const {
    try {
        if (folder_.empty()) return std::nullopt;
        const auto stamp = StampOf(path);
        if (!stamp) return std::nullopt;
        const Key wanted{AbsolutePath(path), *stamp, thumbBox, revision_};
        const std::string entryPath = (fs::path(folder_) / EntryName(wanted.path, thumbBox)).string();

        // Never through a link, never blocking on something that is not a file.
        Fd fd(::open(entryPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (fd.get() < 0) return std::nullopt;
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
            st.st_size > kMaxEntryBytes)
            return std::nullopt;
        const auto bytes = ReadAll(fd.get(), st.st_size);
        if (!bytes) return std::nullopt;

        auto dropDamaged = [&] {
            // Only the file read: another process may have renamed a good entry into place since.
            struct stat now {};
            if (::lstat(entryPath.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
                ::unlink(entryPath.c_str());
            return std::nullopt;
        };
        const std::string_view read = *bytes;
        if (read.starts_with(kMagicFamily) && !read.starts_with(kMagic)) return std::nullopt;
        const auto entry = Decode(read);
        if (!entry) return dropDamaged();
        // Stale, or another file's by a hash collision: left for the next store to replace.
        if (!(entry->key == wanted)) return std::nullopt;
        auto picture = DecodePicture(*entry);
        if (!picture) return dropDamaged();

        ::futimens(fd.get(), nullptr);  // recently used: the size bound drops it last
        return CachedProbe{entry->report, std::move(*picture)};
    } catch (...) {
        return std::nullopt;
    }
}

void ProbeCache::Store(const std::string& path, QSize thumbBox, const CachedProbe& value) {
    if (const auto stamp = StampOf(path)) Store(path, thumbBox, value, *stamp);
}

void ProbeCache::Store(const std::string& path, QSize thumbBox, const CachedProbe& value,
                       const FileStamp& probedAs) {
    try {
        if (folder_.empty()) return;
        const auto stamp = StampOf(path);
        if (!stamp || !(*stamp == probedAs)) return;
        const auto picture = EncodePicture(value.picture);
        if (!picture) return;
        Entry entry{{AbsolutePath(path), *stamp, thumbBox, revision_}, value.picture.format(), value.report, *picture};
        const std::string bytes = Encode(entry);
        const std::string name = EntryName(entry.key.path, thumbBox);

        Fd dir(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.get() < 0 && errno == ENOENT) {
            MakeFolders(folder_);
            dir = Fd(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        }
        if (dir.get() < 0) {
            const int error = errno;
            return Warn("cannot create or open the folder " + folder_ + ": " + std::strerror(error));
        }
        struct stat st {};
        if (::fstat(dir.get(), &st) != 0 || st.st_uid != ::geteuid())
            return Warn("the folder " + folder_ + " belongs to another user");

        // A fresh file of our own (never an existing one, never through a link), renamed over
        // the entry: readers see the old entry or the new one, and a link planted at the entry's
        // name is replaced, not followed.
        static std::atomic<unsigned> counter{0};
        std::string temporary;
        Fd out;
        for (int attempt = 0; attempt < 10 && out.get() < 0; ++attempt) {
            temporary = "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
                        std::string(kTempSuffix);
            out = Fd(::openat(dir.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                              0600));
            if (out.get() < 0 && errno != EEXIST) break;
        }
        if (out.get() < 0) {
            const int error = errno;
            return Warn("cannot write in the folder " + folder_ + ": " + std::strerror(error));
        }
        ::fchmod(out.get(), 0600);  // whatever the umask made of it

        auto fail = [&](int error) {
            ::unlinkat(dir.get(), temporary.c_str(), 0);
            Warn("cannot write in the folder " + folder_ + ": " + std::strerror(error));
        };
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t written = ::write(out.get(), bytes.data() + done, bytes.size() - done);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return fail(written < 0 ? errno : ENOSPC);
            done += static_cast<std::size_t>(written);
        }
        if (::close(out.release()) != 0) return fail(errno);
        if (::renameat(dir.get(), temporary.c_str(), dir.get(), name.c_str()) != 0) return fail(errno);
        Trim(bytes.size());
    } catch (...) {
        // A cache that cannot store is no cache; adding goes on.
    }
}

void ProbeCache::Warn(const std::string& what) {
    if (!warned_.exchange(true)) qCWarning(lcCache).noquote() << QString::fromStdString(what) << "- probes are not cached";
}

// Counting the folder costs a pass over it, so it is counted on the first store, when the count
// plus what this process wrote since passes the bound, and every so many stores to catch up
// with what other processes wrote.
void ProbeCache::Trim(std::uint64_t written) {
    constexpr unsigned kStoresBetweenCounts = 256;
    std::lock_guard lock(trimMutex_);
    if (knownTotal_ && *knownTotal_ + written <= maxBytes_ && ++storesSinceCount_ < kStoresBetweenCounts) {
        *knownTotal_ += written;
        return;
    }
    storesSinceCount_ = 0;
    Fd dir(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return;
    const int listingFd = ::fcntl(dir.get(), F_DUPFD_CLOEXEC, 0);
    if (listingFd < 0) return;
    DIR* listing = ::fdopendir(listingFd);
    if (listing == nullptr) {
        ::close(listingFd);
        return;
    }

    struct Found {
        std::int64_t mtimeNs;
        std::uint64_t size;
        std::string name;
    };
    std::vector<Found> entries;
    std::uint64_t total = 0;
    const std::time_t now = std::time(nullptr);
    while (const dirent* item = ::readdir(listing)) {
        const std::string_view name = item->d_name;
        const bool isEntry = IsEntryName(name);
        if (!isEntry && !IsTempName(name)) continue;  // not ours: neither counted nor removed
        struct stat st {};
        if (::fstatat(dir.get(), item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!isEntry && now - st.st_mtim.tv_sec > kAbandonedSeconds) {
            ::unlinkat(dir.get(), item->d_name, 0);
            continue;
        }
        if (!S_ISREG(st.st_mode)) continue;
        total += static_cast<std::uint64_t>(st.st_size);
        if (isEntry) entries.push_back({Nanoseconds(st.st_mtim), static_cast<std::uint64_t>(st.st_size), item->d_name});
    }
    ::closedir(listing);

    if (total > maxBytes_) {
        const std::uint64_t goal = maxBytes_ / 10 * 9;
        std::sort(entries.begin(), entries.end(),
                  [](const Found& a, const Found& b) { return a.mtimeNs < b.mtimeNs; });
        for (const Found& found : entries) {
            if (total <= goal) break;
            // Another process may have removed or replaced it already; either way it is gone.
            ::unlinkat(dir.get(), found.name.c_str(), 0);
            total -= found.size;
        }
    }
    knownTotal_ = total;
}

}  // namespace korvel::probe
