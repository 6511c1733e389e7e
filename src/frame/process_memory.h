#pragma once

namespace vx::frame {

// Called first thing in main(). The register of a large account is several megabytes, made on
// one thread and freed on another; glibc raises its mmap threshold once such a block is freed and
// then keeps the next ones in its heaps, so the resident size would grow with every register
// opened. A fixed threshold hands every block of a megabyte or more back to the system when it
// goes. Does nothing with another C library.
void releaseLargeBlocksToSystem();

} // namespace vx::frame
