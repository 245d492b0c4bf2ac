/*
 * Compares two pictures in a tab, taking the two paths through decoding, comparison and drawing in
 * that order. Loading fills the picture pair and drops the display; the refresh then rebuilds
 * whatever is absent or was made with other settings. The toolbar, options and arrow keys
 * therefore just change the settings, and the refresh notices by comparing them with the copy kept
 * in the display. The verdict line and the panes read that shared state.
 */
#include "ui/picture/picture.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <limits>

#include "engine/errortext.h"
#include "settings/config_store.h"
#include "ui/core/keyboard_focus.h"
#include "ui/shared/file_view_chrome.h"
#include "ui/core/sessions.h"
#include "ui/widgets/toolbar_band.h"
#include "ui/widgets/widgets.h"
#include "ui/core/toolkit_text.h"

namespace miravel {

// The session is moved into opened first, and paths is then read from opened. This relies on
// opened being declared before paths in the class, since members are initialised in declaration
// order.
PictureView::PictureView(Session session)
    : opened(std::move(session)), paths{session_slot(opened, 0), session_slot(opened, 1)} {}

// Built from the current paths rather than those the tab was opened with, so the title follows a
// swap or a new choice.
std::string PictureView::title() const { return session_title(*session()); }

// Starts from the opened session to keep its other fields, then puts in the current two paths. It
// has a value in every case, which is why title() and ui() dereference it without a test.
std::optional<Session> PictureView::session() const {
    Session s = opened;
    s.kind = SessionKind::Picture;
    s.paths = {paths[0], paths[1]};
    return s;
}

// On a failure the pair stays empty and load_error holds the message, so the tab shows the error
// panel. Dropping the display also forces the next refresh to upload both side textures again.
void picture_load(PictureView& tab) {
    tab.load_error.reset();
    tab.display.reset();
    // The earlier pictures go first: two large pairs are never held at once.
    tab.pictures.reset();
    auto read = [](const std::string& path) -> Result<PictureData> {
        if (path.empty()) return PictureData{};
        return load_picture(path);
    };
    // The right picture is not read when the left one fails, so one error at most is reported.
    auto left = read(tab.paths[0]);
    if (!left) {
        tab.load_error = left.error();
        return;
    }
    auto right = read(tab.paths[1]);
    if (!right) {
        tab.load_error = right.error();
        return;
    }
    tab.pictures.emplace(std::move(*left), std::move(*right));
}

// Called in every frame and returns at once when nothing changed. Without pictures there is
// nothing to compare, and with a display made from equal settings the textures are still valid.
void picture_refresh_difference(PictureView& tab, GuiContext& gui) {
    if (!tab.pictures) return;
    if (tab.display && tab.display->settings == tab.settings) return;
    // The side textures don't depend on the settings, so they are made once for each load and
    // survive a change of mode, tolerance or offset.
    if (!tab.display) {
        tab.display.emplace();
        tab.display->left = upload_picture_texture(gui, "imagem-esquerda", tab.pictures->first);
        tab.display->right = upload_picture_texture(gui, "imagem-direita", tab.pictures->second);
    }
    // The old difference texture goes before the new picture is made.
    tab.display->difference.reset();
    {
        // The inner block frees the full-size difference picture as soon as its texture and counts
        // have been taken.
        const PictureDiff diff = compare_pictures(tab.pictures->first, tab.pictures->second, tab.settings);
        tab.display->difference = upload_picture_texture(gui, "imagem-diferenca", diff.image);
        tab.display->equal = diff.equal;
        tab.display->tolerated = diff.tolerated;
        tab.display->differing = diff.differing;
    }
    // This copy is what the test at the top compares against; without it the difference would be
    // computed again in each frame.
    tab.display->settings = tab.settings;
    ++tab.difference_refreshes;
}

// The sum is made in 64 bits and then clamped: an offset of 2147483647 moved by 10 gives
// 2147483657, which comes back to 2147483647 instead of overflowing.
void picture_nudge(PictureSettings& settings, std::int64_t dx, std::int64_t dy) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    settings.offset_x = static_cast<std::int32_t>(std::clamp<std::int64_t>(settings.offset_x + dx, lo, hi));
    settings.offset_y = static_cast<std::int32_t>(std::clamp<std::int64_t>(settings.offset_y + dy, lo, hi));
}

