/*
 * Pins down the JSON form of the settings: the exact bytes written, the variants accepted when
 * reading, and the input that is refused. Records may be read as objects or as positional arrays,
 * unknown keys are skipped, and missing fields keep their defaults, except that a session needs a
 * kind. Most reading tests go through read_ok, or through one_session, which wraps a session in a
 * config. One test also measures the memory used while reading, with the counters of alloc_peak.
 */
#include "settings/config_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "settings/alloc_peak.h"

namespace miravel {
namespace {

// Records a refusal as a test failure and then hands back a default Config, so the caller can go
// on. EXPECT is used because ASSERT needs a function that returns void.
Config read_ok(std::string_view text) {
    auto r = read_config_json(text);
    EXPECT_TRUE(r.ok()) << "refused: " << text << "\n" << (r.ok() ? "" : r.error());
    return r.ok() ? *r : Config{};
}

// Puts the text in as the one entry of "recent" and reads the whole config. The empty check keeps
// a refused text from indexing an empty list, since read_ok then returns a Config without
// sessions.
Session one_session(std::string_view session_json) {
    Config c = read_ok(std::string("{\"recent\": [") + std::string(session_json) + "]}");
    EXPECT_EQ(c.recent.size(), 1u);
    return c.recent.empty() ? Session{} : c.recent[0];
}

// Compares the full text, so key order, the two-space indent, empty lists on one line and the
// missing final newline are all fixed.
TEST(ConfigJsonWrite, DefaultConfigBytes) {
    EXPECT_EQ(write_config_json(Config{}),
              "{\n"
              "  \"dark\": false,\n"
              "  \"zoom\": 1.0,\n"
              "  \"use_trash\": true,\n"
              "  \"sessions\": [],\n"
              "  \"recent\": []\n"
              "}");
}

TEST(ConfigJsonWrite, NestedRecordsLayoutAndEscapes) {
    Options folder;
    folder.tolerance_secs = -3;
    folder.content_mode = ContentMode::Rules;
    folder.filters = "*.txt;-*.bak";
    folder.text_rules.alignment = Alignment::Myers;
    Session s;
    s.name = "Relatório \"mensal\"";
    s.kind = SessionKind::FolderSync;
    s.paths = {"C:\\dados\\a", "linha\nnova\ttab\x01"};
    s.folder = folder;
    s.sync_mode = SyncMode::MirrorRight;
    Config c;
    c.dark = true;
    // Zoom is a float, so widening it to double before printing would give 1.2000000476837158
    // instead of 1.2.
    c.zoom = 1.2f;
    c.use_trash = false;
    c.sessions = {s};

    EXPECT_EQ(write_config_json(c),
              "{\n"
              "  \"dark\": true,\n"
              "  \"zoom\": 1.2,\n"
              "  \"use_trash\": false,\n"
              "  \"sessions\": [\n"
              "    {\n"
              "      \"name\": \"Relatório \\\"mensal\\\"\",\n"
              "      \"kind\": \"FolderSync\",\n"
              "      \"paths\": [\n"
              "        \"C:\\\\dados\\\\a\",\n"
              "        \"linha\\nnova\\ttab\\u0001\"\n"
              "      ],\n"
              "      \"output\": \"\",\n"
              "      \"folder\": {\n"
              "        \"compare_size\": true,\n"
              "        \"compare_time\": true,\n"
              "        \"tolerance_secs\": -3,\n"
              "        \"ignore_dst\": false,\n"
              "        \"ignore_timezone\": false,\n"
              "        \"compare_case\": false,\n"
              "        \"compare_content\": false,\n"
              "        \"content_mode\": \"Rules\",\n"
              "        \"content_overrides\": true,\n"
              "        \"filters\": \"*.txt;-*.bak\",\n"
              "        \"text_rules\": {\n"
              "          \"leading_ws\": true,\n"
              "          \"embedded_ws\": true,\n"
              "          \"trailing_ws\": true,\n"
              "          \"case\": true,\n"
              "          \"line_endings\": false,\n"
              "          \"orphan_lines_always\": false,\n"
              "          \"alignment\": \"Myers\"\n"
              "        }\n"
              "      },\n"
              "      \"text\": null,\n"
              "      \"sync_mode\": \"MirrorRight\"\n"
              "    }\n"
              "  ],\n"
              "  \"recent\": []\n"
              "}");
}

// The text must be the shortest that reads back as the same float, yet still look like a fraction
// or an exponent: 1.0f gives "1.0", not "1", and 1e20f gives "1e+20".
TEST(ConfigJsonWrite, ZoomIsShortestRoundTripText) {
    const struct {
        float zoom;
        const char* text;
    } cases[] = {
        {1.0f, "1.0"}, {1.2f, "1.2"}, {0.7f, "0.7"}, {2.0f, "2.0"}, {1.25f, "1.25"},
        {0.1f, "0.1"}, {100.0f, "100.0"}, {-0.0f, "-0.0"}, {1.1f, "1.1"}, {1e20f, "1e+20"},
    };
    for (const auto& c : cases) {
        Config config;
        config.zoom = c.zoom;
        std::string json = write_config_json(config);
        EXPECT_NE(json.find(std::string("\"zoom\": ") + c.text + ",\n"), std::string::npos) << json;
        auto back = read_config_json(json);
        ASSERT_TRUE(back.ok()) << json;
        EXPECT_EQ(back->zoom, c.zoom) << c.text;
        // -0.0f == 0.0f holds, so the comparison above would not notice a lost sign.
        EXPECT_EQ(std::signbit(back->zoom), std::signbit(c.zoom)) << c.text;
    }
}

// JSON has no text for infinity or NaN, so the writer puts 1.0 in their place and the file stays
// readable.
TEST(ConfigJsonWrite, NonFiniteZoomIsStoredAsTheDefault) {
    for (float zoom : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::quiet_NaN()}) {
        Config config;
        config.zoom = zoom;
        std::string json = write_config_json(config);
        EXPECT_EQ(json, write_config_json(Config{}));
        EXPECT_EQ(read_ok(json).zoom, 1.0f);
    }
    // A number beyond the float or double range is valid JSON: the default.
    const std::string long_integer = "1" + std::string(5000, '0');
    // 1e39 fits a double but not a float, whose largest value is about 3.4e38. 1e-999 is too small
    // for a double and must also give 1.0, not 0. The c_str() call keeps the braced list to one
    // element type, const char*, which the loop needs to deduce it.
    for (std::string zoom : {"1e39", "-1e39", "1e999", "-1e999", "1e-999", "123456789e99999999999999999999",
                             long_integer.c_str()}) {
        EXPECT_EQ(read_ok("{\"zoom\": " + zoom + "}").zoom, 1.0f) << zoom;
        // The same value in the positional form, where zoom is the second element after dark.
        EXPECT_EQ(read_ok("[false, " + zoom + "]").zoom, 1.0f) << zoom;
    }
}

// A skipped number must not be converted, or its size would refuse a file that is otherwise fine.
// The numbers stand directly under an unknown key, inside nested lists and objects, and within a
// session. The "dark" after them shows that reading goes on at the right place.
TEST(ConfigJsonRead, NumbersOfAnySizeUnderUnknownKeys) {
    const std::string long_integer = "-" + std::string(5000, '9');
    for (std::string n : {"1e999", "-1e999", "1e-999", "0.0000e-99999999999999999999", long_integer.c_str()}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(read_ok("{\"tema\": " + n + ", \"dark\": true}").dark);
        EXPECT_TRUE(read_ok("{\"tema\": [" + n + ", {\"x\": " + n + "}], \"dark\": true}").dark);
        Session s = one_session("{\"kind\": \"Text\", \"largura\": " + n + "}");
        EXPECT_EQ(s.kind, SessionKind::Text);
        // Where an integer is wanted, such a number is still the wrong value.
        EXPECT_FALSE(
            read_config_json("{\"recent\": [{\"kind\": \"Folder\", \"folder\": {\"tolerance_secs\": " + n + "}}]}")
                .ok());
    }
}

// Paths can hold bytes that are not UTF-8, and the reader refuses such strings. The writer
// therefore replaces the lone byte E9 with U+FFFD, the bytes EF BF BD. The file loads again, but
// the path read back is no longer the one that was stored.
TEST(ConfigJsonWrite, TextThatIsNotUtf8StaysReadable) {
    Session s;
    s.kind = SessionKind::Text;
    s.paths = {"/tmp/caf\xE9.txt", "/tmp/b"};
    Config c;
    c.recent = {s};
    auto back = read_config_json(write_config_json(c));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->recent.at(0).paths.at(0), "/tmp/caf\xEF\xBF\xBD.txt");
}

