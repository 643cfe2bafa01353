#include "platform/ui/appearance_transition.h"

#include "platform/foundation/run_loop.h"
#include "platform/ui/view_controller.h"

namespace platform {

void runAppearanceTransition(std::shared_ptr<ViewController> leaving,
                             std::shared_ptr<ViewController> arriving, bool animated,
                             std::function<void()> settle, std::function<void()> completion) {
    if (leaving) leaving->beginAppearanceTransition(false, animated);
    if (arriving) arriving->beginAppearanceTransition(true, animated);
    RunLoop::main().post([leaving = std::move(leaving), arriving = std::move(arriving),
                          settle = std::move(settle), completion = std::move(completion)] {
        if (settle) settle();
        if (leaving) leaving->endAppearanceTransition();
        if (arriving) arriving->endAppearanceTransition();
        if (completion) completion();
    });
}

}  // namespace platform
