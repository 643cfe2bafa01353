#pragma once

#include "platform/ui/button.h"

namespace platform {

// The red round button with a white bar that a row shows at its left in editing mode; a tap
// asks for the row's deletion to be confirmed.
class DeleteControl : public Button {
public:
    static constexpr double kSide = 30.0;
    DeleteControl();

protected:
    void drawContent(DrawingContext& context, const Rect& rect) const override;
};

// The red "Delete" button that a row shows at its right once its deletion is asked for; a tap
// deletes the row.
class DeleteConfirmationButton : public Button {
public:
    static constexpr Size kSize{64, 30};
    DeleteConfirmationButton();

protected:
    void drawContent(DrawingContext& context, const Rect& rect) const override;
};

}  // namespace platform
