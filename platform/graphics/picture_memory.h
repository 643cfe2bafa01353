#pragma once

namespace platform {

// Keeps the memory of freed pictures in the process for the pictures that follow. Each frame
// makes and drops picture buffers of megabytes (the frame itself, tiles), some sixty times a
// second while something moves; handed back to the system every time, each new buffer would
// fault its pages in afresh, which costs more than drawing the frame. With this, buffers of up
// to 64 MiB come from the heap and up to 256 MiB of freed memory stays with the process.
// Process-wide; called once at start-up, before the first frame.
void keepPictureMemoryForReuse();

}  // namespace platform
