#include "ui/textcmp/textcmp.h"

namespace miravel {

void TextCompareView::ui(GuiContext&, ViewContext&) {}

}  // namespace miravel
