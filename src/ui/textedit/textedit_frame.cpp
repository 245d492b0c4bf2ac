// One frame of the editor: toolbar, path field, status line, the text, the
// keys and the two questions.

#include <fmt/format.h>
#include <imgui_internal.h>

#include <algorithm>

#include "engine/text_labels.h"
#include "settings/config_store.h"
#include "ui/core/modal_dialog.h"
#include "ui/textedit/textedit.h"
#include "ui/textedit/textedit_questions.h"
#include "ui/widgets/text_field.h"
#include "ui/widgets/toolbar_band.h"
#include "ui/widgets/widgets.h"
#include "ui/core/toolkit_text.h"

namespace miravel {

namespace {

// Draws one frame of the editor tab from top to bottom, then acts on what the user asked for.
// Toolbar buttons and shortcuts only set flags in a `Requests` value; those requests run after the
// status line is drawn, so a message they leave in `status` shows on the next frame. A committed
// path opens at once when nothing is unsaved. Otherwise both it and a reload go through
// `confirm_reload`, and the question at the end of the frame decides.
constexpr float kMinRows = 30.0f;

struct Requests {
    bool save = false;
    bool reload = false;
};

void toolbar(TextEditView& tab, const Palette& palette, Requests& req) {
    toolbar_band_here(palette,
                      {
                          {IconId::Disk, "Salvar", "Ctrl+S", false, tab.loaded, [&] { req.save = true; }},
                          {IconId::CircleArrow, "Recarregar", "F5", false, !tab.path.empty(), [&] { req.reload = true; }},
                      },
                      ToolbarWrap::No);
}

// The field edits a copy, so with unsaved edits a different path never reaches `tab.path`: the
// typed text is dropped and a message says why. Without unsaved edits the path follows the typing,
// and the file is opened only on commit.
void path_row(TextEditView& tab, GuiContext& gui, ViewContext& ctx) {
    std::string copy = tab.path;
    const bool dirty = tab.has_unsaved_changes();
    ImGui::Dummy(ImVec2(4.0f, 1.0f));
    ImGui::SameLine(0.0f, 0.0f);
    const bool committed = path_field(gui, ctx.palette, "arquivo", "Arquivo", copy, PathDialogKind::PickFile,
                                      std::max(ImGui::GetContentRegionAvail().x - 8.0f, 1.0f));
    if (copy == tab.path || !dirty) {
        tab.path = copy;
    } else {
        // Another file cannot be opened over unsaved changes: end the edit.
        ImGui::ClearActiveID();
        tab.status = "Salve as alterações antes de abrir outro arquivo.";
        return;
    }
    if (!committed) return;
    // With unsaved edits this point is reached only when the path is unchanged, as when the same
    // path is committed again. That amounts to a reload, so it has to be confirmed.
    if (dirty) {
        tab.confirm_reload = true;
        return;
    }
    if (auto s = tab.session()) remember_recent(ctx.config, *s);
    ctx.actions.push_back(SaveConfig{});
    textedit_open(tab);
}

void status_line(const TextEditView& tab) {
    const std::string text = fmt::format("{} linha(s) · {} · {}", tab.line_count,
                                         encoding_label(tab.document.encoding), tab.status);
    ImGui::Dummy(ImVec2(6.0f, 1.0f));
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::AlignTextToFramePadding();
    plain_text(text);
}

void body(TextEditView& tab, GuiContext& gui, const Palette& palette, float height) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    ImGui::GetWindowDrawList()->AddRectFilled(origin, ImVec2(origin.x + width, origin.y + height),
                                              palette.u32(slot::kWindow));
    if (tab.error) {
        ImGui::BeginGroup();
        message_panel(palette, "Não foi possível abrir", *tab.error, true);
        ImGui::EndGroup();
    } else if (tab.loaded) {
        ImGui::PushFont(font_of(FontFamily::Monospace, kLineTextSize));
        const float rows_h = ImGui::GetTextLineHeight() * kMinRows + ImGui::GetStyle().FramePadding.y * 2;
        // The field scrolls inside itself, so the caret stays in view.
        TextFieldOptions options;
        options.multiline = true;
        options.width = width;
        options.height = std::max(rows_h, height);
        ImGui::BeginChild("##texto", ImVec2(width, std::max(height, 1.0f)), false,
                          ImGuiWindowFlags_HorizontalScrollbar);
        // Lines are recounted only when the field reports a change, not on every frame. The status
        // line is drawn later, so it already shows the new count.
        if (text_field(gui, "editor", tab.buffer, options)) tab.line_count = editor_line_count(tab.buffer);
        ImGui::EndChild();
        ImGui::PopFont();
    }
    // Every branch ends at the same place, whatever it drew, so the layout below does not depend
    // on the content.
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + height));
}

}  // namespace

void TextEditView::ui(GuiContext& gui, ViewContext& ctx) {
    Requests req;
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float total = std::max(ImGui::GetContentRegionAvail().y, 1.0f);
    toolbar(*this, ctx.palette, req);
    path_row(*this, gui, ctx);
    const float status_h = ImGui::GetFrameHeight() + 6.0f;
    const float used = ImGui::GetCursorScreenPos().y - start.y;
    body(*this, gui, ctx.palette, std::max(total - used - status_h, 1.0f));
    ImGui::SetCursorScreenPos(ImVec2(start.x, std::max(start.y + total - status_h, ImGui::GetCursorScreenPos().y)));
    ImGui::Dummy(ImVec2(1.0f, 3.0f));
    status_line(*this);

    // Read once, before any request is handled: while a question is open, neither shortcut can
    // start a second save or reload behind it.
    const bool asking = changed_on_disk || confirm_reload;
    if (!asking && typing_key_pressed(ctx, gui, Modifiers{true, false, false}, Key::S)) req.save = true;
    if (!asking && shortcut_pressed(ctx, gui, Modifiers{}, Key::F5)) req.reload = true;
    // Success does not prove that the file was written. An unforced save may instead have set
    // `changed_on_disk`, which is then picked up below in this same frame.
    if (req.save && loaded)
        if (auto r = textedit_save(*this, gui, false); !r) status = r.error();
    if (req.reload) {
        if (has_unsaved_changes())
            confirm_reload = true;
        else
            textedit_open(*this);
    }
    if (changed_on_disk) {
        if (auto answer = changed_on_disk_question(gui)) {
            // Cleared before the forced save, so the question closes on either answer. Cancelling
            // leaves the buffer as it is, still unsaved.
            changed_on_disk = false;
            if (*answer == 0)
                if (auto r = textedit_save(*this, gui, true); !r) status = r.error();
        }
    }
    if (confirm_reload) {
        if (auto answer = reload_question(gui)) {
            confirm_reload = false;
            if (*answer == 0) textedit_open(*this);
        }
    }
}

}  // namespace miravel