std::string picture_verdict_line(const PictureView& tab) {
    if (!tab.pictures || !tab.display) return {};
    const PictureDisplay& d = *tab.display;
    // The worst class present decides: 1 pixel above the tolerance gives "≠" even beside thousands
    // of tolerated ones, and "=" needs both counts to be zero.
    const char* verdict = d.differing > 0   ? "≠ Há diferenças importantes"
                          : d.tolerated > 0 ? "≈ Só diferenças dentro da tolerância"
                                            : "= Imagens idênticas";
    return fmt::format("{} · {}×{} e {}×{} · pixels: {} iguais, {} dentro da tolerância, {} acima", verdict,
                       tab.pictures->first.width, tab.pictures->first.height, tab.pictures->second.width,
                       tab.pictures->second.height, format_count(d.equal), format_count(d.tolerated),
                       format_count(d.differing));
}

namespace {

// A whole-number slider with its value written beside it: written inside,
// centred, the handle covers it whenever the value sits mid-range.
bool value_slider(const char* id, int& value, int lo, int hi, const char* suffix) {
    ImGui::SetNextItemWidth(160.0f);
    // The empty format keeps the number out of the slider, and AlwaysClamp holds typed values to
    // the range too.
    const bool changed = ImGui::SliderInt(id, &value, lo, hi, "", ImGuiSliderFlags_AlwaysClamp);
    focus_stop();
    ImGui::SameLine();
    const std::string text = fmt::format("{}{}", value, suffix);
    // Room is reserved for the text of the upper end, such as "100%", so going from 5% to 100%
    // doesn't move what follows.
    const std::string widest = fmt::format("{}{}", hi, suffix);
    const float room = ImGui::CalcTextSize(widest.c_str()).x;
    const ImVec2 at = ImGui::GetCursorPos();
    ImGui::TextUnformatted(text.c_str());
    // The row after it stays put while the value changes.
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::SetCursorPosX(at.x + room);
    // An empty item at the reserved edge gives the caller's next SameLine a fixed place to
    // continue from.
    ImGui::Dummy(ImVec2(0.0f, 1.0f));
    return changed;
}

void options_row(PictureView& tab) {
    PictureSettings& s = tab.settings;
    ImGui::Dummy(ImVec2(8.0f, 1.0f));
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::AlignTextToFramePadding();
    switch (s.mode) {
        case PictureMode::Tolerance: {
            ImGui::TextUnformatted("Tolerância:");
            ImGui::SameLine();
            // The slider needs an int while the setting is a byte, so it edits a copy. The clamp
            // before the cast keeps the narrowing from wrapping.
            int tolerance = s.tolerance;
            if (value_slider("##tolerancia", tolerance, 0, 255, ""))
                s.tolerance = static_cast<std::uint8_t>(std::clamp(tolerance, 0, 255));
            ImGui::SameLine();
            ImGui::Checkbox("Ignorar o que estiver dentro dela", &s.ignore_tolerated);
            focus_stop();
            break;
        }
        case PictureMode::Interval: ImGui::TextUnformatted("Preto: igual. Amarelo: diferente."); break;
        case PictureMode::Blend: {
            ImGui::TextUnformatted("Peso da esquerda:");
            ImGui::SameLine();
            int weight = s.blend_left;
            if (value_slider("##peso", weight, 0, 100, "%"))
                s.blend_left = static_cast<std::uint8_t>(std::clamp(weight, 0, 100));
            break;
        }
    }
    ImGui::SameLine();
    ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
    ImGui::SameLine();
    ImGui::TextUnformatted("Deslocamento da direita:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(90.0f);
    // Equal bounds of 0 mean no limit to ImGui. At a speed of 0.25, dragging 40 pixels moves the
    // offset by 10.
    ImGui::DragInt("##dx", &s.offset_x, 0.25f, 0, 0, "x %d");
    focus_stop();
    ImGui::SameLine();
    ImGui::SetNextItemWidth(90.0f);
    ImGui::DragInt("##dy", &s.offset_y, 0.25f, 0, 0, "y %d");
    focus_stop();
    ImGui::SameLine();
    if (ImGui::Button("Zerar")) {
        s.offset_x = 0;
        s.offset_y = 0;
    }
    focus_stop();
}

}  // namespace

// The order within a frame matters: toolbar, path row and F5 can ask for a reload, which comes
// before the options row, and the refresh follows both. A change made in any of them is thus
// compared and painted in the same frame.
void PictureView::ui(GuiContext& gui, ViewContext& ctx) {
    const Palette& palette = ctx.palette;
    bool reload = false;
    {
        const bool has = pictures.has_value();
        // The exact comparison works because the button below assigns this same constant.
        const bool fixed_100 = zoom.kind == PictureZoom::Kind::Fixed && zoom.factor == 1.0f;
        toolbar_band_here(palette, {
            {IconId::NotEqual, "Tolerância", "Cinza: igual; azul: dentro da tolerância; vermelho: acima",
             settings.mode == PictureMode::Tolerance, has, [&] { settings.mode = PictureMode::Tolerance; }},
            {IconId::MiddleLine, "Intervalo", "Quanto mais claro, maior a diferença",
             settings.mode == PictureMode::Interval, has, [&] { settings.mode = PictureMode::Interval; }},
            {IconId::TwoPanes, "Mistura", "Sobrepõe as duas imagens", settings.mode == PictureMode::Blend, has,
             [&] { settings.mode = PictureMode::Blend; }},
            toolbar_separator(),
            {IconId::BoxPlus, "Ajustar", "Ajustar à janela", zoom.kind == PictureZoom::Kind::Fit, has,
             [&] { zoom = PictureZoom{}; }},
            {IconId::EqualSign, "100%", "Tamanho real", fixed_100, has,
             [&] { zoom = PictureZoom{PictureZoom::Kind::Fixed, 1.0f}; }},
            {IconId::TwoArrows, "Trocar", "Trocar os lados", false, has,
             [&] {
                 // The pictures are read again after the swap, so the pair, textures and counts
                 // all follow the new order. The offset is left as it is.
                 std::swap(paths[0], paths[1]);
                 reload = true;
             }},
            {IconId::CircleArrow, "Recarregar", "F5", false, true, [&] { reload = true; }},
        });
    }
    // A choice is remembered and loaded once both paths are filled; with one still empty, nothing
    // is read yet.
    if (file_path_row(gui, palette, paths, "Imagem da esquerda", "Imagem da direita") && !paths[0].empty() &&
        !paths[1].empty()) {
        remember_recent(ctx.config, *session());
        ctx.actions.push_back(SaveConfig{});
        reload = true;
    }
    if (shortcut_pressed(ctx, gui, Modifiers{}, Key::F5, Repeats::Skip)) reload = true;
    // F5 or the toolbar can load with a single path, the other side being an empty picture. With
    // both paths empty the tab keeps its present state.
    if (reload && (!paths[0].empty() || !paths[1].empty())) picture_load(*this);
    if (pictures) options_row(*this);
    picture_refresh_difference(*this, gui);

    const std::string verdict = picture_verdict_line(*this);
    // The verdict's height is taken off the body beforehand, so the line below it stays inside the
    // window.
    const float verdict_height = verdict.empty() ? 0.0f : ImGui::GetFrameHeightWithSpacing();
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const ImVec2 body(std::max(avail.x, 1.0f), std::max(avail.y - verdict_height, 1.0f));
    ImGui::GetWindowDrawList()->AddRectFilled(min, ImVec2(min.x + body.x, min.y + body.y), palette.u32(slot::kPanel));
    ImGui::SetCursorScreenPos(ImVec2(min.x + 8.0f, min.y + 8.0f));
    ImGui::BeginGroup();
    ImGui::PushClipRect(min, ImVec2(min.x + body.x, min.y + body.y), true);
    if (load_error) {
        message_panel(palette, "Não foi possível abrir a imagem", *load_error, true);
    } else if (!pictures) {
        message_panel(palette, "Escolha duas imagens", "PNG, JPEG, BMP, GIF, WebP, TIFF ou ICO.", false);
    } else {
        picture_panes(*this, ctx, gui, body.x - 16.0f, body.y - 16.0f);
    }
    ImGui::PopClipRect();
    ImGui::EndGroup();
    // The cursor goes to the body's end whatever height its contents took, which keeps the verdict
    // in place.
    ImGui::SetCursorScreenPos(ImVec2(min.x, min.y + body.y));
    if (!verdict.empty()) {
        ImGui::Dummy(ImVec2(1.0f, 2.0f));
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 8.0f);
        plain_text(verdict);
    }
}

}  // namespace miravel
