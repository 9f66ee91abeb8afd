// The Markdown preview of the forms: a read-only rich-text view that shows a Markdown text as
// Qt's Markdown reader renders it, with its LaTeX formulas drawn. Before the text reaches Qt,
// `formules::preparer` turns each formula into an image named "formule:N"; the view answers the
// document's requests for those images by drawing the formula (`dessin_formules::png`) in the text's
// colour and size, at the screen's device pixel ratio. An inline formula sits on the middle of its
// line, a block formula is a centred paragraph; a formula the renderer cannot draw is written back
// as typed between dollar signs, and without the renderer the text is shown unchanged.
#pragma once

#include "regles/formules/formules.h"

#include <QImage>
#include <QString>
#include <QTextBlock>
#include <QTextEdit>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <vector>

namespace markdown {

class ApercuMarkdown : public QTextEdit {
    Q_OBJECT
public:
    explicit ApercuMarkdown(QWidget* parent = nullptr);

    // Replaces the shown document by the rendering of `texte`, its formulas drawn where they can
    // be; never fails.
    void poser_markdown(const QString& texte);

    // An image request named "formule:…" gets `_image` of that name; any other request no value.
    QVariant loadResource(int genre, const QUrl& nom) override;

    // The formulas of the text now shown, in order: formula N is the image "formule:N". Empty
    // when the text has none or the renderer is absent.
    std::vector<formules::Formule> formules;

private:
    // The image of the formula that `cle` ("formule:N") names, at the view's device pixel ratio;
    // a null image when it names no formula of `formules` or cannot be drawn.
    QImage _image(const QString& cle);
    // The pass after new Markdown is set: formula images aligned on the middle of their line,
    // block formulas centred, undrawable ones written back between dollar signs, and the copies
    // of an image that Qt's reader adds for the pieces of its alternative text taken away.
    void _aligner();
    // The fragments of a text block, from first to last.
    static std::vector<QTextFragment> _fragments(const QTextBlock& bloc);
};

// Test seam: how the views ask whether the renderer is there (by default
// `dessin_formules::disponible`); an empty function puts the default back.
void poser_disponibilite(std::function<bool()> question);

}  // namespace markdown
