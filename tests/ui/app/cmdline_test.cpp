/*
 * Runs argument lists through parse_command_line and checks the CommandLine that comes back: its
 * outcome, its message and the launch request. The same result then goes to command_line_answer
 * and command_line_exit_code, which must agree with the outcome. The cases pin down a
 * left-to-right reading, in which the first argument that means an error, help or version settles
 * the result and later ones no longer count. Expected session paths depend on the working
 * directory of the test process, while usage_text is checked line by line.
 */
#include "ui/app/cmdline.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/fs.h"

namespace miravel {
namespace {

using Outcome = CommandLine::Outcome;

// Plain joining, with no normalising and no look at the disk, so an expected path need not exist.
std::string cwd_path(const std::string& name) { return current_directory() + "/" + name; }

// getline drops the line ends and yields no extra empty line for a final newline, so a trailing
// newline in the text does not show in the result.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream ss(text);
    for (std::string line; std::getline(ss, line);) lines.push_back(line);
    return lines;
}

// An option that needs a value takes the next argument whatever it looks like: "--tipo --ajuda" is
// an unknown kind, and "--tema --ajuda" runs the program instead of showing help. A value is
// missing only when the arguments end.
TEST(CommandLine, ErrorsAnswersAndExitCodes) {
    struct Case {
        std::vector<std::string> args;
        Outcome outcome;
        std::string message;
    } cases[] = {
        {{"--tema"}, Outcome::Error, "Falta o valor de --tema."},
        {{"--tipo"}, Outcome::Error, "Falta o valor de --tipo."},
        {{"a", "--screenshot"}, Outcome::Error, "Falta o valor de --screenshot."},
        {{"--tipo", "Texto"}, Outcome::Error, "Tipo desconhecido: Texto"},
        {{"--tipo", "--ajuda"}, Outcome::Error, "Tipo desconhecido: --ajuda"},
        {{"--tipo", "\xff"}, Outcome::Error, "Tipo desconhecido: \xEF\xBF\xBD"},
        {{"--x"}, Outcome::Error, "Opção desconhecida: --x"},
        {{"--"}, Outcome::Error, "Opção desconhecida: --"},
        {{"--bogus", "--ajuda"}, Outcome::Error, "Opção desconhecida: --bogus"},
        {{"--ajuda", "--bogus"}, Outcome::Help, ""},
        {{"--help"}, Outcome::Help, ""},
        {{"--tipo", "pastas", "--versao", "--x"}, Outcome::Version, ""},
        {{"--version"}, Outcome::Version, ""},
        {{"--tema", "--ajuda"}, Outcome::Run, ""},
    };
    for (const auto& c : cases) {
        CommandLine cl = parse_command_line(c.args);
        // Stops the test on a mismatch, because the switch below picks its checks by the expected
        // outcome. Each row has at least one argument, which front() needs.
        ASSERT_EQ(cl.outcome, c.outcome) << c.args.front();
        EXPECT_EQ(cl.message, c.message);
        switch (c.outcome) {
            case Outcome::Error:
                // The usage text has no newline of its own at the end, so the answer adds one.
                EXPECT_EQ(command_line_answer(cl), c.message + "\n\n" + usage_text() + "\n");
                EXPECT_EQ(command_line_exit_code(cl), 2);
                break;
            case Outcome::Help:
                EXPECT_EQ(command_line_answer(cl), usage_text() + "\n");
                EXPECT_EQ(command_line_exit_code(cl), 0);
                break;
            case Outcome::Version:
                EXPECT_EQ(command_line_answer(cl), "Miravel 0.1.0\n");
                EXPECT_EQ(command_line_exit_code(cl), 0);
                break;
            case Outcome::Run:
                EXPECT_EQ(command_line_exit_code(cl), 0);
                break;
        }
    }
}

TEST(CommandLine, ThemeAndScreenshotOptions) {
    CommandLine none = parse_command_line({});
    EXPECT_EQ(none.outcome, Outcome::Run);
    EXPECT_FALSE(none.request.launch);
    EXPECT_FALSE(none.request.screenshot);
    EXPECT_FALSE(none.request.theme);

    // Only the exact word "escuro" gives true here. Another word, even "Escuro", gives false and
    // no error.
    EXPECT_EQ(parse_command_line({"--tema", "--ajuda"}).request.theme, false);
    EXPECT_EQ(parse_command_line({"--tema", "escuro"}).request.theme, true);
    EXPECT_EQ(parse_command_line({"--tema", "Escuro"}).request.theme, false);
    EXPECT_EQ(parse_command_line({"--tema", "escuro", "--tema", "claro"}).request.theme, false);

    CommandLine shot = parse_command_line({"--screenshot", "fotos/a.png", "--screenshot", "rel/out.png"});
    EXPECT_EQ(shot.request.screenshot, "rel/out.png");  // the later wins, kept as typed
    // Both file names were used up as option values, so no path is left to open a session with.
    EXPECT_FALSE(shot.request.launch);
}

// The kind fixes the number of path slots: one for editar, three for the merges, two for the
// others here. Missing paths become empty strings. For editar and mesclar-texto the next path is
// the output, so "editar a b c" gives path a, output b, and c is dropped.
TEST(CommandLine, KindSlotsAndOutput) {
    struct Case {
        std::vector<std::string> args;
        SessionKind kind;
        std::vector<std::string> paths;
        std::string output;
    } cases[] = {
        {{"--tipo", "editar", "a", "b", "c"}, SessionKind::TextEdit, {cwd_path("a")}, cwd_path("b")},
        {{"--tipo", "mesclar-texto", "a", "b", "c", "d"},
         SessionKind::TextMerge,
         {cwd_path("a"), cwd_path("b"), cwd_path("c")},
         cwd_path("d")},
        {{"--tipo", "pastas"}, SessionKind::Folder, {"", ""}, ""},
        {{"a", "--tipo", "texto", "/x/b"}, SessionKind::Text, {cwd_path("a"), "/x/b"}, ""},
        {{"--tipo", "texto", "", "-b"}, SessionKind::Text, {"", cwd_path("-b")}, ""},
        {{"--tipo", "imagem", "--tipo", "sincronizar", "p"}, SessionKind::FolderSync, {cwd_path("p"), ""}, ""},
        {{"--tipo", "mesclar-pastas", "l"}, SessionKind::FolderMerge, {cwd_path("l"), "", ""}, ""},
        {{"--tipo", "binario", "a", "b"}, SessionKind::Hex, {cwd_path("a"), cwd_path("b")}, ""},
        {{"--tipo", "tabela"}, SessionKind::Table, {"", ""}, ""},
    };
    for (const auto& c : cases) {
        CommandLine cl = parse_command_line(c.args);
        ASSERT_EQ(cl.outcome, Outcome::Run);
        // Must hold before the dereference below.
        ASSERT_TRUE(cl.request.launch) << c.args[1];
        const Session& s = *cl.request.launch;
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.paths, c.paths);
        EXPECT_EQ(s.output, c.output);
        EXPECT_TRUE(s.name.empty());
        // Parsing sets only the kind, the paths and the output; these settings stay unset.
        EXPECT_FALSE(s.folder || s.text || s.sync_mode);
    }
}

