/*
 * Runs a writer thread and a reader over one toolpath, both going through the same apply call: the
 * writer adds 2000 fragments of three moves, while the reader counts fragments and moves until it
 * has seen them all.
 */
#include <gtest/gtest.h>

#include <thread>

#include "nc/NCToolpath.h"
#include "qor/regeneration/output/LiveToolpath.h"

// The regeneration appends while the interface thread reads: every read sees
// whole fragments, and a clear leaves an empty toolpath.
TEST(LiveToolpathTest, ReadsBesideAppendsSeeWholeFragments) {
    Global::LiveToolpath live;
    constexpr size_t kFragments = 2000;
    std::thread writer([&] {
        for (size_t i = 0; i < kFragments; ++i) {
            live.apply([&](NCToolpath& toolpath) {
                NCToolpath::Fragment fragment;
                fragment.addMove(Vector3D(static_cast<double>(i), 0, 0));
                fragment.addMove(Vector3D(static_cast<double>(i), 1, 0));
                fragment.addMove(Vector3D(static_cast<double>(i), 2, 0));
                toolpath.addFragment(fragment);
            });
        }
    });
    size_t seen = 0;
    while (seen < kFragments) {
        live.apply([&](NCToolpath& toolpath) {
            size_t moves = 0;
            for (const NCToolpath::Fragment& fragment : toolpath.fragments) {
                moves += fragment.moves.size();
            }
            seen = toolpath.fragments.size();
            // A fragment seen half added would break the ratio: 5 fragments must come with 15
            // moves.
            EXPECT_EQ(moves, 3 * seen);
        });
    }
    // The writer has to end before the clear, or a late append could refill the toolpath.
    writer.join();
    live.clear();
    live.apply([](NCToolpath& toolpath) { EXPECT_TRUE(toolpath.fragments.empty()); });
}
