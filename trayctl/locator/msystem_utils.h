#pragma once
// mSystemUtils and mFileVersion: the OS version record, file version texts, system error texts,
// colour translation and small text helpers, answered from this system.

#include <cstdint>
#include <string>

#include "platform/winsys/winsys.h"

namespace quillon {

// The OS version record of this thread: platform 2 (the NT family: a preemptive, protected
// system), the kernel's release as major.minor.build, and its build text as service pack.
struct OSVersionRecord {
    std::int32_t majorVersion = 0;
    std::int32_t minorVersion = 0;
    std::int32_t buildNumber = 0;
    std::int32_t platformId = 0;
    std::string servicePack;
};

namespace mSystemUtils {

OSVersionRecord& osVersion();  // per thread
// The platform's version call: false (and a zero record) when the system does not answer.
bool GetVersionEx(OSVersionRecord& record);
void LoadOSVersion();
bool IsWindowsNT();

// The file version of a library of this system, as its fixed file information's two halves.
// "shell32.dll" and "comctl32.dll" are winsys's shell and common controls (6.0: they read the
// newest record forms), "libc.so.6" (or "msvcrt.dll") the C library, "kernel32.dll" the kernel,
// "quillon.dll" or "libquillon.so" this library. Any other name has no version information.
bool FixedFileVersion(const std::string& file, std::uint32_t& mostSignificant, std::uint32_t& leastSignificant);
// "major.minor.build.revision", each a signed 16-bit number; "" without version information or
// when the most significant half is not above 0. A low part of 32768 or more raises error 6.
std::string FileVersionText(const std::string& file);
std::string FormatFileVersion(std::uint32_t mostSignificant, std::uint32_t leastSignificant);

// The system's text for an error number (an errno value here), trimmed; "" for unknown numbers.
std::string SystemErrorText(std::int32_t code);
// OLE colour -> 0x00BBGGRR: plain colours as they are, 0x800000nn the system colour nn; -1 on
// failure.
std::int32_t TranslateColor(std::int32_t oleColor);

std::string ClassNameOf(korvel::winsys::HWND hwnd);
std::string TrimAtNul(const std::string& text);
std::string TrimAtNulAndSpaces(const std::string& text);

}  // namespace mSystemUtils

// The library's module instance handle, a positive number telling this loaded copy apart.
std::int32_t moduleInstance();

}  // namespace quillon
