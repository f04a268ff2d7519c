/*
 * Each stored class name is paired with a factory for its class in one constant table.
 * RegisterClasses enters every pair into the archive registry, and ClassesRegistered checks each
 * name against it, so a new class needs only a new table entry.
 */
#include "model/ModelClasses.h"

#include "model/CDoublePoint.h"
#include "model/CDragBox.h"
#include "model/CFontLines.h"
#include "model/CFontTecken.h"
#include "model/CMMDisplay.h"
#include "model/CRotateBox.h"
#include "model/StdText.h"
#include "model/TextMaterial.h"
#include "model/TrueTypeText.h"
#include "platform/Archive.h"

#include <memory>

namespace model {

namespace {

// Gives every class a plain function that default-constructs it, so the table can hold ordinary
// function pointers.
template <class T>
std::unique_ptr<platform::Persistent> Make()
{
    return std::make_unique<T>();
}

struct StoredClass {
    const char* name;
    std::unique_ptr<platform::Persistent> (*make)();
};

// Only string literals and function pointers, so the table is constant data and needs no runtime
// initialization before RegisterClasses reads it.
constexpr StoredClass kClasses[] = {
    {"TextMaterial", Make<TextMaterial>}, {"StdText", Make<StdText>},       {"TrueTypeText", Make<TrueTypeText>},
    {"CFontTecken", Make<CFontTecken>},   {"CFontLines", Make<CFontLines>}, {"CMMDisplay", Make<CMMDisplay>},
    {"CRotateBox", Make<CRotateBox>},     {"CDragBox", Make<CDragBox>},     {"CDoublePoint", Make<CDoublePoint>},
};

} // namespace

void RegisterClasses()
{
    for (const StoredClass& c : kClasses)
        platform::ClassRegistry::add(c.name, c.make);
}

bool ClassesRegistered()
{
    // Stops at the first name the registry lacks; a partly filled registry therefore reports
    // false.
    for (const StoredClass& c : kClasses)
        if (!platform::ClassRegistry::contains(c.name))
            return false;
    return true;
}

} // namespace model
