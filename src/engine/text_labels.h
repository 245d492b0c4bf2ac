#pragma once
// Texts the tabs show about a text document.

#include "engine/textfile.h"

namespace miravel {

// "UTF-8", "UTF-8 com BOM", "UTF-16 LE", "UTF-16 BE", "Windows-1252".
const char* encoding_label(TextEncoding encoding);

}  // namespace miravel
