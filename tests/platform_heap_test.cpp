/*
 * Checks the heap functions at their edges: an empty request, a null release, a block's first and
 * last byte, a failure injected for one scope, and a size too large to grant.
 */
#include <panneau/exceptions.h>
#include <panneau/heap.h>

#include <gtest/gtest.h>

using namespace Panneau;

TEST(Heap, ZeroBytesGiveNoBlockAndNullReleasesNothing)
{
    EXPECT_EQ(HeapAllocate(0), nullptr);
    HeapRelease(nullptr);
}

TEST(Heap, BlocksAreUsable)
{
    auto* block = static_cast<unsigned char*>(HeapAllocate(1000));
    ASSERT_NE(block, nullptr);
    block[0] = 1;
    block[999] = 2;
    EXPECT_EQ(block[0] + block[999], 3);
    HeapRelease(block);
}

TEST(Heap, InjectedFailureRefusesAfterItsBudgetAndEndsWithItsScope)
{
    {
        // The budget of 1 is spent on the first 16 bytes, so the second such request throws;
        // releasing the first block does not restore it. The inner braces end the injection before
        // the last allocation.
        HeapFailureInjection failure(1);
        void* granted = HeapAllocate(16);
        EXPECT_NE(granted, nullptr);
        HeapRelease(granted);
        EXPECT_THROW(HeapAllocate(16), EOutOfMemory);
        EXPECT_EQ(HeapAllocate(0), nullptr);  // an empty request never fails
    }
    void* block = HeapAllocate(16);
    EXPECT_NE(block, nullptr);
    HeapRelease(block);
}

TEST(Heap, ImpossibleRequestRaisesOutOfMemory)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__has_feature)
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer's allocator aborts on impossible requests";
#endif
#endif
    EXPECT_THROW(HeapAllocate(SIZE_MAX / 2), EOutOfMemory);
}
