/*
 * Serves memory from malloc and throws EOutOfMemory when a request fails; a budget shared by the
 * whole process can make requests fail on purpose after a set number of grants.
 */
#include <panneau/heap.h>

#include <panneau/exceptions.h>

#include <cstdlib>

namespace Panneau {

namespace {

// Negative: no failure injected.
int remainingGrants = -1;

}

void* HeapAllocate(std::size_t size)
{
    if (size == 0)
        return nullptr;
    if (remainingGrants == 0)
        throw EOutOfMemory();
    void* block = std::malloc(size);
    if (!block)
        throw EOutOfMemory();
    // Requests of size 0 return earlier and use up no grant.
    if (remainingGrants > 0)
        --remainingGrants;
    return block;
}

void HeapRelease(void* block)
{
    std::free(block);
}

HeapFailureInjection::HeapFailureInjection(int allowedRequests)
    : FPreviousBudget(remainingGrants)
{
    remainingGrants = allowedRequests < 0 ? 0 : allowedRequests;
}

HeapFailureInjection::~HeapFailureInjection()
{
    remainingGrants = FPreviousBudget;
}

}
