// The staff rules shared by teachers and other staff (indexes of the people the mirror holds, the
// recognition of a line, the contract rule, the common body and the writes of a line), and the
// other-staff engine.
#include "regles/importation/importation_personnel.h"

#include "regles/importation/importation_parents.h"

#include "regles/importation/importation_personnel_interne.h"
#include "regles/tableur/tableur_telephones.h"
#include "socle/valeurs.h"

namespace importation {

namespace {

using namespace personnel_interne;

// Decides whether a staff line describes someone already known, then turns the judged line into
// the requests that create or update that person. `preparer` builds the indexes that `reconnaitre`
// reads, so it runs before the first line; the indexes hold pointers into the rows `connu` keeps.
// Each line leaves its contacts and name behind for the lines below it, so the lines have to be
// judged in file order. What `juger` stores in `ligne.plan`, such as the post, is what `corps`
// reads when `ecritures` builds the request, so judging comes before writing.
Json texte_json(const QString& texte) { return json::utf8(texte); }

// A line without a date gives null, not an empty text; a creation then drops the key in
// `ecritures`.
Json date_json(const LigneLue& ligne, const char* cle) {
    const std::optional<QDate> date = _date_lue(ligne, u(cle));
    return date ? Json(json::utf8(date->toString(Qt::ISODate))) : Json();
}

}  // namespace

// ---- Shared staff rules ----

void MoteurPersonnes::preparer() {
    // Emptied first so that a second preparation does not mix pointers from an earlier listing
    // with the new rows.
    par_telephone.clear();
    par_email.clear();
    par_nom.clear();
    pays_ = connu.pays_de_l_ecole(annee);
    for (const Json& personne : connu.lister(descripteur().ressource, false)) {
        const QString telephone = _numero(valeurs::texte_ou_vide(personne, "telephone"));
        // Rows gather under a key in listing order, so `back()` is the latest one, which
        // `reconnaitre` counts on. Without the test on the key, all the people who have no number
        // would meet under "".
        if (!telephone.isEmpty()) par_telephone[telephone].push_back(&personne);
        const QString email = valeurs::texte_ou_vide(personne, "email").toLower();
        // Inserting replaces, so of two rows with one e-mail the later is kept. The address is
        // lowered here and again in `reconnaitre`; both sides must fold it the same way or no
        // e-mail would match.
        if (!email.isEmpty()) par_email.insert(email, &personne);
        par_nom[plie(valeurs::texte_ou_vide(personne, "nom_complet"))].push_back(&personne);
    }
    vus_telephone.clear();
    vus_email.clear();
    vus_nom.clear();
}

// Goes from the strongest evidence to the weakest and stops at the first answer: a contact met
// higher up in the file, a contact in the mirror, a number that ends alike, then the name. A line
// that passes all of them keeps the status it came with.
void MoteurPersonnes::reconnaitre(LigneLue& ligne) {
    const QString telephone = _texte_lu(ligne, u("telephone"));
    const QString cle_telephone = _numero(telephone);
    const QString email = _texte_lu(ligne, u("email")).toLower();

    // The same contact higher up in the file: a telephone only when surely the same number.
    std::optional<std::pair<int, QString>> deja;
    if (const auto vu = vus_telephone.constFind(cle_telephone);
        !cle_telephone.isEmpty() && vu != vus_telephone.constEnd()) {
        // Sharing a key proves little: 11 22334455 and 99 22334455 both have the key 22334455, so
        // the whole numbers are compared before the line is refused.
        for (const auto& [numero, autre] : *vu) {
            if (meme_numero(telephone, autre, pays_)) {
                deja = {numero, u("téléphone")};
                break;
            }
        }
    }
    if (const auto vu = vus_email.constFind(email); !deja && !email.isEmpty() && vu != vus_email.constEnd())
        deja = {*vu, u("e-mail")};
    if (deja) {
        ligne.erreur(ligne.libelle + u(" figure déjà ligne ") + QString::number(deja->first) + u(" (même ") +
                     deja->second + u(")."));
        return;
    }
    // Recorded after the refusal above, so a third line with the same contact is still sent back
    // to the first one. The number is kept as read because `meme_numero` needs more than the 8
    // digits of the key.
    if (!cle_telephone.isEmpty()) vus_telephone[cle_telephone].push_back({ligne.numero, telephone});
    if (!email.isEmpty()) vus_email.insert(email, ligne.numero);

    // The same person in the mirror: the last row surely holding the number, then the e-mail's.
    const Json* personne = nullptr;
    const Json* proche = nullptr;
    if (const auto it = par_telephone.constFind(cle_telephone);
        !cle_telephone.isEmpty() && it != par_telephone.constEnd()) {
        // Walked backwards so that the latest row wins when several surely hold this number, as
        // the later row does for an e-mail.
        for (auto r = it->rbegin(); r != it->rend() && !personne; ++r) {
            if (meme_numero(telephone, valeurs::texte_ou_vide(**r, "telephone"), pays_)) personne = *r;
        }
        // Kept aside and not concluded yet: a certain match, by number or by e-mail, takes
        // precedence over this doubt.
        if (numero_douteux(telephone, valeurs::texte_ou_vide(*it->back(), "telephone"), pays_)) proche = it->back();
    }
    if (const auto it = par_email.constFind(email); !personne && !email.isEmpty() && it != par_email.constEnd())
        personne = *it;
    if (personne) {
        ligne.statut = DOUBLON;
        // `cible` with `probable` false marks a certain match; the teacher engine relies on that
        // pair to know whose posts to compare.
        ligne.cible = *personne;
        ligne.probable = false;
        ligne.doublon =
            valeurs::texte_ou_vide(*personne, "nom_complet") + u(" est déjà enregistré(e) (même téléphone ou e-mail).");
        return;
    }
    if (proche) {
        // A number that only ends alike may be another person's in a longer numbering plan.
        _doublon_au_telephone_proche(ligne, *proche);
        return;
    }

    const QString nom = plie(ligne.libelle);
    if (const auto vu = vus_nom.constFind(nom); vu != vus_nom.constEnd()) {
        ligne.statut = DOUBLON;
        ligne.probable = true;
        ligne.cible_ligne = *vu;
        ligne.doublon = u("Doublon probable : même nom que la ligne ") + QString::number(*vu) + u(".");
        return;
    }
    vus_nom.insert(nom, ligne.numero);
    // Same name but no common contact, as the contact checks above found nothing: two people may
    // share a name, hence probable. The first row listed stands for the homonyms.
    if (const auto homonymes = par_nom.constFind(nom); homonymes != par_nom.constEnd() && !homonymes->empty()) {
        const Json& premier = *homonymes->front();
        ligne.statut = DOUBLON;
        ligne.cible = premier;
        ligne.probable = true;
        ligne.doublon = u("Doublon probable : ") + valeurs::texte_ou_vide(premier, "nom_complet") +
                        u(" est déjà enregistré(e), avec un autre téléphone ou e-mail.");
    }
}

// An empty duration is not a CDD and passes here; `corps_commun` then writes it as "cdi".
void MoteurPersonnes::contrat(LigneLue& ligne) const {
    if (_texte_lu(ligne, u("duree_contrat")) == u("cdd") && !_date_lue(ligne, u("date_fin_contrat")))
        ligne.erreur(u("Fin du contrat : un CDD exige une date de fin."));
}

void MoteurPersonnes::numero(LigneLue& ligne) {
    if (const QString faux =
            tableur::numero_non_valable(u("Téléphone"), _texte_lu(ligne, u("telephone")), connu.pays_de_l_ecole(annee));
        !faux.isEmpty())
        ligne.erreur(faux + u(" Corrigez-le ou videz la cellule."));
}

// Texts go in as read, except the telephone, which `telephone_range` rewrites for the school's
// country. A date that is missing becomes null, and the "cdi" default is meant for a creation,
// since `ecritures` takes it out of an update when the cell is empty.
Json MoteurPersonnes::corps_commun(const LigneLue& ligne) const {
    const auto t = [&](const char* cle) { return texte_json(_texte_lu(ligne, u(cle))); };
    const QString duree = _texte_lu(ligne, u("duree_contrat"));
    Json c = Json::object();
    c["prenom"] = t("prenom");
    c["nom"] = t("nom");
    c["email"] = t("email");
    c["telephone"] =
        texte_json(tableur::telephone_range(_texte_lu(ligne, u("telephone")), connu.pays_de_l_ecole(annee)));
    c["date_debut_contrat"] = date_json(ligne, "date_debut_contrat");
    c["duree_contrat"] = texte_json(duree.isEmpty() ? u("cdi") : duree);
    c["date_fin_contrat"] = date_json(ligne, "date_fin_contrat");
    c["numero_inps"] = t("numero_inps");
    c["numero_wave"] = t("numero_wave");
    return c;
}

QList<Ecriture> MoteurPersonnes::apres(LigneLue&, const QString&) { return {}; }

// Builds the whole body in both cases, then trims it: an update loses the keys of its empty cells,
// a creation its nulls.
QList<Ecriture> MoteurPersonnes::ecritures(LigneLue& ligne, const QString& action) {
    Json c = corps(ligne);
    Ecriture e;
    e.ressource = descripteur().ressource;
    e.libelle = type_import().titre + u(" : ") + ligne.libelle;
    QString objet;
    if (action == METTRE_A_JOUR) {
        objet = identifiant_de(ligne);
        // With no identifier there is no record to address, so neither the update nor the writes
        // of `apres` are produced.
        if (objet.isEmpty()) return {};
        ligne.plan["identifiant"] = json::utf8(objet);
        // A key fed by a column whose cell is empty stays out, a creation's default with it.
        for (const tableur::Colonne& colonne : type_import().colonnes) {
            const auto it = ligne.donnees.constFind(colonne.cle);
            // Example: the `duree_contrat` cell is empty and the person has a CDD. The body says
            // "cdi" by default, and sending it would change the contract, so the key is erased.
            if (it == ligne.donnees.constEnd() || vide(*it)) c.erase(json::utf8(colonne.cle));
        }
        e.methode = u("PATCH");
        e.corps = _sans_vides(c);
    } else {
        // A line run again keeps the identifier it drew, so that nothing is created twice.
        objet = _cle_id(valeurs::champ(ligne.plan, "identifiant"));
        if (objet.isEmpty()) objet = nouvel_identifiant(ligne);
        Json sans_nuls = Json::object();
        for (auto it = c.begin(); it != c.end(); ++it) {
            if (!it.value().is_null()) sans_nuls[it.key()] = it.value();
        }
        e.methode = u("POST");
        e.corps = std::move(sans_nuls);
        e.affichage["nom_complet"] = json::utf8(ligne.libelle);
    }
    e.objet = objet;
    QList<Ecriture> sortie{e};
    // The person's write stays first in the list, because the writes of `apres` name the person by
    // `objet`, who must exist by then.
    sortie << apres(ligne, objet);
    return sortie;
}

// ---- Other staff ----

const Descripteur& MoteurPersonnel::DESCRIPTEUR() {
    static const Descripteur D =
        descripteur_de<MoteurPersonnel>(tableur::PERSONNEL(), u("personnel"), {u("direction")});
    return D;
}

MoteurPersonnel::MoteurPersonnel(Connu& connu_, const QString& annee_, const Droits& droits, const Json& options_)
    : MoteurPersonnes(DESCRIPTEUR(), connu_, annee_, droits, options_) {}

// Two posts whose names fold to one key keep the place of the first and the row of the last. The
// base class is prepared first, as it fills the indexes of people.
void MoteurPersonnel::preparer() {
    MoteurPersonnes::preparer();
    postes_.clear();
    index_postes_.clear();
    for (const Json& poste : connu.lister(u("postes"), false)) {
        const QString cle = plie(valeurs::texte_ou_vide(poste, "nom"));
        if (const auto deja = index_postes_.constFind(cle); deja != index_postes_.constEnd()) {
            postes_[*deja].second = &poste;
            continue;
        }
        // The position is taken before the post is appended, so it is the index the new entry is
        // about to get. A position stays good when the vector grows, where a pointer to the entry
        // would not.
        index_postes_.insert(cle, postes_.size());
        postes_.emplace_back(cle, &poste);
    }
}

// Cell errors are gathered before the person is looked for. A line already in error skips
// `reconnaitre`, so its contacts and name are not remembered and cannot make a later, corrected
// line look like a repeat.
void MoteurPersonnel::juger(LigneLue& ligne) {
    exiger(ligne, {u("nom"), u("prenom"), u("poste"), u("salaire_mensuel")});
    contrat(ligne);
    numero(ligne);
    const QString nom_poste = _texte_lu(ligne, u("poste"));
    Json poste;
    if (!nom_poste.isEmpty()) {
        if (const auto trouve = index_postes_.constFind(plie(nom_poste)); trouve != index_postes_.constEnd()) {
            poste = *postes_[*trouve].second;
        } else {
            // The message lists the known posts so that the user can pick the right spelling; an
            // empty list reads "aucun".
            QStringList connus;
            for (const auto& [k, p] : postes_) connus << valeurs::texte_de(*p, "nom");
            ligne.erreur(u("Le poste « ") + nom_poste + u(" » n'existe pas. Postes connus sur ce poste : ") +
                         (connus.isEmpty() ? u("aucun") : connus.join(u(", "))) + u("."));
        }
    }
    // Stored even when null, so that the plan does not keep a post from an earlier judgement of
    // the line.
    ligne.plan["poste"] = poste;
    if (ligne.statut != ERREUR) reconnaitre(ligne);
}

Json MoteurPersonnel::corps(const LigneLue& ligne) const {
    Json c = corps_commun(ligne);
    // The identifier comes from the plan that `juger` filled, not from the cell, which holds just
    // a name.
    c["poste"] = json::utf8(_cle_id(valeurs::champ(valeurs::champ(ligne.plan, "poste"), "id")));
    const std::optional<long long> salaire = entier_lu(ligne, u("salaire_mensuel"));
    c["salaire_mensuel"] = salaire ? Json(*salaire) : Json();
    c["est_actif"] = true;
    return c;
}

}  // namespace importation
