/*
 * Checks the encrypted chat store from its primitives up to the file on disk. ChatCrypto's key and
 * cipher output are compared with the openssl command line, Base64Encoder's two encoders with Qt's
 * toBase64, and serializeChats/parseChats with an ordered JSON library's dump and with fixed
 * expected text. Further slots cover timestamp forms, image stripping and date grouping. Then
 * ChatStore runs on a temporary directory: asynchronous save and load with callbacks, replacement
 * by rename, a failing write, removal of stale temporaries, ordered writes, and setting aside an
 * unreadable store. Store tests wait with the QTRY_ macros or waitForIdle before inspecting files,
 * because the store's work finishes later.
 */
#include "assistant/Base64Encoder.h"
#include "assistant/ChatCrypto.h"
#include "assistant/ChatRecord.h"
#include "assistant/ChatStore.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The password holds a non-ASCII character, so key derivation is exercised on its UTF-8 bytes.
// Several tests check that this exact text never shows up in an error or log line.
const QString Password = QStringLiteral("s3cret-päss");

// Runs the openssl command line; stdin → stdout.
QByteArray openssl(const QStringList& arguments, const QByteArray& input) {
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    // Without openssl the cipher tests have nothing to compare with, so the whole run stops here
    // instead of failing row by row.
    if (!process.waitForStarted())
        qFatal("openssl is not installed");
    // The write channel is closed right after the input so openssl sees end of input and can exit.
    // Otherwise waitForFinished would wait for its timeout.
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished();
    // On a nonzero exit the error text is only logged and stdout is still returned. The caller's
    // QCOMPARE then shows the mismatch.
    if (process.exitCode() != 0)
        qWarning() << process.readAllStandardError();
    return process.readAllStandardOutput();
}

