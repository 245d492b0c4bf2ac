/*
 * Maps a text encoding to a string literal, which callers must not free.
 */
#include "engine/text_labels.h"

namespace miravel {

const char* encoding_label(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8: return "UTF-8";
        case TextEncoding::Utf8Bom: return "UTF-8 com BOM";
        case TextEncoding::Utf16Le: return "UTF-16 LE";
        case TextEncoding::Utf16Be: return "UTF-16 BE";
        case TextEncoding::Windows1252: return "Windows-1252";
    }
    // A value matching no case above is labelled UTF-8.
    return "UTF-8";
}

}  // namespace miravel
