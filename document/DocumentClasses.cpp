/*
 * Enters the model's classes and CRitData into the archive's class registry, and checks that both
 * are there.
 */
#include "document/DocumentClasses.h"

#include "document/CRitData.h"
#include "model/ModelClasses.h"

void RegisterDocumentClasses()
{
    // The model's classes are entered first; CRitData is added after them.
    model::RegisterClasses();
    platform::ClassRegistry::add<CRitData>("CRitData");
}

bool DocumentClassesRegistered()
{
    return model::ClassesRegistered() && platform::ClassRegistry::contains("CRitData");
}
