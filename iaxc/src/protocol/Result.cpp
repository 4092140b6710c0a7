/*
 * Turns each codec Error into a short human-readable message for logs and display.
 */
#include "protocol/Result.h"

namespace iax2 {

// Every branch returns a string literal, so the returned view stays valid for the whole program
// and can be kept after the call.
std::string_view toString(Error error) noexcept
{
    switch (error) {
    case Error::Ok:
        return "ok";
    case Error::Truncated:
        return "input too short";
    case Error::NotFullFrame:
        return "not a full frame";
    case Error::NotMiniFrame:
        return "not a mini frame";
    case Error::BadCallNumber:
        return "call number out of range";
    case Error::BadSubclass:
        return "subclass cannot be encoded or decoded";
    case Error::IeOverrun:
        return "information element runs past the end";
    case Error::IeBadLength:
        return "information element has the wrong length";
    case Error::IeMissing:
        return "information element missing";
    case Error::IeKindMismatch:
        return "information element used as the wrong kind";
    case Error::IeTooLong:
        return "information element data longer than 255 octets";
    case Error::IeRefused:
        return "information element never sent by this client";
    case Error::BufferTooSmall:
        return "output buffer too small";
    case Error::BadValue:
        return "value out of range";
    }
    // Reached only for a value that is not one of the enumerators, for example
    // static_cast<Error>(200).
    return "unknown error";
}

} // namespace iax2
