/*
 * Builds events as an ordered list of named fields, each a string, an integer or a flag, and reads
 * them back by name or writes them as one JSON line. set is the only writer: a key set twice keeps
 * its first position and takes the new value. The readers search the list linearly and give an
 * empty or missing result when the key is absent or holds another kind of value.
 */
#include "testpeer/PeerEvent.h"

#include <array>
#include <cstdio>

namespace iax2::testpeer {

PeerEvent& PeerEvent::text(std::string key, std::string_view value)
{
    return set(std::move(key), Value{std::string(value)});
}

PeerEvent& PeerEvent::number(std::string key, std::int64_t value)
{
    return set(std::move(key), Value{value});
}

PeerEvent& PeerEvent::flag(std::string key, bool value)
{
    return set(std::move(key), Value{value});
}

// e.g. text("state","a"), then number("x",1), then text("state","b") leaves fields state:"b" and
// x:1, in that order.
PeerEvent& PeerEvent::set(std::string key, Value value)
{
    for (auto& [name, existing] : m_fields) {
        if (name == key) {
            existing = std::move(value);
            return *this;
        }
    }
    m_fields.emplace_back(std::move(key), std::move(value));
    return *this;
}

const PeerEvent::Value* PeerEvent::find(std::string_view key) const
{
    for (const auto& [name, value] : m_fields) {
        if (name == key) {
            return &value;
        }
    }
    return nullptr;
}

std::string PeerEvent::text(std::string_view key) const
{
    const Value* value = find(key);
    // A field that holds a number or flag reads as "" here, not as its digits.
    const auto* string = value != nullptr ? std::get_if<std::string>(value) : nullptr;
    return string != nullptr ? *string : std::string();
}

std::optional<std::int64_t> PeerEvent::number(std::string_view key) const
{
    const Value* value = find(key);
    const auto* integer = value != nullptr ? std::get_if<std::int64_t>(value) : nullptr;
    return integer != nullptr ? std::optional(*integer) : std::nullopt;
}

std::optional<bool> PeerEvent::flag(std::string_view key) const
{
    const Value* value = find(key);
    const auto* boolean = value != nullptr ? std::get_if<bool>(value) : nullptr;
    return boolean != nullptr ? std::optional(*boolean) : std::nullopt;
}

std::string PeerEvent::toJson() const
{
    // The type comes first, then the fields in the order they were first set. Numbers and flags
    // are written without quotes.
    std::string line = "{\"type\":" + jsonString(m_type);
    for (const auto& [name, value] : m_fields) {
        line += "," + jsonString(name) + ":";
        if (const auto* string = std::get_if<std::string>(&value)) {
            line += jsonString(*string);
        } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            line += std::to_string(*integer);
        } else {
            line += std::get<bool>(value) ? "true" : "false";
        }
    }
    return line + "}";
}

std::string jsonString(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            // Eight chars hold the six-character escape plus the terminator.
            std::array<char, 8> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "\\u%04x", byte);
            quoted += escaped.data();
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

} // namespace iax2::testpeer
