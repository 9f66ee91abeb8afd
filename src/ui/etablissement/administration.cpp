/*
 * Draws a grid of cards that each open another screen, some of them carrying a figure or label
 * taken from a single reading of the administration data. A load runs through `peupler`, which
 * reads, reports the network state, finds the active year, writes the subtitle and redraws the
 * cards. Doors come from a fixed table and figures from a map keyed by the same codes; the two
 * meet only in `_dessiner`. The set of openable codes arrives separately and is kept for the next
 * drawing.
 */
#include "ui/etablissement/administration.h"

#include "api/etablissement.h"
#include "socle/erreurs.h"
#include "ui/kit/widgets.h"

#include <QGridLayout>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace ui::etablissement {

namespace ae = api::etablissement;

const QList<Porte>& EcranAdministration::ENTREES() {
    // Built on the first call and shared afterwards. A code serves twice: it is what
    // `ouvrir_entree` emits and the key under which `chiffres` files a figure, so renaming one
    // here means renaming it there too.
    static const QList<Porte> e = {
        {QStringLiteral("configuration"), QStringLiteral("Configuration"),
         QStringLiteral("Cycles, niveaux, matières, coefficients, seuils : ce qui doit être réglé.")},
        {QStringLiteral("r:comptes"), QStringLiteral("Utilisateurs"),
         QStringLiteral("Comptes de l'équipe et des familles, par type.")},
        {QStringLiteral("r:roles"), QStringLiteral("Rôles et accès"),
         QStringLiteral("Qui voit quoi, qui peut modifier quoi.")},
        {QStringLiteral("r:annees-scolaires"), QStringLiteral("Années scolaires"),
         QStringLiteral("Ouverture, clôture et passage d'année.")},
        {QStringLiteral("passage_annee"), QStringLiteral("Passage d'année"),
         QStringLiteral("Reconduire les élèves dans l'année suivante.")},
        {QStringLiteral("r:periodes"), QStringLiteral("Périodes de notation"),
         QStringLiteral("Trimestres ou semestres de l'année en cours.")},
        {QStringLiteral("r:conges"), QStringLiteral("Vacances et congés"),
         QStringLiteral("Ce qui ferme l'école, et pour qui \u2014 à annoncer.")},
        {QStringLiteral("r:modeles-paie"), QStringLiteral("Modèles de paie"),
         QStringLiteral("Le modèle de paie du pays : cotisations, impôt, comptes \u2014 par date d'effet.")},
        {QStringLiteral("r:marque"), QStringLiteral("Identité de l'établissement"),
         QStringLiteral("Nom, logo et couleurs : ce que voient vos utilisateurs et les familles.")},
        {QStringLiteral("profil"), QStringLiteral("Mon profil"),
         QStringLiteral("Coordonnées, mot de passe et appareils de votre compte.")},
    };
    return e;
}

EcranAdministration::EcranAdministration(api::client::ClientApi* client_, const capacites::Capacites* capacites_,
                                         cache::Cache* cache_, QWidget* parent)
    : ecran::EcranMetier(TITRE, client_, capacites_, cache_, parent) {
    grille = new QGridLayout();
    grille->setHorizontalSpacing(18);
    grille->setVerticalSpacing(18);
    corps->addLayout(grille);
    // The stretch takes the spare height, which keeps the cards packed at the top.
    corps->addStretch(1);
    suivre_le_clavier(this);
}

void EcranAdministration::poser_codes_ouvrables(const QSet<QString>& codes) {
    ecran::EcranMetier::poser_codes_ouvrables(codes);
    // Even an empty set fills the optional, which is not the same as having received no codes yet.
    ouvrables = codes;
}

std::optional<ae::Annee> EcranAdministration::active(const ae::Administration& etat) {
    // If several years are flagged active, the first in the served order wins. The year is
    // returned by copy, so it does not depend on the life of `etat`.
    for (const ae::Annee& a : etat.annees)
        if (a.active) return a;
    return std::nullopt;
}

EcranAdministration::Chiffres EcranAdministration::chiffres(const ae::Administration& etat,
                                                            const std::optional<ae::Annee>& active) {
    Chiffres c;
    // A count of zero becomes an empty text, not "0", so the card shows no figure.
    c.insert(QStringLiteral("r:comptes"), etat.utilisateurs != 0 ? QString::number(etat.utilisateurs) : QString());
    c.insert(QStringLiteral("r:roles"), !etat.roles.isEmpty() ? QString::number(etat.roles.size()) : QString());
    // The active year's label comes first, then the number of years, then nothing: with three
    // years and "2025-2026" active the card says "2025-2026", with none active it says "3".
    c.insert(QStringLiteral("r:annees-scolaires"), active                   ? active->libelle
                                                   : !etat.annees.isEmpty() ? QString::number(etat.annees.size())
                                                                            : QString());
    // Periods are counted for the active year alone; without one there is no figure, even when
    // other years exist.
    c.insert(QStringLiteral("r:periodes"),
             active && active->periodes != 0 ? QString::number(active->periodes) : QString());
    return c;
}

QString EcranAdministration::sous_titre(const ae::Administration& etat, const std::optional<ae::Annee>& active) {
    QStringList pieces;
    pieces << etat.ecole;
    pieces << (etat.utilisateurs != 0 ? QString::number(etat.utilisateurs) + QStringLiteral(" comptes") : QString());
    if (active)
        pieces << QStringLiteral("année ") + active->libelle +
                      (active->cloturee ? QStringLiteral(" \u00B7 clôturée") : QString());
    else if (!etat.annees.isEmpty())
        pieces << QStringLiteral("aucune année active");
    // Pieces are added even when empty and dropped here together, so no separator is left
    // dangling. With a school "École", 0 accounts and two inactive years, the text is "École ·
    // aucune année active".
    pieces.removeAll(QString());
    return pieces.isEmpty() ? VIDE : pieces.join(QStringLiteral(" \u00B7 "));
}

void EcranAdministration::peupler(const ecran::Demande&) {
    std::pair<ae::Administration, ae::Provenance> lu;
    // Both errors draw the cards from an empty map first, then the bare `throw` passes the
    // original exception on to the caller. The signal and the subtitle below are reached only
    // after a successful read.
    try {
        lu = ae::administration(*client, cache);
    } catch (const HorsLigne&) {
        _dessiner({});
        throw;
    } catch (const ErreurApi&) {
        _dessiner({});
        throw;
    }
    const auto& [etat, provenance] = lu;
    Q_EMIT reseau(provenance.en_ligne(), provenance.libelle());
    const std::optional<ae::Annee> annee = active(etat);
    preciser(sous_titre(etat, annee));
    _dessiner(chiffres(etat, annee));
}

void EcranAdministration::_dessiner(const Chiffres& figures) {
    // `value` gives an empty text for a code absent from the map, as for "configuration" or
    // "profil", which `chiffres` never fills.
    cartes = poser_les_portes(grille, ENTREES(), ouvrables, PAR_RANGEE,
                              [&](const Porte& p) { return _carte(p.code, p.titre, p.phrase, figures.value(p.code)); });
}

widgets::Carte* EcranAdministration::_carte(const QString& code, const QString& titre, const QString& phrase,
                                            const QString& chiffre) {
    // `code` is captured by copy because the card's action can run long after this call and its
    // reference parameter are gone.
    return carte_porte(titre, phrase, chiffre, [this, code] { Q_EMIT ouvrir_entree(code); });
}

}  // namespace ui::etablissement
