/*
 * Makes both begin calls at once and packs everything that has to wait into one closure, which
 * goes to `showing` or onto the main loop's queue.
 */
#include "platform/ui/appearance_transition.h"

#include "platform/foundation/run_loop.h"
#include "platform/ui/view_controller.h"

namespace platform {

void runAppearanceTransition(std::shared_ptr<ViewController> leaving,
                             std::shared_ptr<ViewController> arriving, bool animated,
                             std::function<void()> settle, std::function<void()> completion,
                             const TransitionShowing& showing) {
    if (leaving) leaving->beginAppearanceTransition(false, animated);
    if (arriving) arriving->beginAppearanceTransition(true, animated);
    // The closure owns both controllers, so they live through the wait even if the caller lets go
    // of them. The moves leave the parameters empty from here on.
    auto rest = [leaving = std::move(leaving), arriving = std::move(arriving),
                 settle = std::move(settle), completion = std::move(completion)] {
        if (settle) settle();
        if (leaving) leaving->endAppearanceTransition();
        if (arriving) arriving->endAppearanceTransition();
        if (completion) completion();
    };
    if (showing) {
        showing(std::move(rest));
    } else {
        RunLoop::main().post(std::move(rest));
    }
}

}  // namespace platform
