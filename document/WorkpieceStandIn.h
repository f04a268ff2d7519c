#pragma once
// Registers the document's own workpiece class under the workpiece's class
// name while the model has none; nothing once the model provides it.
void RegisterWorkpieceStandIn();
