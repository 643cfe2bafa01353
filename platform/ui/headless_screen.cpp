/*
 * Stands in as a window's host and keeps the latest picture, whether it was drawn on request from
 * the loop or at once by renderToImage().
 */
#include "platform/ui/headless_screen.h"

#include "platform/foundation/run_loop.h"

namespace platform {

HeadlessScreen::HeadlessScreen(std::shared_ptr<Window> window)
    : window_(std::move(window)), self_(std::make_shared<HeadlessScreen*>(this)) {
    window_->setHost(this);
}

HeadlessScreen::~HeadlessScreen() {
    // The window is shared and may outlive this screen, so it must not keep a pointer to it.
    window_->setHost(nullptr);
}

void HeadlessScreen::windowNeedsFrame(Window&) {
    RunLoop::main().post([weak = std::weak_ptr<HeadlessScreen*>(self_)] {
        auto screen = weak.lock();
        // The need is asked for again when the call runs, since it may have gone in the meantime.
        if (screen && (*screen)->window_->needsFrame()) {
            (*screen)->keep((*screen)->window_->renderFrame());
        }
    });
}

Image HeadlessScreen::renderToImage() {
    return keep(window_->renderCompleteFrame());
}

Image HeadlessScreen::keep(Image frame) {
    lastFrame_ = std::move(frame);
    ++framesDrawn_;
    return *lastFrame_;
}

bool HeadlessScreen::writePNG(const std::filesystem::path& path) {
    return renderToImage().writePNG(path);
}

}  // namespace platform
