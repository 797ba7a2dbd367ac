/*
 * Implements the chat store's encryption. The password is hashed with SHA-256 into a 32-byte key,
 * and the plaintext is PKCS#7-padded to whole 16-byte blocks. It then runs through OpenSSL's
 * AES-256 in counter mode and is stored as Base64 text, then "|", then the Base64 vector.
 * encryptTo works in chunks and passes each piece to a callback, and encryptData collects those
 * pieces into one array. decryptData reverses the steps and reports the first problem it meets
 * through an optional error string.
 */
#include "assistant/ChatCrypto.h"

#include "assistant/Base64Encoder.h"

#include <QCryptographicHash>
#include <QList>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// The AES block size in bytes, which is also the unit the PKCS#7 padding fills up to.
constexpr int BlockSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// This throws rather than returning null, so callers never get a half-built context. A key that is
// not 32 bytes or a vector of the wrong size also throws.
CipherContext counterMode(const QByteArray& key, const QByteArray& vector) {
    // OpenSSL's CTR mode increments the whole 16-byte block as one big-endian number, which is the store's rule.
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context || key.size() != 32 || vector.size() != ChatCrypto::VectorSize ||
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_ctr(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(vector.constData())) != 1)
        throw std::runtime_error("cipher set-up failed");
    // The unique_ptr frees the context with EVP_CIPHER_CTX_free when it leaves scope, including
    // when a later step throws.
    return context;
}

// Continues the counter-mode stream; the context keeps the counter between calls.
void transform(EVP_CIPHER_CTX* context, const unsigned char* in, qsizetype size, unsigned char* out) {
    // Counter mode holds nothing back, so a good update writes exactly as many bytes as it reads.
    // Any other count is treated as a failure.
    int written = 0;
    if (EVP_EncryptUpdate(context, out, &written, in, int(size)) != 1 || written != size)
        throw std::runtime_error("cipher failed");
}

} // namespace

QByteArray ChatCrypto::generateEncryptionKey(const QString& password) {
    // Every password gives exactly 32 bytes, which is the key size counterMode requires.
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256);
}

QByteArray ChatCrypto::pad(const QByteArray& data) {
    // Padding is always added, 1 to 16 bytes. A 20-byte input gets twelve bytes of value 12, and a
    // 32-byte input gets a whole extra block of sixteen 16s.
    const int count = BlockSize - int(data.size() % BlockSize);
    QByteArray padded;
    padded.reserve(data.size() + count);
    padded.append(data);
    padded.append(count, char(count));
    return padded;
}

std::optional<QByteArray> ChatCrypto::unpad(const QByteArray& data) {
    // Padded data is never empty and is always a whole number of blocks, so anything else is
    // rejected before the last byte is read.
    if (data.isEmpty() || data.size() % BlockSize != 0)
        return std::nullopt;
    const int count = static_cast<unsigned char>(data.back());
    // A last byte of 0 or above 16 cannot be a pad count.
    if (count < 1 || count > BlockSize)
        return std::nullopt;
    // Each of the last count bytes must equal count. For example, data ending in 03 03 03 loses
    // those three bytes.
    for (qsizetype i = data.size() - count; i < data.size(); ++i) {
        if (static_cast<unsigned char>(data[i]) != count)
            return std::nullopt;
    }
    return data.left(data.size() - count);
}

