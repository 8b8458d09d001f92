#pragma once

// Registers the builders of the library's persistent classes with the class registry, in the
// order in which the library has always registered them. Called when the library loads; tests
// that read state streams call it too. Registering twice changes nothing.
void registerLibraryClasses();
