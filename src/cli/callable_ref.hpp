// A callback that refers to what it calls instead of holding a copy of it.
//
// CallableRef<R(A...)> is two pointers: the address of a callable object (or
// a function's own address) and a plain function that calls it. It
// allocates nothing and, unlike std::function, needs no run-time type
// information: a lambda handed to it leaves no record of its type behind.
//
// It refers: the object it was made from must live as long as the reference
// is called. A lambda written in a call's arguments lives until that call
// returns, which suits a callee that only calls it during the call; a
// callback that is kept (in a struct, or by threads) must be made from a
// named object that outlives every use. A function, or a pointer to one, is
// held by its address and never dangles; a null pointer gives an empty
// reference.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

// clang warns of a CallableRef made from a temporary that dies before it.
#if defined(__has_cpp_attribute)
#if __has_cpp_attribute(clang::lifetimebound)
#define PITWISE_LIFETIMEBOUND [[clang::lifetimebound]]
#endif
#endif
#ifndef PITWISE_LIFETIMEBOUND
#define PITWISE_LIFETIMEBOUND
#endif

namespace pitwise {

template <typename Signature>
class CallableRef;

template <typename Result, typename... Args>
class CallableRef<Result(Args...)> {
    template <typename F>
    static constexpr bool kFunction = std::is_function_v<std::remove_pointer_t<std::remove_cvref_t<F>>>;

public:
    CallableRef() = default;  // empty: false, and never called
    CallableRef(std::nullptr_t) {}

    // A function, or a pointer to one (null: empty).
    template <typename Function>
        requires std::is_function_v<Function> && std::is_invocable_r_v<Result, Function&, Args...>
    CallableRef(Function* function) {
        if (function == nullptr) return;
        target_.function = reinterpret_cast<void (*)()>(function);
        call_ = &call_function<Function>;
    }

    // Any other callable object, const or not, which must outlive the reference.
    template <typename Callable>
        requires(!std::is_same_v<std::remove_cvref_t<Callable>, CallableRef> && !kFunction<Callable> &&
                 std::is_invocable_r_v<Result, std::remove_reference_t<Callable>&, Args...>)
    CallableRef(Callable&& callable PITWISE_LIFETIMEBOUND) {
        target_.object = const_cast<void*>(static_cast<const void*>(std::addressof(callable)));
        call_ = &call_object<std::remove_reference_t<Callable>>;
    }

    explicit operator bool() const { return call_ != nullptr; }

    Result operator()(Args... args) const { return call_(target_, std::forward<Args>(args)...); }

private:
    union Target {
        void* object;
        void (*function)();
    };

    template <typename Function>
    static Result call_function(Target target, Args&&... args) {
        const auto function = reinterpret_cast<Function*>(target.function);
        if constexpr (std::is_void_v<Result>) function(std::forward<Args>(args)...);
        else return function(std::forward<Args>(args)...);
    }

    template <typename Callable>
    static Result call_object(Target target, Args&&... args) {
        Callable& callable = *static_cast<Callable*>(target.object);
        if constexpr (std::is_void_v<Result>) callable(std::forward<Args>(args)...);
        else return callable(std::forward<Args>(args)...);
    }

    Target target_{nullptr};
    Result (*call_)(Target, Args&&...) = nullptr;
};

}  // namespace pitwise
