#pragma once

#include <cstddef>

namespace Panneau {

// The run-time heap: raw blocks of bytes that their owner allocates and
// releases explicitly, such as data matrices and scratch buffers.

// Returns a block of `size` bytes, or null for a request of 0 bytes.
// Throws EOutOfMemory when the block cannot be had.
void* HeapAllocate(std::size_t size);

// Releases a block from HeapAllocate; a null pointer is ignored.
void HeapRelease(void* block);

// While one of these lives, the heap grants the next `allowedRequests`
// non-empty requests and refuses every later one, so that tests can reach
// the out-of-memory paths of its callers.
class HeapFailureInjection
{
public:
    explicit HeapFailureInjection(int allowedRequests = 0);
    ~HeapFailureInjection();
    HeapFailureInjection(const HeapFailureInjection&) = delete;
    HeapFailureInjection& operator=(const HeapFailureInjection&) = delete;

private:
    int FPreviousBudget;
};

}
