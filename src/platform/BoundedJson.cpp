/*
 * Parses JSON through nlohmann's per-event callback and throws JsonTooDeep when an object or array
 * would open too deep, before that part is built.
 */
#include "platform/BoundedJson.h"

#include <string>

JsonTooDeep::JsonTooDeep()
    : exception(
          0,
          ("[json.exception.too_deep] JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels").c_str()) {}

nlohmann::ordered_json parseBoundedJson(std::string_view text) {
    using Json = nlohmann::ordered_json;
    return Json::parse(text.begin(), text.end(), [](int depth, Json::parse_event_t event, Json&) {
        const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        // Depth counts the containers already open, so the top-level one is at 0.
        if (opens && depth >= kMaxJsonDepth)
            throw JsonTooDeep();
        return true;
    });
}
