#pragma once
// The widgets every comparison tab is drawn from, so that paths, toolbars,
// empty states, table cells, long lines and shortcuts look and behave alike.
// None keeps state between frames: values belong to the calling tab, and the
// toolkit keeps a text field's cursor and focus under its identity.

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gui_context.h"
#include "platform/keys.h"
#include "ui/widgets/kind_icons.h"
#include "ui/core/tab.h"
#include "ui/core/theme.h"

namespace miravel {

enum class PathDialogKind : std::uint8_t { PickFolder, PickFile, SaveFile };

// "Escolher pasta", "Escolher arquivo", "Salvar como".
const char* path_dialog_title(PathDialogKind kind);

// A path row `width` points wide: a text field and a browse button that
// opens the native dialog. True when an edit finished in this frame (Enter in
// the field, or a path picked in the dialog); the value is then trimmed of
// white space and of double quotes at both ends. `id` keeps the field's
// toolkit state apart from the tab's other fields.
bool path_field(GuiContext& gui, const Palette& palette, std::string_view id, std::string_view label,
                std::string& value, PathDialogKind kind, float width);

// What a finished edit leaves of a typed path: white space off both ends,
// then double quotes off both ends (spaces inside the quotes stay).
std::string trimmed_path_text(std::string_view text);

// Where the browse dialog starts: the value when it is an existing folder,
// else its parent when that is one, else nowhere (empty).
std::string dialog_start_folder(const std::string& value);

// The native "Salvar como" dialog with a suggested file name.
std::optional<std::string> save_dialog(GuiContext& gui, const std::string& suggested_name);

// The width of a toolbar button for a label: max(label + 14, 50) points.
float toolbar_button_width(std::string_view label);

// An icon above a short label, 46 points high. True when clicked in this
// frame and enabled; a disabled button still shows its tooltip.
bool toolbar_button(const Palette& palette, IconId icon, std::string_view label, bool selected, bool enabled,
                    std::string_view tooltip);

// The centred title and text a tab shows instead of its content.
void message_panel(const Palette& palette, std::string_view title, std::string_view text, bool error);

// A status line in one colour across the whole available width.
void full_width_label(std::string_view text, Color color);

// A text in one cell of a row, clipped to the cell, centred vertically; 4
// points from the left edge, or ending 6 points from the right edge.
void cell_text(ImDrawList* painter, ImVec2 cell_min, ImVec2 cell_max, std::string_view text, FontFamily family,
               float size, Color color, bool right_aligned);

// The horizontal scroll range of text panes whose longest line has `longest`
// characters and whose text is `visible_width` points wide; `m_width` is the
// width of "m" in the 13.5-point monospace font.
float hscroll_range(float m_width, std::size_t longest, float visible_width);

// Scrolls `offset` with the pointer's horizontal wheel over the current
// drawing area and keeps it within range; when there is something to scroll,
// draws a strip one interaction height tall and has `content` fill it (it
// receives the offset and the range). At range 0 nothing is drawn and the
// offset is 0.
void hscroll_strip(float& offset, std::size_t longest, float visible_width,
                   const std::function<void(float& offset, float range)>& content);

// Whether a tab's shortcut was pressed in this frame and may act: no
// application dialog pending, no text field holding the keyboard, no dialog
// window on top, no popup open. The arrows, Enter and Space without Ctrl or
// Alt belong to a widget that shows the keyboard focus, and then never match.
// Every matching press is then taken out of the frame's input; with
// Repeats::Skip held-down repeats never count.
bool shortcut_pressed(const ViewContext& ctx, GuiContext& gui, Modifiers mods, Key key,
                      Repeats repeats = Repeats::Take);
// A key for the widget that has the keyboard focus (a pane moved with the
// arrows): the conditions of shortcut_pressed but the focus; the key then
// no longer moves the focus on.
bool focused_widget_key_pressed(const ViewContext& ctx, GuiContext& gui, Modifiers mods, Key key);
// A tab's key that also acts while a text field has the keyboard (Ctrl+S,
// Ctrl+F, F3): no application dialog pending and no popup open (a menu's
// keys are its own). The press is taken out of the frame's input.
bool typing_key_pressed(const ViewContext& ctx, GuiContext& gui, Modifiers mods, Key key);

}  // namespace miravel
