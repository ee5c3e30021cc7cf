#pragma once
// The optical drives of the machine and the discs in them. The Linux source reads the kernel's
// drive list and each disc's volume label; tests give folders (and authored DVD-Video folders)
// as drives instead.

#include <optional>
#include <string>
#include <vector>

namespace korvel::sys {

struct DiscDrive {
    // The drive's root, as the engine is given it after "dvd://": the device node ("/dev/sr0").
    std::string root;
    // The volume label of a readable disc (it may be empty); none when no disc can be read.
    std::optional<std::string> label;
    // Where the disc's files can be read, "" when it is not mounted.
    std::string mountPoint;
};

class DiscDriveSource {
public:
    virtual ~DiscDriveSource() = default;
    // In the system's order; a machine without optical drives gives none.
    virtual std::vector<DiscDrive> drives() = 0;
};

// The kernel's optical drives (/proc/sys/dev/cdrom/info), each disc's label from its ISO 9660
// primary volume descriptor ("Audio CD" for a disc of audio tracks), the mount points from
// /proc/self/mountinfo. Reading never blocks on an empty drive.
class OpticalDriveSource : public DiscDriveSource {
public:
    std::vector<DiscDrive> drives() override;
};

// The drive names of /proc/sys/dev/cdrom/info's "drive name:" line ("sr0"), in its order (the
// kernel lists the newest drive first; the order is turned round so the first drive is first).
std::vector<std::string> DriveNamesOfCdromInfo(const std::string& infoText);
// The volume identifier of an ISO 9660 primary volume descriptor (the 2048 bytes of sector 16),
// trailing spaces removed; none when the bytes are no such descriptor.
std::optional<std::string> VolumeLabelOfDescriptor(const std::string& sector);
// The mount point of a device in /proc/self/mountinfo's text, "" when it is not mounted; the
// octal escapes of the mount point ("\040" for a space) are undone.
std::string MountPointOf(const std::string& mountInfoText, const std::string& device);

}  // namespace korvel::sys
