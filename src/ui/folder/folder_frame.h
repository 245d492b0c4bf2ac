#pragma once
// What the folder tab draws each frame: toolbar, path fields, status strip,
// log, the list with its banners, header and keys, then its dialogs.

#include "ui/folder/folder.h"

namespace miravel {

void folder_frame(FolderView& tab, GuiContext& gui, ViewContext& ctx);

// The list area at the cursor, `size` points: banners, the empty and error
// states, the header, the rows and the keys.
void folder_list_body(FolderView& tab, GuiContext& gui, ViewContext& ctx, ImVec2 size);

}  // namespace miravel
