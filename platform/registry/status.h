#pragma once

namespace korvel::registry {

// Windows registry status codes, by number, so callers can follow "if that fails ..." rules
// written against the Windows calls.
enum class Status : long {
    Success = 0,
    NotFound = 2,            // ERROR_FILE_NOT_FOUND: key or value missing
    AccessDenied = 5,        // ERROR_ACCESS_DENIED: also a key deleted while it has subkeys
    InvalidHandle = 6,       // ERROR_INVALID_HANDLE
    InvalidParameter = 87,   // ERROR_INVALID_PARAMETER: bad path, bad value type
    NoMoreItems = 259,       // ERROR_NO_MORE_ITEMS: enumeration past the end
    CantRead = 1012,         // ERROR_CANTREAD: the store's file could not be read
    CantWrite = 1013,        // ERROR_CANTWRITE: the store's file could not be written
    RegistryCorrupt = 1015,  // ERROR_REGISTRY_CORRUPT: the file holds what the store cannot read
                             // back whole; it is kept and not written
    KeyDeleted = 1018,       // ERROR_KEY_DELETED: an open handle whose key is gone
};

constexpr long code(Status status) { return static_cast<long>(status); }

}  // namespace korvel::registry
