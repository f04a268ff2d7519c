#pragma once
// The updater's command line.

#include <string>
#include <vector>

namespace update {

enum class UpdateMode { Interactive, Install, Check };

struct UpdateCommandLine {
    UpdateMode mode = UpdateMode::Interactive;
    bool silent = false;
    bool debug = false;  // "/debug" as the first argument
    // The run report's values.
    std::string version, customer, customerNumber, product;
};

// Arguments in order, without the program name. Exact comparisons except the report keys,
// whose part before "=" is compared in lower case; the last mode argument wins.
UpdateCommandLine ParseCommandLine(const std::vector<std::string>& args);

} // namespace update
