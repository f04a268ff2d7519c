#include "document/MachiningFile.h"

#include "document/ModelTargets.h"
#include "document/PPObj.h"
#include "model/StdText.h"
#include "platform/MachineReach.h"
#include "platform/MessageHook.h"
#include "platform/TextCodec.h"
#include "platform/ReplacingFile.h"
#include "shared/LangText.h"
#include "shared/TextFormat.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The tool block of one text: its name, tool text and tool number (the
// binding's WriteTool), then the cutting parameters, then its toolpath.
void WriteToolBlock(PPObj& pp, TextObject& object)
{
    const CFrasParams& p = object.params;
    const char* text = object.GetText();
    pp.WriteTool(text ? text : "", p.ToolNr, shared::FormatText("TOOL %d", {p.ToolNr}), 5.0);
    pp.WriteBeaParam(15, p.DepthZ);
    pp.WriteBeaParam(0, p.FeedXY);
    pp.WriteBeaParam(1, p.FeedZ);
    pp.WriteBeaParam(7, p.ToolDia * 0.5);
    pp.WriteBeaParam(2, std::fabs(p.Speed)); // a speed of 0 or below turns the other way
    pp.WriteBeaParam(3, p.Speed > 0.0 ? 0.0 : 1.0);
    pp.WriteBeaParam(12, 0.0);
    pp.WriteBeaParam(8, 30.0);
    pp.WriteBeaParam(13, 1.0);
    pp.WriteBeaParam(16, 0.0);
    pp.WriteBeaParam(14, p.FastHeightZ);
    PPObjTarget target(pp);
    object.WriteBea(&target);
}

// Counts the cutting moves a text would send to the machining file.
class CutCounter : public model::BeaTarget {
public:
    int cuts = 0;
    void WriteBeaText(const std::string&) override {}
    void WriteBeaFastTravel(double, double, double) override {}
    void WriteBeaLine(double, double, double) override { ++cuts; }
    void WriteBeaArc_XYZ(int, double, double, double, double, double) override { ++cuts; }
};

bool HasSomethingToCut(TextObject& object)
{
    CutCounter counter;
    object.WriteBea(&counter);
    return counter.cuts > 0;
}

std::wstring TextOf(const TextObject& object)
{
    std::wstring text = object.GetTextW();
    if (text.empty() && object.GetText())
        text = platform::cp1252ToWide(object.GetText());
    return text;
}

} // namespace

int WriteMachiningFile(const std::vector<std::unique_ptr<TextObject>>& objects, const std::string& path,
                       const std::string& progNr, const std::string& comment, double sizeX, double sizeY,
                       double sizeZ, double startX, double startY, double startZ, std::vector<std::wstring>* leftOut)
{
    PPObj pp;
    const int created = pp.CreateBeaFileExt(path, progNr, comment, 0, sizeX, sizeY, sizeZ, startX, startY, startZ);
    if (created <= 0)
        return created;
    bool wroteText = false;
    // The walk stops at the first call the library could not take (shown once).
    for (size_t i = 0; i < objects.size() && !pp.Failed(); ++i) {
        TextObject* object = objects[i].get();
        if (!object || !object->IsText())
            continue;
        // A text that draws nothing (its font is missing) gets no empty tool block.
        if (!HasSomethingToCut(*object)) {
            // A text without its font is told with the others of that font, by the command.
            const auto* stroke = dynamic_cast<const StdText*>(object);
            if (leftOut && !(stroke && !stroke->Font()))
                leftOut->push_back(TextOf(*object));
            continue;
        }
        WriteToolBlock(pp, *object);
        wroteText = true;
    }
    // A file that missed a call or could not be closed completely is no
    // machining file (the binding has said why); the library has put none in
    // place, and the file before it stays.
    if (!pp.CloseBeaFile())
        return -1;
    return wroteText ? 1 : 0;
}

namespace {

// The path (UTF-8) and the system's reason (in the locale's UTF-8) show as written.
void ShowPathFailure(const wchar_t* key, const std::string& path, int error)
{
    const std::wstring reason = platform::writeErrorText(path, error).substr(0, 1023);
    platform::showMessageBox(shared::FormatTextW(GetLangTextW(key), {platform::utf8ToWide(path), reason}));
}

} // namespace

bool WriteTextFile(const std::string& path, const std::string& text)
{
    platform::ReplacingFile file(path);
    if (file.write(text) && file.commit())
        return true;
    ShowPathFailure(L"Can't open or creat file/n %s/n%s", path, file.error());
    return false;
}

void ShowWriteFailure(const std::string& path, int error)
{
    if (error == platform::kOutOfReachError)
        ShowOutOfReach(path);
    else
        ShowPathFailure(L"Could not write the file\n%s\n%s", path, error);
}

static_assert(platform::kMachineReach == 1.0e6, "the text names the reach");
static_assert(platform::kSmallestArcRadius == 1.0e-4, "the texts name the smallest radius");

void ShowOutOfReach(const std::string& path)
{
    platform::showMessageBox(shared::FormatTextW(GetLangTextW(kOutOfReachText),
                                                 {platform::utf8ToWide(path), std::wstring(L"1000000")}),
                             {}, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}
