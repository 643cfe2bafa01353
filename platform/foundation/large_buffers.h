#pragma once

namespace platform {

// Makes every buffer of 128 KiB or more (a reply listing every aircraft, its parser's buffers,
// the tables and sets built from it, a tile) a mapping of its own that goes back to the system
// when it is freed. Left to itself, glibc raises that threshold to the size of each large
// buffer freed, and later buffers up to that size then stay in the heap of whichever thread
// freed them, where other threads cannot use them: with a reply of 50,000 aircraft read and
// applied on several threads every two minutes, the process grew by some 20 MB each time.
// Frames, drawn up to sixty times a second, keep their buffers in a pool of their own, so only
// buffers made a few times a minute pay for the mapping. Process-wide; called once at start-up.
void returnLargeBuffersWhenFreed();

}  // namespace platform
