/*
 * Translates system error numbers into the program's own error kinds, and those kinds into short
 * Portuguese texts. A failed call goes through last_os_error, which reads errno and hands it to
 * from_errno; that picks the kind with the first switch and keeps the number beside it. The second
 * switch is separate and works from the kind alone, so it also serves errors that did not come
 * from errno. A new kind needs a text in the second switch, and a case in the first if an error
 * number stands for it.
 */
#include "platform/io_error.h"

#include <cerrno>

namespace miravel {

// The number is kept because the kind alone can't give it back: several numbers share one kind.
// The last member starts empty.
IoError IoError::from_errno(int err) { return IoError{io_error_kind_for_errno(err), err, {}}; }

IoErrorKind io_error_kind_for_errno(int err) {
    switch (err) {
        case ENOENT: return IoErrorKind::NotFound;
        // EACCES is a refusal by permission bits, EPERM an operation the caller may not do at all;
        // both end up as the same kind.
        case EACCES:
        case EPERM: return IoErrorKind::PermissionDenied;
        case EEXIST: return IoErrorKind::AlreadyExists;
        case ENOTDIR: return IoErrorKind::NotADirectory;
        case EISDIR: return IoErrorKind::IsADirectory;
        case ENOTEMPTY: return IoErrorKind::DirectoryNotEmpty;
        case EROFS: return IoErrorKind::ReadOnlyFilesystem;
        case ENOSPC: return IoErrorKind::StorageFull;
        case EBUSY: return IoErrorKind::ResourceBusy;
        case EINTR: return IoErrorKind::Interrupted;
        case ECONNREFUSED: return IoErrorKind::ConnectionRefused;
        case ECONNRESET: return IoErrorKind::ConnectionReset;
        case EHOSTUNREACH: return IoErrorKind::HostUnreachable;
        case ENETUNREACH: return IoErrorKind::NetworkUnreachable;
        case ECONNABORTED: return IoErrorKind::ConnectionAborted;
        case ENOTCONN: return IoErrorKind::NotConnected;
        case EADDRINUSE: return IoErrorKind::AddrInUse;
        case EADDRNOTAVAIL: return IoErrorKind::AddrNotAvailable;
        case ENETDOWN: return IoErrorKind::NetworkDown;
        case EPIPE: return IoErrorKind::BrokenPipe;
        // On Linux EWOULDBLOCK has the same value, so a case of its own would not compile.
        case EAGAIN: return IoErrorKind::WouldBlock;
        // ParentBelow::open also uses this number for a path with too few folder names.
        case EINVAL: return IoErrorKind::InvalidInput;
        case ETIMEDOUT: return IoErrorKind::TimedOut;
        case ESPIPE: return IoErrorKind::NotSeekable;
        case EDQUOT: return IoErrorKind::QuotaExceeded;
        // Writes past a file-size limit arrive here once SIGXFSZ is ignored, as
        // OutputFile::create_new arranges.
        case EFBIG: return IoErrorKind::FileTooLarge;
        case ETXTBSY: return IoErrorKind::ExecutableFileBusy;
        case EDEADLK: return IoErrorKind::Deadlock;
        // rename gives this when source and target are on different file systems.
        case EXDEV: return IoErrorKind::CrossesDevices;
        case EMLINK: return IoErrorKind::TooManyLinks;
        case ENAMETOOLONG: return IoErrorKind::InvalidFilename;
        case E2BIG: return IoErrorKind::ArgumentListTooLong;
        case ENOSYS:
        // ENOTSUP is the same number on Linux and is covered by this case.
        case EOPNOTSUPP: return IoErrorKind::Unsupported;
        case ENOMEM: return IoErrorKind::OutOfMemory;
        case EINPROGRESS: return IoErrorKind::InProgress;
        // EMFILE is the limit of this process, ENFILE that of the whole system.
        case EMFILE:
        case ENFILE: return IoErrorKind::TooManyOpenFiles;
        case EIO: return IoErrorKind::InputOutput;
        // Numbers without a case still give a valid error, and from_errno keeps the number itself.
        default: return IoErrorKind::Uncategorized;
    }
}

// The texts are string literals, so the pointer stays valid and must not be freed.
const char* io_error_kind_description(IoErrorKind kind) {
    switch (kind) {
        case IoErrorKind::NotFound: return "não encontrado";
        case IoErrorKind::PermissionDenied: return "permissão negada";
        case IoErrorKind::AlreadyExists: return "já existe";
        case IoErrorKind::NotADirectory: return "não é uma pasta";
        case IoErrorKind::IsADirectory: return "é uma pasta";
        case IoErrorKind::DirectoryNotEmpty: return "pasta não vazia";
        case IoErrorKind::ReadOnlyFilesystem: return "sistema de arquivos somente leitura";
        case IoErrorKind::StorageFull: return "sem espaço";
        case IoErrorKind::ResourceBusy: return "recurso ocupado";
        case IoErrorKind::Interrupted: return "interrompido";
        // No error number leads to this kind; the same holds for InvalidData, WriteZero and Other,
        // which code sets directly.
        case IoErrorKind::UnexpectedEof: return "fim de arquivo inesperado";
        case IoErrorKind::ConnectionRefused: return "conexão recusada";
        case IoErrorKind::ConnectionReset: return "conexão reiniciada";
        case IoErrorKind::HostUnreachable: return "computador inacessível";
        case IoErrorKind::NetworkUnreachable: return "rede inacessível";
        case IoErrorKind::ConnectionAborted: return "conexão abortada";
        case IoErrorKind::NotConnected: return "não conectado";
        case IoErrorKind::AddrInUse: return "endereço em uso";
        case IoErrorKind::AddrNotAvailable: return "endereço indisponível";
        case IoErrorKind::NetworkDown: return "rede fora do ar";
        case IoErrorKind::BrokenPipe: return "canal interrompido";
        case IoErrorKind::WouldBlock: return "a operação bloquearia";
        case IoErrorKind::InvalidInput: return "parâmetro inválido";
        case IoErrorKind::InvalidData: return "dados inválidos";
        case IoErrorKind::TimedOut: return "tempo esgotado";
        case IoErrorKind::WriteZero: return "nada pôde ser gravado";
        case IoErrorKind::NotSeekable: return "posicionamento impossível";
        case IoErrorKind::QuotaExceeded: return "cota de disco excedida";
        case IoErrorKind::FileTooLarge: return "arquivo grande demais";
        case IoErrorKind::ExecutableFileBusy: return "executável em uso";
        case IoErrorKind::Deadlock: return "impasse de recursos";
        case IoErrorKind::CrossesDevices: return "o destino está em outro disco";
        case IoErrorKind::TooManyLinks: return "ligações demais";
        case IoErrorKind::InvalidFilename: return "nome de arquivo inválido";
        case IoErrorKind::ArgumentListTooLong: return "lista de argumentos longa demais";
        case IoErrorKind::Unsupported: return "operação não suportada";
        case IoErrorKind::OutOfMemory: return "memória insuficiente";
        case IoErrorKind::InProgress: return "operação em andamento";
        case IoErrorKind::TooManyOpenFiles: return "arquivos abertos demais";
        case IoErrorKind::InputOutput: return "erro de entrada e saída";
        case IoErrorKind::Other: return "outro erro";
        case IoErrorKind::Uncategorized: return "erro não classificado";
    }
    // The switch has no default, so compilers can warn about a kind without a text. This line
    // serves values outside the named kinds.
    return "erro desconhecido";
}

}  // namespace miravel

namespace miravel {
// Call it straight after the failed call, since a later one, even close, may overwrite errno. The
// Err wrapper lets functions with different IoResult types return it directly.
Err<IoError> last_os_error() { return Err<IoError>{IoError::from_errno(errno)}; }
}  // namespace miravel
