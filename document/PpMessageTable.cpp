/*
 * Defines the two fixed message tables, English and Swedish, that the binding hands to the
 * post-processor library. Each is a 22-entry PpMessageTable in the same order, so one index names
 * the same message in both, and entry 20 is empty in each. PpMessages picks one by a flag.
 */
#include "document/PpMessageTable.h"

// "\xB4" is the acute accent of "Can´t"; "\xE4", "\xE5", "\xF6" are ä, å, ö.
const PpMessageTable g_ppMessagesEnglish = {
    "Can\xB4t open postprocessor file.",
    "Not enough memory.",
    "M%d: Variabel <%s> does not exist.",
    "M%d: Division by zero",
    "M%d: Variable required.",
    "M%d: The macro M%d does not exist.",
    "The macro M%d does not exist.",
    "M%d: More than %d nestled macro-calls.",
    "M%d: Expected F,V or 0 after %c",
    "M%d: Unknown character '%c'. Expected: \",M,&,%%,$,<,>,=,!,*",
    "M%d: Unknown character '%c' after #",
    "M%d: Expected positive integer after '%s'",
    "M%d: More than %d nestled loops.",
    "M%d: Expected '%c'",
    "M%d: The flag F%d does not exist",
    "M%d: The variable V%d does not exist",
    "M%d: The loop repeats more than %u times",
    "Can\xB4t write to file '%s' !",
    "Can\xB4t open bea-file '%s'",
    "End of memory!",
    "",
    "Incorrect bea-file-version.",
};

// Keep this table aligned entry for entry with the English one, with the same printf conversions
// in the same sequence, so that the same arguments fit whichever table is picked.
const PpMessageTable g_ppMessagesSwedish = {
    "Kan inte \xF6ppna postprocessor-filen.",
    "Slut p\xE5 minne f\xE5r postprocessor-filen.",
    "M%d: Variabeln <%s> finns inte.",
    "M%d: Division med 0.",
    "M%d: Variabel saknas.",
    "M%d: Macrot M%d finns inte.",
    "Macrot M%d finns inte.",
    "M%d: Mer \xE4n %d n\xE4stlade macro anrop.",
    "M%d: F\xF6rv\xE4ntas F,V eller 0 efter %c",
    "M%d: Ok\xE4nt tecken '%c'. Till\xE5tna tecken: \",M,&,%%,$,<,>,=,!,*",
    "M%d: Ok\xE4nt styrtecken '%c' efter #",
    "M%d: F\xF6rv\xE4ntas positivt heltal efter '%s'",
    "M%d: Mer en %d n\xE4stlade loopar.",
    "M%d: F\xF6rv\xE4ntas '%c'",
    "M%d: Flaggan F%d finns inte",
    "M%d: Variabeln V%d finns inte",
    "M%d: Loopen g\xF6r fler \xE4n %u varv",
    "Kan inte skriva till filen '%s' !",
    "Kan inte \xF6ppna BEA-filen '%s'",
    "Slut p\xE5 minne!",
    "",
    "Felaktig version p\xE5 BEA-filen",
};

const PpMessageTable& PpMessages(int swedish)
{
    // Any non-zero flag, negative included, gives Swedish; only 0 gives English. The reference
    // points at a global, so it stays valid for the whole run.
    return swedish != 0 ? g_ppMessagesSwedish : g_ppMessagesEnglish;
}
