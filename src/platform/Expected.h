#pragma once

// A result or the cause of its failure, returned together so that the cause
// travels with the value from one layer to the next, across threads, instead of
// being left in a slot that only the failing thread can read.
//
//   Expected<std::filesystem::path, DownloadFailure> file = DownloadToCacheFile(url);
//   if (!file)
//       return Failed(ToUpdateFailure(file.GetCause()));
//   Read(*file);
//
// A function that fails gives Failed(cause); one that succeeds gives its value,
// or, for Expected<void, Cause>, Succeeded(). Reading the value of a failure, or
// the cause of a success, is a fault of the caller and throws
// std::bad_variant_access (or std::bad_optional_access) rather than reading
// what is not there.

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace kvx {

// The cause of a failure, on its way into an Expected of any value type.
template <typename Cause> struct FailedWith { Cause cause; };

template <typename Cause> FailedWith<std::decay_t<Cause>> Failed(Cause&& cause) {
    return {std::forward<Cause>(cause)};
}

// The success of an Expected<void, Cause>.
struct SucceededTag {};
inline constexpr SucceededTag Succeeded() {
    return {};
}

template <typename T, typename Cause> class [[nodiscard]] Expected {
    static_assert(!std::is_same_v<std::decay_t<T>, std::decay_t<Cause>>,
                  "a value and a cause of one type could not be told apart");

public:
    using ValueType = T;
    using CauseType = Cause;

    Expected(const T& value) : state_(std::in_place_index<0>, value) {}
    Expected(T&& value) : state_(std::in_place_index<0>, std::move(value)) {}
    template <typename C>
    Expected(FailedWith<C> failure) : state_(std::in_place_index<1>, std::move(failure.cause)) {}

    bool HasValue() const { return state_.index() == 0; }
    explicit operator bool() const { return HasValue(); }

    T& Value() & { return std::get<0>(state_); }
    const T& Value() const& { return std::get<0>(state_); }
    T&& Value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }
    T&& operator*() && { return std::move(*this).Value(); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }

    // The value, or `fallback` after a failure.
    template <typename U> T ValueOr(U&& fallback) const& {
        return HasValue() ? Value() : static_cast<T>(std::forward<U>(fallback));
    }

    const Cause& GetCause() const { return std::get<1>(state_); }

private:
    std::variant<T, Cause> state_;
};

template <typename Cause> class [[nodiscard]] Expected<void, Cause> {
public:
    using ValueType = void;
    using CauseType = Cause;

    Expected(SucceededTag) {}
    template <typename C> Expected(FailedWith<C> failure) : cause_(std::move(failure.cause)) {}

    bool HasValue() const { return !cause_.has_value(); }
    explicit operator bool() const { return HasValue(); }

    const Cause& GetCause() const { return cause_.value(); }

private:
    std::optional<Cause> cause_;
};

} // namespace kvx
