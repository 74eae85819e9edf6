// Steady-state frames allocate nothing: once the instance arrays and blend tables exist, a scene
// step and a whole driver frame (with the overlay fading) run without touching the heap. This
// binary replaces the global allocation functions to count what happens in between.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "image/image32.h"
#include "scene/picture_recipe.h"
#include "scene/scene.h"
#include "scene/scene_driver.h"
#include "scene_fixture.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* allocate(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// Counts the allocations made while `work` runs.
template <typename Work>
long allocationsDuring(Work&& work) {
    allocations = 0;
    counting = true;
    work();
    counting = false;
    return allocations.load();
}

class SteadyState : public scenetest::SceneFixture {};

TEST_F(SteadyState, SceneStepsAllocateNothing) {
    Image32* input = scenetest::makePicture(745, 550, 9);
    Scene scene;
    composePicture(scene);
    scene.attach(input, 0, 1);
    // The first step grows the instance arrays: the counting sees those allocations.
    EXPECT_GT(allocationsDuring([&] { ASSERT_TRUE(scene.stepIfDue()); }), 0);
    const long counted = allocationsDuring([&] {
        for (int i = 0; i < 30; ++i) {
            clock.nowMs += 16;
            scene.stepIfDue();
        }
    });
    EXPECT_EQ(counted, 0);
    scene.detach();
    delete input;
}

TEST_F(SteadyState, DriverFramesWithTheOverlayAllocateNothing) {
    playerState.displayDepth = 16;
    frame();
    clock.nowMs = static_cast<DWORD>(SceneDriver::phaseStartMs + 30000 - 10);
    frame();  // the overlay comes on
    ASSERT_EQ(playerState.overlayOn, 1);
    clock.nowMs += 200;
    frame();                                          // the first table weight creates the overlay's tables
    clock.sleeps.reserve(clock.sleeps.size() + 100);  // the test clock's own record of sleeps
    const long counted = allocationsDuring([&] {
        for (int i = 0; i < 60; ++i) {  // ramp up, hold, ramp down: 12 s of frames
            clock.nowMs += 200;
            advanceScene(false);
        }
    });
    EXPECT_EQ(counted, 0);
    EXPECT_EQ(playerState.overlayOn, 0);  // the on phase ended within the loop
}

}  // namespace