// Varies the optional fields by the remainders of k so that different combinations meet: k = 0 has
// an output and a folder, k = 1 a text and a sync mode, k = 2 just an output.
TEST(ConfigJsonRoundTrip, SessionsOfEveryKind) {
    Config c;
    c.dark = true;
    c.zoom = 0.85f;
    c.use_trash = false;
    for (int k = 0; k < kSessionKindCount; ++k) {
        Session s;
        s.name = "Sessão " + std::to_string(k);
        s.kind = static_cast<SessionKind>(k);
        s.paths = {"/a/" + std::to_string(k), "", "/c/ç"};
        if (k % 2 == 0) s.output = "/saída";
        if (k % 3 == 0) {
            Options o;
            // Starts at the smallest 64-bit value, where a detour through double would lose the
            // low digits: k = 3 gives the minimum plus 3.
            o.tolerance_secs = std::numeric_limits<std::int64_t>::min() + k;
            o.compare_content = true;
            o.content_mode = static_cast<ContentMode>(k % 3);
            o.text_rules.case_ = false;
            s.folder = o;
        }
        if (k % 3 == 1) {
            Importance imp;
            imp.line_endings = true;
            imp.alignment = Alignment::Myers;
            s.text = imp;
        }
        if (k % 2 == 1) s.sync_mode = static_cast<SyncMode>(k % 5);
        (k < 5 ? c.sessions : c.recent).push_back(s);
    }
    c.recent.push_back(Session{});  // a session with no paths at all

    std::string json = write_config_json(c);
    auto back = read_config_json(json);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, c);
    // A second write must give the same bytes, so loading and saving an unchanged config leaves
    // the file as it was.
    EXPECT_EQ(write_config_json(*back), json);
}

