// The settings reader: never crashes, what it reads writes back to the same
// settings, and it agrees with a reference parser on what is valid JSON.

#include <nlohmann/json.hpp>

#include "fuzz_check.h"
#include "settings/config_json.h"

namespace {

using Json = nlohmann::json;

// Whether the reference accepts the text, leaving out numbers beyond the
// double range, which it refuses and we read.
struct Reference : nlohmann::json_sax<Json> {
    bool overflow = false;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        overflow = e.id == 406;
        return false;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace miravel;
    const std::string_view text = fuzz::as_text(data, size);
    auto config = read_config_json(text);

    // The reference skips a byte-order mark and stops at a NUL byte.
    if (!text.starts_with("\xEF\xBB\xBF") && text.find('\0') == std::string_view::npos) {
        Reference ref;
        const bool ref_ok = Json::sax_parse(text.begin(), text.end(), &ref, nlohmann::json::input_format_t::json, true);
        const bool syntax_error = !config && config.error().starts_with("syntax error");
        if (config) FUZZ_CHECK(ref_ok || ref.overflow);
        if (ref_ok) FUZZ_CHECK(!syntax_error);
    }

    if (config) {
        const std::string written = write_config_json(*config);
        auto back = read_config_json(written);
        FUZZ_CHECK(back.ok());
        FUZZ_CHECK(*back == *config);
        FUZZ_CHECK(write_config_json(*back) == written);
    }
    return 0;
}
