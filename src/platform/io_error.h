#pragma once
// The I/O error value of the platform layer: a kind, the errno it came from
// (0 when it was made without one) and an optional message of its own.

#include <string>

#include "platform/result.h"

namespace miravel {

enum class IoErrorKind {
    // Kinds that have a Portuguese text of their own.
    NotFound,
    PermissionDenied,
    AlreadyExists,
    NotADirectory,
    IsADirectory,
    DirectoryNotEmpty,
    ReadOnlyFilesystem,
    StorageFull,
    ResourceBusy,
    Interrupted,
    UnexpectedEof,
    // Kinds without one.
    ConnectionRefused,
    ConnectionReset,
    HostUnreachable,
    NetworkUnreachable,
    ConnectionAborted,
    NotConnected,
    AddrInUse,
    AddrNotAvailable,
    NetworkDown,
    BrokenPipe,
    WouldBlock,
    InvalidInput,
    InvalidData,
    TimedOut,
    WriteZero,
    NotSeekable,
    QuotaExceeded,
    FileTooLarge,
    ExecutableFileBusy,
    Deadlock,
    CrossesDevices,
    TooManyLinks,
    InvalidFilename,
    ArgumentListTooLong,
    Unsupported,
    OutOfMemory,
    InProgress,
    TooManyOpenFiles,
    InputOutput,
    Other,
    Uncategorized,
};

struct IoError {
    IoErrorKind kind = IoErrorKind::Other;
    int os_code = 0;      // errno; 0 when the error was not made from one
    std::string message;  // the error's own message, if it was made with one

    static IoError from_errno(int err);
    static IoError of_kind(IoErrorKind kind) { return IoError{kind, 0, {}}; }
    static IoError with_message(IoErrorKind kind, std::string message) {
        return IoError{kind, 0, std::move(message)};
    }
};

// The kind an errno value belongs to.
IoErrorKind io_error_kind_for_errno(int err);

// The platform layer's own wording of a kind (used for bare kinds that have
// no text in the program's table).
const char* io_error_kind_description(IoErrorKind kind);

template <class T>
using IoResult = Result<T, IoError>;

// The current errno as an error value.
Err<IoError> last_os_error();

}  // namespace miravel
