// The pupil import engine: its offer and columns, the indexes of the mirror's pupils and
// enrolments, the judgement and recognition of a line, and its writes.
#include "regles/importation/importation_eleves.h"
#include "regles/importation/importation_parents.h"
#include "regles/tableur/tableur_cles.h"
#include "regles/tableur/tableur_telephones.h"
#include "socle/litteral.h"

#include "socle/jour_de_l_ecole.h"
#include "socle/valeurs.h"

namespace importation {

namespace {

using litteral::u;

// Names from the mirror and names from the file both pass through this key before they are
// compared, so the two sides must keep using the same folding.
QString plie(const QString& texte) { return tableur::cle(tableur::Valeur(texte)); }

QString plie_de(const Json& ligne, const char* cle) { return plie(valeurs::texte_de(ligne, cle)); }

// The 0x1f separator keeps the three parts apart, so that "AB" + "C" and "A" + "BC" give different
// keys. The date must come as "YYYY-MM-DD": preparer cuts the mirror's text to ten characters and
// reconnaitre formats its QDate in ISO, and a key built otherwise would match nothing.
QString identite(const QString& nom, const QString& prenom, const QString& date) {
    return nom + QChar(0x1f) + prenom + QChar(0x1f) + date;
}

// The cut to ten characters drops a time part: "2024-09-02T08:00:00" is read as 2 September 2024.
// An absent or unreadable text gives an invalid QDate, which callers test with isValid().
QDate jour_de(const Json& ligne, const char* cle) {
    return QDate::fromString(valeurs::texte_ou_vide(ligne, cle).left(10), Qt::ISODate);
}

}  // namespace

Json MoteurEleves::date_d_inscription(LigneLue& ligne, const QString& an) {
    // A year that connu does not find leaves both bounds invalid, and each bound is tested below
    // only when it is valid.
    const std::optional<Json> annee_ = connu.annee(an);
    const QDate debut = annee_ ? jour_de(*annee_, "date_debut") : QDate();
    const QDate fin = annee_ ? jour_de(*annee_, "date_fin") : QDate();
    std::optional<QDate> le = _date_lue(ligne, u("date_inscription"));
    if (!le)
        if (const QDate donnee = jour_de(options, "date_inscription"); donnee.isValid()) le = donnee;
    // Into a year already begun, a list without a date is enrolled from the year's first day.
    if (!le && debut.isValid() && debut < jour_de_l_ecole::aujourdhui()) le = debut;
    if (!le) return nullptr;
    // Both bounds belong to the year: from 01/09/2023 to 30/06/2024, those two days pass and
    // 31/08/2023 is refused. The test comes after the fallbacks, so the day given in the options
    // is held to the year as well as one read from the file.
    if ((debut.isValid() && *le < debut) || (fin.isValid() && *le > fin)) {
        ligne.erreur(u("Date d'inscription « ") + le->toString(u("dd/MM/yyyy")) + u(" » hors de l'année « ") +
                     libelle_annee(an) + u(" »."));
        return nullptr;
    }
    return json::utf8(le->toString(Qt::ISODate));
}

// An absent key, an empty value and a value of another type all come back as "", so callers treat
// them alike as "nothing given".
QString _texte_lu(const LigneLue& ligne, const QString& cle) {
    const auto it = ligne.donnees.constFind(cle);
    if (it == ligne.donnees.constEnd() || !*it) return {};
    if (const auto* t = std::get_if<QString>(&**it)) return *t;
    return {};
}

std::optional<QDate> _date_lue(const LigneLue& ligne, const QString& cle) {
    const auto it = ligne.donnees.constFind(cle);
    if (it == ligne.donnees.constEnd() || !*it) return std::nullopt;
    // The date alternative is itself an optional: the value may be of the date type and still hold
    // no day, hence the inner test before isValid().
    if (const auto* d = std::get_if<std::optional<QDate>>(&**it); d && *d && (*d)->isValid()) return *d;
    return std::nullopt;
}

// ---- Offer and columns ----

const Descripteur& MoteurEleves::DESCRIPTEUR() {
    // The descriptor is built once, on the first call, and lives until the program ends, so the
    // reference handed to the constructors stays valid.
    static const Descripteur D =
        descripteur_de<MoteurEleves>(tableur::ELEVES(), u("eleves"), {u("scolarite")}, &MoteurEleves::disponible);
    return D;
}

// Without programmes the engine is offered at once. With them, one class outside Licence and
// Master is enough: "Licence 1" and "Master 2" alone give false, and adding a "6e" gives true. A
// school with programmes and no class yet gets false, since the loop finds nothing.
bool MoteurEleves::disponible(Connu& connu) {
    if (!MoteurEtudiants::disponible(connu)) return true;
    for (const Json& classe : connu.lister(u("classes"))) {
        const QString niveau = plie_de(classe, "niveau_nom");
        if (!niveau.contains(u("licence")) && !niveau.contains(u("master"))) return true;
    }
    return false;
}

MoteurEleves::MoteurEleves(Connu& connu_, const QString& annee_, const Droits& droits, const Json& options_)
    : MoteurEleves(DESCRIPTEUR(), connu_, annee_, droits, options_) {}

// Derived engines enter here with their own descriptor; the public constructor passes this class's
// one.
MoteurEleves::MoteurEleves(const Descripteur& descripteur, Connu& connu_, const QString& annee_, const Droits& droits,
                           const Json& options_)
    : Moteur(descripteur, connu_, annee_, droits, options_) {}

QSet<QString> MoteurEleves::fournies() const {
    if (valeurs::texte_ou_vide(options, "classe").isEmpty()) return {};
    return {u("classe")};
}

QList<tableur::Colonne> MoteurEleves::manquantes(const Association& association) const {
    QList<tableur::Colonne> liste = Moteur::manquantes(association);
    const QList<QString> associees = association.values();
    if (associees.contains(u("classe")) || fournies().contains(u("classe"))) return liste;
    // The programme and the level stand in for the class only together; either one alone still
    // leaves the class column missing.
    if (associees.contains(u("parcours")) && associees.contains(u("niveau"))) return liste;
    // The base list may already hold the class column, which must not be listed twice.
    for (const tableur::Colonne& c : liste) {
        if (c.cle == u("classe")) return liste;
    }
    if (const tableur::Colonne* classe = type_import().colonne(u("classe"))) liste << *classe;
    return liste;
}

// ---- Indexes ----

void MoteurEleves::preparer() {
    // The indexes hold pointers into connu's rows, so they are emptied and rebuilt together. This
    // has to run before the first line is judged.
    par_matricule.clear();
    par_nom.clear();
    par_identite.clear();
    par_tuteur.clear();
    // The country is set before the loop because the guardian keys below are computed with it;
    // meme_tuteur and au_nouveau_numero later use the same value, without which their keys would
    // not meet these.
    pays_ = connu.pays_de_l_ecole(annee);
    for (const Json& eleve : connu.lister(u("eleves"), false)) {
        const QString tuteur = tableur::cle_du_nom_entier(valeurs::texte_ou_vide(eleve, "tuteur_nom"), pays_);
        const QString telephone = numero_entier(valeurs::texte_ou_vide(eleve, "tuteur_telephone"), pays_);
        // A pupil is indexed by guardian only when both the name and the number give a key.
        // Otherwise, children with no guardian recorded would be gathered as one family.
        if (!tuteur.isEmpty() && !telephone.isEmpty()) par_tuteur[tuteur + QChar(0x1f) + telephone].push_back(&eleve);
        const QString matricule = valeurs::texte_ou_vide(eleve, "matricule");
        // The key is in upper case, as in reconnaitre, so "m-12" in the file finds "M-12" in the
        // mirror.
        if (!matricule.isEmpty()) par_matricule.insert(matricule.toUpper(), &eleve);
        const QString nom = plie_de(eleve, "nom");
        const QString prenom = plie_de(eleve, "prenom");
        // This index is filled before the birth date is tested: a pupil without a date must still
        // be found by name within his class, though he is left out of par_identite.
        par_nom[{nom, prenom}].push_back(&eleve);
        const QString date = valeurs::texte_ou_vide(eleve, "date_naissance");
        if (date.isEmpty()) continue;
        par_identite[identite(nom, prenom, date.left(10))].push_back(&eleve);
    }
    inscriptions.clear();
    for (const Json& inscription : connu.lister(u("inscriptions")))
        inscriptions[valeurs::texte_de(inscription, "eleve")].push_back(&inscription);
    // What was remembered of the lines goes too; otherwise a second pass over the same file would
    // find each matricule "already" met on its own line.
    vus_matricule.clear();
    vus_identite.clear();
    dans_le_fichier.clear();
    renumerotes.clear();
}

// Doubt counts as "may be one": a missing name on either side gives true. With two different names
// the number decides: two parents sharing one number are taken as the same family, while two names
// at two numbers, or with no number to compare, are not.
bool MoteurEleves::meme_tuteur(const LigneLue& ligne, const QString& tuteur, const QString& telephone) const {
    const QString sien = tableur::cle_du_nom_entier(_texte_lu(ligne, u("tuteur_nom")), pays_);
    const QString son_numero = numero_entier(_texte_lu(ligne, u("tuteur_telephone")), pays_);
    const QString autre = tableur::cle_du_nom_entier(tuteur, pays_);
    const QString autre_numero = numero_entier(telephone, pays_);
    if (sien.isEmpty() || autre.isEmpty() || sien == autre) return true;
    return !son_numero.isEmpty() && son_numero == autre_numero;
}

// ---- Judging a line ----

QString MoteurEleves::annee_de(const LigneLue&) const { return annee; }

// The order is the cell, then the default class, then an error. A cell that is filled but not
// recognised does not fall back on the default: the line gets the reason from trouver_classe, so a
// misspelt class cannot quietly send a pupil elsewhere.
std::optional<Json> MoteurEleves::classe_de(LigneLue& ligne, const QString& annee_) {
    const QString nom = _texte_lu(ligne, u("classe"));
    if (!nom.isEmpty()) {
        Trouvaille trouvee = trouver_classe(nom, annee_);
        if (!trouvee.second.isEmpty()) ligne.erreur(trouvee.second);
        return std::move(trouvee.first);
    }
    const QString defaut = valeurs::texte_ou_vide(options, "classe");
    if (!defaut.isEmpty()) {
        for (const Json& classe : classes(annee_).toutes) {
            if (_cle_id(valeurs::champ(classe, "id")) == defaut) return classe;
        }
        return std::nullopt;
    }
    ligne.erreur(u("Classe : obligatoire, et vide ici (aucune classe par défaut n'a été choisie pour ") +
                 libelle_annee(annee_) + u(")."));
    return std::nullopt;
}

// Checks add errors and warnings to the line without stopping at the first, so the user sees
// several at once; only a missing year ends the judgement, since the class and the enrolment day
// both depend on it.
void MoteurEleves::juger(LigneLue& ligne) {
    const QString an = annee_de(ligne);
    if (an.isEmpty()) {
        // annee_de is virtual and may have noted its own reason; the general message is added only
        // when no error stands yet.
        if (ligne.erreurs.isEmpty()) ligne.erreur(u("Aucune année scolaire choisie."));
        return;
    }
    exiger(ligne, {u("nom"), u("prenom"), u("sexe")});
    std::optional<Json> classe = classe_de(ligne, an);
    if (!_date_lue(ligne, u("date_naissance")) && ligne.erreurs.isEmpty())
        ligne.avertir(u("Sans date de naissance, un homonyme ne se distingue pas."));
    if (!_texte_lu(ligne, u("tuteur_telephone")).isEmpty() && _texte_lu(ligne, u("tuteur_nom")).isEmpty())
        ligne.avertir(u("Un téléphone de tuteur sans nom de tuteur : le compte famille n'est pas créé."));
    // A number the library finds valid neither for the school's country nor by its own code is
    // refused, as the server refuses it: the line is written once it is corrected or emptied.
    if (const QString faux = tableur::numero_non_valable(
            u("Téléphone du tuteur"), _texte_lu(ligne, u("tuteur_telephone")), connu.pays_de_l_ecole(an));
        !faux.isEmpty())
        ligne.erreur(faux + u(" Corrigez-le ou videz la cellule."));
    ligne.plan["classe"] = classe ? std::move(*classe) : Json();
    ligne.plan["annee"] = json::utf8(an);
    ligne.plan["date_inscription"] = date_d_inscription(ligne, an);
    // Recognition comes after the plan is filled, because its last step reads the class from
    // ligne.plan.
    reconnaitre(ligne);
    // au_nouveau_numero relies on this set to leave out the children the file lists. All the lines
    // must therefore be judged before the writes are built, or a brother further down would be
    // taken for an unlisted one.
    if (ligne.cible) dans_le_fichier.insert(_cle_id(valeurs::champ(*ligne.cible, "id")));
}

// Three steps run from the surest to the weakest: the matricule, then the whole name with the
// birth date, then the name within the class. A matricule unknown to the mirror does not end the
// search; the line goes on to the next steps.
void MoteurEleves::reconnaitre(LigneLue& ligne) {
    const QString matricule = _texte_lu(ligne, u("matricule"));
    const QString cle_matricule = matricule.toUpper();
    const QString nom = plie(_texte_lu(ligne, u("nom")));
    const QString prenom = plie(_texte_lu(ligne, u("prenom")));
    const std::optional<QDate> date = _date_lue(ligne, u("date_naissance"));

    if (!cle_matricule.isEmpty()) {
        if (const auto vu = vus_matricule.constFind(cle_matricule); vu != vus_matricule.constEnd()) {
            ligne.erreur(u("Le matricule ") + matricule + u(" figure déjà ligne ") + QString::number(*vu) + u("."));
            return;
        }
        // The number is recorded before the mirror is consulted, so a later line repeating it is
        // refused even if this one turns out to be in error.
        vus_matricule.insert(cle_matricule, ligne.numero);
        if (const auto it = par_matricule.constFind(cle_matricule); it != par_matricule.constEnd()) {
            const Json& eleve = **it;
            // A matricule alone is not enough: with one wrong digit the line would update another
            // child. The names must agree too, otherwise the line is refused.
            if (plie_de(eleve, "nom") != nom || plie_de(eleve, "prenom") != prenom) {
                ligne.erreur(u("Le matricule ") + matricule + u(" est celui de ") +
                             valeurs::texte_de(eleve, "nom_complet") + u(", pas de ") + ligne.libelle + u("."));
                return;
            }
            doublon(ligne, eleve, decrire(eleve), false);
            return;
        }
    }

    if (!nom.isEmpty() && !prenom.isEmpty() && date) {
        // Two lines of one whole name and birth day are one child only when their guardians may be
        // one: homonyms of other families are two pupils.
        const QString cle = identite(nom, prenom, date->toString(Qt::ISODate));
        const QString tuteur = _texte_lu(ligne, u("tuteur_nom"));
        const QString telephone = _texte_lu(ligne, u("tuteur_telephone"));
        std::vector<Vu>& vus = vus_identite[cle];
        for (const Vu& vu : vus) {
            // A homonym with another guardian is passed over, and the loop goes on to the other
            // lines met under the same name and day.
            if (!meme_tuteur(ligne, vu.tuteur, vu.telephone)) continue;
            if (ligne.statut != ERREUR) {
                ligne.statut = DOUBLON;
                ligne.probable = true;
                ligne.cible_ligne = vu.numero;
                ligne.doublon =
                    u("Même nom et même date de naissance que la ligne ") + QString::number(vu.numero) + u(".");
            }
            return;
        }
        vus.push_back({ligne.numero, tuteur, telephone});
        const auto it = par_identite.constFind(cle);
        // With a birth date given, the search ends here. The name-in-class step below is not
        // tried, so a classmate of the same name born on another day is not mistaken for this
        // pupil.
        if (it == par_identite.constEnd()) return;
        // One pupil of that name and day is the line's, whoever his guardian now is (a second list
        // may name another); among several, the one whose guardian may be the line's.
        std::vector<const Json*> memes = *it;
        if (memes.size() > 1) {
            std::vector<const Json*> siens;
            for (const Json* eleve : memes)
                if (meme_tuteur(ligne, valeurs::texte_ou_vide(*eleve, "tuteur_nom"),
                                valeurs::texte_ou_vide(*eleve, "tuteur_telephone")))
                    siens.push_back(eleve);
            // The guardian settles the matter only when exactly one pupil remains. Of three
            // homonyms, one match gives the pupil; none or two leave the list at three, and the
            // line is asked for a matricule.
            if (siens.size() == 1) memes = siens;
        }
        if (memes.size() == 1) {
            doublon(ligne, *memes.front(),
                    u("Doublon probable : même nom et même date de naissance que ") + decrire(*memes.front()) + u("."),
                    true);
        } else {
            ligne.erreur(ligne.libelle + u(" existe déjà ") + QString::number(memes.size()) +
                         u(" fois avec cette date de naissance : donnez son matricule."));
        }
        return;
    }

    const Json& classe = valeurs::champ(ligne.plan, "classe");
    // Past this test the line has both names but no birth date, so the class is what narrows the
    // homonyms down.
    if (nom.isEmpty() || prenom.isEmpty() || !classe.is_object()) return;
    const QString id_classe = _cle_id(valeurs::champ(classe, "id"));
    const auto homonymes = par_nom.constFind({nom, prenom});
    if (homonymes == par_nom.constEnd()) return;
    for (const Json* eleve : *homonymes) {
        // The class is compared by identifier, first with the one on the pupil's own row, then
        // with those of his enrolments, which may name others.
        bool dans_la_classe = _cle_id(valeurs::champ(*eleve, "classe")) == id_classe;
        if (!dans_la_classe) {
            const auto ins = inscriptions.constFind(_cle_id(valeurs::champ(*eleve, "id")));
            if (ins != inscriptions.constEnd()) {
                for (const Json* i : *ins)
                    dans_la_classe = dans_la_classe || _cle_id(valeurs::champ(*i, "classe")) == id_classe;
            }
        }
        if (dans_la_classe) {
            doublon(ligne, *eleve, u("Doublon probable : même nom, déjà dans la classe — ") + decrire(*eleve) + u("."),
                    true);
            return;
        }
    }
}

void MoteurEleves::doublon(LigneLue& ligne, const Json& eleve, const QString& description, bool probable) {
    // An error outranks a duplicate: replacing the status here would make a refused line look
    // usable again.
    if (ligne.statut == ERREUR) return;
    ligne.statut = DOUBLON;
    ligne.cible = eleve;
    ligne.probable = probable;
    ligne.doublon = description;
}

QString MoteurEleves::decrire(const Json& eleve) const {
    const QString matricule = valeurs::texte_ou_vide(eleve, "matricule");
    QString texte =
        valeurs::texte_de(eleve, "nom_complet") + u(" (") + (matricule.isEmpty() ? u("—") : matricule) + u(")");
    const QString classe = valeurs::texte_ou_vide(eleve, "classe_nom");
    if (!classe.isEmpty()) texte += u(", en ") + classe;
    return texte;
}

// ---- Writes ----

Json MoteurEleves::corps(const LigneLue& ligne) const {
    // A missing cell becomes "" rather than a missing key; this is how the body keeps all its text
    // keys.
    const auto t = [&](const char* cle) { return json::utf8(_texte_lu(ligne, u(cle))); };
    Json c = Json::object();
    c["prenom"] = t("prenom");
    c["nom"] = t("nom");
    c["sexe"] = t("sexe");
    const std::optional<QDate> date = _date_lue(ligne, u("date_naissance"));
    c["date_naissance"] = date ? Json(json::utf8(date->toString(Qt::ISODate))) : Json();
    c["lieu_naissance"] = t("lieu_naissance");
    c["nationalite"] = t("nationalite");
    c["matricule"] = t("matricule");
    c["adresse"] = t("adresse");
    c["classe"] = json::utf8(_cle_id(valeurs::champ(valeurs::champ(ligne.plan, "classe"), "id")));
    c["annee_scolaire"] = json::utf8(valeurs::texte_ou_vide(ligne.plan, "annee"));
    c["tuteur_nom"] = t("tuteur_nom");
    c["tuteur_lien"] = t("tuteur_lien");
    // The number is put in order for the country of the line's own year, read from the plan, which
    // may differ from the year chosen for the import.
    c["tuteur_telephone"] = json::utf8(tableur::telephone_range(
        _texte_lu(ligne, u("tuteur_telephone")), connu.pays_de_l_ecole(valeurs::texte_ou_vide(ligne.plan, "annee"))));
    c["tuteur_quartier"] = t("tuteur_quartier");
    // The judgement in this class puts neither a result nor an average in the plan; the past-years
    // engine does, and reuses this body to create a pupil.
    const QString resultat = valeurs::texte_ou_vide(ligne.plan, "resultat");
    if (!resultat.isEmpty()) c["resultat"] = json::utf8(resultat);
    const Json& moyenne = valeurs::champ(ligne.plan, "moyenne");
    if (!moyenne.is_null()) c["moyenne_annuelle"] = json::utf8(valeurs::texte(moyenne));
    return c;
}

QList<Ecriture> MoteurEleves::au_nouveau_numero(const LigneLue& ligne, const Json& corps_) {
    // The same guardian at a new number: his family's account takes it with this pupil's row, and
    // the rows of his other children still at the former number follow, listed in the file or not
    // (a child the file lists follows by his own line).
    if (!ligne.cible) return {};
    const QString nouveau = json::chaine(valeurs::champ(corps_, "tuteur_telephone"));
    const QString cle_nouveau = numero_entier(nouveau, pays_);
    const QString ancien = numero_entier(valeurs::texte_ou_vide(*ligne.cible, "tuteur_telephone"), pays_);
    const QString tuteur = tableur::cle_du_nom_entier(json::chaine(valeurs::champ(corps_, "tuteur_nom")), pays_);
    // The siblings follow only when the guardian's name is unchanged and both numbers are known
    // and differ. Another name means another guardian, whose number does not concern the former
    // one's other children.
    if (cle_nouveau.isEmpty() || ancien.isEmpty() || ancien == cle_nouveau || tuteur.isEmpty() ||
        tuteur != tableur::cle_du_nom_entier(valeurs::texte_ou_vide(*ligne.cible, "tuteur_nom"), pays_))
        return {};
    QList<Ecriture> sortie;
    for (const Json* frere : par_tuteur.value(tuteur + QChar(0x1f) + ancien)) {
        const QString id = _cle_id(valeurs::champ(*frere, "id"));
        if (id.isEmpty() || dans_le_fichier.contains(id) || renumerotes.contains(id)) continue;
        // Two listed brothers may both bring the new number; the set ensures that a third,
        // unlisted one receives a single write.
        renumerotes.insert(id);
        Ecriture e;
        e.ressource = u("eleves");
        e.methode = u("PATCH");
        e.objet = id;
        e.libelle = u("Élèves : ") + valeurs::texte_de(*frere, "nom_complet");
        e.corps = Json{{"tuteur_telephone", json::utf8(nouveau)}};
        e.affichage = Json{{"tuteur_telephone", json::utf8(nouveau)}};
        sortie << e;
    }
    return sortie;
}

Json MoteurEleves::affichage(const LigneLue& ligne) const {
    const QString sexe = _texte_lu(ligne, u("sexe"));
    Json a = Json::object();
    a["nom_complet"] = json::utf8(ligne.libelle);
    a["classe_nom"] = json::utf8(valeurs::texte_de(valeurs::champ(ligne.plan, "classe"), "nom"));
    a["sexe_libelle"] = json::utf8(sexe == u("M") ? u("Masculin") : sexe == u("F") ? u("Féminin") : QString());
    a["etat_libelle"] = json::utf8(u("Actif"));
    a["is_active"] = true;
    return a;
}

QList<Ecriture> MoteurEleves::ecritures(LigneLue& ligne, const QString& action) {
    Json c = corps(ligne);
    Ecriture e;
    e.ressource = u("eleves");
    e.libelle = u("Élèves : ") + ligne.libelle;
    e.affichage = affichage(ligne);
    if (action == METTRE_A_JOUR) {
        const QString objet = identifiant_de(ligne);
        // Without an identifier there is no row to update, so the line produces no write.
        if (objet.isEmpty()) return {};
        // An update does not send the matricule: a pupil recognised by name and date keeps the one
        // he has.
        c.erase("matricule");
        ligne.plan["identifiant"] = json::utf8(objet);
        e.methode = u("PATCH");
        e.corps = _sans_vides(c);
        e.objet = objet;
        return QList<Ecriture>{e} + au_nouveau_numero(ligne, c);
    }
    // A line run again (its write was to send again) keeps the identifier it drew: the server
    // replays a creation by its identifier, so nothing is created twice.
    QString objet = _cle_id(valeurs::champ(ligne.plan, "identifiant"));
    if (objet.isEmpty()) objet = nouvel_identifiant(ligne);
    if (c["date_naissance"].is_null()) c.erase("date_naissance");
    // His enrolment begins on the line's day (none: the server's today).
    if (const Json& le = valeurs::champ(ligne.plan, "date_inscription"); le.is_string()) c["date_inscription"] = le;
    e.methode = u("POST");
    e.corps = c;
    e.objet = objet;
    return {e};
}

}  // namespace importation
