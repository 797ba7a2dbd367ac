#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

// The chat store's cipher: AES-256-CTR (128-bit big-endian counter starting at
// the vector) over PKCS#7-padded plaintext, key = SHA-256 of the password.
// Stored as Base64(ciphertext) "|" Base64(vector), no newline.
class ChatCrypto final {
public:
    static constexpr int VectorSize = 16;

    static QByteArray generateEncryptionKey(const QString& password);
    static QByteArray randomVector();
    // A fresh random vector for every call.
    static QByteArray encryptData(const QByteArray& plaintext, const QString& password);
    // Same, with a given vector (tests and the benchmark).
    static QByteArray encryptData(const QByteArray& plaintext, const QString& password, const QByteArray& vector);
    // The stored text of encryptData handed to `write` in pieces, in order, never held whole: the store
    // streams it to its file.
    static void encryptTo(const QByteArray& plaintext, const QString& password, const QByteArray& vector,
                          const std::function<void(QByteArrayView)>& write);
    // The plaintext bytes; nullopt with `error` set when the text is not a valid store.
    static std::optional<QByteArray> decryptData(const QByteArray& stored, const QString& password, QString* error);
    // Decrypted text as UTF-8 with U+FFFD in place of malformed sequences.
    static std::optional<QString> decryptText(const QByteArray& stored, const QString& password, QString* error);

    static QByteArray pad(const QByteArray& data);
    static std::optional<QByteArray> unpad(const QByteArray& data);
    // The raw counter-mode transform (encryption and decryption are the same).
    static QByteArray aesCtr(const QByteArray& key, const QByteArray& vector, const QByteArray& data);
};
