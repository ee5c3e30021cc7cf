// What the optical drive source reads from the kernel's files and from a disc's first
// descriptor; the texts are as the kernel writes them.

#include "platform/system/disc_drives.h"

#include <gtest/gtest.h>

namespace korvel::sys {
namespace {

TEST(DiscDrives, DriveNamesComeInTheSystemsOrder) {
    const std::string info =
        "CD-ROM information, Id: cdrom.c 3.20 2003/12/17\n\n"
        "drive name:\t\tsr1\tsr0\n"
        "drive speed:\t\t24\t48\n"
        "Can play audio:\t\t1\t1\n";
    EXPECT_EQ(DriveNamesOfCdromInfo(info), (std::vector<std::string>{"sr0", "sr1"}));
    EXPECT_EQ(DriveNamesOfCdromInfo("CD-ROM information, Id: cdrom.c 3.20 2003/12/17\n\ndrive name:\t\t\n"),
              std::vector<std::string>{});
    EXPECT_EQ(DriveNamesOfCdromInfo(""), std::vector<std::string>{});
}

TEST(DiscDrives, VolumeLabelOfThePrimaryDescriptor) {
    std::string sector(2048, '\0');
    sector[0] = 1;
    sector.replace(1, 5, "CD001");
    sector[6] = 1;
    sector.replace(40, 32, std::string("HOLIDAY (2019)") + std::string(18, ' '));
    EXPECT_EQ(VolumeLabelOfDescriptor(sector), "HOLIDAY (2019)");
    sector.replace(40, 32, std::string(32, ' '));
    EXPECT_EQ(VolumeLabelOfDescriptor(sector), "");  // readable, no label
    std::string other = sector;
    other[0] = 2;  // a supplementary descriptor
    EXPECT_FALSE(VolumeLabelOfDescriptor(other));
    other = sector;
    other.replace(1, 5, "BEA01");
    EXPECT_FALSE(VolumeLabelOfDescriptor(other));
    EXPECT_FALSE(VolumeLabelOfDescriptor(std::string(40, '\0')));
}

TEST(DiscDrives, MountPointOfADevice) {
    const std::string mounts =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "98 22 11:0 / /media/user/MY\\040DISC ro,nosuid shared:50 - udf /dev/sr0 ro,uid=1000\n"
        "99 22 11:1 / /mnt/other ro - iso9660 /dev/sr1 ro\n";
    EXPECT_EQ(MountPointOf(mounts, "/dev/sr0"), "/media/user/MY DISC");
    EXPECT_EQ(MountPointOf(mounts, "/dev/sr1"), "/mnt/other");
    EXPECT_EQ(MountPointOf(mounts, "/dev/sr2"), "");
    EXPECT_EQ(MountPointOf("garbage line\n\n", "/dev/sr0"), "");
}

TEST(DiscDrives, TheMachinesDrivesAreListedWithoutBlocking) {
    // Whatever this machine has (often nothing): every drive is a device node, and listing returns.
    OpticalDriveSource source;
    for (const DiscDrive& drive : source.drives()) {
        EXPECT_EQ(drive.root.rfind("/dev/", 0), 0u) << drive.root;
        if (!drive.label) EXPECT_EQ(drive.mountPoint, "");
    }
}

}  // namespace
}  // namespace korvel::sys
