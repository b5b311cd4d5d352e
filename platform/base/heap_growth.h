// The heap of a short-lived program that loads a whole store: a large store becomes hundreds of
// thousands of small records, and growing the heap a page at a time (a system call and a page
// fault for every few records) costs more than reading them. Growing it in large steps backed by
// transparent huge pages makes a 100,000-event load about three times faster.
#pragma once

namespace ce {

// Call once, first thing in main(): one heap for every thread (the engine's worker loads the
// store too), grown and kept in steps of 64 MiB, the first step advised as huge pages. Only
// address space is reserved; memory is taken as it is used. Does nothing the allocator does not
// support (under the sanitizers).
void growHeapInLargeSteps();

}  // namespace ce
