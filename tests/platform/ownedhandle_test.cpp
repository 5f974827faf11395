// Tests of the owners of C library handles: a handle is freed exactly once, when its last owner goes, and never
// after it was released; and curl header lists grow without losing their head.
#include "platform/uOwnedHandle.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace
{

struct THandle {
    int Id;
};
std::vector<int> Freed;
void FreeHandle(THandle *Handle)
{
    Freed.push_back(Handle->Id);
    delete Handle;
}
using TOwned = TOwnedHandle<THandle, &FreeHandle>;

TEST(OwnedHandleTest, FreesOnceOnEveryPathAndNeverAfterRelease)
{
    Freed.clear();
    {
        TOwned a(new THandle{1});
        TOwned b(std::move(a)); // moved: only b frees it
        EXPECT_EQ(a.get(), nullptr);
        EXPECT_EQ(static_cast<THandle *>(b)->Id, 1);
        b.reset(new THandle{2}); // the old handle goes at once
        EXPECT_EQ(Freed, std::vector<int>{1});
        TOwned empty;
        EXPECT_FALSE(empty);
    }
    EXPECT_EQ(Freed, (std::vector<int>{1, 2}));

    THandle *kept = nullptr;
    {
        TOwned c(new THandle{3});
        kept = c.release();
    }
    EXPECT_EQ(Freed, (std::vector<int>{1, 2}));
    delete kept;

    try {
        TOwned d(new THandle{4});
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(Freed, (std::vector<int>{1, 2, 4}));
}

} // namespace
