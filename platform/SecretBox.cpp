/*
 * Keeps a per-user key file under the XDG data directory and seals and opens byte strings with
 * libsodium's secretbox. forCurrentUser reads the key and, if that fails, makes a private
 * directory and a new key. It then reads the file again, so the key used is whichever one ended up
 * on disk. seal writes a random nonce ahead of the MAC and ciphertext and base64-encodes the
 * result; open reverses this and rejects any other layout. Local and moved-from key copies are
 * wiped with sodium_memzero.
 */
#include "platform/SecretBox.h"

#include "platform/PosixIo.h"
#include "platform/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

using Key = std::array<unsigned char, SecretBox::KeySize>;

QString dataHome()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, and the home directory's .local/share is used instead.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

std::optional<Key> readKey(const QByteArray& path)
{
    // O_NOFOLLOW makes the open fail when the key path is a symbolic link.
    UniqueFd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid())
        return std::nullopt;
    const std::optional<QByteArray> bytes = readToEnd(fd.get());
    // A file of any other size counts as no key at all.
    if (!bytes || static_cast<std::size_t>(bytes->size()) != SecretBox::KeySize)
        return std::nullopt;
    Key key{};
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}

bool makePrivateDirectory(const QString& dir)
{
    // Only the last directory is created with mode 0700; an existing one is accepted as it stands.
    QDir().mkpath(QFileInfo(dir).path());
    return ::mkdir(QFile::encodeName(dir).constData(), 0700) == 0 || errno == EEXIST;
}

// Written beside the final name and linked into place, so a concurrent first use never
// sees half a key and the first key made wins.
void createKey(const QByteArray& path)
{
    QByteArray temp = path + ".XXXXXX";
    // mkstemp replaces the XXXXXX and creates the file readable only by its owner.
    UniqueFd fd(::mkstemp(temp.data()));
    if (!fd.valid())
        return;
    Key key{};
    randombytes_buf(key.data(), key.size());
    // The key is fsynced before close, so the name linked into place never points at unwritten
    // data.
    const bool written =
        writeAll(fd.get(), {reinterpret_cast<const char*>(key.data()), key.size()}) &&
        ::fsync(fd.get()) == 0 && fd.close();
    sodium_memzero(key.data(), key.size());
    if (written)
        static_cast<void>(::link(temp.constData(), path.constData()));
    ::unlink(temp.constData());
}

} // namespace

QString SecretBox::keyPath()
{
    return dataHome() + QStringLiteral("/quendrix/secret.key");
}

std::optional<SecretBox> SecretBox::forCurrentUser()
{
    if (sodium_init() < 0)
        return std::nullopt;
    const QString path = keyPath();
    const QByteArray encoded = QFile::encodeName(path);
    std::optional<Key> key = readKey(encoded);
    // The key is created only when the read failed and the directory is usable; rereading it picks
    // up a key that another process may have linked first.
    if (!key && makePrivateDirectory(QFileInfo(path).path())) {
        createKey(encoded);
        key = readKey(encoded);
    }
    if (!key)
        return std::nullopt;
    SecretBox box(*key);
    sodium_memzero(key->data(), key->size());
    return box;
}

SecretBox::SecretBox(const std::array<unsigned char, KeySize>& key) : m_key(key) {}

// The source's key is zeroed, so only one object holds it after the move.
SecretBox::SecretBox(SecretBox&& other) noexcept : m_key(other.m_key)
{
    sodium_memzero(other.m_key.data(), other.m_key.size());
}

SecretBox& SecretBox::operator=(SecretBox&& other) noexcept
{
    m_key = other.m_key;
    if (this != &other)
        sodium_memzero(other.m_key.data(), other.m_key.size());
    return *this;
}

SecretBox::~SecretBox()
{
    sodium_memzero(m_key.data(), m_key.size());
}

QByteArray SecretBox::seal(QByteArrayView plain) const
{
    const auto plainSize = static_cast<std::size_t>(plain.size());
    // The layout is nonce, then MAC and ciphertext. Example: 10 plain bytes give 24 + 16 + 10 = 50
    // bytes.
    QByteArray box(
        static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plainSize),
        Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plainSize, nonce,
                          m_key.data());

    // The length includes the terminating NUL: 50 bytes encode to 68 characters, plus 1.
    const std::size_t textSize = sodium_base64_encoded_len(static_cast<std::size_t>(box.size()),
                                                           sodium_base64_VARIANT_ORIGINAL);
    QByteArray text(static_cast<qsizetype>(textSize), Qt::Uninitialized);
    sodium_bin2base64(text.data(), textSize, nonce, static_cast<std::size_t>(box.size()),
                      sodium_base64_VARIANT_ORIGINAL);
    text.chop(1); // the terminating NUL
    return text;
}

std::optional<QByteArray> SecretBox::open(QByteArrayView sealed) const
{
    // Decoded data is never longer than its base64 text, so sealed.size() is enough room.
    QByteArray box(sealed.size(), Qt::Uninitialized);
    std::size_t boxSize = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(box.data()),
                          static_cast<std::size_t>(box.size()), sealed.data(),
                          static_cast<std::size_t>(sealed.size()), nullptr, &boxSize, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != sealed.data() + sealed.size() ||
        boxSize < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;

    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    const std::size_t cipherSize = boxSize - crypto_secretbox_NONCEBYTES;
    // Plaintext size is the box size less the nonce and the MAC: 50 bytes give 10.
    QByteArray plain(static_cast<qsizetype>(cipherSize - crypto_secretbox_MACBYTES),
                     Qt::Uninitialized);
    // Fails when the MAC does not verify, that is when the key differs or the data was altered.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES, cipherSize, nonce,
                                   m_key.data()) != 0)
        return std::nullopt;
    return plain;
}
