#pragma once
// The new-text pane's four buttons start the new-text wizard of their kind.

class CTarnvik4View;

// Buttons 1007 (horizontal), 1008 (vertical), 1010 (arc) and 1011 (angled):
// their clicks reach the view on the command route.
void RegisterNewTextCommands(CTarnvik4View& view);
