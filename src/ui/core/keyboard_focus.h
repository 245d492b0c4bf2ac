#pragma once
// Keyboard focus over the whole window. The toolkit's Tab reaches only text
// fields and stays inside one window, and its Enter does not press buttons;
// so the program keeps its own Tab order over every window, in the order the
// items are drawn, and turns Enter on a focused item into its activation.
// The toolkit's navigation (arrows between items, Space) is switched on only
// while a focus is shown or a popup is open: with nothing focused the
// arrows, Enter and Space belong to the tabs. Ctrl+Tab and Ctrl+Shift+Tab
// move on as Tab does, also out of a multi-line field, where Tab is text.

#include <imgui.h>
#include <imgui_internal.h>

#include "platform/keys.h"

namespace miravel {

// The item just drawn joins the Tab order; a disabled item does not. Items
// of one `group` (a list's rows) make one stop: Tab enters the group at its
// `preferred` item, else its first, and the next Tab leaves it.
void focus_stop(ImGuiID group = 0, bool preferred = false);
// The same for an item added by id and rectangle in the current window
// (also before the item itself, to put it earlier in the order).
void focus_stop(ImGuiID id, const ImRect& rect, ImGuiID group = 0, bool preferred = false);

// The keyboard focus is on `id` and shown.
bool has_keyboard_focus(ImGuiID id);
// Some item shows the keyboard focus (reached with Tab or the arrows).
bool keyboard_focus_shown();
// Whether `id` was activated from the keyboard in this frame (Space, or
// Enter, while it had the focus).
bool activated_from_keyboard(ImGuiID id);
// The item just drawn takes the keyboard focus and shows it.
void take_keyboard_focus();
// Whatever holds the keyboard gives it up: a text field ends its editing, a
// shown focus is hidden.
void give_up_keyboard_focus();
// Any popup of the toolkit is open (a menu, a row menu, a drop-down list).
bool any_popup_open();
// A text field holds the keyboard: it is being edited, or it was in the last
// frame (a field that just ended its editing had this frame's keys too).
bool text_field_has_keyboard();
// Whether the toolkit's hovered state comes from the pointer: while the
// keyboard moves a shown focus, the toolkit reports the focused item as the
// hovered one until the pointer moves again.
bool hover_is_pointer();

// The App calls these right after the toolkit's frame has begun, before
// anything is drawn, and at the end of its frame. While the window is not
// focused a shown focus is hidden; it shows again when the window is back.
void keyboard_focus_begin_frame(KeyQueue& keys, bool window_focused);
void keyboard_focus_end_frame();

}  // namespace miravel
