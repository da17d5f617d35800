#pragma once

#include <QMap>
#include <QWidget>

class BasePage;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

// The admin page's "Invoice Customization" tab: the look of printed estimates, invoices, credit
// notes and the purchase documents.
class CustomisationTab : public QWidget {
    Q_OBJECT
public:
    explicit CustomisationTab(BasePage& page);

    QWidget* create_document_customization_ui(const QString& doc_type);
    void load_document_customizations();
    void save_document_customizations();

    // One document type's eight controls, named after their settings.
    struct DocumentCustomizationWidgets {
        QPlainTextEdit* header_text = nullptr;
        QPlainTextEdit* footer_text = nullptr;
        QPlainTextEdit* terms_text = nullptr;
        QLineEdit* header_color = nullptr;
        QLineEdit* title_color = nullptr;
        QCheckBox* show_logo = nullptr;
        QCheckBox* show_payment_terms = nullptr;
        QCheckBox* show_company_reg = nullptr;
    };
    QMap<QString, DocumentCustomizationWidgets> doc_custom_widgets;

private:
    BasePage& page;
};
