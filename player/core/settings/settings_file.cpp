/*
 * Loads the settings record from disk and saves it back. Reading streams the open file through a
 * buffer into ParseSettings and yields a record only when the parse succeeded and no read failed;
 * otherwise LoadSettingsFile takes the defaults and tries to write them to the same path at once.
 * Writing first asks the formatter whether the values can be stored, then hands the whole text to
 * the atomic writer.
 */
#include "player/core/settings/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "player/core/settings/settings_formatter.h"
#include "player/core/settings/settings_parser.h"

namespace korvel::core {
namespace {

// Buffered bytes of an open file; a read error ends the input and is remembered, so a
// half-read file is never taken for a short one that happened to parse.
class FileSource final : public ByteSource {
public:
    explicit FileSource(int fd) : fd_(fd) {}
    int Next() override {
        const int c = Peek();
        if (c != kEndOfInput) ++pos_;
        return c;
    }
    int Peek() override {
        if (pos_ == size_ && !Fill()) return kEndOfInput;
        // Where char is signed, a byte of 0xFF would come out as -1 without this cast and be taken
        // for the end of input.
        return static_cast<unsigned char>(buffer_[pos_]);
    }
    bool failed() const { return failed_; }

private:
    bool Fill() {
        // End and error both stick: no further read is tried, and pos_ stays equal to size_, so
        // Peek goes on reporting the end.
        if (ended_) return false;
        ssize_t got;
        // A signal can interrupt the read before a byte arrives; that is no failure, so the read
        // is repeated.
        do got = ::read(fd_, buffer_, sizeof buffer_);
        while (got < 0 && errno == EINTR);
        if (got <= 0) {
            ended_ = true;
            failed_ = got < 0;
            return false;
        }
        pos_ = 0;
        size_ = static_cast<std::size_t>(got);
        return true;
    }

    int fd_;
    char buffer_[16384];
    std::size_t pos_ = 0;
    std::size_t size_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};

// True for an empty string too, as nothing is found in it.
bool IsBlankOnly(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

std::optional<Settings> ReadSettingsFile(const std::filesystem::path& file) {
    // O_NONBLOCK: a fifo or device under the settings name must not hang the start-up.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<Settings> settings;
    // Tests the open descriptor, not the path, so the file checked is the very one that is read.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        FileSource source(fd);
        settings = ParseSettings(source);
        if (source.failed()) settings.reset();
    }
    ::close(fd);
    return settings;
}

LoadedSettings LoadSettingsFile(const std::filesystem::path& file, const SettingsDefaults& defaults) {
    if (std::optional<Settings> read = ReadSettingsFile(file)) {
        if (IsBlankOnly(read->DefaultFolder)) read->DefaultFolder = defaults.desktopFolder;
        return {std::move(*read), SettingsOrigin::Loaded, std::nullopt};
    }
    LoadedSettings rebuilt{DefaultSettings(defaults), SettingsOrigin::Rebuilt, std::nullopt};
    rebuilt.rebuildError = WriteSettingsFile(file, rebuilt.settings);
    return rebuilt;
}

std::optional<sys::FileError> WriteSettingsFile(const std::filesystem::path& file, const Settings& settings) {
    if (const auto field = FirstUnstorableField(settings)) {
        return sys::FileError{std::make_error_code(std::errc::invalid_argument),
                         "cannot save " + file.string() + ": the value of " + std::string(*field) +
                             " cannot be stored in a settings line"};
    }
    return sys::WriteFileAtomically(file, FormatSettings(settings));
}

}  // namespace korvel::core
