#pragma once
// A value or the reason there is none; the transport reports failures this way, never by throwing.

#include <utility>
#include <variant>

namespace iax2 {

template <typename T, typename E> class Expected
{
public:
    Expected(T value) : m_data(std::in_place_index<0>, std::move(value)) {}
    Expected(E error) : m_data(std::in_place_index<1>, error) {}

    [[nodiscard]] bool ok() const { return m_data.index() == 0; }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] T& value() { return std::get<0>(m_data); }
    [[nodiscard]] const T& value() const { return std::get<0>(m_data); }
    [[nodiscard]] E error() const { return std::get<1>(m_data); }
    T* operator->() { return &value(); }
    T& operator*() { return value(); }

private:
    std::variant<T, E> m_data;
};

} // namespace iax2
