#include "ui/kit/markdown.h"

#include "ui/kit/dessin_formules.h"

#include <QFontInfo>
#include <QPalette>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <optional>
#include <utility>

namespace markdown {

namespace {

std::function<bool()>& disponibilite() {
    static std::function<bool()> question;
    return question;
}

bool disponible() {
    const auto& question = disponibilite();
    return question ? question() : dessin_formules::disponible();
}

// The number N of a name "formule:N" (decimal digits only), no value otherwise.
std::optional<std::size_t> numero(const QString& nom) {
    if (!nom.startsWith(formules::PREFIXE)) return std::nullopt;
    const QStringView reste = QStringView(nom).mid(formules::PREFIXE.size());
    if (reste.isEmpty() || reste.size() > 9) return std::nullopt;
    std::size_t n = 0;
    for (const QChar c : reste) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        n = n * 10 + static_cast<std::size_t>(c.unicode() - u'0');
    }
    return n;
}

}  // namespace

void poser_disponibilite(std::function<bool()> question) { disponibilite() = std::move(question); }

ApercuMarkdown::ApercuMarkdown(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    // Read from the keyboard alone: the arrows and page keys move through the text, Tab moves on
    // through the form.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setTabChangesFocus(true);
    setUndoRedoEnabled(false);
}

void ApercuMarkdown::poser_markdown(const QString& texte) {
    QString montre = texte;
    formules.clear();
    if (disponible()) {
        auto [prepare, liste] = formules::preparer(texte);
        montre = std::move(prepare);
        formules = std::move(liste);
    }
    setMarkdown(montre);
    if (!formules.empty()) _aligner();
}

QVariant ApercuMarkdown::loadResource(int genre, const QUrl& nom) {
    const QString texte = nom.toString();
    if (genre == QTextDocument::ImageResource && texte.startsWith(formules::PREFIXE)) return _image(texte);
    return {};
}

QImage ApercuMarkdown::_image(const QString& cle) {
    const auto n = numero(cle);
    if (!n || *n >= formules.size()) return {};
    const formules::Formule& f = formules[*n];
    const double echelle = devicePixelRatioF();
    const QString couleur = palette().color(QPalette::Text).name();
    const double taille = QFontInfo(document()->defaultFont()).pointSizeF();
    const auto octets = dessin_formules::png(f.latex, couleur, taille, 96.0 * echelle, f.bloc);
    if (!octets) return {};
    QImage image = QImage::fromData(*octets, "PNG");
    if (image.isNull()) return {};
    image.setDevicePixelRatio(echelle);
    return image;
}

std::vector<QTextFragment> ApercuMarkdown::_fragments(const QTextBlock& bloc) {
    std::vector<QTextFragment> fragments;
    for (auto it = bloc.begin(); !it.atEnd(); ++it) fragments.push_back(it.fragment());
    return fragments;
}

void ApercuMarkdown::_aligner() {
    QTextCursor curseur(document());
    curseur.beginEditBlock();
    for (QTextBlock bloc = document()->begin(); bloc.isValid(); bloc = bloc.next()) {
        // The block's formula images first, then changed from the last to the first, so that a
        // change never moves a fragment still to be visited.
        struct Image {
            int position;
            int longueur;
            QTextImageFormat format;
            std::size_t numero;
            bool doublon;  // a copy of the image just before it
        };
        std::vector<Image> images;
        for (const QTextFragment& fragment : _fragments(bloc)) {
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat()) continue;
            const QTextImageFormat image = format.toImageFormat();
            const auto n = numero(image.name());
            if (!n || *n >= formules.size()) continue;
            // Qt's Markdown reader puts the image once for each piece of its alternative text
            // (escaped punctuation such as "\," or "\{" cuts it): the copies that follow the first,
            // side by side, go, so that a formula shows once.
            const bool suite = !images.empty() && images.back().numero == *n &&
                               images.back().position + images.back().longueur == fragment.position();
            images.push_back({fragment.position(), 1, image, *n, suite});
            if (fragment.length() > 1)
                images.push_back({fragment.position() + 1, fragment.length() - 1, image, *n, true});
        }
        const QTextBlock ici = bloc;
        for (auto it = images.rbegin(); it != images.rend(); ++it) {
            const formules::Formule& f = formules[it->numero];
            curseur.setPosition(it->position);
            curseur.setPosition(it->position + it->longueur, QTextCursor::KeepAnchor);
            if (it->doublon) {
                curseur.removeSelectedText();
                continue;
            }
            if (_image(it->format.name()).isNull()) {
                const QString dollars = f.bloc ? QStringLiteral("$$") : QStringLiteral("$");
                curseur.insertText(dollars + f.latex + dollars, QTextCharFormat());
                continue;
            }
            QTextImageFormat format = it->format;
            format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            curseur.setCharFormat(format);
            if (f.bloc) {
                QTextBlockFormat paragraphe = ici.blockFormat();
                paragraphe.setAlignment(Qt::AlignHCenter);
                curseur.setBlockFormat(paragraphe);
            }
        }
    }
    curseur.endEditBlock();
}

}  // namespace markdown
