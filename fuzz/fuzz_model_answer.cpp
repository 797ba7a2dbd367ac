// The model's answer: a Gemini generateContent reply body and the text taken from it.
#include "FuzzInput.h"
#include "assistant/GeminiClient.h"
#include "platform/BoundedJson.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        GeminiClient::readAnswer(parseBoundedJson(std::string_view(reinterpret_cast<const char*>(data), size)));
    } catch (const nlohmann::ordered_json::exception&) {
        // Not JSON, or nested too deep: the reply is refused as unreadable.
    } catch (const std::runtime_error&) {
        // A piece of the answer of the wrong kind: the reply is refused as an error.
    }
    return 0;
}