// Counter mode is its own inverse, so decryptData calls this on the stored cipher text to get the
// padded plaintext back.
QByteArray ChatCrypto::aesCtr(const QByteArray& key, const QByteArray& vector, const QByteArray& data) {
    const CipherContext context = counterMode(key, vector);
    QByteArray out(data.size(), Qt::Uninitialized);
    transform(context.get(), reinterpret_cast<const unsigned char*>(data.constData()), data.size(),
              reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

QByteArray ChatCrypto::randomVector() {
    QByteArray vector(VectorSize, Qt::Uninitialized);
    // A failure of OpenSSL's generator throws, so uninitialised bytes are never returned as a
    // vector.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(vector.data()), VectorSize) != 1)
        throw std::runtime_error("no random bytes for the vector");
    return vector;
}

QByteArray ChatCrypto::encryptData(const QByteArray& plaintext, const QString& password) {
    return encryptData(plaintext, password, randomVector());
}

QByteArray ChatCrypto::encryptData(const QByteArray& plaintext, const QString& password, const QByteArray& vector) {
    QByteArray stored;
    // This reserves the largest possible output: Base64 of the text plus a full pad block, one
    // separator, and the 24 characters of a 16-byte vector in Base64.
    stored.reserve(Base64Encoder::encodedSize(plaintext.size() + BlockSize) + 1 + 24);
    encryptTo(plaintext, password, vector, [&stored](QByteArrayView piece) { stored.append(piece); });
    return stored;
}

void ChatCrypto::encryptTo(const QByteArray& plaintext, const QString& password, const QByteArray& vector,
                           const std::function<void(QByteArrayView)>& write) {
    // The context is made once, so the counter runs on across chunks and the output equals
    // ciphering the whole padded text in one call.
    const CipherContext context = counterMode(generateEncryptionKey(password), vector);
    // This follows the same rule as pad: 1 to 16 bytes, never 0.
    const int padding = BlockSize - int(plaintext.size() % BlockSize);
    const qsizetype paddedSize = plaintext.size() + padding;

    // A chunk at a time: its cipher text is still in the cache when it is encoded, and neither the padded text,
    // the cipher text nor the stored text is ever held whole. A chunk is whole cipher blocks and Base64 groups.
    constexpr qsizetype Chunk = 3 * BlockSize * 1024;
    // A chunk is 49152 bytes, a multiple of both 16 and 3. Every full chunk therefore ciphers
    // whole blocks and encodes without "=", so only the final piece can end in padding. The
    // buffers are sized to the smaller of one chunk and the whole padded text.
    const qsizetype largest = std::min(Chunk, paddedSize);
    std::vector<unsigned char> cipher(static_cast<size_t>(largest));
    std::vector<char> encoded(static_cast<size_t>(Base64Encoder::encodedSize(largest)));
    const auto* plain = reinterpret_cast<const unsigned char*>(plaintext.constData());
    for (qsizetype offset = 0; offset < paddedSize; offset += Chunk) {
        const qsizetype size = std::min(Chunk, paddedSize - offset);
        // A chunk that lies wholly inside the plaintext is ciphered straight from it. Only the
        // chunk that reaches into the padding is copied first. For example, 100 bytes of text give
        // a padding of 12 and one 112-byte chunk: 100 bytes are copied and 12 bytes of value 12
        // are added. If the text ends exactly on a chunk boundary, rest is 0 and the last chunk
        // holds only 16 padding bytes.
        if (offset + size <= plaintext.size()) {
            transform(context.get(), plain + offset, size, cipher.data());
        } else {
            // The last chunk: the rest of the text and the PKCS#7 padding, ciphered in place.
            const qsizetype rest = plaintext.size() - offset;
            std::memcpy(cipher.data(), plain + offset, size_t(rest));
            std::memset(cipher.data() + rest, padding, size_t(padding));
            transform(context.get(), cipher.data(), size, cipher.data());
        }
        Base64Encoder::encode(cipher.data(), size, encoded.data());
        write(QByteArrayView(encoded.data(), Base64Encoder::encodedSize(size)));
    }
    // The separator and the vector come after all the cipher text, matching the stored layout.
    write("|");
    write(vector.toBase64());
}

std::optional<QByteArray> ChatCrypto::decryptData(const QByteArray& stored, const QString& password, QString* error) {
    // This sets the error only when a pointer was given, and it returns nullopt so each check can
    // simply return fail(...).
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Base64 never contains "|", so the first piece is the cipher text and the second is the
    // vector.
    const QList<QByteArray> pieces = stored.split('|');
    if (pieces.size() < 2)
        return fail(QStringLiteral("Invalid encrypted data: no separator"));
    // With AbortOnBase64DecodingErrors, any character outside the alphabet fails the decode
    // instead of being skipped.
    const auto cipher = QByteArray::fromBase64Encoding(pieces[0], QByteArray::AbortOnBase64DecodingErrors);
    const auto vector = QByteArray::fromBase64Encoding(pieces[1], QByteArray::AbortOnBase64DecodingErrors);
    if (!cipher || !vector)
        return fail(QStringLiteral("Invalid encrypted data: bad Base64"));
    if (vector.decoded.size() != VectorSize)
        return fail(QStringLiteral("Invalid encrypted data: the vector is not 16 bytes"));
    // A wrong password is not detected at this step, because counter mode still produces bytes.
    // Only the padding check below can reject the result.
    const QByteArray plain = aesCtr(generateEncryptionKey(password), vector.decoded, cipher.decoded);
    auto unpadded = unpad(plain);
    if (!unpadded)
        return fail(QStringLiteral("Invalid or corrupted pad block"));
    return unpadded;
}

std::optional<QString> ChatCrypto::decryptText(const QByteArray& stored, const QString& password, QString* error) {
    const auto bytes = decryptData(stored, password, error);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}
