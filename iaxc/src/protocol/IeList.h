#pragma once
// Reads the information elements of a frame payload (RFC 5456 §8.6) as views into it.
// parse() checks the framing of every IE once; the typed getters check each IE's size.

#include "protocol/IeValues.h"
#include "protocol/InformationElement.h"
#include "protocol/Result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace iax2 {

struct IeView
{
    IeId id{};
    std::span<const std::uint8_t> data;
};

class IeList
{
public:
    IeList() = default;

    // Fails with IeOverrun if any IE's header or data runs past the end.
    [[nodiscard]] static Result<IeList> parse(std::span<const std::uint8_t> payload) noexcept;

    [[nodiscard]] bool has(IeId id) const noexcept;
    // The first occurrence of a known IE; IeMissing if absent.
    [[nodiscard]] Result<std::span<const std::uint8_t>> raw(IeId id) const noexcept;
    [[nodiscard]] Result<std::string_view> string(IeId id) const noexcept;
    [[nodiscard]] Result<std::uint8_t> u8(IeId id) const noexcept;
    [[nodiscard]] Result<std::uint16_t> u16(IeId id) const noexcept;
    [[nodiscard]] Result<std::uint32_t> u32(IeId id) const noexcept;
    [[nodiscard]] Result<std::uint64_t> versioned64(IeId id) const noexcept;
    [[nodiscard]] Result<ApparentAddress> address(IeId id) const noexcept;
    [[nodiscard]] Result<DateTime> dateTime() const noexcept;
    // FORMAT2 / CAPABILITY2 win over the 32-bit IEs when both are present.
    [[nodiscard]] Result<std::uint64_t> format() const noexcept;
    [[nodiscard]] Result<std::uint64_t> capability() const noexcept;

    // Every IE in wire order, known or not, repeats included.
    class Iterator
    {
    public:
        using value_type = IeView;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(std::span<const std::uint8_t> rest) noexcept : m_rest(rest) {}
        IeView operator*() const noexcept;
        Iterator& operator++() noexcept;
        Iterator operator++(int) noexcept;
        bool operator==(const Iterator& other) const noexcept
        {
            return m_rest.size() == other.m_rest.size();
        }

    private:
        std::span<const std::uint8_t> m_rest;
    };
    [[nodiscard]] Iterator begin() const noexcept { return Iterator(m_payload); }
    [[nodiscard]] Iterator end() const noexcept { return Iterator(m_payload.last(0)); }

private:
    // The data of a present IE after checking its kind, and its size where one is given.
    [[nodiscard]] Result<std::span<const std::uint8_t>> ofKind(IeId id,
                                                               bool kindMatches) const noexcept;
    [[nodiscard]] Result<std::span<const std::uint8_t>> ofSize(IeId id, IeKind kind,
                                                               std::size_t size) const noexcept;

    std::span<const std::uint8_t> m_payload;
    // Offset + 1 of each known id's first occurrence; 0 = absent.
    std::array<std::uint32_t, kIeIdLimit> m_first{};
};

} // namespace iax2
