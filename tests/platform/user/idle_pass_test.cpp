// The program looks at the queue once per frame; with nothing waiting that look allocates
// nothing. Global operator new is counted while a test asks for it.
#include <cstdlib>
#include <new>

#include "user_fixture.h"

namespace {
bool counting = false;
long allocations = 0;
int* volatile kept = nullptr;

// Out of line: inlined into one caller, new and delete would show the compiler a free of what it
// takes for a plain operator new, and it would warn of a mismatch that is not there.
[[gnu::noinline]] void* countedAllocation(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void release(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(std::size_t size) { return countedAllocation(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }

namespace usertest {
namespace {

class UserIdlePass : public UserTest {};

TEST_F(UserIdlePass, LookingAtAnEmptyQueueAllocatesNothing) {
    registerProbeClass();
    HWND w = createMainLikeWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    pumpAll();
    MSG msg;
    allocations = 0;
    counting = true;
    for (int frame = 0; frame < 1000; ++frame) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) break;
    }
    counting = false;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(allocations, 0);

    // The counter sees allocations at all.
    counting = true;
    kept = new int(1);  // kept in a volatile pointer so that the allocation cannot be left out
    counting = false;
    delete kept;
    EXPECT_EQ(allocations, 1);
}

}  // namespace
}  // namespace usertest
