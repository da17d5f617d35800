/*
 * Runs demo data generation for the groups of the tab and reports how it went. A group registers
 * its quantity boxes here, then calls run() with the generator method it wants; run() adds the
 * date range, the generator and the error handling. The status label is shared by these runs and
 * by other groups, so build_status_group() must come before the first status update. The boxes are
 * also read and set as a whole, in the order given by demo_settings::quantity_fields().
 */
#include "windows/developer/demo_generation.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/developer/demo_module_generator.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/developer/demo_date_range_group.h"

#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

// Installs the default factory. The member is public and can be replaced; if it is left empty,
// run() reports an error instead of generating.
DemoGeneration::DemoGeneration(BasePage& page, DemoDateRangeGroup& range) : page(page), range(range)
{
    generator_factory = demo_reset::make_demo_module_generator;
}

// Creates the label that _update_status() writes to; until then demo_status_label is null.
QGroupBox* DemoGeneration::build_status_group()
{
    auto* status = new QGroupBox(QStringLiteral("Generation Status"));
    auto* status_layout = new QVBoxLayout(status);
    demo_status_label = new QLabel(QStringLiteral("Ready to generate demo data. Set Date Range and select modules to generate."));
    demo_status_label->setWordWrap(true);
    status_layout->addWidget(demo_status_label);
    return status;
}

// The message is escaped because the label shows rich text: a "<" in an error would otherwise be
// read as markup. Both arguments are filled in one pass, so a "%1" inside the message stays as it
// is.
void DemoGeneration::_update_status(const QString& message, bool is_error)
{
    demo_status_label->setTextFormat(Qt::RichText);
    demo_status_label->setText(QStringLiteral("<span style=\"color: %1;\">%2</span>")
                                   .arg(is_error ? QStringLiteral("#d32f2f") : QStringLiteral("#27ae60"),
                                        message.toHtmlEscaped()));
}

void DemoGeneration::_refresh_inventory_page()
{
    page.announce(BookChange::inventory);
}

// There are two ways to fail: a result that is not ok gives a warning with its own message, while
// an exception gives a critical box naming `what`, such as "Failed to generate inventory: ...". In
// neither case does `after` start once generation has failed.
void DemoGeneration::run(QWidget* parent, const QString& what,
                         const std::function<demo_reset::GenerationResult(demo_reset::ModuleGenerator&)>& call,
                         const std::function<void()>& after, bool after_before_status)
{
    UserInteraction& ui = user_interaction();
    try {
        const QPair<QString, QString> dates = range._get_date_range();
        if (!generator_factory)
            throw DatabaseError(QStringLiteral("The demo data generator is not part of this build."));
        // Each run gets a fresh generator, which must have its dates before `call` uses it and is
        // destroyed when the block ends.
        const std::unique_ptr<demo_reset::ModuleGenerator> generator = generator_factory(*page.db);
        generator->initialize(dates.first, dates.second);
        const demo_reset::GenerationResult result = call(*generator);
        if (!result.ok) {
            _update_status(QStringLiteral("Error: ") + result.message, true);
            ui.warning(parent, QStringLiteral("Error"), result.message);
            return;
        }
        // With after_before_status true the follow-up comes before the status line and the box;
        // otherwise it waits until both are done.
        if (after && after_before_status)
            after();
        _update_status(result.message);
        ui.information(parent, QStringLiteral("Success"), result.message);
        if (after && !after_before_status)
            after();
    } catch (const std::exception& error) {
        const QString message = QStringLiteral("Failed to generate %1: %2").arg(what, error_text(error));
        _update_status(message, true);
        ui.critical(parent, QStringLiteral("Error"), message);
    }
}

// The values follow the field order, so _set_panel_quantities() can put them back by index. A box
// must be registered for every stem, since a missing one comes back as null.
demo_settings::Quantities DemoGeneration::_panel_quantities() const
{
    demo_settings::Quantities values;
    for (const demo_settings::QuantityField& field : demo_settings::quantity_fields())
        values << quantity_spin(field.stem)->value();
    return values;
}

void DemoGeneration::_set_panel_quantities(const demo_settings::Quantities& quantities)
{
    const QVector<demo_settings::QuantityField>& fields = demo_settings::quantity_fields();
    // Stops at the shorter list: three quantities set the first three boxes and leave the rest
    // alone.
    for (int i = 0; i < fields.size() && i < quantities.size(); ++i)
        quantity_spin(fields.at(i).stem)->setValue(quantities.at(i));
}

void DemoGeneration::_load_saved_quantities()
{
    try {
        const QVector<std::optional<int>> values = demo_settings::load_saved_quantities(*page.db);
        const QVector<demo_settings::QuantityField>& fields = demo_settings::quantity_fields();
        for (int i = 0; i < fields.size(); ++i) {
            // A quantity with no saved value leaves its box as it stands, normally at its default.
            if (values.at(i))
                quantity_spin(fields.at(i).stem)->setValue(*values.at(i));
        }
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading saved quantities: ") + error_text(error));
    }
}
