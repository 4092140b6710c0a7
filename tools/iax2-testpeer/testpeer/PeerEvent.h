#pragma once
// One thing the PBX did or saw, as a type plus named fields in the order they were set; written
// out as one JSON object per line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace iax2::testpeer {

class PeerEvent
{
public:
    using Value = std::variant<std::string, std::int64_t, bool>;

    explicit PeerEvent(std::string type) : m_type(std::move(type)) {}

    PeerEvent& text(std::string key, std::string_view value);
    PeerEvent& number(std::string key, std::int64_t value);
    PeerEvent& flag(std::string key, bool value);

    [[nodiscard]] const std::string& type() const { return m_type; }
    // The field as text ("" when absent or not text).
    [[nodiscard]] std::string text(std::string_view key) const;
    [[nodiscard]] std::optional<std::int64_t> number(std::string_view key) const;
    [[nodiscard]] std::optional<bool> flag(std::string_view key) const;

    // {"type":"...", fields...} on one line, without a newline.
    [[nodiscard]] std::string toJson() const;

private:
    [[nodiscard]] const Value* find(std::string_view key) const;
    PeerEvent& set(std::string key, Value value);

    std::string m_type;
    std::vector<std::pair<std::string, Value>> m_fields;
};

// JSON string literal with quotes; bytes outside printable ASCII are escaped, so the line stays
// valid whatever a peer put in a number or name.
[[nodiscard]] std::string jsonString(std::string_view text);

} // namespace iax2::testpeer
