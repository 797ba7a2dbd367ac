#include "assistant/ChatCrypto.h"

#include <QCryptographicHash>
#include <QList>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace {
constexpr int BlockSize = 16;
}

QByteArray ChatCrypto::generateEncryptionKey(const QString& password) {
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256);
}

QByteArray ChatCrypto::pad(const QByteArray& data) {
    const int count = BlockSize - int(data.size() % BlockSize);
    QByteArray padded;
    padded.reserve(data.size() + count);
    padded.append(data);
    padded.append(count, char(count));
    return padded;
}

std::optional<QByteArray> ChatCrypto::unpad(const QByteArray& data) {
    if (data.isEmpty() || data.size() % BlockSize != 0)
        return std::nullopt;
    const int count = static_cast<unsigned char>(data.back());
    if (count < 1 || count > BlockSize)
        return std::nullopt;
    for (qsizetype i = data.size() - count; i < data.size(); ++i) {
        if (static_cast<unsigned char>(data[i]) != count)
            return std::nullopt;
    }
    return data.left(data.size() - count);
}

QByteArray ChatCrypto::aesCtr(const QByteArray& key, const QByteArray& vector, const QByteArray& data) {
    // OpenSSL's CTR mode increments the whole 16-byte block as one big-endian number, which is the store's rule.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context || key.size() != 32 || vector.size() != VectorSize ||
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_ctr(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(vector.constData())) != 1)
        throw std::runtime_error("cipher set-up failed");
    QByteArray out(data.size(), Qt::Uninitialized);
    int written = 0;
    if (EVP_EncryptUpdate(context.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                          reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())) != 1 ||
        written != data.size())
        throw std::runtime_error("cipher failed");
    return out;
}

QByteArray ChatCrypto::encryptData(const QByteArray& plaintext, const QString& password) {
    QByteArray vector(VectorSize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(vector.data()), VectorSize) != 1)
        throw std::runtime_error("no random bytes for the vector");
    return encryptData(plaintext, password, vector);
}

QByteArray ChatCrypto::encryptData(const QByteArray& plaintext, const QString& password, const QByteArray& vector) {
    const QByteArray cipher = aesCtr(generateEncryptionKey(password), vector, pad(plaintext));
    // OpenSSL's encoder is several times faster than QByteArray::toBase64 on a store of megabytes.
    const QByteArray encodedVector = vector.toBase64();
    const qsizetype encodedSize = 4 * ((cipher.size() + 2) / 3);
    QByteArray stored(encodedSize + 1 + encodedVector.size() + 1, Qt::Uninitialized);
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(stored.data()),
                                        reinterpret_cast<const unsigned char*>(cipher.constData()), int(cipher.size()));
    if (written != encodedSize)
        throw std::runtime_error("Base64 encoding failed");
    stored[encodedSize] = '|';
    std::memcpy(stored.data() + encodedSize + 1, encodedVector.constData(), size_t(encodedVector.size()));
    stored.truncate(encodedSize + 1 + encodedVector.size());
    return stored;
}

std::optional<QByteArray> ChatCrypto::decryptData(const QByteArray& stored, const QString& password, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QList<QByteArray> pieces = stored.split('|');
    if (pieces.size() < 2)
        return fail(QStringLiteral("Invalid encrypted data: no separator"));
    const auto cipher = QByteArray::fromBase64Encoding(pieces[0], QByteArray::AbortOnBase64DecodingErrors);
    const auto vector = QByteArray::fromBase64Encoding(pieces[1], QByteArray::AbortOnBase64DecodingErrors);
    if (!cipher || !vector)
        return fail(QStringLiteral("Invalid encrypted data: bad Base64"));
    if (vector.decoded.size() != VectorSize)
        return fail(QStringLiteral("Invalid encrypted data: the vector is not 16 bytes"));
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
