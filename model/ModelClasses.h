#pragma once
// The model's stored classes (workpiece, texts, glyph strokes, display and
// frames) entered into the archive's class registry under their stored names.
// The model is a static library: a registration object in a class's own file
// would be dropped from every program that never names that class, so whoever
// reads or writes documents calls this once before. Calling it again is harmless.

namespace model {

void RegisterClasses();

// Whether every class RegisterClasses enters is in the registry.
bool ClassesRegistered();

} // namespace model
