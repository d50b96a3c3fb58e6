// The shared reference rules (tests/oracles/draughts_reference.h) against the
// published perft counts of each rule set: every capture order counted.
#include <gtest/gtest.h>

#include "draughts_reference.h"

namespace {

const char kStart[] = "bbbbbbbbbbbb........wwwwwwwwwwwww";

TEST(ReferencePerft, PublishedCountsToDepthEight) {
    struct Case {
        rref::Rules rules;
        const char* name;
        uint64_t depth8;
    };
    for (const Case& c : {Case{rref::Rules::Russian, "russian", 929905}, Case{rref::Rules::Pool, "pool", 929902},
                          Case{rref::Rules::Brazil, "brazil", 907836}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rref::Perft(rref::FromText(kStart), 8, c.rules), c.depth8);
    }
}

}  // namespace
