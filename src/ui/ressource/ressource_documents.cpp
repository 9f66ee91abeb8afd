// The documents of a row and of its group (a report card; the report cards of a class for a
// period): the request path and the title built from the catalogue and the chosen row, shown
// through the document road, and what went wrong said in the banner.
#include "ui/ressource/ressource.h"

#include "socle/valeurs.h"
#include "stockage/miroir.h"
#include "ui/kit/document.h"
#include "ui/kit/occupation.h"

#include <QRegularExpression>

namespace ressource {

void EcranRessource::ouvrir_pdf() {
    const Json* ligne = ligne_courante();
    if (!ligne || !miroir || ressource.pdf.isEmpty()) return;
    const QString titre =
        ressource.titre + QStringLiteral(" · ") + _texte(valeurs::champ(*ligne, ressource.libelle_ligne.toStdString()));
    // The replacement works on a copy, because QString::replace edits in place and the catalogue's
    // template must keep its {id} for the next row. _segment percent-encodes the id, so "a/b" goes
    // in as "a%2Fb" and stays one path segment.
    const QString chemin = QString(ressource.pdf).replace(QStringLiteral("{id}"), _segment(json::utf8(courant)));
    _montrer_le_document(chemin, titre);
}

void EcranRessource::ouvrir_pdf_du_groupe() {
    const Json* ligne = ligne_courante();
    if (!ligne || !miroir || ressource.pdf_groupe.isEmpty()) return;
    static const QRegularExpression marque(QStringLiteral("\\{([A-Za-z0-9_]+)\\}"));
    QStringList cles;
    for (auto it = marque.globalMatch(ressource.pdf_groupe); it.hasNext();) {
        const QString k = it.next().captured(1);
        // A key used twice in the template is kept once: the replacement below fills every
        // occurrence, and the title must not repeat its label.
        if (!cles.contains(k)) cles << k;
    }
    QStringList libelles;
    QString chemin = ressource.pdf_groupe;
    for (const QString& k : cles) {
        const Json& valeur = valeurs::champ(*ligne, k.toStdString());
        const QString texte_ = _texte(valeur);
        // One missing value stops the whole request, so no path leaves with an unfilled marker.
        if (texte_.isEmpty()) {
            dire(SANS_GROUPE, QStringLiteral("erreur"));
            return;
        }
        // The path takes the raw value and the title its readable twin: with classe "12" and
        // classe_nom "6e A", {classe} becomes 12 and the title says "6e A".
        const QString libelle = _texte(valeurs::champ(*ligne, (k + QStringLiteral("_nom")).toStdString()));
        libelles << (libelle.isEmpty() ? texte_ : libelle);
        chemin.replace(QLatin1Char('{') + k + QLatin1Char('}'), _segment(json::utf8(texte_)));
    }
    const QString titre = (ressource.pdf_groupe_libelle.isEmpty() ? ressource.titre : ressource.pdf_groupe_libelle) +
                          QStringLiteral(" · ") + libelles.join(QStringLiteral(" · "));
    _montrer_le_document(chemin, titre);
}

// Record windows and the receipt offer also come here directly, hence the mirror check repeated
// below.
void EcranRessource::_montrer_le_document(const QString& chemin, const QString& titre) {
    if (!miroir) return;
    const QString phrase = occupation::occupe(this, QStringLiteral("Préparation du document…"), true, [&] {
        return document::ouvrir(this, client, miroir->dossier(), chemin, titre, miroir->compte(), QString(), miroir,
                                _vignettes());
    });
    // An empty phrase means there is nothing to report, so the banner and the network state stay
    // as they are.
    if (phrase.isEmpty()) return;
    // Being offline is recognised only by these opening words, so they must match the phrase
    // document::ouvrir returns. Any other failure reports the network as reached and shows as an
    // error.
    const bool hors_ligne = phrase.startsWith(QStringLiteral("Ce document demande"));
    Q_EMIT reseau(!hors_ligne, QString());
    dire(phrase, hors_ligne ? QStringLiteral("alerte") : QStringLiteral("erreur"));
}

}  // namespace ressource
