// Fuzz target: a machining file of any bytes posted through a definition that
// uses every event. The first byte picks quadrant splitting, the filter and
// turning; the rest is the file. The walk must end, whatever the file holds.

#include "zekpp/bea/BeaReader.h"
#include "zekpp/bea/CMyBeaList.h"
#include "zekpp/post/CPostProc.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

const char* const kDefinition =
    "F1: 2\nF2: 1\nV1\n"
    "M1: [$prognr]\"O#$ \"[$progtxt]\"#$ \"[xmax]\"#X \"[zmin]\"#X#B\"\n"
    "M20: [$tooltxt][toolnr]\"(T#X #$)#B\"\n"
    "M25: \"G90#B\"\n"
    "M2: &F1(\"G00 \")[zstopa]\"Z#d0#X#B\"\n"
    "M3: &V1[toolnr](\"T#D0#X#B\")[xstopa]\"X#X \"[ystopa]\"Y#X \"[xpkstopa]\"#X \"[inkorng]\"#X#B\"\n"
    "M4: &F2(\"G01 \")[zstopa]\"Z#X F\"[feed]\"#X#B\"\n"
    "M5: [xstopa]\"X#X \"[ystopa]\"Y#X Z\"[zstopa]\"#X \"[astartp]\"#X \"[rkomp]\"#X#B\"\n"
    "M6: [xcenti]\"G02 I#X \"[ycenti]\"J#X \"[abow]\"#X#B\"\nM7: M6\n"
    "M8: [xcenti]\"G03 I#X \"[ycenti]\"J#X \"[astopm]\"#X#B\"\nM9: M8\n"
    "M11: M6\nM12: M6\nM13: M6\nM14: M6\nM21: M8\nM22: M8\nM23: M8\nM24: M8\n"
    "M10: [zstopa]\"G81 Z#X#B\"\nM15: [cyclnum]\"P#X \"[cyclend]\"#X#B\"\n"
    "M16: [zcenti]\"XZ #X#B\"\nM17: M16\nM18: [zcenti]\"YZ #X#B\"\nM19: M18\n"
    "M30: [opval1]\"T0 #X#B\"\nM31: [$optxt1]\"T1 #$#B\"\nM32: [opval2]\"T2 #X#B\"\n"
    "M99: \"M30#B\"\n";

class FuzzPostProc : public zekpp::CPostProc {
public:
    using CPostProc::CPostProc;
    void WriteOutput(std::string_view text) override { written += text.size(); }
    std::size_t written = 0;
};

} // namespace

// A section that never reaches its depth runs to the bound of its passes: a
// hundred thousand of them take seconds under the sanitizers, so that one such
// file would slow the whole run down and near the time limit of an input. A
// hundred passes reach the same stop.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zekpp::CPostProc::SetMaxSectionPassesForTests(100);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t options = data[0];
    std::FILE* file = ::fmemopen(const_cast<std::uint8_t*>(data + 1), size - 1, "rb");
    if (file == nullptr)
        return 0;
    int code = 0;
    auto reader = zekpp::BeaOpenReadStream(file, code);
    if (!reader)
        return 0;
    zekpp::CMyBeaList list;
    const int filled = zekpp::FillBeaList(list, *reader, (options & 2) != 0);
    zekpp::BeaCloseRead(std::move(reader));
    if (filled != zekpp::kBeaFillOk)
        return 0;

    FuzzPostProc engine((options & 4) != 0);
    engine.SetClock([] { return std::time_t(0); });
    std::string definition = kDefinition;
    if (options & 1)
        definition = "I201:J\n" + definition;
    if (engine.LoadText(definition, "fuzz.fgf"))
        return 0;
    engine.SetFilter((options & 2) != 0);
    engine.ResetTables();
    (void)engine.Run("fuzz.nc", list, true);
    return 0;
}
