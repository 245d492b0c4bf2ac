#pragma once
// The picture comparison tab (the least the shell needs until its full view).

#include <optional>

#include "engine/picture.h"
#include "ui/widgets/basic_view.h"
#include "ui/shell/tab.h"

namespace miravel {

class PictureView final : public Tab {
public:
    explicit PictureView(Session session);
    std::string title() const override;
    std::optional<Session> session() const override;
    void ui(GuiContext& gui, ViewContext& ctx) override;

    std::string left_path;
    std::string right_path;
    PictureSettings settings;  // tolerance 25, half of each picture in a blend
    std::optional<PictureData> left;
    std::optional<PictureData> right;
    std::optional<PictureDiff> diff;
    BasicOutcome outcome;

private:
    Session session_;
};

// Opens both pictures and computes their difference.
void picture_load(PictureView& tab);

}  // namespace miravel
