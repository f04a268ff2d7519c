/*
 * Turns the argument list into an UpdateCommandLine in one pass: flags match exactly, and report
 * values match by the lower-cased key before "=".
 */
#include "update/UpdateCommandLine.h"

#include "update/PathFields.h"

namespace update {

UpdateCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    UpdateCommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A later mode argument overwrites an earlier one. "/mode=1" also contains "=" and goes on
        // to the key check, where no key matches.
        if (arg == "/update" || arg == "/mode=1")
            line.mode = UpdateMode::Install;
        else if (arg == "/check")
            line.mode = UpdateMode::Check;
        else if (arg == "/silent")
            line.silent = true;
        else if (arg == "/debug" && i == 0)
            line.debug = true;
        if (arg.find('=') == std::string::npos)
            continue;
        // Only the key is lower-cased, so "/Kund=x" sets the customer, and the value keeps its
        // case.
        const Fields fields = SplitFields(arg, '=');
        const std::string key = LowerAscii(fields.first);
        if (key == "/version")
            line.version = fields.second;
        else if (key == "/kund")
            line.customer = fields.second;
        else if (key == "/kundnr")
            line.customerNumber = fields.second;
        else if (key == "/prod")
            line.product = fields.second;
    }
    return line;
}

} // namespace update
