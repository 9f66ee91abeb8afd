#include "donnees/metier.h"

#include "donnees/bureau.h"
#include "donnees/carnets.h"
#include "donnees/champs.h"
#include "donnees/familles.h"
#include "donnees/heure_de_l_ecole.h"
#include "donnees/lignes.h"
#include "donnees/sejours.h"
#include "regles/annee_comptee.h"
#include "regles/compta/ecriture.h"
#include "regles/emploi/conges.h"
#include "regles/importation/importation_parents.h"
#include "regles/tableur/tableur_cles.h"
#include "regles/tableur/tableur_telephones.h"
#include "regles/tableur/tableur_valeurs.h"
#include "serveur/routeur.h"
#include "serveur/temps.h"

#include <QDate>
#include <QList>
#include <QString>

#include <openssl/rand.h>

#include <algorithm>
#include <cstdlib>

namespace instance::metier {

namespace {

std::string sur(long long n, std::size_t chiffres) {
    std::string t = std::to_string(n);
    while (t.size() < chiffres) t.insert(t.begin(), '0');
    return t;
}

// The rows of a school, by the count kept with the writes (never by counting them).
long long nombre_de(Services& s, const char* ressource, const std::string& ecole) {
    return s.lignes.nombre(ressource, "ecole", ecole);
}

// The registration number a pupil gets when none is typed: the school's short code, the two
// digits of the year and a rank ("LBH-26-0241").
void matricule(Services& s, Json& ligne, const Resolveur& resoudre) {
    if (!texte_id(cle(ligne, "matricule")).empty()) return;
    const std::string ecole = texte_id(cle(ligne, "ecole"));
    const Json* e = resoudre("ecoles", "id", ecole);
    const std::string sigle = e ? texte_id(cle(*e, "sigle")) : std::string();
    const std::string annee = heure::aujourdhui(s, ecole).substr(2, 2);
    for (long long rang = nombre_de(s, "eleves", ecole) + 1;; ++rang) {
        const std::string m = (sigle.empty() ? "EL" : sigle) + "-" + annee + "-" + sur(rang, 4);
        if (!s.lignes.chercher("eleves", "matricule", m)) {
            ligne["matricule"] = m;
            return;
        }
    }
}

// A registration number typed for a new pupil is his alone.
void matricule_libre(Services& s, const Json& ligne) {
    const std::string m = texte_id(cle(ligne, "matricule"));
    if (m.empty() || !s.lignes.chercher("eleves", "matricule", m)) return;
    throw refus::simple(400, "Le matricule " + m + " est déjà celui d'un autre élève.",
                        Json{{"matricule", Json::array({"Ce matricule est déjà attribué."})}});
}

// An e-mail is one teacher's sign-in: a new teacher may not take another's.
void courriel_libre(Services& s, const Json& ligne) {
    const std::string email = texte_id(cle(ligne, "email"));
    if (email.empty() || !s.lignes.chercher("enseignants", "email", email)) return;
    throw refus::simple(400, "L'e-mail " + email + " est déjà celui d'un autre enseignant.",
                        Json{{"email", Json::array({"Cet e-mail est déjà utilisé."})}});
}

long long entier_de(const Json& v) { return v.is_number_integer() ? v.get<long long>() : 0; }

// The months a school year bills: every month from that of its first day to that of its last,
// both included; 0 when a date does not read or the end comes first.
long long mois_factures(const Json& annee) {
    const std::string debut = texte_id(cle(annee, "date_debut")), fin = texte_id(cle(annee, "date_fin"));
    int a = 0, m = 0, af = 0, mf = 0;
    if (!temps::lire_chiffres(debut, 0, 4, a) || !temps::lire_chiffres(debut, 5, 2, m) ||
        !temps::lire_chiffres(fin, 0, 4, af) || !temps::lire_chiffres(fin, 5, 2, mf))
        return 0;
    const long long n = (static_cast<long long>(af) - a) * 12 + (mf - m) + 1;
    return n > 0 ? std::min(n, 24LL) : 0;
}

}  // namespace

void tarifer_l_inscription([[maybe_unused]] Services& s, Json& inscription, const Resolveur& resoudre) {
    const Json* c = resoudre("classes", "id", texte_id(cle(inscription, "classe")));
    if (!c) return;
    // The yearly schooling: the monthly fee over the months the class's year bills (the
    // enrolment's year when the class names none).
    std::string annee_de_la_classe = texte_id(cle(*c, "annee_scolaire"));
    if (annee_de_la_classe.empty()) annee_de_la_classe = texte_id(cle(inscription, "annee_scolaire"));
    const Json* an = resoudre("annees-scolaires", "id", annee_de_la_classe);
    const long long mois = an ? mois_factures(*an) : 0;
    if (cle(inscription, "frais_inscription").is_null())
        inscription["frais_inscription"] = entier_de(cle(*c, "frais_inscription"));
    if (cle(inscription, "montant_scolarite").is_null())
        inscription["montant_scolarite"] = entier_de(cle(*c, "tarif_mensuel")) * (mois > 0 ? mois : 9);
    if (cle(inscription, "remise").is_null()) inscription["remise"] = 0;
}

namespace {

// A new pupil named with his class and year: the validated enrolment of that year, priced as the
// class is.
void inscrire(Services& s, const Json& eleve, const Resolveur& resoudre) {
    const std::string classe = texte_id(cle(eleve, "classe"));
    const std::string annee = texte_id(cle(eleve, "annee_scolaire"));
    if (classe.empty() || annee.empty()) return;
    const Json* c = resoudre("classes", "id", classe);
    if (!c) return;
    // A pupil the history import brings with a past year's result or average: that year's
    // enrolment is an archive, with no fee (it bills nothing of a year gone).
    const bool archive = !cle(eleve, "resultat").is_null() || !cle(eleve, "moyenne_annuelle").is_null();
    Json inscription{{"id", nouvel_identifiant()},
                     {"eleve", cle(eleve, "id")},
                     {"classe", classe},
                     {"type_inscription", "nouveau"},
                     {"frais_inscription", archive ? Json(0) : Json()},
                     {"montant_scolarite", archive ? Json(0) : Json()},
                     {"remise", 0},
                     {"motif_remise", ""},
                     // The day he enters, when the new pupil's row says it; else today.
                     {"date_inscription", temps::date_valide(texte_id(cle(eleve, "date_inscription")))
                                              ? cle(eleve, "date_inscription")
                                              : Json(heure::aujourdhui(s, texte_id(cle(eleve, "ecole"))))},
                     {"statut", "validee"},
                     {"montant_paye", 0},
                     {"annee_scolaire", annee},
                     {"ecole", cle(eleve, "ecole")}};
    tarifer_l_inscription(s, inscription, resoudre);
    if (archive) {
        if (const Json& v = cle(eleve, "resultat"); !v.is_null()) inscription["resultat"] = v;
        if (const Json& v = cle(eleve, "moyenne_annuelle"); !v.is_null()) inscription["moyenne_annuelle"] = v;
    }
    affichage::completer(*s.schema.trouver("inscriptions"), inscription, resoudre);
    s.lignes.ecrire("inscriptions", inscription);
    inscription_changee(s, nullptr, &inscription);
}

// A guardian's name given whole (`tuteur_nom`), split by the one rule of the imports and forms,
// with the words of the school's country (`pays`): the titles and honorifics off, the words in
// capitals the surname; without capitals, the given names first, as the import's template asks
// (« Sékoba Dalomé »).
std::pair<std::string, std::string> prenom_et_nom(const std::string& nom_complet, const std::string& pays) {
    const auto [prenom, nom] = tableur::separer_nom_complet(tableur::Valeur(QString::fromStdString(nom_complet)), true,
                                                            QString::fromStdString(pays));
    return {prenom.toStdString(), nom.toStdString()};
}

// The key that one person's name gives however it is ordered, cased or titled.
QString cle_de_personne(const std::string& prenom, const std::string& nom, const std::string& pays) {
    return tableur::cle_de_personne(QString::fromStdString(prenom), QString::fromStdString(nom),
                                    QString::fromStdString(pays));
}

QString cle_du_tuteur(const std::string& nom_complet, const std::string& pays) {
    return tableur::cle_du_nom_entier(QString::fromStdString(nom_complet), QString::fromStdString(pays));
}

QString cle_du_parent(const Json& parent, const std::string& pays) {
    return cle_de_personne(texte_id(cle(parent, "prenom")), texte_id(cle(parent, "nom")), pays);
}

bool tient(const Json& parent, const Json& enfant) {
    const Json& enfants = cle(parent, "enfants");
    return enfants.is_array() && std::find(enfants.begin(), enfants.end(), enfant) != enfants.end();
}

void adopter(Services& s, Json& parent, const Json& enfant) {
    Json enfants = cle(parent, "enfants").is_array() ? cle(parent, "enfants") : Json::array();
    if (std::find(enfants.begin(), enfants.end(), enfant) == enfants.end()) enfants.push_back(enfant);
    parent["eleves"] = enfants;
    parent["enfants"] = std::move(enfants);
    familles::suivre_les_ecoles(s, parent);
    s.lignes.ecrire("parents", parent);
}

// The family account of that guardian across the group: his name (in any order) at that
// telephone, the numbers compared by their digits in international form (a row stored in a former
// grouping of the same number, or in the grouping of another school's country, is his as well).
// One of the pupil's school first, else one of another school of the group: one guardian is one
// family wherever his children are enrolled.
std::optional<Json> famille_de(Services& s, const std::string& ecole, const QString& cle_nom,
                               const std::string& telephone, const std::string& pays) {
    const QString numero = QString::fromStdString(telephone);
    const QString p = QString::fromStdString(pays);
    const QString chiffres = tableur::cle_de_numero(numero, p);
    // Found by the index of the telephone rather than by reading every parent at each new pupil:
    // the stored number in the school's one form, in the form of the number's own country (the
    // one another school of the group stores it in), then their former groupings.
    QStringList formes{numero};
    if (const tableur::NumeroLu lu = tableur::lire_numero(numero, p); lu.valide) {
        formes << lu.international << tableur::telephone_range(numero, tableur::nom_du_pays(lu.region));
        formes << tableur::formes_anciennes(lu.international, tableur::nom_du_pays(lu.region));
    }
    formes << tableur::formes_anciennes(numero, p);
    formes.removeDuplicates();
    std::optional<Json> ailleurs;
    for (const QString& forme : formes)
        for (Json& parent : s.lignes.referencants("parents", "telephone", false, forme.toStdString())) {
            const QString sien = QString::fromStdString(texte_id(cle(parent, "telephone")));
            const bool meme = chiffres.isEmpty() ? sien == numero : tableur::cle_de_numero(sien, p) == chiffres;
            if (!meme) continue;
            const std::string la_sienne = texte_id(cle(parent, "ecole"));
            if (la_sienne == ecole) {
                if (cle_du_parent(parent, pays) == cle_nom) return std::move(parent);
            } else if (!ailleurs && (cle_du_parent(parent, pays) == cle_nom ||
                                     cle_du_parent(parent, familles::pays_de_l_ecole(s, la_sienne)) == cle_nom)) {
                ailleurs = std::move(parent);
            }
        }
    return ailleurs;
}

// A number the library finds valid neither for the school's country nor by its own code: it joins
// no family by itself (and opens none).
bool numero_non_valable(const std::string& telephone, const std::string& pays) {
    return !tableur::numero_non_valable(QString(), QString::fromStdString(telephone), QString::fromStdString(pays))
                .isEmpty();
}

// The guardian named on a new pupil: the family account of the school with that name and phone
// takes the child, else a new one is opened; no name (or a number that is not one), no account.
void famille(Services& s, const Json& eleve, const Resolveur& resoudre) {
    const std::string nom_complet = texte_id(cle(eleve, "tuteur_nom"));
    if (QString::fromStdString(nom_complet).simplified().isEmpty()) return;
    const std::string ecole = texte_id(cle(eleve, "ecole"));
    const std::string pays = familles::pays_de_l_ecole(s, ecole);
    const std::string telephone = familles::telephone_de_l_ecole(texte_id(cle(eleve, "tuteur_telephone")), pays);
    if (numero_non_valable(telephone, pays)) return;
    if (auto parent = famille_de(s, ecole, cle_du_tuteur(nom_complet, pays), telephone, pays)) {
        adopter(s, *parent, cle(eleve, "id"));
        return;
    }
    const auto [prenom, nom] = prenom_et_nom(nom_complet, pays);
    std::string lien = texte_id(cle(eleve, "tuteur_lien"));
    if (lien != "pere" && lien != "mere" && lien != "autre") lien = "tuteur";
    const std::string quartier = texte_id(cle(eleve, "tuteur_quartier"));
    Json parent{{"id", nouvel_identifiant()},
                {"prenom", prenom},
                {"nom", nom},
                {"email", ""},
                {"telephone", telephone},
                {"lien", lien},
                {"profession", ""},
                {"quartier", quartier},
                {"adresse", quartier},
                {"enfants", Json::array({cle(eleve, "id")})},
                {"eleves", Json::array({cle(eleve, "id")})},
                {"ecole", ecole}};
    affichage::completer(*s.schema.trouver("parents"), parent, resoudre);
    familles::suivre_les_ecoles(s, parent);
    s.lignes.ecrire("parents", parent);
}

// The child no longer in the family accounts of the group that hold him under the guardian named
// before (`ancienne_cle`), but the one his guardian's family is now (`sauf`): one guardian, one
// family.
void quitter_l_ancienne(Services& s, const std::string& pays, const QString& ancienne_cle, const Json& enfant,
                        const std::string& sauf = {}) {
    for (Json& parent : s.lignes.referencants("parents", "enfants", true, texte_id(enfant))) {
        if ((cle_du_parent(parent, pays) != ancienne_cle &&
             cle_du_parent(parent, familles::pays_de_l_ecole(s, texte_id(cle(parent, "ecole")))) != ancienne_cle) ||
            !tient(parent, enfant) || (!sauf.empty() && texte_id(cle(parent, "id")) == sauf))
            continue;
        Json enfants = Json::array();
        for (const Json& e : cle(parent, "enfants"))
            if (e != enfant) enfants.push_back(e);
        parent["eleves"] = enfants;
        parent["enfants"] = std::move(enfants);
        familles::suivre_les_ecoles(s, parent);
        s.lignes.ecrire("parents", parent);
    }
}

// A number by its digits in international form (its digits as typed when the library reads none).
QString cle_du_numero(const std::string& numero, const std::string& pays) {
    const QString n = QString::fromStdString(numero);
    const QString k = tableur::cle_de_numero(n, QString::fromStdString(pays));
    if (!k.isEmpty()) return k;
    QString d;
    for (QChar c : n)
        if (c.isDigit()) d += c;
    return d;
}

// A family account that changed its number (`ancien` before): the rows of its children that named
// its guardian at the former number name him at the new one, so that a pupil's row and his family
// always give the same number.
void porter_le_numero(Services& s, const Json& parent, const std::string& ancien, const std::string& pays) {
    const std::string nouveau = texte_id(cle(parent, "telephone"));
    const QString avant = cle_du_numero(ancien, pays);
    if (avant.isEmpty() || avant == cle_du_numero(nouveau, pays)) return;
    const QString cle_nom = cle_du_parent(parent, pays);
    const Json& enfants = cle(parent, "enfants");
    if (!enfants.is_array()) return;
    for (const Json& enfant : enfants) {
        std::optional<Json> eleve = s.lignes.lire("eleves", texte_id(enfant));
        if (!eleve || cle_du_tuteur(texte_id(cle(*eleve, "tuteur_nom")), pays) != cle_nom ||
            cle_du_numero(texte_id(cle(*eleve, "tuteur_telephone")), pays) != avant)
            continue;
        (*eleve)["tuteur_telephone"] = nouveau;
        s.lignes.ecrire("eleves", *eleve);
    }
}

// The guardian's quarter the pupil's row now gives, carried to his family account (and its
// address when that was the old quarter or nothing): the family is where the office looks.
void porter_le_quartier(Services& s, Json& parent, const Json& eleve) {
    const std::string quartier = texte_id(cle(eleve, "tuteur_quartier"));
    const std::string ancien = texte_id(cle(parent, "quartier"));
    if (QString::fromStdString(quartier).simplified().isEmpty() || quartier == ancien) return;
    const std::string adresse = texte_id(cle(parent, "adresse"));
    if (adresse.empty() || adresse == ancien) parent["adresse"] = quartier;
    parent["quartier"] = quartier;
    s.lignes.ecrire("parents", parent);
}

}  // namespace

void tuteur_change(Services& s, const Json& avant, const Json& apres, const Resolveur& resoudre) {
    const std::string nom_complet = texte_id(cle(apres, "tuteur_nom"));
    const std::string ecole = texte_id(cle(apres, "ecole"));
    const std::string pays = familles::pays_de_l_ecole(s, ecole);
    const QString cle_nom = cle_du_tuteur(nom_complet, pays);
    if (cle_nom.isEmpty()) return;
    const std::string telephone = familles::telephone_de_l_ecole(texte_id(cle(apres, "tuteur_telephone")), pays);
    const std::string ancien = familles::telephone_de_l_ecole(texte_id(cle(avant, "tuteur_telephone")), pays);
    const QString ancienne_cle = cle_du_tuteur(texte_id(cle(avant, "tuteur_nom")), pays);
    const Json& enfant = cle(apres, "id");
    if (numero_non_valable(telephone, pays)) return;
    // Another guardian named: the child leaves the family of the one named before.
    if (!ancienne_cle.isEmpty() && cle_nom != ancienne_cle) quitter_l_ancienne(s, pays, ancienne_cle, enfant);
    // Already the family of that name at that number: it holds the child, and takes the quarter;
    // another account of that guardian (at his former number) no longer does.
    if (auto parent = famille_de(s, ecole, cle_nom, telephone, pays)) {
        if (!tient(*parent, enfant)) adopter(s, *parent, enfant);
        quitter_l_ancienne(s, pays, cle_nom, enfant, texte_id(cle(*parent, "id")));
        porter_le_quartier(s, *parent, apres);
        return;
    }
    if (cle_nom == ancienne_cle && telephone == ancien) return;
    // The same guardian at a new number: the family that held the child under his name takes it
    // (another guardian's account at that number, sharing his phone or leaving it, is his own).
    // His other children's rows are left to their own writes: an import that gives them the new
    // number next would find them changed under it.
    if (cle_nom == ancienne_cle && !telephone.empty()) {
        // Found by the index of the old number (as stored, or as it was typed before the one
        // form), else among the accounts that hold the child.
        const std::string tape = texte_id(cle(avant, "tuteur_telephone"));
        std::vector<Json> candidats;
        if (!ancien.empty()) candidats = s.lignes.referencants("parents", "telephone", false, ancien);
        if (!tape.empty() && tape != ancien)
            for (Json& p : s.lignes.referencants("parents", "telephone", false, tape))
                candidats.push_back(std::move(p));
        const auto sien = [&](const Json& p) { return cle_du_parent(p, pays) == cle_nom && tient(p, enfant); };
        if (std::none_of(candidats.begin(), candidats.end(), sien))
            candidats = s.lignes.referencants("parents", "enfants", true, texte_id(enfant));
        for (Json& parent : candidats) {
            if (!sien(parent)) continue;
            parent["telephone"] = telephone;
            s.lignes.ecrire("parents", parent);
            porter_le_quartier(s, parent, apres);
            return;
        }
    }
    // Another guardian, or one no family holds yet: his family is found or opened, as for a new pupil.
    famille(s, apres, resoudre);
}

void famille_changee(Services& s, const Json& avant, const Json& apres) {
    const std::string ancien = texte_id(cle(avant, "telephone"));
    if (ancien == texte_id(cle(apres, "telephone"))) return;
    porter_le_numero(s, apres, ancien, familles::pays_de_l_ecole(s, texte_id(cle(apres, "ecole"))));
}

namespace {

// An issued document: its number in the register, its date, who issued it and a code that
// lets anyone check the paper.
void document(Services& s, const Compte& compte, Json& ligne) {
    const std::string type = texte_id(cle(ligne, "type_document"));
    const std::string prefixe = type == "attestation_reussite" ? "AR" : type == "certificat_radiation" ? "CR" : "CS";
    const std::string ecole = texte_id(cle(ligne, "ecole"));
    const std::string jour = heure::aujourdhui(s, ecole);
    for (long long rang = nombre_de(s, "documents-delivres", ecole) + 1;; ++rang) {
        const std::string reference = prefixe + "-" + jour.substr(0, 4) + "-" + sur(rang, 4);
        if (!s.lignes.chercher("documents-delivres", "reference", reference)) {
            ligne["reference"] = reference;
            break;
        }
    }
    ligne["delivre_le"] = jour;
    const Json profil = s.acces.profil(compte.identifiant).value_or(Json::object());
    const Json& u = cle(profil, "utilisateur");
    std::string nom = texte_id(cle(u, "first_name"));
    const std::string famille = texte_id(cle(u, "last_name"));
    nom = nom.empty() ? famille : famille.empty() ? nom : nom + " " + famille;
    ligne["delivre_par_nom"] = nom.empty() ? compte.identifiant : nom;
    unsigned char o[4];
    RAND_bytes(o, sizeof o);
    static const char chiffres[] = "0123456789ABCDEF";
    std::string code;
    for (unsigned char c : o) {
        code.push_back(chiffres[c >> 4]);
        code.push_back(chiffres[c & 15]);
    }
    ligne["code_verification"] = code;
}

// A manual journal entry: the rule of the workstation's entry window checked again (the server's
// answer prevails), each line completed from the chart of accounts, the school year found from
// the entry's date (a closed year takes no entry), the miscellaneous-operations journal when
// none is named, and, for an entry validated on arrival, the journal's next voucher number.
void ecriture_manuelle(Services& s, const Compte& compte, Json& ligne) {
    Json manquants = Json::object();
    for (const char* k : {"date", "libelle"})
        if (texte_id(cle(ligne, k)).empty()) manquants[k] = Json::array({"Ce champ est obligatoire."});
    if (!manquants.empty()) throw refus::champs(std::move(manquants));
    const Json& brutes = cle(ligne, "lignes");
    QList<ecriture::Ligne> lues;
    if (brutes.is_array())
        for (const Json& l : brutes) {
            if (!l.is_object()) continue;
            lues.append(ecriture::Ligne{QString::fromStdString(texte_id(cle(l, "compte"))),
                                        QString::fromStdString(texte_id(cle(l, "libelle"))),
                                        ecriture::montant(cle(l, "debit")), ecriture::montant(cle(l, "credit"))});
        }
    if (const QString refus = ecriture::verifier(lues); !refus.isEmpty()) throw refus::simple(400, refus.toStdString());
    Json completees = Json::array();
    int rang = 0;
    for (const ecriture::Ligne& l : lues) {
        if (l.vide()) continue;
        ++rang;
        const auto plan = s.lignes.lire("comptes-comptables", l.compte.toStdString());
        if (!plan || !ecriture::imputable(*plan))
            throw refus::simple(400, "Ligne " + std::to_string(rang) + " : ce compte ne reçoit pas d'écritures.");
        completees.push_back(Json{{"compte", l.compte.toStdString()},
                                  {"compte_numero", texte_id(cle(*plan, "numero"))},
                                  {"compte_intitule", texte_id(cle(*plan, "intitule"))},
                                  {"libelle", l.libelle.toStdString()},
                                  {"debit", l.debit.fixe(2).toStdString()},
                                  {"credit", l.credit.fixe(2).toStdString()}});
    }
    ligne["lignes"] = std::move(completees);

    // The journal: the one named, open; else OD.
    std::string journal = texte_id(cle(ligne, "journal"));
    std::optional<Json> j;
    if (journal.empty()) {
        j = s.lignes.chercher("journaux", "code", "OD");
        if (j) journal = texte_id(cle(*j, "id"));
    } else {
        j = s.lignes.lire("journaux", journal);
    }
    if (j && cle(*j, "is_active") == false)
        throw refus::simple(400, "Le journal " + texte_id(cle(*j, "code")) + " est fermé à la saisie.");
    if (!journal.empty()) ligne["journal"] = journal;

    // The year of the date, in the entry's school.
    const std::string jour = texte_id(cle(ligne, "date")).substr(0, 10);
    const std::string ecole = texte_id(cle(ligne, "ecole"));
    for (const Json& a : s.lignes.toutes("annees-scolaires")) {
        if (texte_id(cle(a, "ecole")) != ecole) continue;
        const std::string debut = texte_id(cle(a, "date_debut")), fin = texte_id(cle(a, "date_fin"));
        if (jour < debut || jour > fin) continue;
        if (cle(a, "cloturee") == true)
            throw refus::simple(409, "L'exercice " + texte_id(cle(a, "libelle")) +
                                         " est clos : on n'y passe plus d'écriture. Datez l'écriture dans l'exercice "
                                         "ouvert.");
        ligne["annee_scolaire"] = cle(a, "id");
        break;
    }

    const bool valider = cle(ligne, "valider") == true;
    ligne.erase("valider");
    ligne["statut"] = valider ? "validee" : "brouillard";
    ligne["numero_piece"] = "";
    if (valider) {
        const std::string code = j ? texte_id(cle(*j, "code")) : std::string("OD");
        const std::string prefixe = code + "-" + jour.substr(0, 4) + "-";
        long long plus_haut = 0;
        for (const Json& e : s.lignes.toutes("ecritures")) {
            const std::string n = texte_id(cle(e, "numero_piece"));
            if (n.size() > prefixe.size() && n.compare(0, prefixe.size(), prefixe) == 0)
                plus_haut = std::max(plus_haut, std::atoll(n.c_str() + prefixe.size()));
        }
        ligne["numero_piece"] = prefixe + sur(plus_haut + 1, 5);
    }
    ligne["created_at"] = temps::texte(s.temps.maintenant_us());
    ligne["automatique"] = false;
    ligne["saisi_par_nom"] = compte.identifiant;
}

}  // namespace

void defauts_de_la_classe(Services& s, const Ressource& r, Json& ligne) {
    if (r.nom != "classes") return;
    const Json& sur = cle(ligne, "note_sur");
    // A scale not given (absent, null, blank) is the cycle's; a scale of 0 given is refused as any
    // scale that is not positive.
    const bool sans_bareme =
        sur.is_null() || (sur.is_string() && sur.get<std::string>().find_first_not_of(' ') == std::string::npos);
    const bool sans_formule = texte_id(cle(ligne, "formule_moyenne")).empty();
    if (!sans_bareme && !sans_formule) return;
    const auto niveau = s.lignes.lire("niveaux", texte_id(cle(ligne, "niveau")));
    const auto cycle = niveau ? s.lignes.lire("cycles", texte_id(cle(*niveau, "cycle"))) : std::nullopt;
    if (!cycle) return;
    if (sans_bareme && !texte_id(cle(*cycle, "bareme_defaut")).empty())
        ligne["note_sur"] = cle(*cycle, "bareme_defaut");
    if (sans_formule && !texte_id(cle(*cycle, "formule_defaut")).empty())
        ligne["formule_moyenne"] = cle(*cycle, "formule_defaut");
}

namespace {

// The exercise a payment is booked in: its year's, or, when that year is closed (a debt of it paid
// since), its school's open year.
Json exercice_du_versement(Services& s, const Json& versement) {
    const Json& annee = cle(versement, "annee_scolaire");
    const auto a = s.lignes.lire("annees-scolaires", texte_id(annee));
    if (!a || cle(*a, "cloturee") != true) return annee;
    for (const Json& autre : s.lignes.toutes("annees-scolaires"))
        if (texte_id(cle(autre, "ecole")) == texte_id(cle(versement, "ecole")) && cle(autre, "est_active") == true &&
            cle(autre, "cloturee") != true)
            return cle(autre, "id");
    return annee;
}

}  // namespace

void avant_creation(Services& s, const Compte& compte, const Ressource& r, Json& ligne, const Resolveur& resoudre) {
    if (r.nom == "encaissements") {
        const std::string ecole = texte_id(cle(ligne, "ecole"));
        const Json* e = resoudre("ecoles", "id", ecole);
        s.carnets.numeroter(ligne, ecole, e ? texte_id(cle(*e, "sigle")) : std::string(), texte_id(cle(ligne, "id")));
        // A closed year's debt received in the open year is of both: of its enrolment's year, and
        // of the year whose cash it enters (the workstation lists it under each).
        if (const Json exercice = exercice_du_versement(s, ligne); exercice != cle(ligne, "annee_scolaire"))
            ligne["annees_scolaires"] = Json::array({cle(ligne, "annee_scolaire"), exercice});
    } else if (r.nom == "eleves") {
        matricule_libre(s, ligne);
        matricule(s, ligne, resoudre);
    } else if (r.nom == "enseignants") {
        courriel_libre(s, ligne);
    } else if (r.nom == "documents-delivres") {
        document(s, compte, ligne);
    } else if (r.nom == "ecritures") {
        ecriture_manuelle(s, compte, ligne);
    }
}

void passer_au_journal(Services& s, const Json& versement, bool annulation, const Resolveur& resoudre) {
    const long long montant = cle(versement, "montant").is_number_integer()
                                  ? cle(versement, "montant").get<long long>()
                                  : std::atoll(texte_id(cle(versement, "montant")).c_str());
    if (montant <= 0) return;
    const std::string mode = texte_id(cle(versement, "mode_paiement"));
    const bool especes = mode == "especes" || mode.empty();
    const bool mobile = mode == "wave" || mode == "orange_money";
    const char* code = especes ? "CA" : mobile ? "MM" : "BQ";
    const char* tresorerie = especes ? "571" : mobile ? "552" : "521";
    const bool frais = texte_id(cle(versement, "type_paiement")) == "inscription";
    const auto tresor = s.lignes.chercher("comptes-comptables", "numero", tresorerie);
    const auto produit = s.lignes.chercher("comptes-comptables", "numero", frais ? "7062" : "7061");
    const auto journal = s.lignes.chercher("journaux", "code", code);
    if (!tresor || !produit || !journal) return;
    const std::string aujourdhui = heure::aujourdhui_de_la_ligne(s, "encaissements", versement);
    std::string jour = annulation ? aujourdhui : texte_id(cle(versement, "date_paiement")).substr(0, 10);
    if (jour.size() != 10) jour = aujourdhui;
    const std::string prefixe = std::string(code) + "-" + jour.substr(0, 4) + "-";
    long long plus_haut = 0;
    for (const Json& e : s.lignes.toutes("ecritures")) {
        const std::string n = texte_id(cle(e, "numero_piece"));
        if (n.size() > prefixe.size() && n.compare(0, prefixe.size(), prefixe) == 0)
            plus_haut = std::max(plus_haut, std::atoll(n.c_str() + prefixe.size()));
    }
    const std::string recu = texte_id(cle(versement, "numero_recu"));
    const std::string objet = frais ? "Frais d'inscription" : "Mensualité";
    const std::string eleve = texte_id(cle(versement, "eleve_nom"));
    const std::string quoi = objet + (eleve.empty() ? std::string() : " — " + eleve);
    const std::string somme = std::to_string(montant) + ".00";
    const auto mouvement = [&](const Json& compte, const std::string& libelle, bool debit) {
        return Json{{"compte", cle(compte, "id")},
                    {"compte_numero", cle(compte, "numero")},
                    {"compte_intitule", cle(compte, "intitule")},
                    {"libelle", libelle},
                    {"debit", debit ? somme : "0.00"},
                    {"credit", debit ? "0.00" : somme}};
    };
    // The payment debits the treasury; its cancellation credits it back.
    Json lignes = Json::array(
        {mouvement(*tresor, "Versement des familles", !annulation), mouvement(*produit, objet, annulation)});
    Json e{{"id", nouvel_identifiant()},
           {"journal", cle(*journal, "id")},
           {"date", jour},
           {"libelle", (!annulation                                         ? "Versement "
                        : texte_id(cle(versement, "statut")) == "rembourse" ? "Remboursement du versement "
                                                                            : "Annulation du versement ") +
                           recu + " — " + quoi},
           {"reference", recu},
           {"numero_piece", prefixe + sur(plus_haut + 1, 5)},
           {"statut", "validee"},
           {"created_at", temps::texte(s.temps.maintenant_us())},
           {"automatique", true},
           {"saisi_par_nom", ""},
           {"encaissement", cle(versement, "id")},
           {"lignes", std::move(lignes)},
           {"annee_scolaire", exercice_du_versement(s, versement)},
           {"ecole", cle(versement, "ecole")}};
    affichage::completer(*s.schema.trouver("ecritures"), e, resoudre);
    s.lignes.ecrire("ecritures", e);
}

void versement_change(Services& s, const Json& avant, const Json& apres, const Resolveur& resoudre) {
    const bool avant_paye = cle(avant, "statut") == "paye", apres_paye = cle(apres, "statut") == "paye";
    if (avant_paye == apres_paye) return;
    passer_au_journal(s, apres, avant_paye, resoudre);
    if (auto i = s.lignes.lire("inscriptions", texte_id(cle(apres, "inscription")))) {
        const long long paye =
            cle(*i, "montant_paye").is_number_integer() ? cle(*i, "montant_paye").get<long long>() : 0;
        const long long montant =
            cle(apres, "montant").is_number_integer() ? cle(apres, "montant").get<long long>() : 0;
        (*i)["montant_paye"] = std::max(0LL, avant_paye ? paye - montant : paye + montant);
        s.lignes.ecrire("inscriptions", *i);
    }
}

void apres_creation(Services& s, const Ressource& r, const Json& ligne, const Resolveur& resoudre) {
    if (r.nom == "encaissements" && cle(ligne, "statut") == "paye") {
        passer_au_journal(s, ligne, false, resoudre);
        // The enrolment says how much is paid.
        const std::string inscription = texte_id(cle(ligne, "inscription"));
        if (auto i = s.lignes.lire("inscriptions", inscription)) {
            const long long avant =
                cle(*i, "montant_paye").is_number_integer() ? cle(*i, "montant_paye").get<long long>() : 0;
            const long long montant =
                cle(ligne, "montant").is_number_integer() ? cle(ligne, "montant").get<long long>() : 0;
            (*i)["montant_paye"] = avant + montant;
            s.lignes.ecrire("inscriptions", *i);
        }
    } else if (r.nom == "eleves") {
        inscrire(s, ligne, resoudre);
        famille(s, ligne, resoudre);
    } else if (r.nom == "ecoles") {
        // A new school opens with its first school year.
        const std::string libelle = texte_id(cle(ligne, "annee_libelle"));
        const std::string debut = texte_id(cle(ligne, "annee_date_debut"));
        const std::string fin = texte_id(cle(ligne, "annee_date_fin"));
        if (debut.size() < 4 || fin.size() < 4) return;
        Json annee = {{"id", nouvel_identifiant()},
                      {"libelle", libelle.empty() ? debut.substr(0, 4) + "-" + fin.substr(0, 4) : libelle},
                      {"date_debut", debut},
                      {"date_fin", fin},
                      {"est_active", true},
                      {"cloturee", false},
                      {"etat", "en_cours"},
                      {"ecole", cle(ligne, "id")}};
        affichage::completer(*s.schema.trouver("annees-scolaires"), annee, resoudre);
        s.lignes.ecrire("annees-scolaires", annee);
    }
}

namespace {

// The day a year's head count is read on: today, or its last day once it has ended.
std::string jour_du_compte(const Json& annee, const std::string& aujourdhui) {
    const std::string fin = texte_id(cle(annee, "date_fin")).substr(0, 10);
    return fin.size() == 10 && fin < aujourdhui ? fin : aujourdhui;
}

}  // namespace

long long eleves_presents(Services& s, const std::string& ecole) {
    if (ecole.empty()) return 0;
    const std::string aujourdhui = heure::aujourdhui(s, ecole);
    long long n = 0;
    std::vector<Json> siennes;
    for (Json& a : s.lignes.toutes("annees-scolaires"))
        if (texte_id(cle(a, "ecole")) == ecole) siennes.push_back(std::move(a));
    // Its active years; between a closure and its next year made active, the year just closed.
    for (const Json& a : annee_comptee::annees_comptees(siennes)) {
        const QDate jour = QDate::fromString(QString::fromStdString(jour_du_compte(a, aujourdhui)), Qt::ISODate);
        auto q = s.base.preparer("SELECT date_inscription, sejour FROM sommes_inscriptions"
                                 " WHERE ecole = ?1 AND annee = ?2 AND statut = 'validee'");
        q.lier(1, ecole).lier(2, texte_id(cle(a, "id")));
        while (q.pas())
            if (sejour::present(sejour::depuis(bureau::sejour_des_sommes(q.texte(1), "validee", q.texte(0))), jour))
                ++n;
    }
    return n;
}

void inscription_changee(Services& s, const Json* avant, const Json* apres) {
    const std::string ecole_avant = avant ? texte_id(cle(*avant, "ecole")) : std::string();
    const std::string ecole_apres = apres ? texte_id(cle(*apres, "ecole")) : std::string();
    // His family is of every school he was in.
    if (!avant || !apres || ecole_avant != ecole_apres) {
        const Json& quelle = apres ? *apres : *avant;
        familles::suivre_l_enfant(s, texte_id(cle(quelle, "eleve")), apres ? ecole_apres : ecole_avant);
    }
    if (!avant && apres) {
        // A new enrolment adds its pupil when the same rule counts him, without counting the
        // school again: an import of thousands of pupils costs each of them the same.
        if (texte_id(cle(*apres, "statut")) != "validee") return;
        const auto a = s.lignes.lire("annees-scolaires", texte_id(cle(*apres, "annee_scolaire")));
        if (!a || cle(*a, "est_active") != true) return;
        if (!sejours::present(*apres, jour_du_compte(*a, heure::aujourdhui(s, ecole_apres)))) return;
        auto e = s.lignes.lire("ecoles", ecole_apres);
        if (!e) return;
        (*e)["nb_eleves"] = entier_de(cle(*e, "nb_eleves")) + 1;
        s.lignes.ecrire("ecoles", *e);
        return;
    }
    compter_les_eleves(s, ecole_avant);
    if (ecole_apres != ecole_avant) compter_les_eleves(s, ecole_apres);
}

void recompter_la_classe(Services& s, const std::string& classe) {
    if (classe.empty()) return;
    auto ligne = s.lignes.lire("classes", classe);
    if (!ligne) return;
    // A class of a closed year holds what it held on the year's last day, by the stay rule: its
    // pupils carried into the next year since (their rows stand in a class of it now) still count.
    const std::string fin = sejours::fin_d_une_annee_close(s, texte_id(cle(*ligne, "annee_scolaire")));
    const long long effectif = fin.empty()
                                   ? s.lignes.nombre("eleves", "lien", classe)
                                   : static_cast<long long>(sejours::eleves_de_la_classe_le(s, classe, fin).size());
    if (cle(*ligne, "effectif") == Json(effectif)) return;
    (*ligne)["effectif"] = effectif;
    s.lignes.ecrire("classes", *ligne);
}

void compter_les_eleves(Services& s, const std::string& ecole) {
    if (ecole.empty()) return;
    auto e = s.lignes.lire("ecoles", ecole);
    if (!e) return;
    const long long n = eleves_presents(s, ecole);
    auto q = s.base.preparer("INSERT INTO comptes_des_ecoles (ecole, jour) VALUES (?1, ?2)"
                             " ON CONFLICT (ecole) DO UPDATE SET jour = excluded.jour");
    q.lier(1, ecole).lier(2, heure::aujourdhui(s, ecole));
    q.faire();
    if (cle(*e, "nb_eleves") == Json(n)) return;
    (*e)["nb_eleves"] = n;
    s.lignes.ecrire("ecoles", *e);
}

namespace {

// The day the school's row was last counted, empty when never.
std::string jour_compte(Services& s, const std::string& ecole) {
    auto q = s.base.preparer("SELECT jour FROM comptes_des_ecoles WHERE ecole = ?1");
    q.lier(1, ecole);
    return q.pas() ? q.texte(0) : std::string();
}

}  // namespace

void compter_les_eleves_du_jour(Services& s, const std::string& ecole) {
    if (!ecole.empty() && jour_compte(s, ecole) != heure::aujourdhui(s, ecole)) compter_les_eleves(s, ecole);
}

void compter_les_eleves_du_jour(Services& s) {
    // Every write that changes a stay recounts its school at once; what is left is the day: an
    // enrolment dated ahead, or a year's end, changes who is present without any write.
    for (const Json& e : s.lignes.toutes("ecoles")) compter_les_eleves_du_jour(s, texte_id(cle(e, "id")));
}

Fermetures::Fermetures(Services& s) : conges_(s.lignes.toutes("conges")) {
    if (conges_.empty()) return;
    std::stable_sort(conges_.begin(), conges_.end(), [](const Json& a, const Json& b) {
        return texte_id(cle(a, "date_debut")) < texte_id(cle(b, "date_debut"));
    });
    niveaux_ = s.lignes.toutes("niveaux");
}

std::optional<Json> Fermetures::conge(const Json& classe, const std::string& jour) const {
    if (conges_.empty()) return std::nullopt;
    const QDate d = QDate::fromString(QString::fromStdString(jour.substr(0, 10)), Qt::ISODate);
    if (!d.isValid()) return std::nullopt;
    return conges::fermeture(conges_, d, classe, niveaux_);
}

std::optional<Json> conge_du_jour(Services& s, const Json& classe, const std::string& jour) {
    return Fermetures(s).conge(classe, jour);
}

}  // namespace instance::metier
