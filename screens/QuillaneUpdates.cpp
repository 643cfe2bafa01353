#include "screens/QuillaneUpdates.h"

QuillaneUpdates& QuillaneUpdates::sharedInstance() {
    static auto* const checker = new QuillaneUpdates();
    return *checker;
}
