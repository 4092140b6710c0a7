/*
 * A single X-macro table lists every known information element with its wire id, the kind of data
 * it carries and the RFC section or server note it comes from. The table is expanded twice: once
 * into the IeId enumerators and once into the cases of ieKind, so a row added to the table updates
 * both at once. The writer and the typed readers call ieKind to check that an IE is used as the
 * kind they were asked for. Ids that have no row fall back to opaque bytes.
 */
#pragma once
// Information element ids and how each one's data is laid out, in one table (RFC 5456 §8.6).

#include <cstdint>

namespace iax2 {

// How an IE's data is encoded; the writer and the typed readers check against it.
enum class IeKind : std::uint8_t
{
    // The data length comes from the IE's single length octet, so a string IE holds at most 255
    // octets.
    String, // UTF-8, not NUL-terminated
    // U8, U16 and U32 are fixed-size data of 1, 2 and 4 octets; a reader meeting any other length
    // reports IeBadLength.
    U8,
    U16,
    U32,
    // The data is therefore 9 octets long: 1 version octet plus 8 mask octets.
    Versioned64,   // version octet (0) + 64-bit mask
    Address,       // raw sockaddr_in / sockaddr_in6
    Empty,         // no data
    // MusicOnHold is the only row of this kind: its data is either absent or a string.
    EmptyOrString, // either
    // Also the kind that ieKind returns for ids that have no row in the table.
    Bytes,         // opaque
};

// X(name, id, kind, section)
#define IAX2_IE_TABLE(X)                                                                           \
    X(CalledNumber, 0x01, String, "8.6.1")                                                         \
    X(CallingNumber, 0x02, String, "8.6.2")                                                        \
    X(CallingAni, 0x03, String, "8.6.3")                                                           \
    X(CallingName, 0x04, String, "8.6.4")                                                          \
    X(CalledContext, 0x05, String, "8.6.5")                                                        \
    X(Username, 0x06, String, "8.6.6")                                                             \
    X(Password, 0x07, String, "8.6 table")                                                         \
    X(Capability, 0x08, U32, "8.6.7")                                                              \
    X(Format, 0x09, U32, "8.6.8")                                                                  \
    X(Language, 0x0A, String, "8.6.9")                                                             \
    X(Version, 0x0B, U16, "8.6.10")                                                                \
    X(AdsiCpe, 0x0C, U16, "8.6.11")                                                                \
    X(Dnid, 0x0D, String, "8.6.12")                                                                \
    X(AuthMethods, 0x0E, U16, "8.6.13")                                                            \
    X(Challenge, 0x0F, String, "8.6.14")                                                           \
    X(Md5Result, 0x10, String, "8.6.15")                                                           \
    X(RsaResult, 0x11, String, "8.6.16")                                                           \
    X(ApparentAddr, 0x12, Address, "8.6.17")                                                       \
    X(Refresh, 0x13, U16, "8.6.18")                                                                \
    X(DpStatus, 0x14, U16, "8.6.19")                                                               \
    X(CallNo, 0x15, U16, "8.6.20")                                                                 \
    X(Cause, 0x16, String, "8.6.21")                                                               \
    X(IaxUnknown, 0x17, U8, "8.6.22")                                                              \
    X(MsgCount, 0x18, U16, "8.6.23")                                                               \
    X(AutoAnswer, 0x19, Empty, "8.6.24")                                                           \
    X(MusicOnHold, 0x1A, EmptyOrString, "8.6.25")                                                  \
    X(TransferId, 0x1B, U32, "8.6.26")                                                             \
    X(Rdnis, 0x1C, String, "8.6.27")                                                               \
    X(Provisioning, 0x1D, Bytes, "8.6 table")                                                      \
    X(AesProvisioning, 0x1E, Bytes, "8.6 table")                                                   \
    X(DateTime, 0x1F, U32, "8.6.28")                                                               \
    X(DeviceType, 0x20, String, "8.6 table")                                                       \
    X(ServiceIdent, 0x21, String, "8.6 table")                                                     \
    X(FirmwareVer, 0x22, U16, "8.6 table")                                                         \
    X(FwBlockDesc, 0x23, U32, "8.6 table")                                                         \
    X(FwBlockData, 0x24, Bytes, "8.6 table")                                                       \
    X(ProvVer, 0x25, U32, "8.6 table")                                                             \
    X(CallingPres, 0x26, U8, "8.6.29")                                                             \
    X(CallingTon, 0x27, U8, "8.6.30")                                                              \
    X(CallingTns, 0x28, U16, "8.6.31")                                                             \
    X(SamplingRate, 0x29, U16, "8.6.32")                                                           \
    X(CauseCode, 0x2A, U8, "8.6.33")                                                               \
    X(Encryption, 0x2B, U16, "8.6.34 (servers use two octets)")                                    \
    X(EncKey, 0x2C, Bytes, "8.6 table")                                                            \
    X(CodecPrefs, 0x2D, String, "8.6.35")                                                          \
    X(RrJitter, 0x2E, U32, "8.6.36")                                                               \
    X(RrLoss, 0x2F, U32, "8.6.37")                                                                 \
    X(RrPkts, 0x30, U32, "8.6.38")                                                                 \
    X(RrDelay, 0x31, U16, "8.6.39")                                                                \
    X(RrDropped, 0x32, U32, "8.6.40")                                                              \
    X(RrOoo, 0x33, U32, "8.6.41")                                                                  \
    X(Variable, 0x34, String, "server numbering (the RFC has OSPTOKEN here)")                      \
    X(OspToken, 0x35, Bytes, "server numbering")                                                   \
    X(CallToken, 0x36, Bytes, "server: empty = supported, else opaque token")                      \
    X(Capability2, 0x37, Versioned64, "server: 64-bit CAPABILITY")                                 \
    X(Format2, 0x38, Versioned64, "server: 64-bit FORMAT")                                         \
    X(CallingAni2, 0x39, U32, "server")

// Each row becomes name = id, so an enumerator's value is exactly its wire id. An id received from
// the wire can still be cast to IeId even if it has no row.
enum class IeId : std::uint8_t
{
// Only the name and id columns are used here; kind and section are dropped.
#define IAX2_IE_ENUM(name, id, kind, section) name = id,
    IAX2_IE_TABLE(IAX2_IE_ENUM)
#undef IAX2_IE_ENUM
};

// The highest row is CallingAni2 at 0x39, hence 0x3A. The value is not computed from the table, so
// it must be raised by hand when a higher row is added.
inline constexpr unsigned kIeIdLimit = 0x3A; // one past the highest known id

// The kind of a known IE; unknown ids are opaque bytes.
[[nodiscard]] constexpr IeKind ieKind(IeId id) noexcept
{
    // Every enumerator has its own case, because both the enum and the cases come from the same
    // table.
    switch (id) {
#define IAX2_IE_KIND(name, id, kind, section)                                                      \
    case IeId::name:                                                                               \
        return IeKind::kind;
        // Each row expands to one case that returns its kind: for example, Format (0x09) gives U32
        // and Format2 (0x38) gives Versioned64.
        IAX2_IE_TABLE(IAX2_IE_KIND)
#undef IAX2_IE_KIND
    }
    // Reached only for an id with no row, such as static_cast<IeId>(0x3A). Treating it as opaque
    // bytes lets it still be carried or skipped.
    return IeKind::Bytes;
}

} // namespace iax2
