/*
 * Holds either a value or an error. A function returns a plain value or an Err, and both convert
 * to Result; the caller tests ok() and then takes value() or error(). Taking the wrong side trips
 * an assert.
 */
#pragma once
// A value or an error, without exceptions. Errors are wrapped in Err so that
// Result<std::string, std::string> stays unambiguous.

#include <cassert>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace miravel {

template <class E>
struct Err {
    E error;
};

template <class E>
Err<std::decay_t<E>> make_err(E&& e) {
    return Err<std::decay_t<E>>{std::forward<E>(e)};
}

// Preferred over the template for a literal, which would otherwise give an Err holding a bare
// pointer.
inline Err<std::string> make_err(const char* e) { return Err<std::string>{std::string(e)}; }

template <class T, class E = std::string>
class [[nodiscard]] Result {
public:
    // The side is chosen by index, not by type, so T and E may be the same.
    Result(const T& value) : v_(std::in_place_index<0>, value) {}
    Result(T&& value) : v_(std::in_place_index<0>, std::move(value)) {}
    template <class E2, class = std::enable_if_t<std::is_constructible_v<E, E2&&>>>
    Result(Err<E2> e) : v_(std::in_place_index<1>, E(std::move(e.error))) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { assert(ok()); return std::get<0>(v_); }
    const T& value() const& { assert(ok()); return std::get<0>(v_); }
    T&& value() && { assert(ok()); return std::get<0>(std::move(v_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const E& error() const& { assert(!ok()); return std::get<1>(v_); }
    E&& error() && { assert(!ok()); return std::get<1>(std::move(v_)); }

private:
    std::variant<T, E> v_;
};

// A variant cannot hold void, so a flag says which side applies. error_ exists on success too, so
// E must be default-constructible.
template <class E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    template <class E2, class = std::enable_if_t<std::is_constructible_v<E, E2&&>>>
    Result(Err<E2> e) : failed_(true), error_(std::move(e.error)) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const E& error() const& { assert(failed_); return error_; }
    E&& error() && { assert(failed_); return std::move(error_); }

private:
    bool failed_ = false;
    E error_{};
};

}  // namespace miravel
