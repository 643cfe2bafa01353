#pragma once

#include <functional>

#include "platform/ui/view.h"

namespace platform {

// An on/off switch, as the phone's: a rounded track, green when on and grey when off, with its
// knob at the matching end. A tap flips it and then tells its action; setOn() from the program
// tells nothing. Main thread only.
class Switch : public View {
public:
    static constexpr Size kSize{79, 27};
    using Action = std::function<void(Switch&)>;

    explicit Switch(Point origin = {});

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated);
    // Called after a tap has flipped the switch.
    void setAction(Action action) { action_ = std::move(action); }

protected:
    void draw(DrawingContext& context, const Rect& rect) override;

private:
    bool on_ = false;
    Action action_;
};

}  // namespace platform
