#pragma once
// An editable combo box as the original's drop-down combo: the typed text
// stays the edit's own. Enter neither inserts it into the list nor chooses
// the item it happens to match (it goes on to the dialog's default button),
// and nothing completes it while it is typed.

class QComboBox;

namespace platform {

// Makes the combo box editable on these terms; for a combo box that has its
// own line edit, call it after setLineEdit.
void makeEditable(QComboBox& combo);

} // namespace platform
