/* The tests' build of the drawing-file library: the shipped library and one
   more export that sets the bound on the chords of one drawing's ellipses
   (0 puts the usual bound back), so that a small drawing passes it. */
#include <stddef.h>

void KorsbeldSetEllipseChordBound(size_t chords);

__attribute__((visibility("default"))) void AllDrawSetEllipseChordBoundForTests(size_t chords)
{
    KorsbeldSetEllipseChordBound(chords);
}
