#pragma once

#include "installation/deployment.h"
#include "installation/runtime_environment.h"

#include <QString>

#include <optional>

// The notice a portable packaged copy shows at start when it reuses databases found in the
// data folder. An installed copy, the build from the source tree and a first run show none.
bool should_show_existing_data_notice(const std::optional<PortableDeployStatus>& status,
                                      const RuntimeEnvironment& environment);

// Names the data folders this copy uses.
QString existing_data_notice_title();
QString existing_data_notice_text();
