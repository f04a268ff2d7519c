#pragma once
// What the document hands the create-NC dialog and takes back from it. The
// dialog itself is a window of the program; the document runs it through the
// runner the program installs (CTarnvik4Doc::SetCreateNcDialogRunner).

#include <string>

struct CreateNcDialogData {
    // ---- given to the dialog
    double zeroX = 0.0, zeroY = 0.0;
    // Program number and comment (Windows-1252, at most 255 characters each);
    // on OK the dialog writes the edited texts back.
    std::string progNr;
    std::string comment;
    // The document's definition file name and folder (the fallback of the
    // last-used values; an empty file name disables the choice).
    std::string postFileName;
    std::string postFolder;
    std::string defaultPostFolder;
    double partX = 0.0, partY = 0.0, partZ = 0.0;
    // Extents of the texts' toolpath and of the drawing (the workpiece box).
    double toolMaxX = 0.0, toolMinX = 0.0, toolMaxY = 0.0, toolMinY = 0.0;
    double drawMaxX = 0.0, drawMinX = 0.0, drawMaxY = 0.0, drawMinY = 0.0;

    // ---- set by the dialog on OK (with progNr and comment above)
    std::wstring chosenPostFileName;
    std::wstring chosenPostFolder;
};
