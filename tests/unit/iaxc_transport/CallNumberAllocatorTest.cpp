/*
 * Checks that CallNumberAllocator hands out call numbers 1 to 32767 in order and refuses once all
 * are taken. Released numbers are queued behind those never yet used. Releasing a number twice,
 * releasing one out of range or releasing one never handed out leaves the free count unchanged.
 */
#include "transport/CallNumberAllocator.h"

#include <gtest/gtest.h>

namespace iax2 {
namespace {

TEST(CallNumberAllocator, HandsOutEveryNumberOnceThenRunsOut)
{
    CallNumberAllocator numbers;
    for (unsigned expected = 1; expected <= 32767; ++expected) {
        const auto number = numbers.allocate();
        ASSERT_TRUE(number);
        ASSERT_EQ(*number, expected);
    }
    EXPECT_FALSE(numbers.allocate());
    numbers.release(500);
    EXPECT_EQ(numbers.allocate(), 500);
}

TEST(CallNumberAllocator, ReleasedNumberComesBackLast)
{
    CallNumberAllocator numbers;
    const auto first = numbers.allocate();
    ASSERT_EQ(first, 1);
    numbers.release(*first);
    EXPECT_FALSE(numbers.inUse(1));
    for (unsigned expected = 2; expected <= 32767; ++expected) {
        ASSERT_EQ(numbers.allocate(), expected);
    }
    // Number 1 was released first but comes back only after 2 to 32767, so a freed number is not
    // reused at once.
    EXPECT_EQ(numbers.allocate(), 1);
}

TEST(CallNumberAllocator, IgnoresNumbersNotInUse)
{
    CallNumberAllocator numbers;
    const auto number = numbers.allocate();
    numbers.release(*number);
    numbers.release(*number); // twice must not put it in the queue twice
    numbers.release(0);
    numbers.release(40000);
    numbers.release(7); // never handed out
    EXPECT_EQ(numbers.available(), 32767u);
}

} // namespace
} // namespace iax2