// Without --tipo the number of paths matters: two that do not exist give a text comparison, a
// single one the editor. Options between paths do not disturb their order.
TEST(CommandLine, PathsWithoutKindAreDetected) {
    // Neither path exists: no folder, no picture or table extension.
    CommandLine cl = parse_command_line({"nao-existe-1", "--tema", "escuro", "nao-existe-2"});
    ASSERT_TRUE(cl.request.launch);
    EXPECT_EQ(cl.request.launch->kind, SessionKind::Text);
    EXPECT_EQ(cl.request.launch->paths, (std::vector<std::string>{cwd_path("nao-existe-1"), cwd_path("nao-existe-2")}));
    EXPECT_EQ(cl.request.theme, true);

    // A single dash does not make an option: "-x" is a path, whereas "--x" is refused.
    CommandLine one = parse_command_line({"-x"});
    ASSERT_TRUE(one.request.launch);
    EXPECT_EQ(one.request.launch->kind, SessionKind::TextEdit);
    EXPECT_EQ(one.request.launch->paths, std::vector<std::string>{cwd_path("-x")});
}

// A path that is not UTF-8 could only be kept under a look-alike name, which
// may be another file: it is refused when read, as typed, and opens nothing.
TEST(CommandLine, PathsThatAreNotTextAreRefused) {
    // In UTF-8 the byte E9 must be followed by continuation bytes. A dot follows instead, so the
    // message shows one replacement character, EF BF BD, in its place.
    const std::string bad = "pedido\xe9.txt";
    const std::string message = "Caminho com caracteres inválidos (não é UTF-8): pedido\xef\xbf\xbd.txt";
    struct Case {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"par de textos", {bad, "f.txt"}},
        {"par de pastas", {"/tmp", bad}},
        {"saída da mesclagem", {"a.txt", "b.txt", "c.txt", bad}},
        {"--tipo com saída", {"--tipo", "mesclar-texto", "a", "b", "c", bad}},
        {"--tipo tabela", {"--tipo", "tabela", bad, "b.csv"}},
        {"antes de --ajuda", {bad, "--ajuda"}},
    };
    for (const Case& c : cases) {
        CommandLine cl = parse_command_line(c.args);
        ASSERT_EQ(cl.outcome, Outcome::Error) << c.what;
        EXPECT_EQ(cl.message, message) << c.what;
        // Holds even where the bad path is the fourth one, the output, and the three before it are
        // fine.
        EXPECT_FALSE(cl.request.launch) << c.what;
        EXPECT_EQ(command_line_answer(cl), message + "\n\n" + usage_text() + "\n");
        EXPECT_EQ(command_line_exit_code(cl), 2);
    }
    // An absolute path is named whole; "--ajuda" read first still wins.
    EXPECT_EQ(parse_command_line({"a", "/d\xff/b"}).message,
              "Caminho com caracteres inválidos (não é UTF-8): /d\xef\xbf\xbd/b");
    EXPECT_EQ(parse_command_line({"--ajuda", bad}).outcome, Outcome::Help);

    // The look-alike's own name is text and is taken as given.
    CommandLine same = parse_command_line({"--tipo", "texto", "pedido\xef\xbf\xbd.txt", "/x/f.txt"});
    ASSERT_TRUE(same.request.launch);
    // The refusal must therefore rest on invalid bytes, not on finding the replacement character
    // in a path.
    EXPECT_EQ(same.request.launch->paths, (std::vector<std::string>{cwd_path("pedido\xef\xbf\xbd.txt"), "/x/f.txt"}));
}

