// The past-years engine: the year of a line (an archive year), the average on the class's scale,
// the pupil known from the mirror or from an earlier line, and the enrolment written for the year.
#include "regles/importation/importation_historique.h"
#include "regles/inscriptions.h"
#include "regles/tableur/tableur_cles.h"
#include "socle/litteral.h"

#include "socle/json.h"
#include "socle/valeurs.h"

#include <QUuid>

namespace importation {

namespace {

using litteral::u;

// ("m", matricule) when the line gives one, else ("i", surname, first name, birth date).
QString cle_eleve(const LigneLue& ligne) {
    // The "m" and "i" prefixes keep the two kinds of key from ever meeting. The matricule is put
    // in upper case, so "m-12" and "M-12" are one pupil; without a birth date, the last part of an
    // "i" key is empty.
    const QString matricule = _texte_lu(ligne, u("matricule")).toUpper();
    if (!matricule.isEmpty()) return u("m\x1f") + matricule;
    const std::optional<QDate> date = _date_lue(ligne, u("date_naissance"));
    return u("i\x1f") + tableur::cle(tableur::Valeur(_texte_lu(ligne, u("nom")))) + u("\x1f") +
           tableur::cle(tableur::Valeur(_texte_lu(ligne, u("prenom")))) + u("\x1f") +
           (date ? date->toString(Qt::ISODate) : QString());
}

}  // namespace

const Descripteur& MoteurHistorique::DESCRIPTEUR() {
    static const Descripteur D = descripteur_de<MoteurHistorique>(tableur::HISTORIQUE(), u("eleves"), {u("scolarite")});
    return D;
}

MoteurHistorique::MoteurHistorique(Connu& connu_, const QString& annee_, const Droits& droits, const Json& options_)
    : MoteurEtudiants(DESCRIPTEUR(), connu_, annee_, droits, options_) {}

QSet<QString> MoteurHistorique::fournies() const {
    // With a fixed year, annee_passee takes the import's year and does not read the column, so the
    // file need not have one.
    if (valeurs::champ(options, "annee_fixe") == Json(true)) return {u("annee")};
    return {};
}

void MoteurHistorique::preparer() {
    MoteurEtudiants::preparer();
    par_eleve_annee_.clear();
    eleve_des_lignes_.clear();
}

// An empty return means that the reason is already noted as an error on the line, which is why
// juger simply stops on it.
QString MoteurHistorique::annee_passee(LigneLue& ligne) {
    std::optional<Json> an;
    if (valeurs::champ(options, "annee_fixe") == Json(true)) {
        an = connu.annee(annee);
    } else {
        Trouvaille trouvee = trouver_annee(tableur::Valeur(_texte_lu(ligne, u("annee"))));
        if (!trouvee.second.isEmpty()) {
            ligne.erreur(trouvee.second);
            return {};
        }
        an = std::move(trouvee.first);
    }
    if (!annee_d_archive(an, connu.annees())) {
        ligne.erreur((an ? valeurs::texte_de(*an, "libelle") : u("Cette année")) +
                     u(" n'est pas une année passée : ses élèves s'importent avec l'import « Élèves »."));
        return {};
    }
    return _cle_id(valeurs::champ(*an, "id"));
}

std::optional<Decimal> MoteurHistorique::moyenne(LigneLue& ligne, const Json& classe) {
    const auto lue = ligne.donnees.value(u("moyenne"));
    const tableur::Note* note = lue ? std::get_if<tableur::Note>(&*lue) : nullptr;
    if (!note || !note->first) return std::nullopt;
    Decimal m = *note->first;
    // Marks are out of 20 unless the class gives a readable scale other than zero.
    Decimal sur(20);
    if (const auto lu = Decimal::lire(valeurs::texte(valeurs::champ(classe, "note_sur"))); lu && !lu->est_zero())
        sur = *lu;
    const QString nom = valeurs::texte_de(classe, "nom");
    // Conversion takes place only when the cell carries its own scale and it differs from the
    // class's: 7/10 in a class marked out of 20 becomes 7 × 20 / 10 = 14, with a warning. A scale
    // of zero is ignored, which also avoids dividing by it.
    if (note->second && !note->second->est_zero() && *note->second != sur) {
        const Decimal converti = Decimal::diviser(m * sur, *note->second, 2);
        ligne.avertir(u("Moyenne ") + m.texte() + u("/") + note->second->texte() + u(" convertie en ") +
                      converti.texte() + u("/") + sur.texte() + u(", le barème de ") + nom + u("."));
        m = converti;
    }
    // The range is tested after conversion, on the class's scale: 12/10 becomes 24 out of 20 and
    // is refused, while both 0 and 20 pass.
    if (m.est_negatif() || m > sur)
        ligne.erreur(u("Moyenne ") + m.texte() + u(" hors barème : ") + nom + u(" est notée sur ") + sur.texte() +
                     u("."));
    return m;
}

// This replaces the pupil engine's judgement rather than extending it. A pupil may stand on
// several lines, one per year, so the repetition refused is that of a pupil within one year, and a
// pupil known to the mirror is not in himself a duplicate.
void MoteurHistorique::juger(LigneLue& ligne) {
    const QString an = annee_passee(ligne);
    if (an.isEmpty()) return;
    exiger(ligne, {u("nom"), u("prenom"), u("sexe")});
    std::optional<Json> classe = classe_de(ligne, an);
    std::optional<Decimal> m;
    if (classe) m = moyenne(ligne, *classe);
    const QString resultat = _texte_lu(ligne, u("resultat"));
    // The average is computed before this line because the class is moved into the plan here and
    // must not be read from the variable afterwards.
    ligne.plan["classe"] = classe ? std::move(*classe) : Json();
    ligne.plan["annee"] = json::utf8(an);
    ligne.plan["resultat"] = resultat.isEmpty() ? Json() : Json(json::utf8(resultat));
    ligne.plan["moyenne"] = m ? Json(json::utf8(m->texte())) : Json();
    // A line in error stops before the two maps are filled, so it neither blocks a corrected
    // repetition nor serves as the pupil's first line.
    if (ligne.statut == ERREUR) return;

    const QString cle = cle_eleve(ligne);
    if (const auto vu = par_eleve_annee_.find({cle, an}); vu != par_eleve_annee_.end()) {
        ligne.erreur(ligne.libelle + u(" figure déjà en ") + libelle_annee(an) + u(", ligne ") +
                     QString::number(vu->second) + u("."));
        return;
    }
    par_eleve_annee_.emplace(std::pair{cle, an}, ligne.numero);
    // Later lines reuse what the first one found. If it found a mirror pupil, his enrolments are
    // checked for this year; if not, the plan keeps the first line's number, from which ecritures
    // takes the new pupil's identifier.
    if (const auto premiere = eleve_des_lignes_.find(cle); premiere != eleve_des_lignes_.end()) {
        if (premiere->second.second)
            juger_l_inscription(ligne, *premiere->second.second, an);
        else
            ligne.plan["eleve_de_la_ligne"] = premiere->second.first;
        return;
    }
    // One pupil stands on several lines here: the repetitions are this engine's own business.
    vus_matricule.clear();
    // Only the memory of earlier lines is emptied; the mirror's indexes remain, so reconnaitre
    // still finds a pupil already known.
    vus_identite.clear();
    reconnaitre(ligne);
    std::optional<Json> eleve;
    if (ligne.statut == DOUBLON && ligne.cible) {
        eleve = *ligne.cible;
        if (ligne.probable)
            ligne.avertir(u("Reconnu(e) par son nom et sa date de naissance : ") + decrire(*eleve) + u("."));
        // Finding the pupil in the mirror is expected here, so the line returns to CREER, for an
        // enrolment this time. Its target is copied into eleve before being reset.
        ligne.statut = CREER;
        ligne.probable = false;
        ligne.doublon.clear();
        ligne.cible.reset();
    } else if (ligne.statut == DOUBLON) {
        ligne.statut = CREER;
        ligne.probable = false;
        ligne.doublon.clear();
        ligne.cible_ligne.reset();
    }
    eleve_des_lignes_.emplace(cle, std::pair{ligne.numero, eleve});
    if (eleve) juger_l_inscription(ligne, *eleve, an);
}

void MoteurHistorique::juger_l_inscription(LigneLue& ligne, const Json& eleve, const QString& an) {
    // The pupil placed in the plan is what makes ecritures write an enrolment instead of creating
    // a pupil.
    ligne.plan["eleve"] = eleve;
    const auto liste = inscriptions.constFind(_cle_id(valeurs::champ(eleve, "id")));
    if (liste == inscriptions.constEnd()) return;
    for (const Json* inscription : *liste) {
        if (_cle_id(valeurs::champ(*inscription, "annee_scolaire")) != an) continue;
        // A cancelled enrolment leaves the pupil's place free: the line enrols him again.
        if (!inscriptions::tient_sa_place(*inscription)) continue;
        // Only now is the line a duplicate: the pupil already holds a place in that very year. The
        // enrolment is kept in the plan so that an update can address it.
        ligne.statut = DOUBLON;
        ligne.cible = eleve;
        ligne.plan["inscription"] = *inscription;
        ligne.doublon = inscriptions::deja_inscrit(valeurs::texte_de(eleve, "nom_complet"), libelle_annee(an),
                                                   valeurs::texte_de(*inscription, "classe_nom"));
        return;
    }
}

QList<Ecriture> MoteurHistorique::ecritures(LigneLue& ligne, const QString& action) {
    // Copies: the plan grows below.
    const Json classe = valeurs::champ(ligne.plan, "classe");
    QString eleve_id = _cle_id(valeurs::champ(valeurs::champ(ligne.plan, "eleve"), "id"));
    if (const Json& premiere = valeurs::champ(ligne.plan, "eleve_de_la_ligne"); !premiere.is_null()) {
        eleve_id.clear();
        const auto numero = valeurs::entier(premiere);
        if (ligne.lignes && numero) {
            if (const auto it = ligne.lignes->constFind(static_cast<int>(*numero)); it != ligne.lignes->constEnd())
                eleve_id = _cle_id(valeurs::champ((*it)->plan, "identifiant"));
        }
        // The pupil's first line has no identifier in its plan, so there is nobody to enrol and
        // nothing is written. The first line must therefore have drawn its identifier before the
        // later ones build their writes.
        if (eleve_id.isEmpty()) return {};
    }
    const Json resultat = valeurs::champ(ligne.plan, "resultat");
    const Json moyenne_ = valeurs::champ(ligne.plan, "moyenne");
    // For a pupil not known yet, the inherited creation carries the class, the year, the result
    // and the average in one body. The action is forced to CREER because there is no row to
    // update.
    if (eleve_id.isEmpty()) return MoteurEtudiants::ecritures(ligne, CREER);
    ligne.plan["identifiant"] = json::utf8(eleve_id);

    const QString an = valeurs::texte_ou_vide(ligne.plan, "annee");
    Ecriture e;
    e.ressource = u("inscriptions");
    e.libelle = u("Inscriptions : ") + ligne.libelle + u(" — ") + libelle_annee(an);
    e.affichage = Json{{"eleve_nom", json::utf8(ligne.libelle)},
                       {"classe_nom", json::utf8(valeurs::texte_de(classe, "nom"))},
                       {"annee_scolaire", json::utf8(an)},
                       {"statut_libelle", "Validée"}};
    const QString id_classe = _cle_id(valeurs::champ(classe, "id"));
    const Json inscription = valeurs::champ(ligne.plan, "inscription");
    if (action == METTRE_A_JOUR && inscription.is_object()) {
        e.methode = u("PATCH");
        e.objet = _cle_id(valeurs::champ(inscription, "id"));
        // An update is limited to the class, the result and the average; the status and the
        // amounts of the existing enrolment are not sent.
        e.corps = _sans_vides(
            Json{{"classe", json::utf8(id_classe)}, {"resultat", resultat}, {"moyenne_annuelle", moyenne_}});
        return {e};
    }
    e.methode = u("POST");
    // A line run again keeps the identifier its enrolment drew.
    e.objet = _cle_id(valeurs::champ(ligne.plan, "objet_inscription"));
    // The identifier is drawn once and stored in the plan, so that building the write again
    // addresses the same enrolment instead of a second one.
    if (e.objet.isEmpty()) {
        e.objet = QUuid::createUuid().toString(QUuid::WithoutBraces);
        ligne.plan["objet_inscription"] = json::utf8(e.objet);
    }
    Json corps = Json{{"eleve", json::utf8(eleve_id)},
                      {"classe", json::utf8(id_classe)},
                      {"statut", "validee"},
                      {"frais_inscription", 0},
                      {"montant_scolarite", 0}};
    // A result or an average the file does not give is left out of the body rather than sent as
    // null.
    if (!resultat.is_null()) corps["resultat"] = resultat;
    if (!moyenne_.is_null()) corps["moyenne_annuelle"] = moyenne_;
    e.corps = std::move(corps);
    return {e};
}

}  // namespace importation
