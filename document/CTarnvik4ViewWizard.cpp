// The view's creation of the texts that the new-text wizard describes.

#include "document/CTarnvik4Doc.h"
#include "document/CTarnvik4View.h"
#include "model/StdText.h"
#include "model/TrueTypeText.h"
#include "platform/Beep.h"
#include "platform/TextCodec.h"
#include "shared/SettingsStore.h"

#include <cmath>

namespace {

// Appends the text and makes it the view's current text.
void takeNewText(CTarnvik4View& view, CTarnvik4Doc& doc, std::unique_ptr<TextObject> object)
{
    TextObject* text = object.get();
    doc.AddObject(std::move(object));
    view.m_mode = 0;
    for (auto& each : doc.Objects())
        each->Relayout();
    // A finished wizard ends any selection of several texts.
    view.SelectNewText(text);
    view.Invalidate();
}

} // namespace

namespace {

// The straight text the wizard makes, not yet placed or sized: of a text
// that keeps its aspect, the size that follows is computed into width or
// height. Null when the font is missing.
std::unique_ptr<TextObject> makeWizardText(CTarnvik4Doc* doc, const std::wstring& text, const std::string& fontName,
                                           int fontType, int layoutFlags, bool bold, bool italic, double& height,
                                           double& width)
{
    int considerTool = 1;
    if (!ReadSettingInt(1, "Param.CharSpace.ConsiderToolDiam", &considerTool))
        considerTool = 1;
    const std::string narrow = platform::wideToCp1252(text);
    std::unique_ptr<TextObject> object;
    CFontList* entry = nullptr;
    int32_t savedWeight = 0;
    int32_t savedItalic = 0;
    if (fontType == 1) {
        entry = doc->FindFontByName(fontName);
        if (!entry)
            return nullptr;
        savedWeight = entry->metrics.tmWeight;
        savedItalic = entry->metrics.tmItalic;
        if (bold)
            entry->metrics.tmWeight = 700;
        if (italic)
            entry->metrics.tmItalic = 1;
        object = std::make_unique<TrueTypeText>(entry, text, doc->m_linesBezier, &doc->m_defaultParams, layoutFlags, 0.0);
    } else {
        const CTextFont* font = doc->FindFontByFile(fontName);
        if (!font)
            return nullptr;
        object = std::make_unique<StdText>(*font, narrow.c_str(), layoutFlags, &doc->m_defaultParams, 0.0);
    }
    if (considerTool != 0)
        object->layoutFlags |= TextObject::LayoutSpaceWithTool;
    if (object->layoutFlags & 8)
        width = object->GetAspectForHeight(height) * height;
    else if (object->layoutFlags & 4)
        height = object->GetAspectForWidth(width) * width;
    if (entry) {
        entry->metrics.tmWeight = savedWeight;
        entry->metrics.tmItalic = static_cast<uint8_t>(savedItalic);
    }
    return object;
}

} // namespace

bool CTarnvik4View::WizardTextSize(const std::wstring& text, const std::string& fontName, int fontType,
                                   int layoutFlags, bool bold, bool italic, double& height, double& width)
{
    CTarnvik4Doc* doc = GetDocument();
    return doc && makeWizardText(doc, text, fontName, fontType, layoutFlags, bold, italic, height, width);
}

bool CTarnvik4View::CreateWizardText(const std::wstring& text, const std::string& fontName, int fontType,
                                     int layoutFlags, bool bold, bool italic, double x, double y, double height,
                                     double width, double angle)
{
    CTarnvik4Doc* doc = GetDocument();
    if (!doc)
        return false;
    std::unique_ptr<TextObject> object =
        makeWizardText(doc, text, fontName, fontType, layoutFlags, bold, italic, height, width);
    if (!object) {
        platform::beep();
        return false;
    }
    // The place the user typed, on the grid or not.
    object->MoveTo(x, y);
    object->SetSize(width, height);
    object->SetAngle(angle);
    takeNewText(*this, *doc, std::move(object));
    return true;
}

bool CTarnvik4View::CreateWizardArcText(const std::wstring& text, const std::string& fontName, int fontType,
                                        bool clockwise, int layoutFlags, bool bold, bool italic, double centreX,
                                        double centreY, double radius, double letterHeight, double startAngle,
                                        double endAngle)
{
    CTarnvik4Doc* doc = GetDocument();
    if (!doc)
        return false;
    const std::string narrow = platform::wideToCp1252(text);
    std::unique_ptr<TextObject> object;
    if (fontType == 1) {
        CFontList* entry = doc->FindFontByName(fontName);
        if (!entry) {
            platform::beep();
            return false;
        }
        const int32_t savedWeight = entry->metrics.tmWeight;
        const auto savedItalic = entry->metrics.tmItalic;
        if (bold)
            entry->metrics.tmWeight = 700;
        if (italic)
            entry->metrics.tmItalic = 1;
        object = std::make_unique<TrueTypeText>(entry, text, doc->m_linesBezier, &doc->m_defaultParams, layoutFlags, 0.0);
        entry->metrics.tmWeight = savedWeight;
        entry->metrics.tmItalic = savedItalic;
    } else {
        const CTextFont* font = doc->FindFontByFile(fontName);
        if (!font) {
            platform::beep();
            return false;
        }
        object = std::make_unique<StdText>(*font, narrow.c_str(), layoutFlags, &doc->m_defaultParams, 0.0);
    }
    object->X = centreX;
    object->Y = centreY;
    object->onArc = 1;
    object->frame.isArc = 1;
    object->angle = startAngle;
    object->endAngle = endAngle;
    if (radius != 0.0)
        object->radius = radius;
    object->SetSize(1.0, letterHeight);
    if (!clockwise) {
        // Turned over, the text reads counter-clockwise from its end: it begins
        // at the start angle when it ends there. A normal text runs to the end
        // angle when its font can stretch; a box text (its end angle carried the
        // box angle) and a font that keeps its shape take the span they need.
        if ((object->layoutFlags & 3) != 2) {
            object->angle = endAngle;
            object->endAngle = startAngle;
            object->SetSize(object->W, object->H);
        }
        double span = std::fmod(object->endAngle - object->angle, 2 * M_PI);
        if (span <= 0)
            span += 2 * M_PI;
        object->angle = std::fmod(startAngle - span, 2 * M_PI);
        if (object->angle < 0)
            object->angle += 2 * M_PI;
        object->endAngle = startAngle;
        object->SetSize(object->W, object->H);
        object->mirrorX = 1;
        object->mirrorY = 1;
    }
    takeNewText(*this, *doc, std::move(object));
    return true;
}
