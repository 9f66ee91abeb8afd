#include "ui/kit/markdown.h"

namespace markdown {

ApercuMarkdown::ApercuMarkdown(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
}

void ApercuMarkdown::poser_markdown(const QString& texte) {
    setMarkdown(texte);
}

} // namespace markdown
