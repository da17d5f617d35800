#include "windows/item_change.h"

#include "core/console.h"
#include "core/error_text.h"
#include "windows/base_page.h"

bool run_item_change(BasePage* page, qint64 id, const ItemChangeSteps& steps)
{
    try {
        if (!page->ensure_can_modify())
            return false;
        if (id == 0) {
            user_interaction().warning(page, QStringLiteral("Error"),
                                       QStringLiteral("Cannot ") + steps.verb + QStringLiteral(": Item ID not found"));
            return false;
        }
        if (steps.refusal) {
            if (const std::optional<UserMessage> refusal = steps.refusal()) {
                show_user_message(page, *refusal);
                return false;
            }
        }
        const UserInteraction::Answer answer =
            steps.warning_question
                ? user_interaction().ask_warning_question(page, steps.question_title, steps.question, steps.default_answer)
                : user_interaction().ask_question(page, steps.question_title, steps.question, steps.default_answer);
        if (answer != UserInteraction::Answer::Yes)
            return false;
        return steps.change();
    } catch (const std::exception& error) {
        const QString text = steps.failure_text + QLatin1Char('\n') + error_text(error);
        if (steps.critical_failure) {
            console::print(steps.failure_text + QLatin1Char(' ') + error_text(error));
            user_interaction().critical(page, QStringLiteral("Error"), text);
        } else {
            user_interaction().warning(page, QStringLiteral("Error"), text);
        }
        return false;
    }
}
