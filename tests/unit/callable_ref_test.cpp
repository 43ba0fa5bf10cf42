// The callback that refers to what it calls: functions by their address,
// objects by theirs, arguments passed on as given, the result handed back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "cli/callable_ref.hpp"

namespace pitwise {
namespace {

int doubled(int x) { return 2 * x; }

TEST(CallableRef, CallsAFunctionHeldByItsAddress) {
    int (*pointer)(int) = doubled;
    const CallableRef<int(int)> from_name = doubled;
    const CallableRef<int(int)> from_pointer = pointer;
    pointer = nullptr;  // the reference holds the function, not the variable
    EXPECT_EQ(from_name(4), 8);
    EXPECT_EQ(from_pointer(5), 10);
    // A captureless lambda turned into a function is one too.
    const CallableRef<int(int)> from_lambda = +[](int x) { return x + 1; };
    EXPECT_EQ(from_lambda(1), 2);
}

TEST(CallableRef, EmptyWhenMadeOfNothingOrANullFunction) {
    EXPECT_FALSE(CallableRef<void()>());
    EXPECT_FALSE(CallableRef<void()>(nullptr));
    EXPECT_FALSE(CallableRef<int(int)>(static_cast<int (*)(int)>(nullptr)));
    EXPECT_TRUE(CallableRef<int(int)>(doubled));
}

TEST(CallableRef, CallsTheObjectItself) {
    int calls = 0;
    auto count = [&calls](int step) { return calls += step; };
    const CallableRef<int(int)> counting = count;
    const CallableRef<int(int)> copy = counting;  // refers to the same lambda
    EXPECT_EQ(counting(2), 2);
    EXPECT_EQ(copy(3), 5);
    EXPECT_EQ(calls, 5);

    // A const object with a const call operator, and a result converted to the signature's.
    struct Constant {
        short value;
        short operator()() const { return value; }
    };
    const Constant seven{7};
    const CallableRef<long()> constant = seven;
    EXPECT_EQ(constant(), 7L);

    // A mutable object, changed through the reference.
    struct Counter {
        int total = 0;
        void operator()(int step) { total += step; }
    } counter;
    const CallableRef<void(int)> add = counter;
    add(4);
    add(6);
    EXPECT_EQ(counter.total, 10);
}

TEST(CallableRef, PassesArgumentsOnAsGiven) {
    std::string text = "lap";
    const auto append = [](std::string& to, std::unique_ptr<int> owned, const std::string& tail) {
        to += tail + std::to_string(*owned);
        return owned;  // moved back out: nothing was copied on the way
    };
    const CallableRef<std::unique_ptr<int>(std::string&, std::unique_ptr<int>, const std::string&)> call = append;
    const std::unique_ptr<int> back = call(text, std::make_unique<int>(3), " ");
    EXPECT_EQ(text, "lap 3");  // the reference reached the caller's string
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(*back, 3);
}

}  // namespace
}  // namespace pitwise
