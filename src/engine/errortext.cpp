/*
 * Turns error values, counts and times into the text shown to the user. An I/O error goes through
 * a table of fixed Portuguese wordings first and falls back to less specific sources only when its
 * kind has none. Both time functions share the same route: seconds since the Unix epoch, converted
 * by local_time_at, then zero-padded fields.
 */
#include "engine/errortext.h"

#include <fmt/format.h>

#include "platform/clock.h"

namespace miravel {

namespace {

const char* kind_text(IoErrorKind kind) {
    switch (kind) {
        case IoErrorKind::NotFound: return "arquivo ou pasta não encontrado";
        case IoErrorKind::PermissionDenied: return "acesso negado (verifique as permissões)";
        case IoErrorKind::AlreadyExists: return "já existe um item com esse nome";
        case IoErrorKind::NotADirectory: return "o caminho não é uma pasta";
        case IoErrorKind::IsADirectory: return "o caminho é uma pasta, não um arquivo";
        case IoErrorKind::DirectoryNotEmpty: return "a pasta não está vazia";
        case IoErrorKind::ReadOnlyFilesystem: return "o disco está protegido contra gravação";
        case IoErrorKind::StorageFull: return "não há espaço livre no disco";
        case IoErrorKind::ResourceBusy: return "o item está em uso por outro programa";
        case IoErrorKind::Interrupted: return "operação interrompida";
        case IoErrorKind::UnexpectedEof: return "o arquivo terminou antes do esperado";
        // A write that stops here would otherwise show only a bare code.
        case IoErrorKind::QuotaExceeded: return "a cota de disco do usuário acabou";
        case IoErrorKind::FileTooLarge: return "o arquivo é grande demais para o sistema de arquivos de destino";
        default: return nullptr;
    }
}

}  // namespace

// The sources are tried from the clearest to the vaguest: the wording for the kind, the system's
// code, the error's own message, and last the general description of the kind. A null from
// kind_text means "no wording" and must not reach the std::string.
std::string describe_io_error(const IoError& error) {
    if (const char* text = kind_text(error.kind)) return text;
    if (error.os_code != 0) return fmt::format("erro do sistema (código {})", error.os_code);
    if (!error.message.empty()) return error.message;
    return io_error_kind_description(error.kind);
}

std::string format_count(std::uint64_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A dot goes in where the digits still to come, this one included, are a multiple of
        // three: with 1234567 that is at i = 1 (6 left) and i = 4 (3 left). The i > 0 test stops
        // 123 from becoming ".123".
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back('.');
        out.push_back(digits[i]);
    }
    return out;
}

std::string format_datetime(std::optional<FileTime> ticks) {
    if (!ticks) return {};
    std::int64_t since_epoch = *ticks - kUnixEpochTicks;
    std::int64_t secs = since_epoch / 10000000;
    // Division truncates towards zero, so a time before 1970 would round up: -1 tick gives 0
    // seconds with remainder -1, and becomes second -1 here.
    if (since_epoch % 10000000 < 0) --secs;  // floor division
    LocalTime t = local_time_at(secs);
    return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", t.day, t.month, t.year, t.hour, t.minute, t.second);
}

std::string clock_time_text() {
    LocalTime t = local_time_at(unix_time_now());
    return fmt::format("{:02}:{:02}:{:02}", t.hour, t.minute, t.second);
}

}  // namespace miravel
