#pragma once
// Codec outcomes: an error code, or a value. Nothing in the codec throws.

#include <cstdint>
#include <string_view>
#include <utility>

namespace iax2 {

enum class Error : std::uint8_t
{
    Ok,
    Truncated,      // input shorter than the header or field it must hold
    NotFullFrame,   // a full frame was expected
    NotMiniFrame,   // a mini frame was expected
    BadCallNumber,  // outside 1..32767 where a call number is required
    BadSubclass,    // subclass not encodable, or a compressed shift out of range
    IeOverrun,      // an IE's length runs past the end of the payload
    IeBadLength,    // a fixed-size IE with the wrong length
    IeMissing,      // the requested IE is not in the frame
    IeKindMismatch, // asked to read or write an IE as the wrong kind
    IeTooLong,      // IE data over 255 octets
    IeRefused,      // an IE this client never puts on the wire (plaintext password)
    BufferTooSmall, // the output buffer cannot hold the encoding
    BadValue,       // a field value that cannot be encoded (e.g. a date before 2000)
};

[[nodiscard]] std::string_view toString(Error error) noexcept;

// A value or an error; cheap to copy, never throws.
template <typename T> class [[nodiscard]] Result
{
public:
    Result(T value) noexcept : m_value(std::move(value)) {}
    Result(Error error) noexcept : m_error(error) {}

    [[nodiscard]] bool ok() const noexcept { return m_error == Error::Ok; }
    explicit operator bool() const noexcept { return ok(); }
    [[nodiscard]] Error error() const noexcept { return m_error; }
    // Only meaningful when ok(); on error it holds a default-constructed T.
    [[nodiscard]] const T& value() const noexcept { return m_value; }
    [[nodiscard]] const T& operator*() const noexcept { return m_value; }
    [[nodiscard]] const T* operator->() const noexcept { return &m_value; }

private:
    T m_value{};
    Error m_error = Error::Ok;
};

} // namespace iax2
