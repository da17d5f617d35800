#pragma once

#include <functional>

class MainWindow;

// Reloads after a demo dataset replaced the data, shared by the admin page's and the developer
// page's resets. Each step is guarded: a page that fails keeps what it shows, and the next one
// still reloads.
void try_page_reload(const std::function<void()>& reload);
// The header's company name, and the pages that show company settings and figures: reports,
// dashboard, settings.
void reload_company_pages(MainWindow& window);
// The chart of accounts and the bank account cards.
void reload_account_pages(MainWindow& window);
