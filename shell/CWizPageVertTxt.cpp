/*
 * Builds the horizontal layout page on the vertical text's control ids.
 */
#include "shell/CWizPageVertTxt.h"

CWizPageVertTxt::CWizPageVertTxt()
    : CWizPageHorizTxt(wizard::VertIds())
{
}
