// The teacher import engine: the subjects of a line, its contract rules, the classes cell read
// into posts and checked against the programme, the earlier lines and the mirror's posts, the
// teacher's body and the assignment writes that follow it.
#include "regles/importation/importation_personnel.h"

#include "regles/importation/importation_personnel_interne.h"
#include "socle/valeurs.h"

#include <QUuid>

namespace importation {

namespace {

using namespace personnel_interne;

// Reads a teacher's line into subjects and posts, a post being a class with a subject or with
// none, and turns the posts into assignment requests. `preparer` loads the subjects, the programme
// of each level and the assignments of the mirror; `juger` then resolves the subjects, recognises
// the person and calls `affectations`, in that order, because the checks on posts depend on who
// the teacher is. The results travel in `ligne.plan`: `corps` takes the subjects from it and
// `apres` the posts. `pris_ici_` remembers the posts claimed by earlier lines, so the lines are
// judged in file order after one `preparer`.
QString tenu(const QString& enseignant, const QString& classe, const QString& matiere) {
    return enseignant + QChar(0x1f) + classe + QChar(0x1f) + matiere;
}

// Rows are compared by this text and not as whole objects, so two copies of one record count as
// the same.
QString id_de(const Json& ligne) { return _cle_id(valeurs::champ(ligne, "id")); }

}  // namespace

const Descripteur& MoteurEnseignants::DESCRIPTEUR() {
    // Built in a lambda because the column restriction has to be added before the descriptor
    // becomes constant.
    static const Descripteur D = [] {
        Descripteur d = descripteur_de<MoteurEnseignants>(tableur::ENSEIGNANTS(), u("enseignants"),
                                                          {u("direction"), u("compta_resultats")});
        d.colonnes_restreintes = {{u("affectations"), {u("scolarite")}}};
        return d;
    }();
    return D;
}

MoteurEnseignants::MoteurEnseignants(Connu& connu_, const QString& annee_, const Droits& droits, const Json& options_)
    : MoteurPersonnes(DESCRIPTEUR(), connu_, annee_, droits, options_) {}

void MoteurEnseignants::preparer() {
    MoteurPersonnes::preparer();
    matieres_.clear();
    // Names and codes share one ordered map, whose sorting lets `matiere` search by prefix.
    // `emplace` does not replace, so when two subjects claim a key the first one listed keeps it.
    for (const Json& m : connu.lister(u("matieres"), false)) {
        for (const char* cle : {"nom", "code"}) {
            const QString k = plie(valeurs::texte_ou_vide(m, cle));
            if (!k.isEmpty()) matieres_.emplace(k, m);
        }
    }
    programme_.clear();
    // Pairs go level first, subject second; the lookup in `affectations` must use the same order.
    for (const Json& mn : connu.lister(u("matieres-niveau"), false))
        programme_.insert({_cle_id(valeurs::champ(mn, "niveau")), _cle_id(valeurs::champ(mn, "matiere"))});
    postes_pris_.clear();
    postes_tenus_.clear();
    for (const Json& a : connu.lister(u("affectations-enseignant"))) {
        const QString classe = _cle_id(valeurs::champ(a, "classe"));
        const QString matiere = _cle_id(valeurs::champ(a, "matiere"));
        postes_tenus_.insert(tenu(_cle_id(valeurs::champ(a, "enseignant")), classe, matiere));
        // An assignment without a subject is remembered as held by its teacher but does not occupy
        // the class, so another teacher may still be given it.
        if (!matiere.isEmpty()) postes_pris_.insert({classe, matiere}, valeurs::texte_de(a, "enseignant_nom"));
    }
    pris_ici_.clear();
}

// Tries the exact key, then the key without its final s, then that shortened key as a prefix. The
// exact try comes first so that a subject whose own name ends in s is found as it stands.
std::optional<Json> MoteurEnseignants::matiere(LigneLue& ligne, const QString& nom) {
    const QString cle_nom = plie(nom);
    if (const auto it = matieres_.find(cle_nom); it != matieres_.end()) return it->second;
    QString debut = cle_nom;
    while (debut.endsWith(u's')) debut.chop(1);
    if (const auto it = matieres_.find(debut); it != matieres_.end()) return it->second;
    // Below 4 letters a prefix would catch too much. The key "maths" becomes "math", 4 letters,
    // and finds "mathematiques"; "phy" is too short and is refused unless it is itself a name or a
    // code.
    if (debut.size() >= 4) {
        std::optional<Json> seule;
        bool plusieurs = false;
        for (auto it = matieres_.lower_bound(debut); it != matieres_.end() && it->first.startsWith(debut); ++it) {
            // The name and the code of one subject may both start this way, so identifiers are
            // compared, not keys. With "physi", the keys "physique" and "physique chimie" of two
            // subjects leave the choice open, and the word is refused.
            if (!seule)
                seule = it->second;
            else if (id_de(*seule) != id_de(it->second))
                plusieurs = true;
        }
        if (seule && !plusieurs) return seule;
    }
    ligne.erreur(u("La matière « ") + nom + u(" » n'existe pas sur ce poste."));
    return std::nullopt;
}

void MoteurEnseignants::juger(LigneLue& ligne) {
    exiger(ligne, {u("nom"), u("prenom"), u("type_contrat")});
    const QString type = _texte_lu(ligne, u("type_contrat"));
    // An absent amount and a zero are treated alike. A cell listed in `refusees` was already
    // turned down when read, so it does not get a second message here.
    if (type == u("salarie") && entier_lu(ligne, u("salaire_mensuel")).value_or(0) == 0 &&
        !ligne.refusees.contains(u("salaire_mensuel")))
        ligne.erreur(u("Salaire mensuel : un salarié doit avoir un salaire mensuel."));
    if (type == u("horaire") && entier_lu(ligne, u("taux_horaire")).value_or(0) == 0 &&
        !ligne.refusees.contains(u("taux_horaire")))
        ligne.erreur(u("Taux horaire : un vacataire doit avoir un taux horaire."));
    contrat(ligne);
    numero(ligne);
    std::vector<Json> trouvees;
    // The subjects are kept twice: `liste` goes into the plan for `corps`, `trouvees` serves
    // `affectations` for the classes given without a subject.
    Json liste = Json::array();
    for (const QString& nom : liste_lue(ligne, u("matieres"))) {
        if (std::optional<Json> m = matiere(ligne, nom)) {
            liste.push_back(*m);
            trouvees.push_back(std::move(*m));
        }
    }
    ligne.plan["matieres"] = std::move(liste);
    // Has to come before `affectations`, which reads `cible` and `probable` to tell whether the
    // teacher is surely someone the mirror holds.
    if (ligne.statut != ERREUR) reconnaitre(ligne);
    const bool sur = ligne.statut == DOUBLON && !ligne.probable;
    // Empty unless the match is certain; a teacher who only probably matches must not inherit the
    // posts of the homonym.
    const QString moi = sur && ligne.cible ? id_de(*ligne.cible) : QString();
    Json postes = Json::array();
    for (auto& [classe, matiere_] : affectations(ligne, trouvees)) {
        // A post this same teacher already holds is not posted again.
        if (!moi.isEmpty() && postes_tenus_.contains(tenu(moi, id_de(classe), id_de(matiere_)))) continue;
        postes.push_back(Json::array({std::move(classe), std::move(matiere_)}));
    }
    // Read before the array is moved into the plan, which would leave `postes` without its
    // content.
    const bool a_des_postes = !postes.empty();
    ligne.plan["affectations"] = std::move(postes);
    // For a teacher surely known, the new posts decide the action. One who holds a subject in
    // class A and whose cell gives it for A and B has one post left, B, and is updated; with A
    // alone nothing is left and the line is ignored. The status is read again because
    // `affectations` may have noted errors since.
    if (ligne.statut == DOUBLON && !ligne.probable) ligne.action = a_des_postes ? METTRE_A_JOUR : IGNORER;
}

// Works in two passes: the cell is first expanded into pairs, then the pairs that have a subject
// are checked. A refused pair stays in the result; the error noted on the line is what reports it.
std::vector<std::pair<Json, Json>> MoteurEnseignants::affectations(LigneLue& ligne,
                                                                   const std::vector<Json>& matieres_trouvees) {
    std::vector<std::pair<Json, Json>> paires;
    const QString brut = _texte_lu(ligne, u("affectations"));
    if (brut.trimmed().isEmpty()) return paires;
    // Classes are looked up within a school year, so without one no name in the cell can be
    // resolved.
    if (annee.isEmpty()) {
        ligne.erreur(u("Classes : aucune année scolaire choisie pour les affecter."));
        return paires;
    }
    QString cellule = brut;
    cellule.replace(u'|', u';');
    for (QString segment : cellule.split(u';')) {
        segment = segment.trimmed();
        if (segment.isEmpty()) continue;
        QStringList noms_classes;
        QStringList noms_matieres;
        // Two spellings are read. "A: Maths, Physique" and "A (Maths, Physique)" give one class
        // and its own subjects, while "A, B" without colon or parenthesis gives two classes and no
        // subject. A comma therefore separates subjects in the first form and classes in the
        // second.
        if (segment.contains(u':') || segment.contains(u'(')) {
            segment.replace(u'(', u':');
            const qsizetype deux_points = segment.indexOf(u':');
            noms_classes << segment.left(deux_points).trimmed();
            QString suite = segment.mid(deux_points + 1);
            suite.remove(u')');
            noms_matieres = tableur::liste(tableur::Valeur(suite));
        } else {
            for (const QString& nom : segment.split(u',')) {
                if (!nom.trimmed().isEmpty()) noms_classes << nom.trimmed();
            }
        }
        for (const QString& nom_classe : noms_classes) {
            Trouvaille trouvee = trouver_classe(nom_classe, annee);
            if (!trouvee.first) {
                ligne.erreur(u("Classes : ") + _minuscule(trouvee.second));
                continue;
            }
            // Subjects written beside the class win over those of the line; with neither, one null
            // subject stands for the class alone. A line with 2 subjects and the cell "A, B" gives
            // 4 posts.
            std::vector<Json> cibles;
            if (!noms_matieres.isEmpty()) {
                for (const QString& nom_matiere : noms_matieres) {
                    std::optional<Json> m = matiere(ligne, nom_matiere);
                    cibles.push_back(m ? std::move(*m) : Json());
                }
            } else if (!matieres_trouvees.empty()) {
                // Copied, not moved, because the next class needs the same list while the loop
                // below moves out of `cibles`.
                cibles = matieres_trouvees;
            } else {
                cibles.emplace_back();
            }
            for (Json& cible : cibles) {
                // A null here is a named subject that `matiere` did not find and has already
                // reported. When no subject was named, null is a real post and is kept.
                if (!noms_matieres.isEmpty() && cible.is_null()) continue;
                paires.emplace_back(*trouvee.first, std::move(cible));
            }
        }
    }
    const QString moi = ligne.probable || !ligne.cible ? QString() : id_de(*ligne.cible);
    for (const auto& [classe, m] : paires) {
        // A post without a subject has no programme to respect and excludes nobody, as in
        // `preparer`.
        if (m.is_null()) continue;
        const Poste cle_poste{id_de(classe), id_de(m)};
        const QString nom_classe = valeurs::texte_de(classe, "nom");
        const QString nom_matiere = valeurs::texte_de(m, "nom");
        if (!programme_.contains({_cle_id(valeurs::champ(classe, "niveau")), cle_poste.second})) {
            const QString niveau = valeurs::texte_ou_vide(classe, "niveau_nom");
            ligne.erreur(nom_classe + u(" : « ") + nom_matiere + u(" » n'est pas au programme de ") +
                         (niveau.isEmpty() ? u("ce niveau") : niveau) + u("."));
        } else if (const auto ici = pris_ici_.constFind(cle_poste); ici != pris_ici_.constEnd()) {
            ligne.erreur(u("« ") + nom_matiere + u(" » en ") + nom_classe + u(" est déjà confiée ligne ") +
                         QString::number(*ici) + u("."));
        } else if (moi.isEmpty()) {
            const auto pris = postes_pris_.constFind(cle_poste);
            if (pris != postes_pris_.constEnd() && *pris != ligne.libelle)
                ligne.erreur(nom_classe + u(" : « ") + nom_matiere + u(" » est déjà confiée à ") + *pris +
                             u(" dans cette classe."));
        }
        pris_ici_.insert(cle_poste, ligne.numero);
    }
    return paires;
}

// Amounts that were not read stay null, and a creation drops them. The subjects come from the
// plan, so `juger` must have run; a default `fonction` is taken out of an update by `ecritures`
// when that cell is empty.
Json MoteurEnseignants::corps(const LigneLue& ligne) const {
    Json c = corps_commun(ligne);
    const auto nombre = [&](const char* cle) {
        const std::optional<long long> n = entier_lu(ligne, u(cle));
        return n ? Json(*n) : Json();
    };
    const QString fonction = _texte_lu(ligne, u("fonction"));
    c["type_contrat"] = json::utf8(_texte_lu(ligne, u("type_contrat")));
    c["salaire_mensuel"] = nombre("salaire_mensuel");
    c["taux_horaire"] = nombre("taux_horaire");
    c["diplome"] = json::utf8(_texte_lu(ligne, u("diplome")));
    c["fonction"] = json::utf8(fonction.isEmpty() ? u("Enseignant") : fonction);
    Json specialites = Json::array();
    for (const Json& m : valeurs::champ(ligne.plan, "matieres")) specialites.push_back(json::utf8(id_de(m)));
    c["specialites"] = std::move(specialites);
    return c;
}

// Runs after the person's own write is built and receives that person's identifier in `objet`,
// whether newly drawn or already in the mirror.
QList<Ecriture> MoteurEnseignants::apres(LigneLue& ligne, const QString& objet) {
    QList<Ecriture> gestes;
    const Json& postes = valeurs::champ(ligne.plan, "affectations");
    if (!postes.is_array()) return gestes;
    // A line run again keeps the identifiers its assignments drew.
    Json objets = valeurs::champ(ligne.plan, "objets_affectations");
    if (!objets.is_array()) objets = Json::array();
    for (std::size_t k = 0; k < postes.size(); ++k) {
        const Json& classe = postes[k].at(0);
        const Json& m = postes[k].at(1);
        // Identifiers pair with posts by position, so the order of the posts in the plan matters.
        // With 2 identifiers kept and 3 posts, the third alone draws a new one.
        if (k >= objets.size()) objets.push_back(json::utf8(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        Ecriture e;
        e.ressource = u("affectations-enseignant");
        e.methode = u("POST");
        e.corps["enseignant"] = json::utf8(objet);
        e.corps["classe"] = json::utf8(id_de(classe));
        // The key is left out, not sent as null, when the post is the class alone.
        if (!m.is_null()) e.corps["matiere"] = json::utf8(id_de(m));
        e.objet = valeurs::texte_ou_vide(objets[k]);
        e.libelle = u("Affectations : ") + ligne.libelle + u(" — ") + valeurs::texte_de(classe, "nom");
        e.affichage["enseignant_nom"] = json::utf8(ligne.libelle);
        e.affichage["classe_nom"] = valeurs::champ(classe, "nom");
        e.affichage["matiere_nom"] = m.is_null() ? Json() : valeurs::champ(m, "nom");
        gestes << e;
    }
    // Put back into the plan so that a second run finds the same identifiers; without this, the
    // assignments would be created again under new ones.
    ligne.plan["objets_affectations"] = std::move(objets);
    return gestes;
}

}  // namespace importation
