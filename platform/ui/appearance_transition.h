#pragma once

#include <functional>
#include <memory>

namespace platform {

class ViewController;

// Shows a change of screen on its way and then runs `rest`, the change's end.
using TransitionShowing = std::function<void(std::function<void()> rest)>;

// One change of the screen shown: `leaving` goes and `arriving` comes (either may be null).
// viewWillDisappear and viewWillAppear run now; once the change has been shown (`showing`, or
// without it on the next turn of the main loop) `settle` runs (views leave the window there),
// then viewDidDisappear and viewDidAppear, then `completion`.
void runAppearanceTransition(std::shared_ptr<ViewController> leaving,
                             std::shared_ptr<ViewController> arriving, bool animated,
                             std::function<void()> settle, std::function<void()> completion,
                             const TransitionShowing& showing = {});

}  // namespace platform
