#pragma once
// The ribbon commands of zoom, grid, scale and alignment: the view's and the
// document's handlers and update handlers on the command route.

class CTarnvik4App;

void RegisterEditingCommands(CTarnvik4App& app);
