#include "map/ksPlaneAnnotationView.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "map/ksPlaneMarkerManager.h"
#include "platform/graphics/drawing_context.h"
#include "platform/graphics/text.h"
#include "settings/ksSettingsManager.h"
#include "traffic/QUILPlane.h"

using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

constexpr std::string_view kGenericStem = "Generic_2";
constexpr std::string_view kNoRegistration = "z.NO-REG";
constexpr size_t kShortestText = 3;  // in characters
// The label's text frame starts this far below the top of the drawn rect.
constexpr double kLabelTextDrop = 18.0;
const platform::TextLayout kLabelLayout{
    {"HelveticaNeue", 10.0}, platform::TextAlignment::center, 0};

// A record's value as text; a value of any other kind counts as missing. A copy, since the
// record's readers answer values that do not outlive the call.
std::string textOf(const platform::Json& value) {
    return value.isText() ? std::string(value.text()) : std::string{};
}

// Texts are UTF-8 and counted in characters: every byte that does not continue a character
// starts one.
bool startsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0u) != 0x80u;
}

size_t characterCount(std::string_view text) {
    return static_cast<size_t>(std::ranges::count_if(text, startsCharacter));
}

// The first `count` characters of the text.
std::string_view leadingCharacters(std::string_view text, size_t count) {
    size_t end = 0;
    for (size_t seen = 0; end < text.size(); ++end) {
        if (startsCharacter(text[end]) && seen++ == count) break;
    }
    return text.substr(0, end);
}

std::string_view colourLetter(int planeColour, const platform::Json& dataType) {
    if (dataType.intValue() == 1) return "O";
    switch (planeColour) {
        case 3:
            return "W";
        case 2:
            return "B";
        case 1:
            return "Y";
        default:
            return "R";
    }
}

std::string_view stemFor(std::string_view planeType) {
    if (characterCount(planeType) < kShortestText) return kGenericStem;
    const auto& markers = ksPlaneMarkerManager::sharedInstance();
    if (const auto found = markers.partialDict().find(leadingCharacters(planeType, kShortestText));
        found != markers.partialDict().end()) {
        return found->second;
    }
    if (const auto found = markers.fullDict().find(planeType); found != markers.fullDict().end()) {
        return found->second;
    }
    return kGenericStem;
}

// The heading in whole degrees; a heading that is not a finite number points north.
float wholeDegrees(const platform::Json& heading) {
    constexpr double kFloatMax = std::numeric_limits<float>::max();
    const double degrees = std::floor(heading.doubleValue());
    return std::isfinite(degrees) ? static_cast<float>(std::clamp(degrees, -kFloatMax, kFloatMax))
                                  : 0.0f;
}

// From one report, so that a report swapped meanwhile cannot mix its fields into the label.
std::string labelTextFor(const PlaneRow& report, int displayType) {
    switch (displayType) {
        case 0: {
            std::string registration = textOf(report.planeReg());
            return registration == kNoRegistration ? std::string{} : registration;
        }
        case 1: {
            std::string actual = textOf(report.planeActualFlightNo());
            return characterCount(actual) >= kShortestText ? actual
                                                           : textOf(report.planeFlightNo());
        }
        case 2:
            return textOf(report.planeFlightNo());
        default:
            return " ";
    }
}

}  // namespace

ksPlaneAnnotationView::ksPlaneAnnotationView(std::shared_ptr<platform::Annotation> annotation,
                                             std::string reuseIdentifier, const Rect& frame)
    : AnnotationView(std::move(annotation), std::move(reuseIdentifier)),
      labelPath_(newPathForRoundedRect(kLabelRect, kLabelRadius)) {
    setFrame({frame.origin, kSize});
    setBackgroundColor(Color::clearColor());
}

void ksPlaneAnnotationView::setAnnotation(std::shared_ptr<platform::Annotation> annotation) {
    AnnotationView::setAnnotation(std::move(annotation));
    setNeedsDisplay();
}

