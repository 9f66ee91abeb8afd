// The Markdown preview of the forms: a read-only rich-text view that shows a Markdown text as
// Qt's Markdown reader renders it. Formulas between `$…$` are left as they were typed; drawing
// them as images comes with the document templates.
#pragma once

#include <QString>
#include <QTextEdit>

namespace markdown {

class ApercuMarkdown : public QTextEdit {
    Q_OBJECT
public:
    explicit ApercuMarkdown(QWidget* parent = nullptr);

    // Replaces the shown document by the rendering of `texte`; never fails.
    void poser_markdown(const QString& texte);
};

} // namespace markdown
