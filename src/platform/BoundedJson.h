#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

// Nesting allowed in JSON from outside (network, files). Real documents stay
// below ten levels; the parser and the value's destructor recurse once per
// level, so a document of a few hundred kilobytes of brackets would otherwise
// run a thread out of stack.
inline constexpr int kMaxJsonDepth = 64;

// Thrown for a document nested deeper than kMaxJsonDepth. A nlohmann exception,
// so the callers' existing handlers for malformed JSON take it.
class JsonTooDeep final : public nlohmann::ordered_json::exception {
public:
    JsonTooDeep();
};

// ordered_json::parse that refuses documents nested deeper than kMaxJsonDepth
// (JsonTooDeep) before building them; otherwise it throws what parse throws.
nlohmann::ordered_json parseBoundedJson(std::string_view text);
