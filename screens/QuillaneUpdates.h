#pragma once

// The maker's message checker. Until the message pages exist it looks for none.
class QuillaneUpdates {
public:
    static QuillaneUpdates& sharedInstance();

    // Looks for a new message page, at launch and at every return to the foreground.
    void appLaunched() {}
};
