/*
 * Holds the fixed English texts that the two readers and the C interface copy into the error text
 * when a drawing is refused, or when its ellipses need too many chords. Each text is a constexpr
 * char array. kAll gathers all 22 of them in one array, and being inline it has a single
 * definition across every file that includes this header.
 */
#pragma once
// Why a drawing file was refused, as AllDrawGetLastError gives it. The
// program shows these texts translated by their English wording, so every
// reason the library can give is listed in kAll.

namespace korsbeld::reason {

inline constexpr char kDwg[] = "DWG drawings cannot be read. Save the drawing as DXF and load that file.";
inline constexpr char kCannotOpen[] = "The drawing file cannot be opened.";
inline constexpr char kNotRegular[] = "The drawing file is not a regular file.";
inline constexpr char kTooLarge[] = "The drawing file is too large.";
inline constexpr char kCannotRead[] = "The drawing file cannot be read.";
// Given only when the path is null or empty, before any file is touched.
inline constexpr char kNoFileNamed[] = "No drawing file was named.";
// Given when any std::exception escapes the reading, for instance a failed allocation. The objects
// read so far are dropped in that case.
inline constexpr char kTooLargeToRead[] = "The drawing file is too large to be read.";
// Set by the ellipse call rather than by opening, so AllDrawGetLastError can report it after a
// successful open. A bound lowered for the tests still gives this same text.
inline constexpr char kTooManyChords[] = "The drawing's ellipses need more than 2,000,000 lines to be shown.";
inline constexpr char kDxfNotText[] =
    "The file is no DXF drawing in text form (a group code is missing or not a number).";
inline constexpr char kDxfNoSection[] = "The file is no DXF drawing (it has no section).";
inline constexpr char kDxfTooManyObjects[] = "The DXF drawing holds too many objects.";
// ReadRit gives this both for a file shorter than 21 bytes and for one whose first 16 bytes differ
// from the header text.
inline constexpr char kRitNoHeader[] = "The file is no RIT drawing (the header \"ZEK.Hovmarke.RIT\" is missing).";
inline constexpr char kRitTokenCut[] = "The RIT drawing is damaged: a token is cut off.";
inline constexpr char kRitCloseUnopened[] = "The RIT drawing is damaged: a group is closed that was never opened.";
inline constexpr char kRitTooManyElements[] = "The RIT drawing is damaged: it holds too many elements.";
inline constexpr char kRitNestTooDeep[] = "The RIT drawing is damaged: its groups nest too deeply.";
inline constexpr char kRitElementInElement[] = "The RIT drawing is damaged: an element lies inside another.";
inline constexpr char kRitChunkLengthCut[] = "The RIT drawing is damaged: a chunk length is cut off.";
inline constexpr char kRitValueSize[] = "The RIT drawing is damaged: an element value has the wrong size.";
inline constexpr char kRitChunkPastEnd[] = "The RIT drawing is damaged: a chunk runs past the end of the file.";
inline constexpr char kRitUnknownToken[] = "The RIT drawing is damaged: an unknown token was found.";
inline constexpr char kRitEndsInGroup[] = "The RIT drawing is damaged: the file ends inside a group.";

// A new reason has to be added here as well as declared above.
inline constexpr const char* kAll[] = {
    kDwg,           kCannotOpen,         kNotRegular,         kTooLarge,           kCannotRead,
    kNoFileNamed,   kTooLargeToRead,     kTooManyChords,      kDxfNotText,
    kDxfNoSection,  kDxfTooManyObjects,  kRitNoHeader,        kRitTokenCut,
    kRitCloseUnopened, kRitTooManyElements, kRitNestTooDeep,  kRitElementInElement,
    kRitChunkLengthCut, kRitValueSize,   kRitChunkPastEnd,    kRitUnknownToken,
    kRitEndsInGroup,
};

} // namespace korsbeld::reason
