/*
 * Lays out and draws a notice whose height follows its wrapped text, and removes it after a delay.
 * show() builds the panel at the view's width, adds it and starts a one-shot timer. The
 * constructor measures the text to find the height, and draw() measures it again with the same
 * layouts and width formula; the two must agree, or the text would no longer fit the panel.
 */
#include "platform/ui/notice_panel.h"

#include <algorithm>
#include <numbers>

#include "platform/foundation/timer.h"
#include "platform/graphics/drawing_context.h"
#include "platform/graphics/path.h"
#include "platform/graphics/text.h"

namespace platform {
namespace {

constexpr double kPadding = 8.0;
constexpr double kBadgeSide = 24.0;
constexpr double kLineGap = 2.0;
const TextLayout kTitleLayout{{"Helvetica-Bold", 15}, TextAlignment::left, 0};
const TextLayout kSubtitleLayout{{"Helvetica", 13}, TextAlignment::left, 0};
const TextLayout kBadgeLayout{{"Helvetica-Bold", 16}, TextAlignment::center, 1};

Color panelColor(NoticeType type) {
    return type == NoticeType::error ? Color::rgba(0.72, 0.1, 0.1, 0.92)
                                     : Color::rgba(0.16, 0.22, 0.3, 0.92);
}

// Three paddings come off: left of the badge, between badge and text, and right of the text. A
// panel 320 wide leaves 320 - 24 - 24 = 272.
double textWidth(double panelWidth) {
    return panelWidth - 3 * kPadding - kBadgeSide;
}

double panelHeight(const std::string& title, const std::string& subtitle, double width) {
    double height = measureText(title, kTitleLayout, textWidth(width)).height;
    if (!subtitle.empty()) {
        height += kLineGap + measureText(subtitle, kSubtitleLayout, textWidth(width)).height;
    }
    // The badge sets the least height: a title 18 high alone gives max(18, 24) + 16 = 40, and with
    // a subtitle 16 high, 36 + 16 = 52.
    return std::max(height, kBadgeSide) + 2 * kPadding;
}

}  // namespace

std::shared_ptr<NoticePanel> NoticePanel::show(View& view, NoticeType type, std::string title,
                                               std::string subtitle, double hideAfterSeconds) {
    const Rect bounds = view.bounds();
    auto panel =
        std::make_shared<NoticePanel>(type, std::move(title), std::move(subtitle), bounds.width());
    panel->setFrame({bounds.origin, panel->bounds().size});
    view.addSubview(panel);
    // The panel owns the timer, so a strong reference in the callback could tie the two in a
    // cycle; with a weak one, a panel already gone is left alone.
    std::weak_ptr<NoticePanel> shown = panel;
    panel->hideTimer_ = Timer::scheduled(hideAfterSeconds, false, [shown](Timer&) {
        if (auto visible = shown.lock()) visible->removeFromSuperview();
    });
    return panel;
}

NoticePanel::NoticePanel(NoticeType type, std::string title, std::string subtitle, double width)
    : View({0, 0, width, panelHeight(title, subtitle, width)}),
      type_(type),
      title_(std::move(title)),
      subtitle_(std::move(subtitle)) {
    setUserInteractionEnabled(false);
    setAutoresizingMask(kFlexibleWidth | kFlexibleBottomMargin);
}

NoticePanel::~NoticePanel() {
    if (hideTimer_) hideTimer_->invalidate();
}

void NoticePanel::draw(DrawingContext& context, const Rect& rect) {
    context.setFillColor(panelColor(type_));
    context.fillRect(rect);

    const Rect badge{rect.minX() + kPadding, rect.minY() + kPadding, kBadgeSide, kBadgeSide};
    Path circle;
    // One point less than half the badge keeps the 2-point stroke inside it: radius 11 plus half
    // the line width makes 12.
    circle.addArc(badge.center(), kBadgeSide / 2 - 1, 0, 2 * std::numbers::pi, true);
    context.setStrokeColor(Color::whiteColor());
    context.setLineWidth(2.0);
    context.strokePath(circle);
    const char* mark = type_ == NoticeType::error ? "!" : "i";
    const Size markSize = measureText(mark, kBadgeLayout, kBadgeSide);
    drawText(context, mark, kBadgeLayout,
             {badge.minX(), badge.midY() - markSize.height / 2, kBadgeSide, markSize.height},
             Color::whiteColor());

    const double left = badge.maxX() + kPadding;
    const double width = textWidth(rect.width());
    const double titleHeight = measureText(title_, kTitleLayout, width).height;
    drawText(context, title_, kTitleLayout, {left, rect.minY() + kPadding, width, titleHeight},
             Color::whiteColor());
    if (subtitle_.empty()) return;
    const double top = rect.minY() + kPadding + titleHeight + kLineGap;
    drawText(context, subtitle_, kSubtitleLayout,
             {left, top, width, measureText(subtitle_, kSubtitleLayout, width).height},
             Color::gray(0.9));
}

}  // namespace platform
