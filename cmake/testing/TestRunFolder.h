#pragma once
// Every GoogleTest program of the project runs in a folder of its own: before
// the first test, TMPDIR names a fresh folder below the one it named (or
// /tmp), and Qt's runtime and configuration folders (XDG_RUNTIME_DIR,
// XDG_CONFIG_HOME) lie inside it, so that nothing a test or the libraries
// below it write reaches the user's own folders. The folder goes when the
// program ends, also when the watchdog ends it.

namespace tarnvik::testing {

// Removes the run's folder with what is in it; called at exit and by the
// watchdog before it ends the program. Only the process that made the
// folder removes it (a forked child that exits leaves it).
void RemoveRunFolder();

} // namespace tarnvik::testing