void ksPlaneAnnotationView::prepareForReuse() {
    setNeedsDisplay();
}

std::shared_ptr<QUILPlane> ksPlaneAnnotationView::plane() const {
    return std::dynamic_pointer_cast<QUILPlane>(annotation());
}

std::optional<ksPlaneAnnotationView::ImageChoice> ksPlaneAnnotationView::getPlaneImageArray() {
    const auto aircraft = plane();
    if (!aircraft) return std::nullopt;
    const PlaneRow report = aircraft->report();
    heading_ = wholeDegrees(report.heading());
    return ImageChoice{
        std::string(stemFor(textOf(report.planeType()))),
        std::string(
            colourLetter(ksSettingsManager::sharedInstance().PlaneColour(), report.dataType())),
        heading_,
    };
}

std::optional<ksPlaneAnnotationView::Label> ksPlaneAnnotationView::labelFor(
    const QUILPlane& aircraft, int showFlightNo, int displayType) {
    // The label setting knows red and yellow boxes; any other value shows none.
    if (showFlightNo != 1 && showFlightNo != 2) return std::nullopt;
    std::string text = labelTextFor(aircraft.report(), displayType);
    if (characterCount(text) < kShortestText) return std::nullopt;
    if (showFlightNo == 1) return Label{std::move(text), Color::redColor(), Color::whiteColor()};
    return Label{std::move(text), Color::yellowColor(), Color::blackColor()};
}

platform::Path ksPlaneAnnotationView::newPathForRoundedRect(const Rect& rect, double radius) {
    const double left = rect.minX();
    const double top = rect.minY();
    const double right = rect.maxX();
    const double bottom = rect.maxY();
    const Rect inner = rect.insetBy(radius, radius);
    platform::Path path;
    path.moveTo({inner.minX(), top});
    path.lineTo({inner.maxX(), top});
    path.addArcToPoint({right, top}, {right, inner.minY()}, radius);
    path.lineTo({right, inner.maxY()});
    path.addArcToPoint({right, bottom}, {inner.maxX(), bottom}, radius);
    path.lineTo({inner.minX(), bottom});
    path.addArcToPoint({left, bottom}, {left, inner.maxY()}, radius);
    path.lineTo({left, inner.minY()});
    path.addArcToPoint({left, top}, {inner.minX(), top}, radius);
    path.closeSubpath();
    return path;
}

void ksPlaneAnnotationView::draw(platform::DrawingContext& context, const Rect& rect) {
    const auto aircraft = plane();
    if (!aircraft) return;
    drawLabel(context, rect, *aircraft);
    drawMarker(context);
}

void ksPlaneAnnotationView::drawLabel(platform::DrawingContext& context, const Rect& rect,
                                      const QUILPlane& aircraft) const {
    const auto& settings = ksSettingsManager::sharedInstance();
    const auto label = labelFor(aircraft, settings.ShowFlightNo(), settings.DisplayType());
    if (!label) return;
    context.save();
    context.setFillColor(label->box);
    context.fillPath(labelPath_);
    // The text frame is the drawn rect moved down, as it would be in a y-up frame: its top edge
    // lies kLabelTextDrop below the top of the view when the whole view is drawn.
    const double frameTop = bounds().height() - rect.maxY() + kLabelTextDrop;
    platform::drawText(context, label->text, kLabelLayout,
                       {rect.minX(), frameTop, rect.width(), rect.height()}, label->textColor);
    context.restore();
}

void ksPlaneAnnotationView::drawMarker(platform::DrawingContext& context) {
    const auto choice = getPlaneImageArray();
    if (!choice) return;
    const auto image = ksPlaneMarkerManager::sharedInstance().rotatedImageNamed(
        choice->stem, static_cast<double>(heading_), choice->colour);
    if (!image) return;
    const float x = static_cast<float>(frame().width()) / 2.0f -
                    static_cast<float>(image->size().width) / 2.0f +
                    static_cast<float>(centerOffset().x);
    context.drawImage(*image, Point{std::trunc(x), 0.0});
}
