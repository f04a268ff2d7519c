#pragma once
// The layout page of a vertical text: the horizontal page on its own controls.

#include "shell/CWizPageHorizTxt.h"

class CWizPageVertTxt : public CWizPageHorizTxt {
public:
    CWizPageVertTxt();
};
