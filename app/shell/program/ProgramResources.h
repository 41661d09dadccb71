#pragma once
// The main program's built-in texts (Orvane.rc) and its localisation manager.
#include <memory>
#include <string>

#include "shell/localisation/ModuleWords.h"
#include "shell/localisation/ResourceCatalogue.h"
#include "shell/localisation/ResourceManager.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

const ResourceCatalogue& OrvaneResources();

// A manager over the main program's settings and built-in texts, not yet initialised.
std::unique_ptr<ResourceManager> MakeProgramResourceManager();

// The program's text of a string number through the localisation manager; "" before it exists.
std::string ProgramText(int number);

}  // namespace orvane

// The main program's localisation manager, created at start-up and deleted at shut-down; null
// outside that time.
extern shell::ResourceManager* g_ResourceManager;
