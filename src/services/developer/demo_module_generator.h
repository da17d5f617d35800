#pragma once
// The per-module demo data generator behind the developer page's generation buttons.
#include "services/developer/demo_reset.h"

#include <memory>

class DatabaseService;

namespace demo_reset {

std::unique_ptr<ModuleGenerator> make_demo_module_generator(DatabaseService& db);

}  // namespace demo_reset