// The reference key is the SHA-256 digest of the UTF-8 password, hex-encoded because openssl enc
// takes -K as hex.
QByteArray opensslKeyHex(const QString& password) {
    return openssl({QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-binary")}, password.toUtf8())
        .toHex();
}

// In CTR mode encryption and decryption are the same keystream XOR, so this one helper serves both
// directions. With -nopad, openssl passes any PKCS#7 padding bytes through as ordinary data.
QByteArray opensslCtr(const QByteArray& keyHex, const QByteArray& vector, const QByteArray& data) {
    return openssl({QStringLiteral("enc"), QStringLiteral("-aes-256-ctr"), QStringLiteral("-nopad"),
                    QStringLiteral("-K"), QString::fromLatin1(keyHex), QStringLiteral("-iv"),
                    QString::fromLatin1(vector.toHex())},
                   data);
}

// A file that cannot be opened reads as an empty array, so a missing store compares as empty
// content rather than failing.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The id doubles as the record timestamp and as both message timestamps, so ids such as
// 2024-05-01T10:00:00.000 also make valid timestamps. The text is both the title and the user's
// message.
ChatRecord sampleRecord(const QString& id, const QString& text) {
    return {id,
            text,
            {ChatMessage::gemini(QStringLiteral("Hi"), id), ChatMessage::user(text, false, id)},
            {ConversationTurn::text(QStringLiteral("user"), text),
             ConversationTurn::text(QStringLiteral("model"), QStringLiteral("Hi"))},
            id};
}

} // namespace

// QtTest runs each private slot as one test. A slot named X_data supplies the rows that slot X
// reads with QFETCH.
class TestChatStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cipherMatchesOpenssl_data() {
        QTest::addColumn<QByteArray>("plaintext");
        QTest::addColumn<QByteArray>("vector");
        const QByteArray zeroVector(16, '\0');
        // Empty input still produces one whole block, 16 padding bytes of value 16, so the
        // ciphertext is never empty.
        QTest::newRow("empty: one block of padding")
            << QByteArray() << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
        // A 16-byte input gets pad 16 - 16 % 16 = 16, so its ciphertext is 32 bytes, two blocks.
        QTest::newRow("exact block gets a full pad block") << QByteArray(16, 'a') << zeroVector;
        QTest::newRow("json with utf-8") << QByteArray(R"({"chats":[{"title":"Grüße ✓"}]})") << zeroVector;
        // The counter is one 128-bit number: carries cross the 64-bit half and wrap at the top.
        QTest::newRow("carry across 64 bits")
            << QByteArray(100, 'x') << QByteArray::fromHex("0000000000000000fffffffffffffffe");
        // 70 bytes pad to 80, five blocks, so the counter runs fe, ff, then all zeros, 01, 02
        // across the top. In the row above, 100 bytes pad to 112 (seven blocks). Its counter
        // passes ...ffff in the low half and must carry 1 into the high half.
        QTest::newRow("wrap of all 128 bits")
            << QByteArray(70, 'y') << QByteArray::fromHex("fffffffffffffffffffffffffffffffe");
        // A store of many chunks of the cipher and the encoder, ending in a part chunk.
        QByteArray large;
        // Comma-separated numbers are appended until the text reaches 200,003 bytes, then it is
        // cut to exactly that. 200,003 % 16 = 3 gives pad 13 and 12,501 blocks.
        for (int i = 0; large.size() < 200'003; ++i)
            large += QByteArray::number(i * 7919) + ',';
        large.truncate(200'003);
        // With the low byte starting at 00, the low 64 bits of the counter overflow after 256
        // blocks, well inside this input. The carry then happens in the middle of a long run.
        QTest::newRow("several chunks") << large << QByteArray::fromHex("0000000000000000ffffffffffffff00");
    }

    // Our file decrypts with the openssl command line, and what openssl encrypts we read.
    void cipherMatchesOpenssl() {
        QFETCH(QByteArray, plaintext);
        QFETCH(QByteArray, vector);
        const QByteArray keyHex = opensslKeyHex(Password);
        // The derived key must equal openssl's SHA-256 of the same password, byte for byte.
        QCOMPARE(ChatCrypto::generateEncryptionKey(Password).toHex(), keyHex);

        // Passing the vector makes the output deterministic, so it can be checked against openssl
        // below.
        const QByteArray stored = ChatCrypto::encryptData(plaintext, Password, vector);
        // The stored form is base64 ciphertext, one '|', then the base64 vector.
        const QList<QByteArray> pieces = stored.split('|');
        QCOMPARE(pieces.size(), 2);
        QCOMPARE(QByteArray::fromBase64(pieces[1]), vector);
        const QByteArray cipher = QByteArray::fromBase64(pieces[0]);
        // openssl decrypts our ciphertext. CTR returns exactly as many bytes as it gets, padding
        // included.
        const QByteArray decrypted = opensslCtr(keyHex, vector, cipher);
        QCOMPARE(decrypted.size(), cipher.size());
        // PKCS#7: openssl leaves the padding, so check it by hand.
        const qsizetype pad = 16 - plaintext.size() % 16;
        QCOMPARE(decrypted, plaintext + QByteArray(pad, char(pad)));

        // openssl encrypts the padded plaintext itself, and decryptData must strip the padding to
        // read it.
        const QByteArray opensslCipher = opensslCtr(keyHex, vector, plaintext + QByteArray(pad, char(pad)));
        const QByteArray fromOpenssl = opensslCipher.toBase64() + '|' + vector.toBase64();
        QString error;
        const auto read = ChatCrypto::decryptData(fromOpenssl, Password, &error);
        QVERIFY2(read.has_value(), qPrintable(error));
        QCOMPARE(*read, plaintext);
        // The same plaintext, key and vector give byte-identical stored text, so the format
        // carries nothing beyond ciphertext and vector.
        QCOMPARE(fromOpenssl, stored);
    }

    void base64MatchesQt_data() {
        QTest::addColumn<QByteArray>("data");
        // Every length around the vector code's edges (first groups, 24-byte steps, the 28-byte stop), then
        // a long text with every byte value.
        for (int size = 0; size <= 80; ++size) {
            // The buffer is left uninitialized and then filled. The pattern also depends on size,
            // so each length has different content.
            QByteArray data(size, Qt::Uninitialized);
            for (int i = 0; i < size; ++i)
                data[i] = char(i * 37 + size);
            QTest::addRow("%d bytes", size) << data;
        }
        QByteArray all;
        // 100,001 bytes leave 100,001 % 3 = 2 bytes in the last group, so the long row also ends
        // in a single '='.
        for (int i = 0; i < 100'001; ++i)
            all += char(i * 131 + i / 256);
        QTest::newRow("every byte value") << all;
    }

    void base64MatchesQt() {
        QFETCH(QByteArray, data);
        const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
        // One byte past the end stays untouched: the encoder writes exactly its size.
        const qsizetype size = Base64Encoder::encodedSize(data.size());
        // Both buffers carry one extra '#' as a sentinel after the space the encoder should fill.
        QByteArray fast(size + 1, '#');
        QByteArray portable(size + 1, '#');
        Base64Encoder::encode(bytes, data.size(), fast.data());
        // Both encoders must give Qt's exact text for every length, so neither may differ from the
        // other.
        Base64Encoder::encodePortable(bytes, data.size(), portable.data());
        const QByteArray expected = data.toBase64() + '#';
        QCOMPARE(fast, expected);
        QCOMPARE(portable, expected);
    }

    void storedTextShape() {
        const QByteArray plaintext = QByteArray(R"({"chats":[]})");
        // Without a vector argument, encryptData picks a new vector on each call.
        const QByteArray first = ChatCrypto::encryptData(plaintext, Password);
        const QByteArray second = ChatCrypto::encryptData(plaintext, Password);
        for (const QByteArray& stored : {first, second}) {
            QCOMPARE(stored.count('|'), 1);
            // The stored text is one line: Qt's base64 inserts no line breaks.
            QVERIFY(!stored.contains('\n'));
            const QList<QByteArray> pieces = stored.split('|');
            // The vector decodes to 16 bytes, and the ciphertext is always whole 16-byte blocks
            // because of the padding.
            QCOMPARE(QByteArray::fromBase64(pieces[1]).size(), 16);
            QCOMPARE(QByteArray::fromBase64(pieces[0]).size() % 16, 0);
        }
        // Encrypting the same plaintext twice must differ in both the vector and the ciphertext.
        QVERIFY(first.split('|')[1] != second.split('|')[1]);
        QVERIFY(first.split('|')[0] != second.split('|')[0]);
        // A null error pointer is accepted, and the resulting optional compares equal to the
        // plaintext.
        QCOMPARE(ChatCrypto::decryptData(first, Password, nullptr), plaintext);
        QCOMPARE(ChatCrypto::decryptData(second, Password, nullptr), plaintext);
    }

    void unreadableStoredText_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("password");
        // A fixed vector keeps the damaged variants below reproducible.
        const QByteArray good = ChatCrypto::encryptData(QByteArray(R"({"chats":[]})"), Password,
                                                        QByteArray::fromHex("00112233445566778899aabbccddeeff"));
        QTest::newRow("wrong password") << good << QStringLiteral("wrong");
        QTest::newRow("no separator") << QByteArray(good).replace('|', "") << Password;
        // '@' is not a base64 character, so the ciphertext part cannot be decoded.
        QTest::newRow("bad base64") << QByteArray("@@@@|") + good.split('|')[1] << Password;
        // Four base64 characters decode to three bytes, far short of a 16-byte vector.
        QTest::newRow("short vector") << good.split('|')[0] + "|AAEC" << Password;
        // This ciphertext decodes to four bytes, not a multiple of 16, so it cannot be whole
        // blocks.
        QTest::newRow("ciphertext not whole blocks") << QByteArray("AAECAw==|") + good.split('|')[1] << Password;
    }

    void unreadableStoredText() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, password);
        QString error;
        // Every damaged form must give an empty optional rather than garbage plaintext.
        QVERIFY(!ChatCrypto::decryptData(stored, password, &error));
        QVERIFY(!error.isEmpty());
        // The message must say what went wrong without echoing the password it was given.
        QVERIFY(!error.contains(password));
    }

    void malformedUtf8BecomesReplacementCharacter() {
        // The literal is split so that the 'b' is not read as a further hex digit of the \xfe
        // escape.
        const QByteArray plaintext("{\"chats\":[],\"x\":\"a\xff\xfe"
                                   "b\"}");
        // decryptText decrypts and then decodes the bytes as UTF-8 into a QString.
        const auto text = ChatCrypto::decryptText(ChatCrypto::encryptData(plaintext, Password), Password, nullptr);
        QVERIFY(text);
        // Invalid bytes become U+FFFD instead of failing the whole decode.
        QVERIFY(text->contains(QChar(0xFFFD)));
        // Text after the bad bytes survives, so decoding resumes past them.
        QVERIFY(text->contains(QStringLiteral("b\"}")));
    }

    void recordKeyOrder() {
        // Keys are written in a fixed order: id, title, chatHistory, conversationHistory,
        // timestamp. has_image appears only on the user message that sets it, and message
        // timestamps are copied verbatim, six fraction digits included.
        const ChatRecord record{
            QStringLiteral("2024-05-01T14:03:27.512"),
            QStringLiteral("New Chat"),
            {ChatMessage::user(QStringLiteral("q"), true, QStringLiteral("2024-05-01T14:03:28.000")),
             ChatMessage::gemini(QStringLiteral("a"), QStringLiteral("2024-05-01T14:03:27.512871"))},
            {ConversationTurn::text(QStringLiteral("user"), QStringLiteral("q"))},
            QStringLiteral("2024-05-01T14:03:29.100")};
        // The expected text is compact JSON with no spaces, compared byte for byte.
        QCOMPARE(QByteArray::fromStdString(serializeChats({record})),
                 QByteArray(R"({"chats":[{"id":"2024-05-01T14:03:27.512","title":"New Chat","chatHistory":[)"
                            R"({"type":"user","text":"q","has_image":true,"timestamp":"2024-05-01T14:03:28.000"},)"
                            R"({"type":"gemini","text":"a","timestamp":"2024-05-01T14:03:27.512871"}],)"
                            R"("conversationHistory":[{"role":"user","parts":[{"text":"q"}]}],)"
                            R"("timestamp":"2024-05-01T14:03:29.100"}]})"));
    }

    // The store's own writer gives what a JSON library would, also for text that needs escaping.
    void writerMatchesJsonLibrary() {
        // The text covers JSON escapes, a control character, accented and check-mark characters, a
        // character outside the BMP (a surrogate pair in QString), and "</>".
        const QString tricky =
            QStringLiteral("quote \" backslash \\ newline \n tab \t bell \u0007 \u00e9 \u2713 \U0001F600 </>");
        ChatMessage legacy = ChatMessage::user(tricky, false, tricky);
        // A legacy message may carry an arbitrary JSON value in image; here an object.
        legacy.image = OrderedJson{{"k", "v"}};
        ConversationTurn turn = ConversationTurn::text(QStringLiteral("user"), tricky);
        // A second part of inline_data follows the text part, so parts mix plain text and image
        // data.
        turn.parts.push_back(OrderedJson{{"inline_data", {{"mime_type", "image/jpeg"}, {"data", "AA=="}}}});
        // Title and timestamp are left empty, so the writer must treat missing optionals just as
        // toJson does.
        ChatRecord record{tricky, std::nullopt, {legacy, ChatMessage::system(tricky, tricky)}, {turn}, std::nullopt};
        OrderedJson expected = OrderedJson::object();
        expected["chats"] = OrderedJson::array({toJson(record), toJson(ChatRecord{})});
        // The store's own writer must match the library's dump exactly, including a
        // default-constructed record.
        QCOMPARE(QByteArray::fromStdString(serializeChats({record, ChatRecord{}})),
                 QByteArray::fromStdString(expected.dump()));
        // Reading back yields the original QString, so every escape round-trips.
        QCOMPARE(parseChats(serializeChats({record})).first().chatHistory.first().text, tricky);
    }

    // An answer's study-unit sources and the chat's switch round-trip through both writers; a chat
    // without them is written as before, and stored text of the wrong kind is refused.
    void studySourcesAndSwitchRoundTrip() {
        ChatMessage answer = ChatMessage::gemini(QStringLiteral("It calls itself [1]."), QStringLiteral("t"));
        // The source title mixes an escaped quote with Devanagari. The number 12 and the list of
        // terms also go through both writers.
        answer.sources = {{QString::fromUtf8("Unit 5 \"भारत\""),
                           QStringLiteral("/docs/u5.pdf-tavrin.pdf"),
                           12,
                           {QStringLiteral("recursion"), QString::fromUtf8("राजधानी")}}};
        // The sixth field is the chat's study-unit switch, later read back as useStudyUnits.
        ChatRecord record{QStringLiteral("id"), QStringLiteral("t"), {answer}, {}, QStringLiteral("t"), true};
        OrderedJson expected = OrderedJson::object();
        expected["chats"] = OrderedJson::array({toJson(record)});
        const std::string written = serializeChats({record});
        QCOMPARE(QByteArray::fromStdString(written), QByteArray::fromStdString(expected.dump()));
        // Parsing the written text must reproduce the record exactly, sources and switch included.
        QCOMPARE(parseChats(written), QList<ChatRecord>{record});

        // A chat with no sources and the switch left at its default is written without either key,
        // as the exact text below shows.
        const ChatRecord plain{QStringLiteral("id"), QStringLiteral("t"), {ChatMessage::gemini("a", "t")}, {}, "t"};
        QCOMPARE(QByteArray::fromStdString(serializeChats({plain})),
                 QByteArray(R"({"chats":[{"id":"id","title":"t","chatHistory":[{"type":"gemini","text":"a",)"
                            R"("timestamp":"t"}],"conversationHistory":[],"timestamp":"t"}]})"));
        QVERIFY(!parseChats(serializeChats({plain})).first().useStudyUnits);

        // Each text puts the wrong kind of value in a new field: the switch as a string, a page as
        // a string or as 0, sources as an object. Each must throw runtime_error rather than load.
        for (const char* wrong :
             {R"({"chats":[{"id":"i","chatHistory":[],"conversationHistory":[],"useStudyUnits":"yes"}]})",
              R"({"chats":[{"id":"i","chatHistory":[{"type":"gemini","sources":[{"page":"12"}]}],)"
              R"("conversationHistory":[]}]})",
              R"({"chats":[{"id":"i","chatHistory":[{"type":"gemini","sources":[{"page":0}]}],)"
              R"("conversationHistory":[]}]})",
              R"({"chats":[{"id":"i","chatHistory":[{"type":"gemini","sources":{}}],"conversationHistory":[]}]})"})
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, parseChats(wrong));
    }

    void timestampForm() {
        // A local date and time with milliseconds, used as the expected value below.
        const QDateTime time(QDate(2024, 5, 1), QTime(14, 3, 27, 512));
        QCOMPARE(chatTimestamp(time), QStringLiteral("2024-05-01T14:03:27.512"));
        // The second argument adds three digits after the milliseconds: 871 gives .512871.
        QCOMPARE(chatTimestamp(time, 871), QStringLiteral("2024-05-01T14:03:27.512871"));
        // Those digits are zero-padded, so 7 gives .512007, not .5127.
        QCOMPARE(chatTimestamp(time, 7), QStringLiteral("2024-05-01T14:03:27.512007"));
        // The current time is written with either three or six fraction digits and no zone.
        QVERIFY(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?$)"))
                    .match(chatTimestampNow())
                    .hasMatch());
        // Reading keeps only milliseconds, so .512871 and .512 give the same time.
        QCOMPARE(parseChatTimestamp(QStringLiteral("2024-05-01T14:03:27.512871")), time);
        QCOMPARE(parseChatTimestamp(QStringLiteral("2024-05-01T14:03:27.512")), time);
        QCOMPARE(parseChatTimestamp(QStringLiteral("2024-05-01T23:30:00Z")).date(), QDate(2024, 5, 1));
        // Text that is not a timestamp gives an invalid QDateTime, not an exception.
        QVERIFY(!parseChatTimestamp(QStringLiteral("yesterday")).isValid());
        // The display form is 12-hour without a leading zero, and hour 0 shows as 12 AM.
        QCOMPARE(chatTimeText(QStringLiteral("2024-05-01T14:05:00.000")), QStringLiteral("2:05 PM"));
        QCOMPARE(chatTimeText(QStringLiteral("2024-05-01T00:07:00.000")), QStringLiteral("12:07 AM"));
        // A missing timestamp shows a fixed text instead.
        QCOMPARE(chatTimeText(std::nullopt), QStringLiteral("No timestamp"));
    }

    // The form this program writes is read by a shortcut; it must read every text as the general rule does.
    void timestampReading_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDate day(2024, 5, 1);
        QTest::newRow("seconds") << "2024-05-01T14:03:27" << QDateTime(day, QTime(14, 3, 27));
        // A single fraction digit is tenths: .5 is 500 ms.
        QTest::newRow("one fraction digit") << "2024-05-01T14:03:27.5" << QDateTime(day, QTime(14, 3, 27, 500));
        // .05 is 50 ms, so leading zeros in the fraction count.
        QTest::newRow("two fraction digits") << "2024-05-01T14:03:27.05" << QDateTime(day, QTime(14, 3, 27, 50));
        // Digits past the milliseconds are dropped, not rounded: .987654321 gives 987 ms.
        QTest::newRow("nine fraction digits")
            << "2024-05-01T14:03:27.987654321" << QDateTime(day, QTime(14, 3, 27, 987));
        // Out-of-range fields, like February 30 or hour 24, give an invalid result.
        QTest::newRow("no such day") << "2024-02-30T14:03:27.000" << QDateTime();
        QTest::newRow("no such hour") << "2024-05-01T24:03:27.000" << QDateTime();
        // More than nine fraction digits are refused outright.
        QTest::newRow("ten fraction digits") << "2024-05-01T14:03:27.9876543210" << QDateTime();
        // A Z after a fraction gives a UTC time.
        QTest::newRow("zone after a fraction")
            << "2024-05-01T23:30:00.5Z" << QDateTime(day, QTime(23, 30, 0, 500), QTimeZone::utc());
        // An offset is applied: 14:03:27 at +02:00 is 12:03:27 UTC, and QDateTime compares the
        // instants.
        QTest::newRow("offset") << "2024-05-01T14:03:27+02:00" << QDateTime(day, QTime(12, 3, 27), QTimeZone::utc());
        // A space instead of T and a comma instead of a dot are both accepted.
        QTest::newRow("space for T") << "2024-05-01 14:03:27.512" << QDateTime(day, QTime(14, 3, 27, 512));
        QTest::newRow("comma fraction") << "2024-05-01T14:03:27,512" << QDateTime(day, QTime(14, 3, 27, 512));
        // A letter anywhere in the digits makes the whole text invalid.
        QTest::newRow("letter in a field") << "2024-05-0xT14:03:27.512" << QDateTime();
        QTest::newRow("letter in the fraction") << "2024-05-01T14:03:27.5x2" << QDateTime();
    }

    void timestampReading() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        // An invalid result compares equal to the default QDateTime in the rows that expect
        // failure.
        QCOMPARE(parseChatTimestamp(text), expected);
    }

    void loadingRepairsAndRejects() {
        // The user message lacks has_image, the gemini message lacks a timestamp, and the record
        // lacks one too.
        const auto chats = parseChats(R"({"chats":[{"id":"1","title":"t","chatHistory":[)"
                                      R"({"type":"user","text":"old","timestamp":"2024-01-01T10:00:00.000"},)"
                                      R"({"type":"gemini","text":"hi"}],"conversationHistory":[]}]})");
        QCOMPARE(chats.size(), 1);
        // A missing has_image on a user message is filled in as false; on a gemini message it
        // stays unset.
        QCOMPARE(chats[0].chatHistory[0].hasImage, std::optional<bool>(false));
        QCOMPARE(chats[0].chatHistory[1].hasImage, std::nullopt);
        QCOMPARE(chats[0].timestamp, std::nullopt);
        // An object with no chats key loads as an empty list rather than an error.
        QVERIFY(parseChats(R"({})").isEmpty());

        // Not JSON, chats as an object, a numeric id, parts as a number, and chatHistory as a
        // string all throw.
        for (const char* bad :
             {R"(not json)", R"({"chats":{}})", R"({"chats":[{"id":1,"chatHistory":[]}]})",
              R"({"chats":[{"id":"1","chatHistory":[],"conversationHistory":[{"role":"user","parts":7}]}]})",
              R"({"chats":[{"id":"1","chatHistory":"x","conversationHistory":[]}]})"}) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, parseChats(bad));
        }
    }

    void imageDataRemoved() {
        ChatMessage legacy = ChatMessage::user(QStringLiteral("look"), true, QStringLiteral("t"));
        legacy.image = OrderedJson("base64data");
        // The function returns new messages, and the test checks that the input list is left
        // unchanged.
        const auto messages = removeImageDataFromChatHistory({legacy});
        QVERIFY(!messages[0].image);
        QVERIFY(legacy.image); // a copy, the input is unchanged
        // Once image is cleared, the JSON form has no image key at all.
        QVERIFY(!toJson(messages[0]).contains("image"));

        ConversationTurn user = ConversationTurn::text(QStringLiteral("user"), QStringLiteral("look"));
        user.parts.push_back(OrderedJson{{"inline_data", {{"mime_type", "image/jpeg"}, {"data", "AAA="}}}});
        // The model turn's second part has inline_data without a mime_type.
        ConversationTurn model{QStringLiteral("model"),
                               {OrderedJson{{"text", "x"}}, OrderedJson{{"inline_data", {{"data", "B"}}}}}};
        const auto turns = removeImageDataFromConversationHistory({user, model});
        // The user turn keeps only its text part; the inline_data part is dropped.
        QCOMPARE(turns[0].parts.size(), size_t(1));
        QVERIFY(turns[0].parts[0] == (OrderedJson{{"text", "look"}}));
        // The model turn comes back equal to its input, inline_data part included.
        QVERIFY(turns[1] == model);
    }

    void grouping() {
        auto record = [](const QString& id, std::optional<QString> timestamp) {
            ChatRecord r;
            r.id = id;
            r.timestamp = std::move(timestamp);
            return r;
        };
        // Creation order A, B, C, D; A was last saved on the same day as D.
        const QList<ChatRecord> chats{record(QStringLiteral("A"), QStringLiteral("2024-05-03T09:00:00.000")),
                                      record(QStringLiteral("B"), QStringLiteral("2024-05-01T09:00:00.000")),
                                      record(QStringLiteral("C"), std::nullopt),
                                      record(QStringLiteral("D"), QStringLiteral("2024-05-03T08:00:00.000123"))};
        // Walking the list from last to first, D opens 2024-05-03, C opens Unknown Date, B opens
        // 2024-05-01, and A joins D's group. That gives this group order, with D before A inside
        // the first group; D's microseconds do not change its date.
        const ChatGroups groups = groupChatsByDate(chats);
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups[0].first, QStringLiteral("2024-05-03"));
        QCOMPARE(groups[0].second.size(), 2);
        QCOMPARE(groups[0].second[0].id, QStringLiteral("D"));
        QCOMPARE(groups[0].second[1].id, QStringLiteral("A"));
        QCOMPARE(groups[1].first, QStringLiteral("Unknown Date"));
        QCOMPARE(groups[2].first, QStringLiteral("2024-05-01"));
        // An empty list gives no groups, not an empty Unknown Date group.
        QVERIFY(groupChatsByDate({}).isEmpty());
    }

    void saveAndLoadRoundTrip() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("previous_chats.json"));
        ChatStore store(path);
        const QList<ChatRecord> chats{sampleRecord(QStringLiteral("2024-05-01T10:00:00.000"), QStringLiteral("one")),
                                      sampleRecord(QStringLiteral("2024-05-02T10:00:00.000"), QStringLiteral("two"))};
        // The "pending" start value lets QTRY_COMPARE wait until the callback runs and sets the
        // empty string that means success.
        QString saveError = QStringLiteral("pending");
        // save returns at once and calls back later on this context object with an error text,
        // empty on success.
        store.save(chats, Password, this, [&](const QString& error) { saveError = error; });
        QTRY_COMPARE(saveError, QString());

        const QByteArray content = readAll(path);
        // The file holds exactly the stored text, with no trailing newline.
        QVERIFY(!content.endsWith('\n'));
        QCOMPARE(ChatCrypto::decryptData(content, Password, nullptr), QByteArray::fromStdString(serializeChats(chats)));
        // Nothing but the store is left in the folder (no temporary files).
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("previous_chats.json")});
        // The file must not be readable by group or others.
        QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

        QList<ChatRecord> loaded;
        QString loadError = QStringLiteral("pending");
        // load reports the chats and an error text through one callback, empty text meaning
        // success.
        store.load(Password, this, [&](const QList<ChatRecord>& read, const QString& error) {
            loaded = read;
            loadError = error;
        });
        QTRY_COMPARE(loadError, QString());
        QCOMPARE(loaded, chats);
    }

    void missingOrEmptyFileIsNoError() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("previous_chats.json"));
        // The first pass has no file at all; the second has a zero-length file.
        for (bool create : {false, true}) {
            if (create)
                QFile(path).open(QIODevice::WriteOnly);
            ChatStore store(path);
            bool finished = false;
            // No password is given, since there is nothing to decrypt either way.
            store.load(std::nullopt, this, [&](const QList<ChatRecord>& read, const QString& error) {
                QVERIFY(read.isEmpty());
                QCOMPARE(error, QString());
                finished = true;
            });
            QTRY_VERIFY(finished);
            // Nothing to keep aside: the next save simply writes.
            store.save({}, Password, this);
            store.waitForIdle();
            // Exactly one file means nothing was kept aside as unreadable, unlike after a failed
            // load.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
            // Removing the store makes the second pass start from no file again.
            QFile::remove(path);
        }
    }

    // Each write replaces the file by renaming a complete copy over it, never by rewriting it in place.
    void writeReplacesAtomically() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("previous_chats.json"));
        ChatStore store(path);
        store.save({sampleRecord(QStringLiteral("1"), QStringLiteral("first"))}, Password, this);
        store.waitForIdle();
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly)); // an open reader keeps seeing the old complete file
        const QByteArray before = readAll(path);
        struct stat first {};
        ::stat(QFile::encodeName(path).constData(), &first);

        store.save({sampleRecord(QStringLiteral("2"), QStringLiteral("second"))}, Password, this);
        store.waitForIdle();
        struct stat second {};
        ::stat(QFile::encodeName(path).constData(), &second);
        // A different inode shows a new file was renamed into place, not the old one rewritten.
        QVERIFY(first.st_ino != second.st_ino);
        // The still-open handle refers to the old inode, so it reads the complete old content.
        QCOMPARE(old.readAll(), before);
        QVERIFY(readAll(path) != before);
    }

    // The stored text goes to the file in pieces: a write that fails part way (here the process may write
    // no file over 64 KB) reports the failure and keeps the old store whole, with no temporary file left.
    void failedWriteKeepsTheOldStore() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("previous_chats.json"));
        ChatStore store(path);
        store.save({sampleRecord(QStringLiteral("1"), QStringLiteral("small"))}, Password, this);
        store.waitForIdle();
        const QByteArray before = readAll(path);

        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit drops to 64 KB; the hard limit is kept so the old limit can be
        // restored.
        const rlimit small{64 * 1024, limit.rlim_max};
        // Ignoring SIGXFSZ makes an oversized write fail with an error instead of killing the test
        // process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &small);
        QList<ChatRecord> many;
        // A hundred records of 2,000 characters each give over 200,000 bytes before encryption and
        // base64, far past the limit.
        for (int i = 0; i < 100; ++i)
            many.append(sampleRecord(QString::number(i), QString(2000, QLatin1Char('w'))));
        QString saveError;
        store.save(many, Password, this, [&](const QString& error) { saveError = error; });
        // waitForIdle keeps the limit in force until the write has run, and only then is it
        // lifted.
        store.waitForIdle();
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, oldHandler);

        // The callback may arrive through the event loop, so QTRY waits for it.
        QTRY_VERIFY(saveError.startsWith(QStringLiteral("Cannot write ")));
        QCOMPARE(readAll(path), before);
        // Hidden files are listed too, so a dot-named temporary could not escape the check.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("previous_chats.json")});
    }

    // A save killed before its rename leaves its temporary file; the next
    // start removes it, and only it: a save still running elsewhere (its lock
    // held) and the user's own files of similar names stay.
    void staleTemporariesRemovedAtStart() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("previous_chats.json"));
        // Only the store's name plus .saving- and six letters or digits is removed. A
        // five-character suffix, notes.txt, or another file's base name stays.
        const QStringList stale{QStringLiteral("previous_chats.json.saving-AbC123"),
                                QStringLiteral("previous_chats.json.saving-000000")};
        const QString running = QStringLiteral("previous_chats.json.saving-Xy9876");
        const QStringList untouched{QStringLiteral("previous_chats.json"),
                                    QStringLiteral("previous_chats.json.backup"),
                                    QStringLiteral("previous_chats.json.saving-notes.txt"),
                                    QStringLiteral("previous_chats.json.saving-AbC12"),
                                    QStringLiteral("other.json.saving-AbC123"),
                                    running};
        for (const QString& name : stale + untouched) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(name.toUtf8());
        }
        // An exclusive flock on a separate open stands in for another save in progress. flock
        // locks belong to each open file description, so the store's own open sees the lock even
        // inside this process.
        const int runningHandle = ::open(QFile::encodeName(dir.filePath(running)).constData(), O_RDONLY);
        QVERIFY(runningHandle >= 0);
        QCOMPARE(::flock(runningHandle, LOCK_EX), 0);

        ChatStore store(path);
        // The cleanup starts with the store, and waitForIdle lets it finish before the directory
        // is listed.
        store.waitForIdle();
        ::close(runningHandle);
        QStringList expected = untouched;
        expected.sort();
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QCOMPARE(left, expected);
        // Untouched files must keep their contents, not just their names.
        for (const QString& name : untouched)
            QCOMPARE(readAll(dir.filePath(name)), name.toUtf8());
    }

    // Writes finish in the order they began, so the newest state always wins.
    void writesRunInOrder() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("previous_chats.json"));
        ChatStore store(path);
        QList<ChatRecord> many;
        // 300 records of 2,000 characters make the first save long enough that the next call
        // starts while it is still writing.
        for (int i = 0; i < 300; ++i)
            many.append(sampleRecord(QString::number(i), QString(2000, QLatin1Char('w'))));
        QStringList finished;
        store.save(many, Password, this, [&](const QString&) { finished << QStringLiteral("big save"); });
        // A delete that begins while the big save is still writing.
        const QList<ChatRecord> afterDelete{sampleRecord(QStringLiteral("kept"), QStringLiteral("k"))};
        // saveIfExists writes only when a store file exists; here it is queued behind the big
        // save.
        store.saveIfExists(afterDelete, Password, this, [&](const QString&) { finished << QStringLiteral("delete"); });
        QTRY_COMPARE(finished.size(), 2);
        // Callbacks arrive in the order the calls were made.
        QCOMPARE(finished, (QStringList{QStringLiteral("big save"), QStringLiteral("delete")}));
        // The last queued write decides the file's content.
        QCOMPARE(parseChats(ChatCrypto::decryptData(readAll(path), Password, nullptr)->toStdString()), afterDelete);

        // A removal queued behind a save leaves no file; a later write only-if-exists creates none.
        store.save(many, Password, this);
        // The removal runs after the queued save, so it deletes the file that save just wrote.
        store.remove(this);
        // With the file gone, this only-if-exists write is skipped.
        store.saveIfExists(afterDelete, Password, this);
        store.waitForIdle();
        QVERIFY(!QFile::exists(path));
    }

    void unreadableStoreIsKeptAside_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<std::optional<QString>>("password");
        const QByteArray good = ChatCrypto::encryptData(
            QByteArray::fromStdString(serializeChats({sampleRecord(QStringLiteral("1"), QStringLiteral("precious"))})),
            Password);
        QTest::newRow("wrong password") << good << std::optional<QString>(QStringLiteral("other"));
        // An existing encrypted store with no password cannot be read either.
        QTest::newRow("password missing") << good << std::optional<QString>();
        // Text with no separator fails before decryption.
        QTest::newRow("damaged") << QByteArray("garbage without separator") << std::optional<QString>(Password);
        // It decrypts fine but holds truncated JSON.
        QTest::newRow("not json inside") << ChatCrypto::encryptData(QByteArray("{\"chats\": [tr"), Password)
                                         << std::optional<QString>(Password);
        // Deep enough to run the loading thread out of stack if nesting were not bounded.
        QTest::newRow("nested too deep") << ChatCrypto::encryptData(R"({"chats":[{"id":"1","title":)" +
                                                                        QByteArray(200000, '[') +
                                                                        QByteArray(200000, ']') + "}]}",
                                                                    Password)
                                         << std::optional<QString>(Password);
    }

    void unreadableStoreIsKeptAside() {
        QFETCH(QByteArray, content);
        QFETCH(std::optional<QString>, password);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("previous_chats.json"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // LogCapture collects log output so the test can check what was reported.
        LogCapture log;
        ChatStore store(path);
        QString loadError;
        store.load(password, this, [&](const QList<ChatRecord>& read, const QString& error) {
            QVERIFY(read.isEmpty());
            loadError = error;
        });
        // A failed load returns an empty list with a nonempty error.
        QTRY_VERIFY(!loadError.isEmpty());
        QCOMPARE(readAll(path), content); // loading never writes

        const QList<ChatRecord> fresh{sampleRecord(QStringLiteral("2"), QStringLiteral("new"))};
        QString saveError = QStringLiteral("pending");
        // The first save after the failed load moves the unreadable file aside and then writes the
        // new store.
        store.save(fresh, Password, this, [&](const QString& error) { saveError = error; });
        QTRY_COMPARE(saveError, QString());

        const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("previous_chats.json.unreadable-*")});
        QCOMPARE(kept.size(), 1);
        // The kept copy's name ends in a timestamp of the move.
        QVERIFY(QRegularExpression(QStringLiteral(R"(^previous_chats\.json\.unreadable-\d{4}-\d\d-\d\dT[\d:.]+$)"))
                    .match(kept[0])
                    .hasMatch());
        // The kept copy is byte-identical to what the load could not read.
        QCOMPARE(readAll(dir.filePath(kept[0])), content);
        QCOMPARE(parseChats(ChatCrypto::decryptData(readAll(path), Password, nullptr)->toStdString()), fresh);
        // The move is logged exactly once.
        QCOMPARE(log.startingWith(QStringLiteral("Unreadable chat store kept as ")).size(), 1);
        // No log line may contain the password.
        QVERIFY(!log.contains(Password));

        // Only the first write after the failed load moves anything.
        store.save(fresh, Password, this);
        store.waitForIdle();
        // Two files remain: the new store and the single kept copy.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }
};

// QTEST_GUILESS_MAIN provides a QCoreApplication whose event loop delivers the store's callbacks
// while the QTRY macros wait.
QTEST_GUILESS_MAIN(TestChatStore)
#include "tst_ChatStore.moc"
