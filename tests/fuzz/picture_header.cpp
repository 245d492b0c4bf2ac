// The picture header checks that run before any decoder: never crash or
// read outside the bytes, and a recognised signature decides the format.
// (A size of zero passes here: the limits refuse it before decoding.)

#include "fuzz_check.h"
#include "platform/picture_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace miravel;
    if (size < 1) return 0;
    const std::string_view bytes = miravel::fuzz::as_text(data + 1, size - 1);
    // The first byte picks the format hint, as an extension would.
    std::optional<PictureFormat> hint;
    if (data[0] < 7) hint = static_cast<PictureFormat>(data[0]);

    const auto by_signature = picture_format_from_signature(bytes);
    auto header = probe_picture(bytes, hint);
    if (header) {
        if (by_signature) FUZZ_CHECK(header->format == *by_signature);
    }
    return 0;
}
