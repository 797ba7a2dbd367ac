#pragma once

#include "cloud/FirebaseAuth.h"

#include <optional>

// What a cloud call reported, for tests that wait on `finished` and then
// check `error`.
struct Outcome {
    bool finished = false;
    std::optional<CloudError> error;
};

// A completion handler that fills `outcome`, which must outlive the call.
inline FirebaseAuth::Done recordInto(Outcome& outcome) {
    return [&outcome](const std::optional<CloudError>& error) {
        outcome.finished = true;
        outcome.error = error;
    };
}
