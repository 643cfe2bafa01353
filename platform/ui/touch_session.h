#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/geometry.h"

namespace platform {

class GestureRecognizer;
class View;

// One finger on the screen, from touch down to lift: the gesture recognisers that follow it and
// the rule that the first to recognise takes it. The window owns one; input reaches it in window
// coordinates.
class TouchSession {
public:
    explicit TouchSession(View& root) : root_(root) {}
    TouchSession(const TouchSession&) = delete;
    TouchSession& operator=(const TouchSession&) = delete;

    void began(Point point);
    void moved(Point point);
    void ended(Point point);
    void cancelled();

    // `winner` has recognised: every other recogniser still waiting fails.
    void claim(GestureRecognizer& winner);

private:
    template <typename Step>
    void deliver(Step step);
    void finish();

    View& root_;
    std::vector<std::shared_ptr<GestureRecognizer>> following_;
    bool touching_ = false;
};

}  // namespace platform