// Pairs each text with a check of the config read from it. The array forms fill the fields in the
// order in which the writer puts them, and a shorter array leaves the rest at their defaults.
TEST(ConfigJsonRead, AcceptedForms) {
    const struct {
        const char* json;
        std::function<void(const Config&)> check;
    } cases[] = {
        {"{}", [](const Config& c) { EXPECT_EQ(c, Config{}); }},
        {" \t\r\n{}\r\n ", [](const Config& c) { EXPECT_EQ(c, Config{}); }},
        {"[]", [](const Config& c) { EXPECT_EQ(c, Config{}); }},
        {"[true]",
         [](const Config& c) {
             // Compared as a whole config, which also proves that the four fields missing from the
             // array kept their defaults.
             Config want;
             want.dark = true;
             EXPECT_EQ(c, want);
         }},
        {"[true, 1.5, false, [], []]",
         [](const Config& c) {
             EXPECT_TRUE(c.dark);
             EXPECT_EQ(c.zoom, 1.5f);
             EXPECT_FALSE(c.use_trash);
         }},
        {"{\"recent\": [], \"use_trash\": false, \"dark\": true}",
         [](const Config& c) {
             EXPECT_TRUE(c.dark);
             EXPECT_FALSE(c.use_trash);
         }},
        {"{\"zoom\": 2}", [](const Config& c) { EXPECT_EQ(c.zoom, 2.0f); }},
        {"{\"zoom\": -1}", [](const Config& c) { EXPECT_EQ(c.zoom, -1.0f); }},
        {"{\"zoom\": 15e-1}", [](const Config& c) { EXPECT_EQ(c.zoom, 1.5f); }},
        {"{\"zoom\": 0.7}", [](const Config& c) { EXPECT_EQ(c.zoom, 0.7f); }},
        // Unknown keys are skipped with their values, however deep.
        {"{\"tema\": {\"a\": [1, {\"b\": null}], \"c\": 2}, \"dark\": true, \"x\": [[[]]]}",
         [](const Config& c) { EXPECT_TRUE(c.dark); }},
    };
    for (const auto& c : cases) {
        // The checks sit in lambdas, so a failure would not show which text it belongs to without
        // this trace.
        SCOPED_TRACE(c.json);
        c.check(read_ok(c.json));
    }
}

