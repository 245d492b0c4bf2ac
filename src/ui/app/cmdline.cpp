/*
 * Turns the program's arguments into a CommandLine, which is either a request to run the window or
 * an answer to print before ending. parse_command_line reads from left to right and returns at the
 * first help, version or faulty argument; otherwise it gathers paths and options into a
 * StartupRequest. command_line_answer and command_line_exit_code then turn that result into text
 * and a status, and nothing is printed here.
 */
#include "ui/app/cmdline.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "engine/utf8.h"
#include "platform/path.h"
#include "ui/core/sessions.h"

namespace miravel {

namespace {

struct KindWord {
    const char* word;
    SessionKind kind;
};

// The words accepted after --tipo, matched exactly. usage_text lists them by hand, so a new entry
// has to be added there too.
constexpr KindWord kKindWords[] = {
    {"pastas", SessionKind::Folder},       {"mesclar-pastas", SessionKind::FolderMerge},
    {"sincronizar", SessionKind::FolderSync}, {"texto", SessionKind::Text},
    {"mesclar-texto", SessionKind::TextMerge}, {"binario", SessionKind::Hex},
    {"tabela", SessionKind::Table},        {"imagem", SessionKind::Picture},
    {"editar", SessionKind::TextEdit},
};

CommandLine error(std::string message) {
    CommandLine cl;
    cl.outcome = CommandLine::Outcome::Error;
    cl.message = std::move(message);
    return cl;
}

CommandLine answer(CommandLine::Outcome outcome) {
    CommandLine cl;
    cl.outcome = outcome;
    return cl;
}

// An empty argument stays empty, so it can hold a place: --tipo texto "" b.txt leaves the first
// path blank and fills the second.
std::string absolute_path(const std::string& arg) {
    if (arg.empty()) return arg;
    return path_absolute(arg);
}

}  // namespace

const std::string& usage_text() {
    static const std::string text =
        "Miravel - comparação, mesclagem e sincronização de arquivos e pastas\n"
        "\n"
        "Uso:\n"
        "  Miravel                                abre a tela inicial\n"
        "  Miravel <esquerda> <direita>           compara arquivos ou pastas\n"
        "  Miravel <esquerda> <base> <direita> [saída]   mesclagem em três vias\n"
        "  Miravel --tipo <tipo> <caminhos...>\n"
        "\n"
        "Tipos: pastas, mesclar-pastas, sincronizar, texto, mesclar-texto, binario, tabela, imagem, editar\n"
        "\n"
        "Opções:\n"
        "  --tema claro|escuro      tema desta execução\n"
        "  --screenshot <arq.png>   salva uma imagem da janela e encerra (para testes)\n"
        "  --versao                 mostra a versão\n"
        "  --ajuda                  mostra esta ajuda";
    return text;
}

// The first deciding argument wins: "--ajuda --x" gives Help, while "--x --ajuda" gives an Error
// for --x. A repeated option keeps its last value.
CommandLine parse_command_line(const std::vector<std::string>& raw_args) {
    bool have_kind = false;
    SessionKind kind = SessionKind::Folder;
    std::vector<std::string> paths;
    StartupRequest request;

    for (std::size_t i = 0; i < raw_args.size(); ++i) {
        // The converted copy serves for comparing and for messages; paths and the screenshot name
        // are taken from the raw argument, so their bytes are not altered by the conversion.
        const std::string arg = utf8_lossy(raw_args[i]);
        if (arg == "--ajuda" || arg == "--help") return answer(CommandLine::Outcome::Help);
        if (arg == "--versao" || arg == "--version") return answer(CommandLine::Outcome::Version);
        if (arg == "--tipo" || arg == "--tema" || arg == "--screenshot") {
            if (i + 1 >= raw_args.size()) return error(fmt::format("Falta o valor de {}.", arg));
            // Steps over the value, which is taken whatever it looks like: "--screenshot --ajuda"
            // names a file and does not ask for help.
            const std::string& raw_value = raw_args[++i];
            if (arg == "--tipo") {
                const std::string word = utf8_lossy(raw_value);
                auto known = std::find_if(std::begin(kKindWords), std::end(kKindWords),
                                          [&](const KindWord& kw) { return word == kw.word; });
                if (known == std::end(kKindWords)) return error(fmt::format("Tipo desconhecido: {}", word));
                have_kind = true;
                kind = known->kind;
            } else if (arg == "--tema") {
                request.theme = utf8_lossy(raw_value) == "escuro";
            } else {
                request.screenshot = raw_value;
            }
            continue;
        }
        // Only two dashes mark an option, so "-a.txt" is a path, while a bare "--" is refused as
        // unknown.
        if (arg.size() >= 2 && arg.compare(0, 2, "--") == 0) return error(fmt::format("Opção desconhecida: {}", arg));
        // Named as typed; its absolute form too can fail, through the current folder.
        std::string path = absolute_path(raw_args[i]);
        if (auto refused = path_not_text_message(raw_args[i])) return error(std::move(*refused));
        if (auto refused = path_not_text_message(path)) return error(std::move(*refused));
        paths.push_back(std::move(path));
    }

    if (have_kind) {
        Session s = session_for_kind(kind);
        // Paths fill the kind's own places first and the next one becomes the output: with two
        // places, a b c gives a and b as paths and c as output. Places without an argument keep
        // what session_for_kind put there.
        for (std::size_t i = 0; i < paths.size() && i < s.paths.size(); ++i) s.paths[i] = paths[i];
        if (paths.size() > s.paths.size()) s.output = paths[s.paths.size()];
        request.launch = std::move(s);
    } else if (!paths.empty()) {
        // Without --tipo the paths alone decide the session; with no paths either, launch stays
        // empty.
        request.launch = session_from_paths(paths);
    }
    CommandLine cl;
    cl.request = std::move(request);
    return cl;
}

// Adds the line feed that usage_text leaves out. An error puts its message before the usage, with
// a blank line between; Run has nothing to say and gives an empty string.
std::string command_line_answer(const CommandLine& cl) {
    switch (cl.outcome) {
        case CommandLine::Outcome::Help: return usage_text() + "\n";
        case CommandLine::Outcome::Version: return fmt::format("Miravel {}\n", kVersion);
        case CommandLine::Outcome::Error: return cl.message + "\n\n" + usage_text() + "\n";
        case CommandLine::Outcome::Run: break;
    }
    return {};
}

int command_line_exit_code(const CommandLine& cl) { return cl.outcome == CommandLine::Outcome::Error ? 2 : 0; }

}  // namespace miravel
