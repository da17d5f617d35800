/*
 * Defines the schema creation and migration steps with empty bodies.
 */
#include "shared/database.h"

void DatabaseService::init_database() {}

void DatabaseService::migrate_database() {}
