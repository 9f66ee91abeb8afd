/*
 * Builds labels from templates, empties layouts and draws status pills. A pill is measured by
 * sizeHint and drawn by paintEvent from the same font, text and dot flag, so the measuring and
 * painting functions must agree on margins. Colours are looked up by tone name at each paint, from
 * the theme then current. Template values pass through text conversion, then HTML escaping, before
 * they reach the label.
 */
#include "ui/kit/widgets.h"

#include "socle/erreurs.h"

#include <QLayout>
#include <QLocale>
#include <QPainter>

namespace widgets {

std::pair<QString, QString> couleurs_du_ton(const QString& ton) {
    const theme::Theme& t = theme::Theme::actuel();
    if (ton == QLatin1String("ok")) return {t.ok, t.ok_fond};
    if (ton == QLatin1String("alerte")) return {t.alerte, t.alerte_fond};
    if (ton == QLatin1String("erreur")) return {t.erreur, t.erreur_fond};
    if (ton == QLatin1String("accent")) return {t.accent_doux, t.accent_fond};
    // "neutre" has no test of its own: it lands here with every unknown name.
    return {t.texte_faible, t.fond_3};
}

namespace {

// One pass over the source, so the "&" of an entity just written is not escaped again: "a<b" gives
// "a&lt;b".
QString echapper(const QString& texte) {
    QString sortie;
    sortie.reserve(texte.size());
    for (const QChar c : texte) {
        switch (c.unicode()) {
        case '&': sortie += QStringLiteral("&amp;"); break;
        case '<': sortie += QStringLiteral("&lt;"); break;
        case '>': sortie += QStringLiteral("&gt;"); break;
        case '"': sortie += QStringLiteral("&quot;"); break;
        case '\'': sortie += QStringLiteral("&#x27;"); break;
        default: sortie += c;
        }
    }
    return sortie;
}

QString en_texte(const QVariant& valeur) {
    switch (valeur.typeId()) {
    // QVariant's own conversion would give "true" and "false" in lower case.
    case QMetaType::Bool: return valeur.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    // The fewest digits that read back as the same double: 0.1 gives "0.1".
    case QMetaType::Float: return QString::number(valeur.toDouble(), 'g', QLocale::FloatingPointShortest);
    default: return valeur.toString();
    }
}

}  // namespace

// With nom = "Ana", "{{{nom}}}" gives "{Ana}": a doubled brace is consumed first, then the field
// up to the next "}". Only values are escaped, so the template's own markup stays active. Inserted
// values are not scanned again, so braces inside them are plain text.
QLabel* texte_riche(QLabel* etiquette, const QString& gabarit, const QVariantMap& valeurs) {
    etiquette->setTextFormat(Qt::RichText);
    QString texte;
    texte.reserve(gabarit.size());
    for (qsizetype i = 0; i < gabarit.size(); ++i) {
        const QChar c = gabarit.at(i);
        const bool double_signe = i + 1 < gabarit.size() && gabarit.at(i + 1) == c;
        if (c == QLatin1Char('{')) {
            if (double_signe) {
                texte += c;
                ++i;
                continue;
            }
            const qsizetype fin = gabarit.indexOf(QLatin1Char('}'), i + 1);
            if (fin < 0) throw ValeurRefusee(QStringLiteral("Le gabarit ouvre une accolade qu'il ne ferme pas."));
            const QString nom = gabarit.mid(i + 1, fin - i - 1);
            const auto it = valeurs.constFind(nom);
            if (it == valeurs.constEnd()) {
                throw ValeurRefusee(QStringLiteral("Le gabarit nomme « ") + nom +
                                    QStringLiteral(" », qui n'a pas de valeur."));
            }
            texte += echapper(en_texte(*it));
            i = fin;
        } else if (c == QLatin1Char('}')) {
            if (!double_signe)
                throw ValeurRefusee(QStringLiteral("Le gabarit ferme une accolade qu'il n'a pas ouverte."));
            texte += c;
            ++i;
        } else {
            texte += c;
        }
    }
    // Reached only once the whole template has been read: a refused template leaves the label's
    // previous text in place.
    etiquette->setText(texte);
    return etiquette;
}

void vider_disposition(QLayout* disposition) {
    if (!disposition) return;
    // Bounded by the count at the start: a layout that refused to empty must not loop forever.
    const int nombre = disposition->count();
    for (int i = 0; i < nombre; ++i) {
        // Taking an item shifts the others down, so the next one is at index 0 again.
        QLayoutItem* element = disposition->takeAt(0);
        if (!element) continue;
        if (QWidget* w = element->widget()) {
            // Deferred to the event loop, so a widget whose own signal led here is not destroyed
            // during its handler.
            w->deleteLater();
        } else if (QLayout* imbriquee = element->layout()) {
            vider_disposition(imbriquee);
        }
        // A widget item does not own its widget, so this frees only the item; for a nested layout,
        // the item is the layout itself.
        delete element;
    }
}

// --- Status pill ---

QFont police_pastille(const QFont& base) {
    QFont police(base);
    police.setPointSizeF(9.5);
    police.setWeight(QFont::DemiBold);
    return police;
}

int largeur_pastille(const QString& texte, const QFont& police, bool point) {
    // A 40-pixel text with a dot needs 40 + 18 + 11 + 4 = 73 pixels.
    return QFontMetrics(police).horizontalAdvance(texte) + 2 * MARGE_PASTILLE + (point ? ECART_POINT : 0) +
           JEU_PASTILLE;
}

void peindre_pastille(QPainter& peintre, const QRectF& cadre, const QString& texte, const QString& ton,
                      const QFont& police, bool point) {
    const auto [encre, fond] = couleurs_du_ton(ton);
    const QColor couleur_encre = couleur(encre);
    // Half the height makes both ends full half-circles.
    const qreal rayon = cadre.height() / 2.0;
    peintre.save();
    peintre.setRenderHint(QPainter::Antialiasing, true);
    peintre.setPen(Qt::NoPen);
    peintre.setBrush(couleur(fond));
    peintre.drawRoundedRect(cadre, rayon, rayon);
    qreal x = cadre.left() + MARGE_PASTILLE;
    if (point) {
        peintre.setBrush(couleur_encre);
        peintre.drawEllipse(QRectF(x, cadre.center().y() - POINT / 2.0, POINT, POINT));
        x += ECART_POINT;
    }
    peintre.setFont(police);
    peintre.setPen(couleur_encre);
    // In a frame 72 wide starting at 0, with a dot, the text starts at 20 and has 72 - 9 - 20 = 43
    // pixels.
    const QRectF zone(x, cadre.top(), cadre.right() - MARGE_PASTILLE - x, cadre.height());
    peintre.drawText(zone, Qt::AlignLeft | Qt::AlignVCenter, texte);
    peintre.restore();
}

Pastille::Pastille(const QString& texte, const QString& ton_, bool point_, QWidget* parent)
    : QLabel(texte, parent),
      ton(ton_),
      point(point_) {
    setFixedHeight(HAUTEUR_PASTILLE);
    // Set on the label itself because sizeHint and paintEvent both read font().
    setFont(police_pastille(font()));
    setContentsMargins(0, 0, 0, 0);
}

QSize Pastille::sizeHint() const { return QSize(largeur_pastille(text(), font(), point), HAUTEUR_PASTILLE); }

// QLabel's own painting is not called, otherwise the text would be drawn twice.
void Pastille::paintEvent(QPaintEvent*) {
    QPainter peintre(this);
    peindre_pastille(peintre, QRectF(rect().adjusted(0, 0, -1, -1)), text(), ton, font(), point);
}

}  // namespace widgets
