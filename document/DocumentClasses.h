#pragma once
// Every class a document file stores, entered into the archive's class
// registry: the model's and the background drawing's elements. The document
// calls it when it is made; readers of document records without a document
// (tests, fuzz targets) call it themselves.

void RegisterDocumentClasses();

// Whether every class RegisterDocumentClasses enters is in the registry.
bool DocumentClassesRegistered();
