#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>

// Protects short secrets (the account password) with a key that belongs to the current
// user: 256 random bits in a 0600 file under the user's data directory, created on first
// use. Sealed text is Base64 (RFC 4648, standard alphabet) of nonce followed by ciphertext.
class SecretBox
{
public:
    static constexpr std::size_t KeySize = 32;

    // Loads this user's key, creating it when there is none yet; nullopt when the key
    // cannot be read or created.
    [[nodiscard]] static std::optional<SecretBox> forCurrentUser();

    // $XDG_DATA_HOME/quendrix/secret.key, or ~/.local/share/quendrix/secret.key.
    [[nodiscard]] static QString keyPath();

    SecretBox(const SecretBox&) = delete;
    SecretBox& operator=(const SecretBox&) = delete;
    SecretBox(SecretBox&& other) noexcept;
    SecretBox& operator=(SecretBox&& other) noexcept;
    ~SecretBox();

    // One line of Base64 text; a fresh random nonce each time.
    [[nodiscard]] QByteArray seal(QByteArrayView plain) const;

    // nullopt when the text is not strict Base64 or was not sealed with this key.
    [[nodiscard]] std::optional<QByteArray> open(QByteArrayView sealed) const;

private:
    explicit SecretBox(const std::array<unsigned char, KeySize>& key);

    std::array<unsigned char, KeySize> m_key{};
};
