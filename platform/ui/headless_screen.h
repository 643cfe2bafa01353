#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/graphics/image.h"
#include "platform/ui/window.h"

namespace platform {

// Shows a window on no screen at all: an off-screen surface of 320 x 480 points at the window's
// scale. When a view asks for a frame, the frame is drawn on the next turn of the main loop, as
// the desktop window would draw it; renderToImage() draws a complete one at once, as a
// screenshot. Main thread only.
class HeadlessScreen final : public WindowHost {
public:
    explicit HeadlessScreen(std::shared_ptr<Window> window);
    ~HeadlessScreen();
    HeadlessScreen(const HeadlessScreen&) = delete;
    HeadlessScreen& operator=(const HeadlessScreen&) = delete;

    // The last frame drawn, if any.
    const std::optional<Image>& lastFrame() const { return lastFrame_; }
    int framesDrawn() const { return framesDrawn_; }

    // Draws a complete frame now (Window::renderCompleteFrame) and answers it.
    Image renderToImage();
    // Draws a complete frame now and writes it as a PNG; false, with a log line, when that fails.
    bool writePNG(const std::filesystem::path& path);

private:
    void windowNeedsFrame(Window& window) override;
    Image keep(Image frame);

    std::shared_ptr<Window> window_;
    std::optional<Image> lastFrame_;
    int framesDrawn_ = 0;
    // Lets a frame queued on the loop tell whether this screen still exists.
    std::shared_ptr<HeadlessScreen*> self_;
};

}  // namespace platform
