/*
 * Builds one DiscDrive for each name in the kernel's cdrom list, working from text read out of
 * /proc and from calls on the device node. The parsers take their text or bytes as arguments, so
 * they run without a drive, except that MountPointOf also looks up the device node. An unreadable
 * /proc file reads as empty text, which leads to no drives or no mount point, not to an error.
 */
#include "platform/system/disc_drives.h"

#include <fcntl.h>
#include <climits>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace korvel::sys {

namespace {

std::string readText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// Three octal digits make one byte: "\134" gives 1*64 + 3*8 + 4 = 92, a backslash. A backslash
// without three octal digits after it is copied unchanged.
std::string unescapeOctal(const std::string& text) {
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && octal(text[i + 1]) && octal(text[i + 2]) && octal(text[i + 3])) {
            out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Closes the descriptor whichever way the reading ends.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

std::optional<std::string> labelOfDisc(const std::string& device) {
    // Non-blocking: an empty or closing tray answers at once instead of waiting for a disc.
    const Descriptor disc{::open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (disc.fd < 0) return std::nullopt;
    if (::ioctl(disc.fd, CDROM_DRIVE_STATUS, CDSL_CURRENT) != CDS_DISC_OK) return std::nullopt;
    // Asked before the sector read, because audio tracks hold no data sectors: the read would fail
    // and the disc would count as absent.
    if (::ioctl(disc.fd, CDROM_DISC_STATUS) == CDS_AUDIO) return std::string("Audio CD");
    std::string sector(2048, '\0');
    if (::pread(disc.fd, sector.data(), sector.size(), 16 * 2048) != static_cast<ssize_t>(sector.size()))
        return std::nullopt;
    // A data disc without an ISO 9660 descriptor (UDF only) is readable, without a label.
    return VolumeLabelOfDescriptor(sector).value_or("");
}

}  // namespace

std::vector<std::string> DriveNamesOfCdromInfo(const std::string& infoText) {
    std::istringstream lines(infoText);
    for (std::string line; std::getline(lines, line);) {
        constexpr std::string_view kField = "drive name:";
        if (line.compare(0, kField.size(), kField) != 0) continue;
        std::vector<std::string> names = words(line.substr(kField.size()));
        // "drive name: sr1 sr0" becomes sr0, sr1.
        std::reverse(names.begin(), names.end());
        return names;
    }
    return {};
}

std::optional<std::string> VolumeLabelOfDescriptor(const std::string& sector) {
    // Type 1, "CD001", version 1; the volume identifier is bytes 40 to 71, padded with spaces.
    if (sector.size() < 72 || sector[0] != 1 || sector.compare(1, 5, "CD001") != 0) return std::nullopt;
    std::string label = sector.substr(40, 32);
    // The length 2 is needed: without it the string would end at the NUL and only spaces would be
    // trimmed. A label of nothing but padding becomes "", which still means a valid descriptor.
    const auto end = label.find_last_not_of(std::string(" \0", 2));
    label.erase(end == std::string::npos ? 0 : end + 1);
    return label;
}

std::string MountPointOf(const std::string& mountInfoText, const std::string& device) {
    struct stat node {};
    const bool hasNode = ::stat(device.c_str(), &node) == 0 && S_ISBLK(node.st_mode);
    // The major:minor pair finds the mount even when it was made under another name for the
    // device. Without a block device it stays empty and only the name is compared.
    const std::string numbers =
        hasNode ? std::to_string(major(node.st_rdev)) + ":" + std::to_string(minor(node.st_rdev)) : "";
    std::istringstream lines(mountInfoText);
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> fields = words(line);
        // The number of optional fields before "-" varies, so the source is counted from the
        // separator: file system type, then source. The first matching line wins.
        const auto separator = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || separator == fields.end() || std::distance(separator, fields.end()) < 3) continue;
        const std::string& source = *(separator + 2);
        if (unescapeOctal(source) == device || (!numbers.empty() && fields[2] == numbers))
            return unescapeOctal(fields[4]);
    }
    return "";
}

std::vector<DiscDrive> OpticalDriveSource::drives() {
    std::vector<DiscDrive> found;
    const std::string mountInfo = readText("/proc/self/mountinfo");
    for (const std::string& name : DriveNamesOfCdromInfo(readText("/proc/sys/dev/cdrom/info"))) {
        DiscDrive drive;
        drive.root = "/dev/" + name;
        drive.label = labelOfDisc(drive.root);
        // Tests that a label is present, not that it has text, so an unlabelled data disc still
        // gets its mount point.
        if (drive.label) drive.mountPoint = MountPointOf(mountInfo, drive.root);
        found.push_back(std::move(drive));
    }
    return found;
}

}  // namespace korvel::sys
