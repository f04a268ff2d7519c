/*
 * Plain integer constants, so each id can serve as a switch case or in a constant array; every
 * value in this namespace is distinct, and a new id has to keep it so. kTranslatedCommands pairs
 * each translated element with a name spelled exactly as its constant, and kCategoryKeys lists the
 * ribbon categories' keys.
 */
#pragma once
// Command ids of the ribbon, the menus and the accelerators, and the control
// ids of the panes, with the names the language file keys them by.

namespace ids {

// The file, edit and app commands share one block from 57600 to 57681 with gaps (57602, 57605 and
// others have no constant).
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SAVE_AS = 57604;
inline constexpr int ID_FILE_PRINT_SETUP = 57606;
// Print, print direct, print preview, edit undo, app exit and the two pane switches have no entry
// in kTranslatedCommands; the other ids of this block do.
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_FILE_PRINT_DIRECT = 57608;
inline constexpr int ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;

// The ribbon ids rise from 32775 to 32827 but not in steps of one: 32778, 32780, 32782 and others
// have no constant.
inline constexpr int ID_VIEW_BTN_ZOOMFIT = 32775;
inline constexpr int ID_EDIT_BTN_SCALE = 32776;
inline constexpr int ID_EXPORT_BTN_SAVERIT = 32777;
inline constexpr int ID_VIEW_BTN_ZOOMOUT = 32779;
inline constexpr int ID_VIEW_BTN_ZOOMIN = 32781;
inline constexpr int ID_NC_CREATENC = 32783;
inline constexpr int ID_EDIT_BTN_SETORIGIN = 32784;
inline constexpr int ID_EDIT_BTN_ROTATE = 32785;
inline constexpr int ID_EDIT_BTN_ALIGNTOP = 32786;
// Spelled BOTTON, and the table entry's name carries the same spelling, so the language key is
// looked up with that spelling too.
inline constexpr int ID_EDIT_BTN_ALIGNBOTTON = 32787;
inline constexpr int ID_EDIT_BTN_ALIGNHEIGHT = 32788;
inline constexpr int ID_EDIT_BTN_ALIGNWIDTH = 32789;
inline constexpr int ID_EDIT_BTN_ALIGNANGLE = 32790;
inline constexpr int ID_EDIT_BTN_ALIGNCENTERX = 32791;
inline constexpr int ID_EDIT_BTN_ALIGNCENTERY = 32792;
inline constexpr int ID_EDIT_BTN_ALIGNRADIE = 32793;
inline constexpr int ID_VIEW_CHK_OUTLINE = 32794;
inline constexpr int ID_VIEW_SPIN_GRIDX = 32796;
inline constexpr int ID_VIEW_SPIN_GRIDY = 32798;
inline constexpr int ID_VIEW_CHK_GRIDSNAP = 32799;
inline constexpr int ID_VIEW_CHK_GRIDSHOW = 32800;
inline constexpr int ID_VIEW_CHK_SHOW_PROPPANE = 32802;
inline constexpr int ID_VIEW_CHK_SHOW_CAMPARAM = 32803;
inline constexpr int ID_VIEW_CHK_DEFWINPOS = 32804;
inline constexpr int ID_EDIT_EDIT_SCALEVALUE = 32808;
inline constexpr int ID_EDIT_BTN_ALIGNRIGHT = 32811;
inline constexpr int ID_EDIT_BTN_ALIGNLEFT = 32812;
inline constexpr int ID_EDIT_BTN_DELETE = 32814;
inline constexpr int ID_VIEW_BTN_RITBKGRND = 32815;
inline constexpr int ID_VIEW_CHK_SHOW_BKGRND = 32816;
// This id, not ID_EDIT_UNDO, is the undo entry in kTranslatedCommands.
inline constexpr int ID_EDIT_BTN_UNDO = 32817;
inline constexpr int ID_SETTINGS_BTN = 32818;
inline constexpr int ID_ADD_BTN_SPEEDTXT = 32821;
inline constexpr int ID_ADD_BTN_CREATE_SPEEDTXT = 32822;
// The only id from 32775 to 32827 that has no entry in kTranslatedCommands.
inline constexpr int ID_EDIT_COMBO_SCALE_TXT = 32823;
inline constexpr int ID_VIEW_CHK_SHOW_ADDNEWTXT = 32825;
inline constexpr int ID_VIEW_BTN_RITBKGRNDORIGIN = 32826;
inline constexpr int ID_EDIT_BTN_ALIGNINFO = 32827;
// Listed with the ribbon ids but far below their block, so a test for the range 32775 to 32827
// does not take it.
inline constexpr int ID_EXPORT_BTN_SAVEDXF = 22201;

// ID_VIEW_APPLOOK_FIRST is 205, while the looks named here run from 215 to 219; 206 to 214 have no
// constant, and none of these ids is in kTranslatedCommands.
inline constexpr int ID_VIEW_APPLOOK_FIRST = 205;
inline constexpr int ID_VIEW_APPLOOK_OFF_2007_BLUE = 215;
inline constexpr int ID_VIEW_APPLOOK_OFF_2007_BLACK = 216;
inline constexpr int ID_VIEW_APPLOOK_OFF_2007_SILVER = 217;
inline constexpr int ID_VIEW_APPLOOK_OFF_2007_AQUA = 218;
inline constexpr int ID_VIEW_APPLOOK_WINDOWS_7 = 219;

// Pane buttons.
inline constexpr int IDC_APPLY = 1090;
// The two pane buttons use 1090 and 1091, next to each other, and neither has an entry in
// kTranslatedCommands.
inline constexpr int IDC_CANCEL_CHANGES = 1091;

// A ribbon element translated by its command name.
struct NamedCommand {
    // In each entry of the table below, name is the constant's identifier as a string, letter for
    // letter, and the language text is found by it.
    const char* name;
    // The command or control the found text is set on.
    int id;
};

// Every element the language texts reach, in the order they are set.
inline constexpr NamedCommand kTranslatedCommands[] = {
    {"ID_EDIT_PASTE", ID_EDIT_PASTE},
    {"ID_EDIT_CUT", ID_EDIT_CUT},
    {"ID_EDIT_COPY", ID_EDIT_COPY},
    {"ID_EDIT_BTN_DELETE", ID_EDIT_BTN_DELETE},
    {"ID_VIEW_BTN_ZOOMFIT", ID_VIEW_BTN_ZOOMFIT},
    {"ID_VIEW_BTN_ZOOMOUT", ID_VIEW_BTN_ZOOMOUT},
    {"ID_VIEW_BTN_ZOOMIN", ID_VIEW_BTN_ZOOMIN},
    {"ID_EDIT_BTN_UNDO", ID_EDIT_BTN_UNDO},
    {"ID_EDIT_BTN_SETORIGIN", ID_EDIT_BTN_SETORIGIN},
    {"ID_EDIT_BTN_ROTATE", ID_EDIT_BTN_ROTATE},
    {"ID_NC_CREATENC", ID_NC_CREATENC},
    {"ID_SETTINGS_BTN", ID_SETTINGS_BTN},
    {"ID_ADD_BTN_SPEEDTXT", ID_ADD_BTN_SPEEDTXT},
    {"ID_ADD_BTN_CREATE_SPEEDTXT", ID_ADD_BTN_CREATE_SPEEDTXT},
    {"ID_VIEW_CHK_OUTLINE", ID_VIEW_CHK_OUTLINE},
    {"ID_VIEW_SPIN_GRIDX", ID_VIEW_SPIN_GRIDX},
    {"ID_VIEW_SPIN_GRIDY", ID_VIEW_SPIN_GRIDY},
    {"ID_VIEW_CHK_GRIDSNAP", ID_VIEW_CHK_GRIDSNAP},
    {"ID_VIEW_CHK_SHOW_PROPPANE", ID_VIEW_CHK_SHOW_PROPPANE},
    {"ID_VIEW_CHK_SHOW_CAMPARAM", ID_VIEW_CHK_SHOW_CAMPARAM},
    {"ID_VIEW_CHK_DEFWINPOS", ID_VIEW_CHK_DEFWINPOS},
    {"ID_VIEW_CHK_GRIDSHOW", ID_VIEW_CHK_GRIDSHOW},
    {"ID_VIEW_BTN_RITBKGRND", ID_VIEW_BTN_RITBKGRND},
    {"ID_VIEW_CHK_SHOW_BKGRND", ID_VIEW_CHK_SHOW_BKGRND},
    {"ID_EDIT_BTN_ALIGNRIGHT", ID_EDIT_BTN_ALIGNRIGHT},
    {"ID_EDIT_BTN_ALIGNLEFT", ID_EDIT_BTN_ALIGNLEFT},
    {"ID_EDIT_BTN_ALIGNTOP", ID_EDIT_BTN_ALIGNTOP},
    {"ID_EDIT_BTN_ALIGNBOTTON", ID_EDIT_BTN_ALIGNBOTTON},
    {"ID_EDIT_BTN_ALIGNANGLE", ID_EDIT_BTN_ALIGNANGLE},
    {"ID_EDIT_BTN_ALIGNHEIGHT", ID_EDIT_BTN_ALIGNHEIGHT},
    {"ID_EDIT_BTN_ALIGNWIDTH", ID_EDIT_BTN_ALIGNWIDTH},
    {"ID_EDIT_BTN_ALIGNCENTERX", ID_EDIT_BTN_ALIGNCENTERX},
    {"ID_EDIT_BTN_ALIGNCENTERY", ID_EDIT_BTN_ALIGNCENTERY},
    {"ID_EDIT_BTN_ALIGNRADIE", ID_EDIT_BTN_ALIGNRADIE},
    {"ID_EXPORT_BTN_SAVERIT", ID_EXPORT_BTN_SAVERIT},
    {"ID_EXPORT_BTN_SAVEDXF", ID_EXPORT_BTN_SAVEDXF},
    {"ID_FILE_NEW", ID_FILE_NEW},
    {"ID_FILE_OPEN", ID_FILE_OPEN},
    {"ID_FILE_SAVE", ID_FILE_SAVE},
    {"ID_FILE_SAVE_AS", ID_FILE_SAVE_AS},
    {"ID_EDIT_EDIT_SCALEVALUE", ID_EDIT_EDIT_SCALEVALUE},
    {"ID_EDIT_BTN_SCALE", ID_EDIT_BTN_SCALE},
    {"ID_APP_ABOUT", ID_APP_ABOUT},
    {"ID_VIEW_BTN_RITBKGRNDORIGIN", ID_VIEW_BTN_RITBKGRNDORIGIN},
    {"ID_VIEW_CHK_SHOW_ADDNEWTXT", ID_VIEW_CHK_SHOW_ADDNEWTXT},
    {"ID_EDIT_BTN_ALIGNINFO", ID_EDIT_BTN_ALIGNINFO},
};

// Five keys, one per ribbon category, each the category name after the RibbonBarCategory_ prefix.
inline constexpr const char* kCategoryKeys[] = {
    "RibbonBarCategory_HOME", "RibbonBarCategory_VIEW", "RibbonBarCategory_NC",
    "RibbonBarCategory_EDIT", "RibbonBarCategory_EXPORT",
};

} // namespace ids
