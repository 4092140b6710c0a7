/*
 * Converts the APPARENT_ADDR and DATETIME IE values between structs and their wire bytes. The
 * address is a zero-filled sockaddr image with a one-octet family, a big-endian port at offset 2,
 * and the address at an offset that depends on the family. The date and time is one 32-bit word of
 * bit fields laid out by the Field table, and inRange checks it in both directions.
 */
#include "protocol/IeValues.h"

#include "protocol/ByteOrder.h"

#include <algorithm>

namespace iax2 {
namespace {

// sockaddr family values as a Linux host lays them out (little-endian).
constexpr std::uint8_t kFamilyInet = 0x02;
constexpr std::uint8_t kFamilyInet6 = 0x0A;
constexpr std::size_t kV4AddressOffset = 4;
constexpr std::size_t kV6AddressOffset = 8; // after family, port and flow info
constexpr std::size_t kV4AddressSize = 4;

constexpr unsigned kBaseYear = 2000;

// DATETIME bit fields, least significant first.
struct Field
{
    unsigned shift;
    unsigned bits;
};
constexpr Field kSeconds{0, 5}; // in two-second steps
constexpr Field kMinutes{5, 6};
constexpr Field kHours{11, 5};
constexpr Field kDay{16, 5};
constexpr Field kMonth{21, 4};
constexpr Field kYear{25, 7};

[[nodiscard]] constexpr std::uint32_t put(Field field, unsigned value) noexcept
{
    // Nothing is masked here; packDateTime calls put only after inRange has held every field
    // within its width.
    return static_cast<std::uint32_t>(value) << field.shift;
}

[[nodiscard]] constexpr unsigned get(Field field, std::uint32_t packed) noexcept
{
    return (packed >> field.shift) & ((1U << field.bits) - 1U);
}

[[nodiscard]] bool inRange(const DateTime& v) noexcept
{
    return v.year >= kBaseYear && v.year - kBaseYear < (1U << kYear.bits) && v.month >= 1 &&
           v.month <= 12 && v.day >= 1 && v.day <= 31 && v.hour < 24 && v.minute < 60 &&
           v.second < 60;
}

} // namespace

Result<std::size_t> encodeApparentAddress(const ApparentAddress& address,
                                          std::span<std::uint8_t> out) noexcept
{
    const bool v4 = address.family == ApparentAddress::Family::V4;
    const std::size_t size = v4 ? kSockaddrIn4Size : kSockaddrIn6Size;
    if (out.size() < size) {
        return Error::BufferTooSmall;
    }
    const auto target = out.first(size);
    // Zero-filling first leaves octet 1, the flow info and the unused tail as zero, so only the
    // family, port and address need writing.
    std::ranges::fill(target, std::uint8_t{0});
    target[0] = v4 ? kFamilyInet : kFamilyInet6;
    detail::storeU16(target, 2, address.port);
    const auto source =
        std::span(address.address).first(v4 ? kV4AddressSize : address.address.size());
    std::ranges::copy(source, target.begin() + (v4 ? kV4AddressOffset : kV6AddressOffset));
    return size;
}

Result<ApparentAddress> decodeApparentAddress(std::span<const std::uint8_t> data) noexcept
{
    // The length tells the family; hosts disagree on how they lay out the family octets.
    ApparentAddress address;
    // The family is chosen from the length alone, so the family octets in the data are never read.
    if (data.size() == kSockaddrIn4Size) {
        address.family = ApparentAddress::Family::V4;
        std::ranges::copy(data.subspan(kV4AddressOffset, kV4AddressSize), address.address.begin());
    } else if (data.size() == kSockaddrIn6Size) {
        address.family = ApparentAddress::Family::V6;
        std::ranges::copy(data.subspan(kV6AddressOffset, address.address.size()),
                          address.address.begin());
    } else {
        return Error::IeBadLength;
    }
    address.port = detail::loadU16(data, 2);
    return address;
}

Result<std::uint32_t> packDateTime(const DateTime& value) noexcept
{
    if (!inRange(value)) {
        return Error::BadValue;
    }
    // Seconds are halved, so 45 is stored as 22 and comes back as 44; the year 2024 is stored as
    // 24 in the top seven bits.
    return put(kYear, value.year - kBaseYear) | put(kMonth, value.month) | put(kDay, value.day) |
           put(kHours, value.hour) | put(kMinutes, value.minute) | put(kSeconds, value.second / 2);
}

Result<DateTime> unpackDateTime(std::uint32_t packed) noexcept
{
    const DateTime value{kBaseYear + get(kYear, packed),
                         get(kMonth, packed),
                         get(kDay, packed),
                         get(kHours, packed),
                         get(kMinutes, packed),
                         get(kSeconds, packed) * 2};
    // Every packed word decodes, so the fields are checked afterwards. A month of 0, a minute of
    // 60, or a seconds field of 30 or 31 (60 or 62 seconds) is rejected.
    if (!inRange(value)) {
        return Error::BadValue;
    }
    return value;
}

} // namespace iax2
