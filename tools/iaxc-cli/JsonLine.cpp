/*
 * Builds the one-line JSON text for library events. jsonLine picks the fields for each event type
 * and passes the remote and device texts through jsonString. jsonString escapes quotes,
 * backslashes and control bytes, and checks each non-ASCII sequence with utf8SequenceLength.
 */
#include "JsonLine.h"

#include <cstdio>
#include <cstring>

namespace iaxcli {
namespace {

// Length of the valid UTF-8 sequence starting at text[0], or 0 when it is not one.
std::size_t utf8SequenceLength(std::string_view text)
{
    // Needs non-empty text; jsonString calls this only while i < size. The lead ranges exclude C0,
    // C1 and F5 to FF.
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    unsigned int minimum = 0;
    unsigned int code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, code = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid.
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0u) != 0x80u) {
            return 0;
        }
        // For E2 82 AC: code starts at 0x2, becomes 0x82, then 0x20AC, which is at least 0x800, so
        // the length is 3.
        code = (code << 6) | (next & 0x3Fu);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // An overlong form such as E0 80 80 decodes to 0, below 0x800, and is rejected.
    return code < minimum || code > 0x10FFFF || surrogate ? 0 : length;
}

const char* replyName(int reply)
{
    switch (reply) {
    case IAXC_REGISTRATION_REPLY_ACK:
        return "ack";
    case IAXC_REGISTRATION_REPLY_REJ:
        return "rejected";
    case IAXC_REGISTRATION_REPLY_TIMEOUT:
        return "timeout";
    default:
        return "unknown";
    }
}

} // namespace

std::string jsonString(std::string_view text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else if (c >= 0x80) {
            const std::size_t length = utf8SequenceLength(text.substr(i));
            out += length == 0 ? std::string_view("\\ufffd") : text.substr(i, length);
            i += length == 0 ? 1 : length;
            continue;
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    return out + "\"";
}

std::optional<std::string> jsonLine(const iaxc_event& event)
{
    if (event.type == IAXC_EVENT_REGISTRATION) {
        // Reply codes outside the three known values print as "unknown".
        return "{\"type\":\"registration\",\"id\":" + std::to_string(event.ev.reg.id) +
               ",\"reply\":\"" + replyName(event.ev.reg.reply) + "\"}";
    }
    if (event.type == IAXC_EVENT_STATE) {
        const auto& call = event.ev.call;
        // The library NUL-terminates remote; strnlen guards against one that did not.
        const std::string_view remote(call.remote, strnlen(call.remote, sizeof call.remote));
        return "{\"type\":\"state\",\"callNo\":" + std::to_string(call.callNo) +
               ",\"state\":" + std::to_string(call.state) + ",\"remote\":" + jsonString(remote) +
               "}";
    }
    if (event.type == IAXC_EVENT_AUDIO) {
        const auto& audio = event.ev.audio;
        // Bounded like remote, so a device name filling the array is still read safely.
        const std::string_view device(audio.device, strnlen(audio.device, sizeof audio.device));
        return std::string("{\"type\":\"audio\",\"status\":\"") +
               (audio.status == IAXC_AUDIO_OK ? "ok" : "no-device") +
               "\",\"device\":" + jsonString(device) + "}";
    }
    return std::nullopt;
}

} // namespace iaxcli
