#pragma once

#include <memory>
#include <string>

#include "platform/ui/view.h"

namespace platform {

class Timer;

// The phone's values.
enum class NoticeType { info = 0, error = 1 };

// A transient notice across the top of a view: a badge for its type, a title in bold and an
// optional subtitle of as many lines as it needs, on a dark panel (blue-grey for information,
// red for an error). It takes itself away after the time it is shown for, on the process clock;
// whoever shows it does not wait for it. It takes no touches, so the view beneath stays usable.
// Main thread only.
class NoticePanel : public View {
public:
    // Puts a new panel on top of `view`, as wide as it, and answers it.
    static std::shared_ptr<NoticePanel> show(View& view, NoticeType type, std::string title,
                                             std::string subtitle, double hideAfterSeconds);

    NoticePanel(NoticeType type, std::string title, std::string subtitle, double width);
    ~NoticePanel() override;

    NoticeType type() const { return type_; }
    const std::string& title() const { return title_; }
    const std::string& subtitle() const { return subtitle_; }

protected:
    void draw(DrawingContext& context, const Rect& rect) override;

private:
    const NoticeType type_;
    const std::string title_;
    const std::string subtitle_;
    std::shared_ptr<Timer> hideTimer_;
};

}  // namespace platform
