#pragma once

#include <string>

namespace platform {

// What the program is told as the system launches it, makes it active or inactive, sends it to
// the background, brings it back and terminates it; the lifecycle (lifecycle.h) calls these in
// the phone's order. Every call but didFinishLaunching may be left out. Main thread only.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    // The launch: make the window, show it as the key window. Answering false turns away a
    // launch URL; the program runs either way.
    virtual bool didFinishLaunching() = 0;
    virtual void didBecomeActive() {}
    virtual void willResignActive() {}
    virtual void didEnterBackground() {}
    virtual void willEnterForeground() {}
    virtual void willTerminate() {}
    // A URL handed to the program; true when it was the program's to handle.
    virtual bool openURL(const std::string& /*url*/) { return false; }
};

}  // namespace platform
