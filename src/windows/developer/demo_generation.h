#pragma once

#include "services/developer/demo_reset.h"
#include "services/developer/demo_settings.h"

#include <QHash>
#include <QString>

#include <functional>

class BasePage;
class DemoDateRangeGroup;
class QGroupBox;
class QLabel;
class QSpinBox;
class QWidget;

namespace testing_support {
class DemoDataTabDriver;
}

// What the groups of the "Demo Data" tab share: the generator, the date range it works over, the
// fifteen quantity boxes, and the "Generation Status" line.
class DemoGeneration {
public:
    DemoGeneration(BasePage& page, DemoDateRangeGroup& range);

    // Runs one generation call: the generator made and initialised on the tab's range, the
    // result shown on the status line and in a box over `parent`, `after` run on success.
    void run(QWidget* parent, const QString& what,
             const std::function<demo_reset::GenerationResult(demo_reset::ModuleGenerator&)>& call,
             const std::function<void()>& after = {}, bool after_before_status = false);
    void _update_status(const QString& message, bool is_error = false);
    void _refresh_inventory_page();

    // The quantity boxes by stem ("products" is products_spin, "po" po_spin, ...).
    void add_quantity_spin(const QString& stem, QSpinBox* spin) { quantity_spins.insert(stem, spin); }
    QSpinBox* quantity_spin(const QString& stem) const { return quantity_spins.value(stem); }
    demo_settings::Quantities _panel_quantities() const;
    void _set_panel_quantities(const demo_settings::Quantities& quantities);
    void _load_saved_quantities();

    QGroupBox* build_status_group();

    BasePage& page;
    DemoDateRangeGroup& range;
    // Makes the per-module generator on a database; none leaves generation unavailable.
    demo_reset::GeneratorFactory generator_factory;

private:
    friend class testing_support::DemoDataTabDriver;

    QHash<QString, QSpinBox*> quantity_spins;
    QLabel* demo_status_label = nullptr;
};