// Covers the shapes a session may take: keyed or positional, with nested records in either form,
// and keys in a different order from the one written.
TEST(ConfigJsonRead, SessionForms) {
    Session bare = one_session("{\"kind\": \"Text\"}");
    Session want;
    want.kind = SessionKind::Text;
    EXPECT_EQ(bare, want);

    // An enum value may be its name as a string or an object with that name as its single key and
    // null as the value.
    EXPECT_EQ(one_session("{\"kind\": {\"Hex\": null}}").kind, SessionKind::Hex);
    EXPECT_EQ(one_session("[\"\", \"Picture\"]").kind, SessionKind::Picture);

    // The order is name, kind, paths, output, folder, text, sync_mode. The nested arrays may stop
    // early too: [false, true, -3] sets compare_size, compare_time and tolerance_secs, and filters
    // keeps its default "*.*".
    Session positional =
        one_session("[\"n\", \"FolderSync\", [\"a\", \"b\"], \"out\", [false, true, -3], [true, false], "
                    "{\"MirrorLeft\": null}]");
    EXPECT_EQ(positional.name, "n");
    EXPECT_EQ(positional.paths, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(positional.output, "out");
    ASSERT_TRUE(positional.folder);
    EXPECT_FALSE(positional.folder->compare_size);
    EXPECT_EQ(positional.folder->tolerance_secs, -3);
    EXPECT_EQ(positional.folder->filters, "*.*");
    ASSERT_TRUE(positional.text);
    EXPECT_FALSE(positional.text->embedded_ws);
    EXPECT_TRUE(positional.text->trailing_ws);
    EXPECT_EQ(positional.sync_mode, SyncMode::MirrorLeft);

    // An empty object and null differ: {} gives a folder record filled with defaults, null leaves
    // the optional without a value.
    Session folder = one_session("{\"kind\": \"Folder\", \"folder\": {}, \"text\": null, \"sync_mode\": null}");
    EXPECT_EQ(folder.folder, Options{});
    EXPECT_FALSE(folder.text);
    EXPECT_FALSE(folder.sync_mode);

    // Here the folder comes before the kind, so the reader can't rely on knowing the kind when it
    // meets the options. The tolerance is the largest 64-bit value.
    Session nested = one_session(
        "{\"folder\": {\"text_rules\": [false, false, false, false, true, true, \"Myers\"], "
        "\"tolerance_secs\": 9223372036854775807, \"content_mode\": \"Crc\"}, \"kind\": \"Folder\"}");
    ASSERT_TRUE(nested.folder);
    EXPECT_EQ(nested.folder->tolerance_secs, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(nested.folder->content_mode, ContentMode::Crc);
    // Same order as the array above: leading, embedded and trailing white space, case, line
    // endings, orphan lines, alignment.
    Importance rules{false, false, false, false, true, true, Alignment::Myers};
    EXPECT_EQ(nested.folder->text_rules, rules);

    // The digits alone, 9223372036854775808, are one more than the largest positive value, so
    // reading them first and negating afterwards would overflow.
    EXPECT_EQ(one_session("{\"kind\": \"Folder\", \"folder\": {\"tolerance_secs\": -9223372036854775808}}")
                  .folder->tolerance_secs,
              std::numeric_limits<std::int64_t>::min());

    // JSON escapes, surrogate pairs included, give UTF-8.
    EXPECT_EQ(one_session("{\"kind\": \"Text\", \"name\": \"a\\u00e7\\ud83d\\ude00\\/\\\\\"}").name,
              "a\xC3\xA7\xF0\x9F\x98\x80/\\");
}

// With 200,000 open brackets, a reader that called itself for each level could run out of stack,
// so skipping must not depend on call depth.
TEST(ConfigJsonRead, DeeplyNestedUnknownValueIsSkipped) {
    const std::size_t depth = 200000;
    std::string json = "{\"tema\": " + std::string(depth, '[') + std::string(depth, ']') + ", \"dark\": true}";
    EXPECT_TRUE(read_ok(json).dark);
    // One closing bracket short. "dark" now stands inside the outermost list, where the colon
    // after it is an error, so skipping still has to match the brackets.
    json = "{\"tema\": " + std::string(depth, '[') + std::string(depth - 1, ']') + ", \"dark\": true}";
    EXPECT_FALSE(read_config_json(json).ok());
}

TEST(ConfigJsonRead, MemoryFollowsTheRecordsNotTheInput) {
    // 16 MB of nesting held nothing worth keeping; a list of every JSON
    // event would take gigabytes.
    const std::size_t depth = 8'000'000;
    // The text has 16,000,000 brackets, and even one byte kept per open level would take 8,000,000
    // of the 8,388,608 bytes allowed below.
    std::string json = "{\"tema\": " + std::string(depth, '[') + std::string(depth, ']') + ", \"recent\": [";
    // These 1000 entries end in a comma and the Hex entry after them closes the list, which makes
    // the 1001 sessions expected.
    for (int i = 0; i < 1000; ++i) json += "{\"kind\": \"Text\", \"paths\": [\"/a\", \"/b\"]},";
    json += "{\"kind\": \"Hex\"}]}";
    // Started after the text is built, so the input itself is not counted. The peak is read
    // straight after the call, before the assertions can allocate.
    test::start_alloc_peak();
    auto config = read_config_json(json);
    const std::size_t peak = test::alloc_peak();
    ASSERT_TRUE(config.ok()) << config.error();
    EXPECT_EQ(config->recent.size(), 1001u);
    EXPECT_LT(peak, std::size_t{8} << 20) << "bytes held at once";
}

// Unknown keys are skipped and not kept, so saving a file that has them loses them.
TEST(ConfigJsonRead, UnknownKeyIsDroppedOnNextWrite) {
    EXPECT_EQ(write_config_json(read_ok("{\"tema\": \"escuro\"}")), write_config_json(Config{}));
}

// Texts that must be refused as a whole, with no partly filled config as the result.
TEST(ConfigJsonRead, Failures) {
    const std::string s = "{\"recent\": [";  // a session follows
    // Opens a session and stops where its folder value belongs. A case built on it adds that value
    // and then closes the session, the list and the config with "}]}".
    const std::string f = s + "{\"kind\": \"Folder\", \"folder\": ";
    // The two strings with a length contain a NUL byte. Without the length they would end at the
    // NUL and become "{}" and a plain {"dark": true}, which are accepted. The second counts 14
    // characters of JSON plus the NUL, 15 in total.
    const std::string cases[] = {
        // Not exactly one JSON value.
        "",
        "   ",
        "\xEF\xBB\xBF{}",
        "{} {}",
        "{}x",
        "{},",
        std::string("{}\0{}", 5),
        std::string("{\"dark\": true}\0", 15),
        "{\"dark\": true,}",
        "{\"dark\": true} // tema",
        "{\"zoom\": 01}",
        "{\"zoom\": 1.}",
        "{\"tema\": tru}",
        // Duplicate keys.
        "{\"dark\": true, \"dark\": true}",
        "{\"tema\": 1, \"tema\": 1}",
        s + "{\"kind\": \"Text\", \"name\": \"a\", \"name\": \"b\"}]}",
        // Wrong shape of the top value or of lists.
        "true",
        "null",
        "\"config\"",
        "[true, 1.0, true, [], [], 1]",
        "{\"sessions\": null}",
        "{\"sessions\": {}}",
        s + "{\"kind\": \"Text\", \"paths\": [1]}]}",
        s + "{\"kind\": \"Text\", \"paths\": \"a\"}]}",
        // Wrong value types and nulls where a value is required.
        "{\"dark\": null}",
        "{\"dark\": 1}",
        "{\"dark\": \"true\"}",
        "{\"zoom\": null}",
        "{\"zoom\": \"1.0\"}",
        s + "{\"kind\": \"Text\", \"name\": null}]}",
        s + "{\"kind\": \"Text\", \"output\": 3}]}",
        f + "{\"filters\": null}}]}",
        f + "{\"text_rules\": null}}]}",
        f + "{\"compare_size\": null}}]}",
        f + "true}]}",
        s + "{\"kind\": \"Text\", \"text\": \"Patience\"}]}",
        // Integers of tolerance_secs.
        f + "{\"tolerance_secs\": 2.5}}]}",
        f + "{\"tolerance_secs\": 2.0}}]}",
        f + "{\"tolerance_secs\": 1e2}}]}",
        f + "{\"tolerance_secs\": null}}]}",
        f + "{\"tolerance_secs\": \"2\"}}]}",
        f + "{\"tolerance_secs\": 9223372036854775808}}]}",
        f + "{\"tolerance_secs\": -9223372036854775809}}]}",
        // Sessions without a kind, or with one that is not a name.
        s + "{\"name\": \"x\"}]}",
        s + "[\"x\"]]}",
        s + "[]]}",
        s + "[\"x\", \"Text\", [], \"\", null, null, null, 1]]}",
        s + "{\"kind\": \"text\"}]}",
        s + "{\"kind\": null}]}",
        s + "{\"kind\": 3}]}",
        s + "{\"kind\": {}}]}",
        s + "{\"kind\": {\"Hex\": 1}}]}",
        s + "{\"kind\": {\"Hex\": {}}}]}",
        s + "{\"kind\": {\"Hex\": null, \"Text\": null}}]}",
        s + "{\"kind\": [\"Hex\"]}]}",
        s + "{\"kind\": \"Text\", \"sync_mode\": \"updateleft\"}]}",
        f + "{\"content_mode\": \"Bytes\"}}]}",
        f + "{\"text_rules\": {\"alignment\": \"patience\"}}}]}",
        // Positional records that are too long.
        f + "[true, true, 2, false, false, false, false, \"Binary\", true, \"*.*\", {}, 1]}]}",
        s + "{\"kind\": \"Text\", \"text\": [true, true, true, true, false, false, \"Myers\", true]}]}",
        // Strings that are not valid UTF-8 or not valid JSON strings.
        s + "{\"kind\": \"Text\", \"name\": \"\xC0\xAF\"}]}",
        s + "{\"kind\": \"Text\", \"name\": \"\xED\xA0\x80\"}]}",
        s + "{\"kind\": \"Text\", \"name\": \"\xFF\"}]}",
        s + "{\"kind\": \"Text\", \"name\": \"\\ud800\"}]}",
        s + "{\"kind\": \"Text\", \"name\": \"a\nb\"}]}",
        s + "{\"kind\": \"Text\", \"name\": \"\\x41\"}]}",
        "{\"\xFF\": 1}",
    };
    // Some refusals are easy to miss. A duplicate key counts even when the key is unknown. 2.0 and
    // 1e2 are whole numbers but not written as integers. 9223372036854775808 is one above the
    // 64-bit maximum. Positional records may have at most 5 values for the config, 7 for a
    // session, 11 for the folder options and 7 for the text rules, and the long cases hold one
    // more. C0 AF is an overlong form and ED A0 80 an encoded surrogate, neither valid in UTF-8.
    for (const auto& json : cases) {
        auto r = read_config_json(json);
        EXPECT_FALSE(r.ok()) << "accepted: " << json;
    }
}

}  // namespace
}  // namespace miravel