TEST(CommandLine, UsageTextLayout) {
    const std::string& usage = usage_text();
    EXPECT_NE(usage.back(), '\n');
    auto lines = lines_of(usage);
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[0], "Miravel - comparação, mesclagem e sincronização de arquivos e pastas");
    // Descriptions start at column 41: 9 + 32 characters here, 30 + 11 on the next line. The
    // three-way form is 45 characters long, already past that column, and is followed by three
    // spaces.
    EXPECT_EQ(lines[3], "  Miravel" + std::string(32, ' ') + "abre a tela inicial");
    EXPECT_EQ(lines[4], "  Miravel <esquerda> <direita>" + std::string(11, ' ') + "compara arquivos ou pastas");
    EXPECT_EQ(lines[5], "  Miravel <esquerda> <base> <direita> [saída]" + std::string(3, ' ') + "mesclagem em três vias");
    EXPECT_EQ(lines[8],
              "Tipos: pastas, mesclar-pastas, sincronizar, texto, mesclar-texto, binario, tabela, imagem, editar");
    for (int i : {1, 7, 9}) EXPECT_TRUE(lines[static_cast<std::size_t>(i)].empty());
    const char* descriptions[] = {"tema desta execução", "salva uma imagem da janela e encerra (para testes)",
                                  "mostra a versão", "mostra esta ajuda"};
    for (int i = 0; i < 4; ++i) {
        // The four options are the last lines, 11 to 14 of 0 to 14.
        const std::string& line = lines[static_cast<std::size_t>(11 + i)];
        EXPECT_EQ(line.substr(27), descriptions[i]) << line;  // options are ASCII, so bytes = characters
        // With the check above, this puts the start of the description exactly at column 27.
        EXPECT_EQ(line[26], ' ');
    }
}

}  // namespace
}  // namespace miravel
