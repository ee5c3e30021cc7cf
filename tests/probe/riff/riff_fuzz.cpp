// Feeds arbitrary bytes through the AVI delay reader. The bytes go into an anonymous in-memory
// file opened by its /proc path, so the reader runs exactly as on a file from disk.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "player/probe/avi_delay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int fd = ::memfd_create("korvel-riff-fuzz", MFD_CLOEXEC);
    if (fd < 0) std::abort();
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();

    korvel::probe::clsAVIDelay avi;
    if (avi.OpenFile("/proc/self/fd/" + std::to_string(fd))) {
        for (std::int32_t i = 0; i < avi.StreamCount(); ++i) {
            const std::int32_t delay = avi.StreamDelay(i);
            if (delay < -2) std::abort();  // a delay is never below the two markers
            (void)avi.StreamIsAudio(i);
        }
    }
    return 0;
}
