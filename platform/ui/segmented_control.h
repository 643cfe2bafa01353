#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace platform {

// A row of segments of which one is selected, as the phone's segmented control: each segment
// its title, the selected one filled. A tap on another segment selects it and then tells the
// action; setSelectedSegmentIndex() from the program tells nothing. Main thread only.
class SegmentedControl : public View {
public:
    static constexpr int kNoSegment = -1;
    using Action = std::function<void(SegmentedControl&)>;

    SegmentedControl(std::vector<std::string> titles, const Rect& frame);

    const std::vector<std::string>& titles() const { return titles_; }
    int numberOfSegments() const { return static_cast<int>(titles_.size()); }
    int selectedSegmentIndex() const { return selected_; }
    // An index that names no segment selects none.
    void setSelectedSegmentIndex(int index);
    void setAction(Action action) { action_ = std::move(action); }

    // A segment's part of the control, in its coordinates.
    Rect segmentFrame(int index) const;

protected:
    void draw(DrawingContext& context, const Rect& rect) override;

private:
    void tapped(Point point);

    std::vector<std::string> titles_;
    int selected_ = kNoSegment;
    Action action_;
};

}  // namespace platform
