// The chat store: the raw file decrypted and parsed, and the plaintext's
// parse / serialise round trip. The first byte chooses which; the rest is the
// file or the plaintext.
#include "FuzzInput.h"
#include "assistant/ChatCrypto.h"
#include "assistant/ChatRecord.h"

#include <stdexcept>

namespace {

const QString kPassword = QStringLiteral("fuzz-password");

// Parses like loading does; nullopt where loading would report a failure.
std::optional<QList<ChatRecord>> parsed(const std::string& plaintext) {
    try {
        return parseChats(plaintext);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

void storedFile(const QByteArray& content) {
    QString error;
    const std::optional<QString> text = ChatCrypto::decryptText(content, kPassword, &error);
    FUZZ_CHECK(text.has_value() == error.isEmpty());
    if (text)
        parsed(toStdString(*text));
}

void roundTrip(const QByteArray& plaintext) {
    const auto chats = parsed(plaintext.toStdString());
    if (!chats)
        return;
    const std::string written = serializeChats(*chats);
    const auto reread = parsed(written);
    FUZZ_CHECK(reread.has_value());
    FUZZ_CHECK(*reread == *chats);
    FUZZ_CHECK(serializeChats(*reread) == written);
    // And through the cipher, as a save and the next load do.
    const QByteArray stored =
        ChatCrypto::encryptData(QByteArray::fromStdString(written), kPassword, QByteArray(ChatCrypto::VectorSize, 7));
    QString error;
    const auto decrypted = ChatCrypto::decryptData(stored, kPassword, &error);
    FUZZ_CHECK(decrypted && decrypted->toStdString() == written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray rest = fuzzBytes(data + 1, size - 1);
    if (data[0] % 2 == 0)
        storedFile(rest);
    else
        roundTrip(rest);
    return 0;
}
