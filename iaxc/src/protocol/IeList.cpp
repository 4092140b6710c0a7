/*
 * Indexes the IEs of a payload in one pass, then answers typed lookups from that index. parse
 * walks the id, length and data triples, rejects any that run past the end, and records where each
 * known id first appears. The getters go through ofKind and ofSize, which check the id's declared
 * kind and, for fixed-size kinds, its length before reading. Iterator walks the same bytes again
 * and relies on parse having accepted them.
 */
#include "protocol/IeList.h"

#include "protocol/ByteOrder.h"
#include "protocol/ProtocolConstants.h"

namespace iax2 {
namespace {

constexpr std::size_t kVersioned64Size = 9; // version octet + 64-bit mask

[[nodiscard]] std::size_t ieSize(std::span<const std::uint8_t> at) noexcept
{
    return kIeHeaderSize + at[1];
}

[[nodiscard]] bool isStringKind(IeKind kind) noexcept
{
    return kind == IeKind::String || kind == IeKind::EmptyOrString;
}

} // namespace

Result<IeList> IeList::parse(std::span<const std::uint8_t> payload) noexcept
{
    IeList list;
    list.m_payload = payload;
    std::size_t offset = 0;
    while (offset < payload.size()) {
        const auto rest = payload.subspan(offset);
        // The header check comes before ieSize because ieSize reads the length octet at rest[1].
        if (rest.size() < kIeHeaderSize || rest.size() < ieSize(rest)) {
            return Error::IeOverrun;
        }
        const std::uint8_t id = rest[0];
        // Only the first occurrence of an id is indexed. Later repeats and ids at or above
        // kIeIdLimit are still stepped over, so only the iterator sees them.
        if (id < kIeIdLimit && list.m_first[id] == 0) {
            // Storing offset + 1 lets 0 mean absent; an IE at offset 0 is stored as 1, and raw
            // subtracts the 1 again.
            list.m_first[id] = static_cast<std::uint32_t>(offset + 1);
        }
        offset += ieSize(rest);
    }
    return list;
}

bool IeList::has(IeId id) const noexcept
{
    return static_cast<unsigned>(id) < kIeIdLimit && m_first[static_cast<unsigned>(id)] != 0;
}

Result<std::span<const std::uint8_t>> IeList::raw(IeId id) const noexcept
{
    if (!has(id)) {
        return Error::IeMissing;
    }
    const auto at = m_payload.subspan(m_first[static_cast<unsigned>(id)] - 1);
    return at.subspan(kIeHeaderSize, at[1]);
}

Result<std::span<const std::uint8_t>> IeList::ofKind(IeId id, bool kindMatches) const noexcept
{
    return kindMatches ? raw(id) : Error::IeKindMismatch;
}

Result<std::span<const std::uint8_t>> IeList::ofSize(IeId id, IeKind kind,
                                                     std::size_t size) const noexcept
{
    const auto data = ofKind(id, ieKind(id) == kind);
    // An IE that is present and of the right kind but has the wrong length fails with IeBadLength,
    // for example a U16 IE carrying three octets.
    return data && data->size() != size ? Error::IeBadLength : data;
}

Result<std::string_view> IeList::string(IeId id) const noexcept
{
    const auto data = ofKind(id, isStringKind(ieKind(id)));
    if (!data) {
        return data.error();
    }
    return std::string_view(reinterpret_cast<const char*>(data->data()), data->size());
}

Result<std::uint8_t> IeList::u8(IeId id) const noexcept
{
    const auto data = ofSize(id, IeKind::U8, 1);
    return data ? Result<std::uint8_t>((*data)[0]) : data.error();
}

Result<std::uint16_t> IeList::u16(IeId id) const noexcept
{
    const auto data = ofSize(id, IeKind::U16, 2);
    return data ? Result<std::uint16_t>(detail::loadU16(*data)) : data.error();
}

Result<std::uint32_t> IeList::u32(IeId id) const noexcept
{
    const auto data = ofSize(id, IeKind::U32, 4);
    return data ? Result<std::uint32_t>(detail::loadU32(*data)) : data.error();
}

Result<std::uint64_t> IeList::versioned64(IeId id) const noexcept
{
    const auto data = ofSize(id, IeKind::Versioned64, kVersioned64Size);
    // Only version 0 is defined; another version is a layout we cannot read.
    if (data && (*data)[0] != 0) {
        return Error::IeBadLength;
    }
    return data ? Result<std::uint64_t>(detail::loadU64(*data, 1)) : data.error();
}

Result<ApparentAddress> IeList::address(IeId id) const noexcept
{
    const auto data = ofKind(id, ieKind(id) == IeKind::Address);
    return data ? decodeApparentAddress(*data) : data.error();
}

Result<DateTime> IeList::dateTime() const noexcept
{
    const auto packed = u32(IeId::DateTime);
    if (!packed) {
        return packed.error();
    }
    return unpackDateTime(*packed);
}

Result<std::uint64_t> IeList::format() const noexcept
{
    // The choice of Format2 depends only on its presence: if it is present but malformed, its
    // error is returned and the 32-bit Format is not used instead.
    if (has(IeId::Format2)) {
        return versioned64(IeId::Format2);
    }
    const auto narrow = u32(IeId::Format);
    return narrow ? Result<std::uint64_t>(*narrow) : narrow.error();
}

Result<std::uint64_t> IeList::capability() const noexcept
{
    if (has(IeId::Capability2)) {
        return versioned64(IeId::Capability2);
    }
    const auto narrow = u32(IeId::Capability);
    return narrow ? Result<std::uint64_t>(*narrow) : narrow.error();
}

IeView IeList::Iterator::operator*() const noexcept
{
    // The id and length are read straight from the remaining bytes; they stay in bounds because
    // parse checked the framing of every IE.
    return IeView{static_cast<IeId>(m_rest[0]), m_rest.subspan(kIeHeaderSize, m_rest[1])};
}

IeList::Iterator& IeList::Iterator::operator++() noexcept
{
    // Each step drops the whole current IE, so after the last one m_rest is empty and compares
    // equal to end(), since the comparison is by remaining size.
    m_rest = m_rest.subspan(ieSize(m_rest));
    return *this;
}

IeList::Iterator IeList::Iterator::operator++(int) noexcept
{
    Iterator before = *this;
    ++*this;
    return before;
}

} // namespace iax2
