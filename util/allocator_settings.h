// How the process's memory allocator hands memory back to the system. Set
// once by the service executable (and the benchmarks' servers, so they
// measure what the service runs) before any thread starts.
#pragma once

namespace zelto {

// Buffers of a megabyte or more (request bodies, large replies) get memory
// of their own that goes back to the system when freed, so the server's cap
// on bodies in memory bounds what the process holds. Below that, freed
// memory stays with the allocator up to a few megabytes per arena: giving it
// back after every request (the allocator's default past 128 KB) cost each
// data request a system call, a flush of every core's address cache and the
// page faults of touching the memory again.
void ApplyAllocatorSettings();

}  // namespace zelto
