#pragma once
// Every IAX2 wire constant lives here, once, with the RFC 5456 section it comes from.
// Values marked "server" are extensions that deployed servers put on the wire.

#include <cstddef>
#include <cstdint>

namespace iax2 {

inline constexpr std::uint16_t kDefaultPort = 4569;          // RFC 5456 §11
inline constexpr std::uint16_t kProtocolVersion = 2;         // §8.6.10
inline constexpr std::uint16_t kMaxCallNumber = 0x7FFF;      // §8.1.1: 15 bits
inline constexpr std::size_t kFullHeaderSize = 12;           // §8.1.1
inline constexpr std::size_t kMiniHeaderSize = 4;            // §8.1.2
inline constexpr std::size_t kMetaHeaderSize = 4;            // §8.1.3
inline constexpr std::size_t kIeHeaderSize = 2;              // §8.6: id, length
inline constexpr std::size_t kMaxIeDataSize = 255;           // §8.6: one length octet
inline constexpr std::uint8_t kSubclassCompressedBit = 0x80; // §8.1.1 'C' bit
inline constexpr std::uint8_t kVideoMarkerBit = 0x40;        // server: end of a video frame
inline constexpr std::uint8_t kSubclassMinusOneByte = 0xFF;  // server: CONTROL "-1", stop tones
inline constexpr unsigned kMaxSubclassShift = 63;            // server: media bits up to 2^63

// Frame type, byte 10 of a full frame.
enum class FrameType : std::uint8_t
{
    Dtmf = 0x01,      // §8.2.1 (servers send it at key-up)
    Voice = 0x02,     // §8.2.2
    Video = 0x03,     // §8.2.3
    Control = 0x04,   // §8.2.4
    Null = 0x05,      // §8.2.5
    Iax = 0x06,       // §8.2.6
    Text = 0x07,      // §8.2.7
    Image = 0x08,     // §8.2.8
    Html = 0x09,      // §8.2.9
    Cng = 0x0A,       // §8.2.10 comfort noise
    Modem = 0x0B,     // RFC 5457 registry (T.38)
    DtmfBegin = 0x0C, // server: key-down
};

// Subclasses of FrameType::Iax.
enum class IaxCommand : std::uint8_t
{
    New = 0x01,       // §6.2.2
    Ping = 0x02,      // §6.7.2
    Pong = 0x03,      // §6.7.3
    Ack = 0x04,       // §6.9.1
    Hangup = 0x05,    // §6.2.5
    Reject = 0x06,    // §6.2.4
    Accept = 0x07,    // §6.2.3
    AuthReq = 0x08,   // §6.2.7
    AuthRep = 0x09,   // §6.2.6
    Inval = 0x0A,     // §6.9.2
    LagRq = 0x0B,     // §6.7.4
    LagRp = 0x0C,     // §6.7.5
    RegReq = 0x0D,    // §6.1.2
    RegAuth = 0x0E,   // §6.1.3
    RegAck = 0x0F,    // §6.1.4
    RegRej = 0x10,    // §6.1.5
    RegRel = 0x11,    // §6.1.6
    Vnak = 0x12,      // §6.9.3
    DpReq = 0x13,     // §6.8.1
    DpRep = 0x14,     // §6.8.2
    Dial = 0x15,      // §6.8.3
    TxReq = 0x16,     // §6.5.1
    TxCnt = 0x17,     // §6.5.2
    TxAcc = 0x18,     // §6.5.3
    TxReady = 0x19,   // §6.5.4
    TxRel = 0x1A,     // §6.5.5
    TxRej = 0x1B,     // §6.5.7
    Quelch = 0x1C,    // §6.4.4
    Unquelch = 0x1D,  // §6.4.5
    Poke = 0x1E,      // §6.7.1
    Page = 0x1F,      // §8.4 (reserved)
    Mwi = 0x20,       // §6.9.4
    Unsupport = 0x21, // §6.9.5
    Transfer = 0x22,  // §6.4.6
    Provision = 0x23, // §8.4
    FwDownl = 0x24,   // §8.4
    FwData = 0x25,    // §8.4
    TxMedia = 0x26,   // §6.5.6
    RtKey = 0x27,     // server: key rotation
    CallToken = 0x28, // server: anti-spoofing token
};

// Subclasses of FrameType::Control, §8.3.
enum class ControlCommand : std::uint8_t
{
    Hangup = 0x01,
    Ring = 0x02,
    Ringing = 0x03,
    Answer = 0x04,
    Busy = 0x05,
    TakeOffHook = 0x06,
    OffHook = 0x07,
    Congestion = 0x08,
    Flash = 0x09,
    Wink = 0x0A,
    Option = 0x0B,
    KeyRadio = 0x0C,
    UnkeyRadio = 0x0D,
    Progress = 0x0E,
    Proceeding = 0x0F,
    Hold = 0x10,
    Unhold = 0x11,
};

// Media format bits: VOICE/VIDEO/IMAGE subclasses and the CAPABILITY/FORMAT masks, §8.7
// (server numbering where the two differ).
enum class MediaFormat : std::uint64_t
{
    G723 = 1ULL << 0,
    Gsm = 1ULL << 1,
    Ulaw = 1ULL << 2,
    Alaw = 1ULL << 3,
    G726Aal2 = 1ULL << 4,
    Adpcm = 1ULL << 5,
    Slin = 1ULL << 6,
    Lpc10 = 1ULL << 7,
    G729 = 1ULL << 8,
    Speex = 1ULL << 9,
    Ilbc = 1ULL << 10,
    G726 = 1ULL << 11,
    G722 = 1ULL << 12,
    Siren7 = 1ULL << 13,
    Siren14 = 1ULL << 14,
    Slin16 = 1ULL << 15,
    Jpeg = 1ULL << 16,
    Png = 1ULL << 17,
    H261 = 1ULL << 18,
    H263 = 1ULL << 19,
    H263Plus = 1ULL << 20,
    H264 = 1ULL << 21,
    Mpeg4 = 1ULL << 22,
    Vp8 = 1ULL << 23,
    T140Red = 1ULL << 26,
    T140 = 1ULL << 27,
    G719 = 1ULL << 32,
    Speex16 = 1ULL << 33,
    Opus = 1ULL << 34,
};

// AUTHMETHODS bits, §8.6.13.
enum class AuthMethod : std::uint16_t
{
    Plaintext = 0x0001,
    Md5 = 0x0002,
    Rsa = 0x0004,
};

// ENCRYPTION bits, §8.6.34 (servers send two octets).
enum class Encryption : std::uint16_t
{
    Aes128 = 0x0001,
    KeyRotation = 0x8000,
};

// CAUSECODE values a softphone sends or shows (Q.931), §8.6.33.
enum class CauseCode : std::uint8_t
{
    Unallocated = 1,
    NoRouteDestination = 3,
    NormalClearing = 16,
    UserBusy = 17,
    NoUserResponse = 18,
    NoAnswer = 19,
    CallRejected = 21,
    DestinationOutOfOrder = 27,
    InvalidNumberFormat = 28,
    FacilityRejected = 29,
    NormalUnspecified = 31,
    NoCircuitAvailable = 34,
    NetworkOutOfOrder = 38,
    TemporaryFailure = 41,
    SwitchCongestion = 42,
    FacilityNotSubscribed = 50,
    BearerCapabilityNotAvailable = 58,
    IncompatibleDestination = 88,
    RecoveryOnTimerExpiry = 102,
    ProtocolError = 111,
    Interworking = 127,
};

// Meta commands, §8.1.3.
enum class MetaKind : std::uint8_t
{
    Video, // §8.1.3.1: 'V' bit set
    Trunk, // §8.1.3.2: meta command 1
    Other, // reserved commands, skipped
};
inline constexpr std::uint8_t kMetaCommandTrunk = 0x01; // §8.1.3.2
inline constexpr std::uint8_t kMetaVideoBit = 0x80;     // §8.1.3.1

} // namespace iax2
