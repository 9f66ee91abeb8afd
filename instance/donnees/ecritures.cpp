#include "donnees/ecritures.h"

#include "donnees/affichage.h"
#include "donnees/arrieres.h"
#include "donnees/bornes.h"
#include "donnees/bureau.h"
#include "donnees/calendrier.h"
#include "donnees/champs.h"
#include "donnees/cloture.h"
#include "donnees/familles.h"
#include "donnees/metier.h"
#include "donnees/regles.h"
#include "donnees/sejours.h"
#include "donnees/tenants.h"
#include "regles/bulletin_paie.h"
#include "regles/emploi/conges.h"
#include "regles/emploi/occurrences.h"
#include "regles/inscriptions.h"
#include "regles/modeles/mise_en_page.h"
#include "regles/sejour.h"
#include "serveur/routeur.h"

#include <QByteArray>
#include <QDate>
#include <QSet>

#include <algorithm>
#include <set>

#include <tuple>

namespace instance {

namespace {

// Keys of a body the instance sets itself.
bool reservee(std::string_view k) { return k == "id" || k == "updated_at" || k == "si_inchange_depuis"; }

constexpr std::size_t PHOTO_MAX = 2u * 1024u * 1024u;
constexpr std::string_view SUFFIXE_PHOTO = "_base64";

// The photo field a key `<cle>_base64` sends, or none.
const Champ* champ_de_photo(const Ressource& r, std::string_view k) {
    if (k.size() <= SUFFIXE_PHOTO.size() || k.substr(k.size() - SUFFIXE_PHOTO.size()) != SUFFIXE_PHOTO) return nullptr;
    const Champ* c = r.champ(std::string(k.substr(0, k.size() - SUFFIXE_PHOTO.size())));
    return c && c->genre == Genre::photo ? c : nullptr;
}

// Whether the bytes begin as a picture of a kind every image reader knows.
bool est_une_image(const QByteArray& o) {
    return o.startsWith("\x89PNG\r\n\x1a\n") || o.startsWith("\xFF\xD8\xFF") || o.startsWith("GIF87a") ||
           o.startsWith("GIF89a") || (o.startsWith("BM") && o.size() > 54) ||
           (o.startsWith("RIFF") && o.mid(8, 4) == "WEBP");
}

// The school and the year a written row belongs to: its own, else its class's (also returned).
struct Appartenance {
    std::string ecole;
    std::string annee;
    std::optional<Json> classe;
};

Appartenance appartenance(Services& s, const Json& ligne) {
    Appartenance a{texte_id(cle(ligne, "ecole")), texte_id(cle(ligne, "annee_scolaire")),
                   s.lignes.lire("classes", texte_id(cle(ligne, "classe")))};
    if (a.classe) {
        if (a.ecole.empty()) a.ecole = texte_id(cle(*a.classe, "ecole"));
        if (a.annee.empty()) a.annee = texte_id(cle(*a.classe, "annee_scolaire"));
    }
    return a;
}

// The weekly slots of a school, of one year when it is given.
std::vector<Json> creneaux_de(Services& s, const Appartenance& a) {
    std::vector<Json> creneaux;
    for (Json& c : s.lignes.toutes("creneaux"))
        if (texte_id(cle(c, "ecole")) == a.ecole && (a.annee.empty() || texte_id(cle(c, "annee_scolaire")) == a.annee))
            creneaux.push_back(std::move(c));
    return creneaux;
}

// Refuses with the rule's sentences after `debut`, one per field, when there is any.
void refuser_les_conflits(const std::string& debut, const occurrences::Conflits& conflits) {
    if (conflits.empty()) return;
    std::string phrase = debut;
    Json champs = Json::object();
    for (const auto& [k, message] : conflits) {
        champs[k.toStdString()] = message.toStdString();
        phrase += " " + message.toStdString();
    }
    throw refus::simple(400, phrase, std::move(champs));
}

// A weekly slot is judged by the rule the workstation's form applies before sending: no overlap
// with the slots of its school and year for its class, its teacher or its room. Refused with the
// sentences of that rule, one per field.
void juger_le_creneau(Services& s, const Ressource& r, const Json& ligne) {
    if (r.nom != "creneaux") return;
    const std::string id = texte_id(cle(ligne, "id"));
    const std::vector<Json> voisins = creneaux_de(s, appartenance(s, ligne));
    Json noms = Json::object();
    if (const auto e = s.lignes.lire("enseignants", texte_id(cle(ligne, "enseignant"))))
        noms["enseignant"] = cle(*e, "nom_complet");
    refuser_les_conflits(
        "Ce créneau chevauche ce qui est déjà pris :",
        occurrences::conflits_de_la_semaine(
            voisins, ligne, id.empty() ? std::nullopt : std::optional<QString>(QString::fromStdString(id)), noms));
}

// A pupil holds one place per school year: a second enrolment of his in the same year (a cancelled
// one holds none) is refused, with his name, the year and the class he is already in.
void juger_l_inscription(Services& s, const Ressource& r, const Json& ligne) {
    if (r.nom != "inscriptions") return;
    const std::string eleve = texte_id(cle(ligne, "eleve"));
    if (eleve.empty()) return;
    // His class is one of his own school's; an enrolment he left for another school of the group
    // is of the school he was in then (it is cancelled there, its class never moves).
    const auto fiche_de = s.lignes.lire("eleves", eleve);
    if (const auto c = s.lignes.lire("classes", texte_id(cle(ligne, "classe")));
        c && fiche_de && !texte_id(cle(*fiche_de, "ecole")).empty() && !cle(ligne, "transfert_vers").is_object() &&
        texte_id(cle(*c, "ecole")) != texte_id(cle(*fiche_de, "ecole")))
        throw refus::champs(Json{{"classe", liste("La classe « " + texte_id(cle(*c, "nom")) +
                                                  " » n'est pas de l'école de l'élève : on l'inscrit dans une "
                                                  "classe de son école, ou, pour qu'il en change, en « Transfert "
                                                  "interne ».")}});
    // One standing enrolment a school year across the group: another school's year over the same
    // days is the same school year.
    std::vector<Json> autres = s.lignes.referencants("inscriptions", "eleve", false, eleve);
    if (const auto sienne = s.lignes.lire("annees-scolaires", texte_id(cle(ligne, "annee_scolaire")))) {
        const std::string debut = texte_id(cle(*sienne, "date_debut")), fin = texte_id(cle(*sienne, "date_fin"));
        for (Json& autre : autres) {
            const std::string a = texte_id(cle(autre, "annee_scolaire"));
            if (a == texte_id(cle(*sienne, "id"))) continue;
            const auto an = s.lignes.lire("annees-scolaires", a);
            if (an && !debut.empty() && !fin.empty() && texte_id(cle(*an, "date_debut")) <= fin &&
                debut <= texte_id(cle(*an, "date_fin")))
                autre["annee_scolaire"] = cle(*sienne, "id");
        }
    }
    const std::optional<Json> premiere = inscriptions::doublee(ligne, autres);
    if (!premiere) return;
    const auto fiche = s.lignes.lire("eleves", eleve);
    const auto annee = s.lignes.lire("annees-scolaires", texte_id(cle(ligne, "annee_scolaire")));
    std::string classe = texte_id(cle(*premiere, "classe_nom"));
    if (classe.empty())
        if (const auto c = s.lignes.lire("classes", texte_id(cle(*premiere, "classe"))))
            classe = texte_id(cle(*c, "nom"));
    const QString phrase = inscriptions::deja_inscrit(
        fiche ? QString::fromStdString(texte_id(cle(*fiche, "nom_complet"))) : QString(),
        annee ? QString::fromStdString(texte_id(cle(*annee, "libelle"))) : QString(), QString::fromStdString(classe));
    throw refus::simple(400, phrase.toStdString(),
                        Json{{"eleve", liste(inscriptions::DEJA_INSCRIT_CHAMP.toStdString())}});
}

// A pupil's class for a year is one fact, his enrolment of that year, which his row follows: a
// class changed on either row gives the other row moved with it (none when nothing follows).
// His row moved, from the class an enrolment holds him in, to a class of a year where he has no
// enrolment is refused.
std::optional<Json> classe_suivie(Services& s, const Ressource& r, const Json& avant, const Json& ligne) {
    const std::string ancienne = texte_id(cle(avant, "classe")), nouvelle = texte_id(cle(ligne, "classe"));
    if (ancienne == nouvelle || nouvelle.empty()) return std::nullopt;
    const auto annee_de = [&s](const std::string& classe) {
        const std::optional<Json> c = classe.empty() ? std::nullopt : s.lignes.lire("classes", classe);
        return c ? texte_id(cle(*c, "annee_scolaire")) : std::string();
    };
    if (r.nom == "inscriptions") {
        if (!inscriptions::tient_sa_place(ligne)) return std::nullopt;
        std::optional<Json> eleve = s.lignes.lire("eleves", texte_id(cle(ligne, "eleve")));
        if (!eleve) return std::nullopt;
        const std::string sienne = texte_id(cle(*eleve, "classe"));
        if (sienne == nouvelle || (sienne != ancienne && annee_de(sienne) != texte_id(cle(ligne, "annee_scolaire"))))
            return std::nullopt;
        (*eleve)["classe"] = nouvelle;
        // His row's year follows his class.
        (*eleve)["annee_scolaire"] = cle(ligne, "annee_scolaire");
        return eleve;
    }
    if (r.nom != "eleves") return std::nullopt;
    const std::string vers = annee_de(nouvelle), depuis = annee_de(ancienne);
    const std::string annee = vers.empty() ? depuis : vers;
    std::vector<Json> siennes;
    for (Json& i : s.lignes.referencants("inscriptions", "eleve", false, texte_id(cle(ligne, "id"))))
        if (inscriptions::tient_sa_place(i)) siennes.push_back(std::move(i));
    // His enrolment of the new class's year follows him into it.
    for (Json& i : siennes) {
        if (texte_id(cle(i, "annee_scolaire")) != annee) continue;
        if (texte_id(cle(i, "classe")) == nouvelle) return std::nullopt;
        i["classe"] = nouvelle;
        return i;
    }
    // None of that year: the one that holds him in his class does not go to another year.
    for (const Json& i : siennes) {
        if (texte_id(cle(i, "classe")) != ancienne) continue;
        const std::optional<Json> a = s.lignes.lire("annees-scolaires", texte_id(cle(i, "annee_scolaire")));
        const std::string libelle = a ? texte_id(cle(*a, "libelle")) : std::string();
        throw refus::simple(400,
                            "Son inscription de " + libelle + " le tient en « " + texte_id(cle(i, "classe_nom")) +
                                " » : la classe d'une autre année se donne par une inscription de cette année-là.",
                            Json{{"classe", Json::array({"Cette classe n'est pas de l'année de son inscription."})}});
    }
    return std::nullopt;
}

// What only makes sense against other rows: a school's acronym (its receipts are numbered with
// it) no other school of the group has; a month's payment naming a month of the pupil's stay; a period inside its
// school year; one weight of a subject per level and stream. `cles` the keys a change sets (none: a creation). Refused
// at the field.
void juger_le_sens(Services& s, const Ressource& r, const Json& ligne, const Json* cles) {
    const auto touche = [&](const char* k) { return !cles || cles->contains(k); };
    const std::string id = texte_id(cle(ligne, "id"));
    if (r.nom == "ecoles" && touche("sigle")) {
        const std::string sigle = texte_id(cle(ligne, "sigle"));
        if (sigle.empty()) return;
        // Compared without case or surrounding spaces: « eekm » and « EEKM  » are « EEKM ».
        const auto plie = [](const std::string& t) { return QString::fromStdString(t).trimmed().toCaseFolded(); };
        for (const Json& e : s.lignes.toutes("ecoles"))
            if (texte_id(cle(e, "id")) != id && plie(texte_id(cle(e, "sigle"))) == plie(sigle))
                throw refus::champs(
                    Json{{"sigle", liste("Le sigle « " + sigle + " » est déjà celui de l'école « " +
                                         texte_id(cle(e, "nom")) + " » : chaque école du groupe a le sien.")}});
    } else if (r.nom == "encaissements" && !cles) {
        // Its month is one of its enrolment's year (`juger_le_versement_recu`); of his stay there.
        sejours::juger_le_versement(s, ligne);
    } else if (r.nom == "periodes" && (touche("date_debut") || touche("date_fin"))) {
        const auto annee = s.lignes.lire("annees-scolaires", texte_id(cle(ligne, "annee_scolaire")));
        if (!annee) return;
        const std::string debut = texte_id(cle(ligne, "date_debut")), fin = texte_id(cle(ligne, "date_fin"));
        const std::string de = texte_id(cle(*annee, "date_debut")), a = texte_id(cle(*annee, "date_fin"));
        const std::string phrase = "La période doit tenir dans l'année scolaire " + texte_id(cle(*annee, "libelle")) +
                                   " (du " + de + " au " + a + ").";
        Json champs = Json::object();
        if (debut.size() == 10 && de.size() == 10 && debut < de) champs["date_debut"] = liste(phrase);
        if (fin.size() == 10 && a.size() == 10 && fin > a) champs["date_fin"] = liste(phrase);
        if (!champs.empty()) throw refus::champs(std::move(champs));
        // The terms of one year follow each other: none overlaps another.
        for (const Json& autre :
             s.lignes.referencants("periodes", "annee_scolaire", false, texte_id(cle(ligne, "annee_scolaire")))) {
            if (texte_id(cle(autre, "id")) == id) continue;
            const std::string ad = texte_id(cle(autre, "date_debut")), af = texte_id(cle(autre, "date_fin"));
            if (debut.size() == 10 && fin.size() == 10 && ad.size() == 10 && af.size() == 10 && debut <= af &&
                ad <= fin)
                throw refus::champs(Json{
                    {"date_debut", liste("Ces dates chevauchent la période « " + texte_id(cle(autre, "nom")) +
                                         " » (du " + ad + " au " + af + ") : les périodes d'une année se suivent.")}});
        }
    }
    if (r.nom == "periodes" && touche("est_active") && cle(ligne, "est_active") == true) {
        // One active term a year.
        for (const Json& autre :
             s.lignes.referencants("periodes", "annee_scolaire", false, texte_id(cle(ligne, "annee_scolaire"))))
            if (texte_id(cle(autre, "id")) != id && cle(autre, "est_active") == true)
                throw refus::champs(Json{{"est_active", liste("La période « " + texte_id(cle(autre, "nom")) +
                                                              " » est déjà la période active de cette année : une "
                                                              "seule période est active à la fois.")}});
    }
    if (r.nom == "seuils-passage" && (touche("moyenne_min") || touche("note_sur") || touche("cycle"))) {
        // A threshold lies between 0 and its scale, itself no greater than the cycle's.
        const auto reel = [](const Json& v) -> std::optional<double> {
            if (v.is_number()) return v.get<double>();
            if (!v.is_string()) return std::nullopt;
            bool ok = false;
            const double d = QString::fromStdString(v.get<std::string>()).trimmed().toDouble(&ok);
            return ok ? std::optional<double>(d) : std::nullopt;
        };
        const auto cycle = s.lignes.lire("cycles", texte_id(cle(ligne, "cycle")));
        const std::optional<double> du_cycle = cycle ? reel(cle(*cycle, "bareme_defaut")) : std::nullopt;
        std::optional<double> sur = reel(cle(ligne, "note_sur"));
        if (!sur || *sur <= 0) sur = du_cycle;
        const std::optional<double> minimum = reel(cle(ligne, "moyenne_min"));
        const auto ecrit = [](double v) {
            return QString::number(v).replace(QLatin1Char('.'), QLatin1Char(',')).toStdString();
        };
        if (du_cycle && *du_cycle > 0 && reel(cle(ligne, "note_sur")) && *reel(cle(ligne, "note_sur")) > *du_cycle)
            throw refus::champs(Json{{"note_sur", liste("Le seuil se donne sur " + ecrit(*du_cycle) +
                                                        " au plus : c'est le barème du cycle.")}});
        if (minimum && sur && (*minimum < 0 || *minimum > *sur))
            throw refus::champs(
                Json{{"moyenne_min", liste("La moyenne minimale doit être comprise entre 0 et " + ecrit(*sur) + ".")}});
    }
    if (r.nom == "matieres-niveau" && (touche("matiere") || touche("niveau") || touche("filiere"))) {
        const std::string matiere = texte_id(cle(ligne, "matiere")), niveau = texte_id(cle(ligne, "niveau"));
        const std::string filiere = texte_id(cle(ligne, "filiere"));
        for (const Json& l : s.lignes.referencants("matieres-niveau", "niveau", false, niveau))
            if (texte_id(cle(l, "id")) != id && texte_id(cle(l, "niveau")) == niveau &&
                texte_id(cle(l, "matiere")) == matiere && texte_id(cle(l, "filiere")) == filiere)
                throw refus::champs(Json{{"matiere", liste("Cette matière a déjà son coefficient pour ce niveau" +
                                                           std::string(filiere.empty() ? "" : " et cette filière") +
                                                           " : modifiez la ligne existante.")}});
    }
}

// A report card of a locked term has gone out to the families: the council no longer writes it.
void refuser_si_verrouillee(Services& s, const Ressource& r, const Json& ligne) {
    if (r.nom != "bulletins") return;
    const auto periode = s.lignes.lire("periodes", texte_id(cle(ligne, "periode")));
    if (periode && cle(*periode, "verrouillee") == true)
        throw refus::simple(409, "La période « " + texte_id(cle(*periode, "nom")) +
                                     " » est verrouillée : ses bulletins sont partis dans les familles et ne se "
                                     "modifient plus.");
}

// What a report card retains: the council's word when it spoke, else the calculation's proposal.
void retenir(const Ressource& r, Json& ligne) {
    if (r.nom != "bulletins") return;
    const auto rogne = [](std::string t) {
        const auto debut = t.find_first_not_of(" \t\r\n");
        if (debut == std::string::npos) return std::string();
        return t.substr(debut, t.find_last_not_of(" \t\r\n") - debut + 1);
    };
    for (const auto& [conseil, propose, retenu] :
         {std::tuple{"appreciation_conseil", "appreciation", "appreciation_retenue"},
          std::tuple{"decision_conseil", "decision", "decision_retenue"}}) {
        const std::string parole = rogne(texte_id(cle(ligne, conseil)));
        ligne[retenu] = parole.empty() ? texte_id(cle(ligne, propose)) : parole;
    }
}

// A payslip's bonus, never below nothing, carries its gross, the employee's deductions taken on
// that gross, its net pay, its employer's contributions (when the pay bears them) and its lines
// with it; `avant` is the payslip before the change, whose gross less its bonus is the pay.
void suivre_les_primes(const Ressource& r, const Json& avant, Json& ligne) {
    if (r.nom != "fiches-paie") return;
    const auto montant = [&](const Json& l, const char* k) { return valeurs::entier_ou(cle(l, k), 0); };
    const long long primes = montant(ligne, "primes");
    if (primes < 0) throw refus::champs(Json{{"primes", liste("Les primes ne peuvent pas être négatives.")}});
    // A teacher paid by the hour has his hours on the payslip.
    const bulletin_paie::Taux defaut =
        cle(avant, "heures").is_null() ? bulletin_paie::TAUX_SALARIE : bulletin_paie::TAUX_VACATAIRE;
    const bulletin_paie::Montants m = bulletin_paie::avec_primes(avant, primes, defaut);
    const long long brut = m.brut;
    ligne["montant_brut"] = m.brut;
    ligne["retenues"] = m.retenues;
    ligne["montant_net"] = m.net;
    const bool soumis = montant(ligne, "montant_cotisation_patronale") > 0 || montant(ligne, "charges_patronales") > 0;
    const long long patronale = bureau::cotisation_patronale(brut);
    if (soumis) {
        ligne["montant_cotisation_patronale"] = patronale;
        ligne["charges_patronales"] = patronale;
    }
    Json& lignes = ligne["lignes"];
    if (!lignes.is_array()) lignes = Json::array();
    Json gardees = Json::array();
    std::size_t apres_les_gains = 0;
    bool prime = false;
    for (Json& l : lignes) {
        if (!l.is_object()) continue;
        if (cle(l, "code") == "PRIME") {
            if (primes == 0 || prime) continue;
            l["montant"] = primes;
            prime = true;
        }
        if (soumis && cle(l, "nature") == "cotisation" && montant(l, "montant_patronal") > 0)
            l["montant_patronal"] = patronale;
        if (cle(l, "nature") == "cotisation") {
            const bulletin_paie::Taux t = bulletin_paie::taux_de(cle(l, "taux_salarial"));
            if (t > 0) {
                l["base"] = brut;
                l["montant_salarial"] = bulletin_paie::au_taux(brut, t);
            }
        }
        gardees.push_back(l);
        if (cle(l, "nature") == "gain") apres_les_gains = gardees.size();
    }
    if (primes > 0 && !prime)
        gardees.insert(gardees.begin() + static_cast<std::ptrdiff_t>(apres_les_gains),
                       Json{{"nature", "gain"}, {"code", "PRIME"}, {"libelle", "Primes"}, {"montant", primes}});
    lignes = std::move(gardees);
}

// A dated change names its class, its day and its nature when it is created; its reason, which
// families read, is at most 200 characters; an end, when given, follows the start.
void juger_le_changement(const Ressource& r, const Json& ligne, bool creation) {
    if (r.nom != "changements-edt") return;
    Json champs = Json::object();
    if (creation)
        for (const char* k : {"classe", "date", "nature"})
            if (regles::vide(cle(ligne, k))) champs[k] = liste("Ce champ est obligatoire.");
    if (const Json& motif = cle(ligne, "motif");
        motif.is_string() && QString::fromStdString(motif.get<std::string>()).toUcs4().size() > 200)
        champs["motif"] = liste("Le motif tient en 200 caractères au plus.");
    const Json& debut = cle(ligne, "heure_debut");
    const Json& fin = cle(ligne, "heure_fin");
    if (!regles::vide(debut) && !regles::vide(fin) && occurrences::minutes(fin) <= occurrences::minutes(debut))
        champs["heure_fin"] = liste("La fin du cours doit suivre son début.");
    if (!champs.empty()) throw refus::champs(std::move(champs));
}

// A document template's layout is judged by the workstation's own rule before it is saved:
// refused with its first sentence, every sentence under `champs`. A row without a layout (or
// with a null one) is taken as it is.
void juger_le_modele(const Ressource& r, const Json& ligne) {
    if (r.nom != "modeles-documents" || cle(ligne, "mise_en_page").is_null()) return;
    const QStringList messages = mise_en_page::valider(cle(ligne, "mise_en_page"),
                                                       QString::fromStdString(texte_id(cle(ligne, "type_document"))));
    if (messages.isEmpty()) return;
    Json liste_ = Json::array();
    for (const QString& m : messages) liste_.push_back(m.toStdString());
    throw refus::simple(400, messages.front().toStdString(), Json{{"mise_en_page", std::move(liste_)}});
}

// A new dated change is judged by the rule the workstation's change page applies before sending:
// the lesson as it would take place that day (the row itself for an added lesson, the planned
// lesson with the row's fields for a modified one; a cancelled lesson takes nothing) must not
// overlap what the class, the teacher or the room already hold that day in the school. Refused
// with the rule's sentences, one per field.
void juger_le_jour(Services& s, const Ressource& r, const Json& ligne) {
    if (r.nom != "changements-edt") return;
    const std::string nature = texte_id(cle(ligne, "nature"));
    if (nature != "modifie" && nature != "ajoute") return;
    const auto jour = occurrences::jour_de(cle(ligne, "date"));
    if (!jour) return;
    const std::string classe = texte_id(cle(ligne, "classe"));
    const Appartenance a = appartenance(s, ligne);
    // A day a holiday closes for the class takes no lesson, by the workstation's own rule.
    if (a.classe)
        if (const auto conge = metier::conge_du_jour(s, *a.classe, texte_id(cle(ligne, "date")))) {
            const std::string phrase = conges::raison(*conge).toStdString() + " : pas de cours ce jour-là.";
            throw refus::simple(400, phrase, Json{{"date", phrase}});
        }
    // The lesson as it would take place.
    Json lecon = ligne;
    std::optional<QString> sauf;
    Json commun;
    const std::string id_creneau = texte_id(cle(ligne, "creneau"));
    if (nature == "modifie") {
        const auto creneau = s.lignes.lire("creneaux", id_creneau);
        if (!creneau) return;
        lecon = occurrences::depuis_le_creneau(*creneau, *jour);
        occurrences::appliquer(lecon, ligne);
        sauf = QString::fromStdString(id_creneau);
        commun = cle(*creneau, "cours_commun");
    }
    const Json& debut = cle(lecon, "heure_debut");
    const Json& fin = cle(lecon, "heure_fin");
    if (regles::vide(debut) || regles::vide(fin) || occurrences::minutes(fin) <= occurrences::minutes(debut)) return;
    const std::vector<Json> creneaux = creneaux_de(s, a);
    QSet<QString> classes;
    for (const Json& c : creneaux) classes.insert(QString::fromStdString(texte_id(cle(c, "classe"))));
    for (const Json& c : s.lignes.toutes("classes"))
        if (texte_id(cle(c, "ecole")) == a.ecole) classes.insert(QString::fromStdString(texte_id(cle(c, "id"))));
    std::vector<Json> changements;
    for (Json& c : s.lignes.toutes("changements-edt"))
        if (classes.contains(QString::fromStdString(texte_id(cle(c, "classe"))))) changements.push_back(std::move(c));
    const std::string enseignant = texte_id(cle(lecon, "enseignant"));
    Json noms = Json::object();
    if (a.classe) noms["classe"] = cle(*a.classe, "nom");
    if (const auto e = s.lignes.lire("enseignants", enseignant)) noms["enseignant"] = cle(*e, "nom_complet");
    refuser_les_conflits(
        "Ce qui est proposé chevauche ce qui est déjà pris :",
        occurrences::conflits(creneaux, changements, *jour, debut, fin, classe.empty() ? Json() : Json(classe),
                              enseignant.empty() ? Json() : Json(enseignant),
                              QString::fromStdString(texte_id(cle(lecon, "salle"))), sauf, {}, commun, noms));
}
}  // namespace

void Ecritures::verifier(const Ressource& r, Json& ligne, const Json* cles, Json& champs, const Resolveur& resoudre) {
    for (const Champ& c : r.champs) {
        auto it = ligne.find(c.cle);
        if (it != ligne.end() && (!cles || cles->contains(c.cle))) {
            if (const auto plainte = regles::normaliser(c, *it)) {
                champs[c.cle] = liste(*plainte);
                continue;
            }
            if (!c.cible.empty() && s_.schema.trouver(c.cible)) {
                const auto absent = [&](const Json& v) {
                    return v.is_string() && !resoudre(c.cible, c.cle_cible, v.get<std::string>());
                };
                if (c.genre == Genre::ref && absent(*it)) {
                    champs[c.cle] = liste("Aucun élément « " + it->get<std::string>() + " » dans « " + c.cible + " ».");
                    continue;
                }
                if (c.genre == Genre::refs)
                    for (const Json& e : *it)
                        if (absent(e)) {
                            champs[c.cle] =
                                liste("Aucun élément « " + e.get<std::string>() + " » dans « " + c.cible + " ».");
                            break;
                        }
                if (champs.contains(c.cle)) continue;
            }
        }
        // A field only a creation takes is not asked of a change (a row made before it existed,
        // a seeded one, has none).
        if (cles && c.creation_seule) continue;
        if (c.requis && !c.lecture_seule && (it == ligne.end() || regles::vide(*it)))
            champs[c.cle] = liste("Ce champ est obligatoire.");
    }
}

void Ecritures::situer(const Compte& compte, const Ressource& r, Json& ligne, Json& champs, const Resolveur& resoudre) {
    // A reference of the row that tells a school or a year (the class of an absence...).
    const auto par_reference = [&](const char* quoi, const std::string& sauf) -> std::string {
        for (const Champ& c : r.champs) {
            if (c.genre != Genre::ref || c.systeme || c.cible.empty() || c.cible == sauf || champs.contains(c.cle))
                continue;
            const std::string v = texte_id(cle(ligne, c.cle.c_str()));
            if (v.empty()) continue;
            if (const Json* l = resoudre(c.cible, c.cle_cible, v)) {
                const std::string t = texte_id(cle(*l, quoi));
                if (!t.empty()) return t;
            }
        }
        return {};
    };
    std::string ecole;
    if (r.proprietes.par_ecole && !champs.contains("ecole")) {
        ecole = texte_id(cle(ligne, "ecole"));
        if (ecole.empty()) ecole = par_reference("ecole", "ecoles");
        if (ecole.empty() && compte.ecoles.size() == 1) ecole = compte.ecoles.front();
        if (ecole.empty()) {
            champs["ecole"] = liste("Précisez l'école de cet enregistrement.");
        } else {
            if (!compte.dans_le_perimetre(ecole))
                throw refus::simple(403, "Cette école n'est pas dans votre périmètre.");
            if (!resoudre("ecoles", "id", ecole))
                champs["ecole"] = liste("Aucun élément « " + ecole + " » dans « ecoles ».");
            else
                ligne["ecole"] = ecole;
        }
    }
    if (r.proprietes.par_annee && !champs.contains("annee_scolaire")) {
        std::string annee = texte_id(cle(ligne, "annee_scolaire"));
        // A row placed in a class of its school is of its class's year, before any other
        // reference's (an enrolment's pupil row may still name the year he is leaving).
        if (const Champ* c = r.champ("classe"); annee.empty() && c && c->genre == Genre::ref && c->cible == "classes")
            if (const std::string v = texte_id(cle(ligne, "classe")); !v.empty())
                if (const Json* l = resoudre(c->cible, c->cle_cible, v);
                    l && (ecole.empty() || texte_id(cle(*l, "ecole")) == ecole))
                    annee = texte_id(cle(*l, "annee_scolaire"));
        if (annee.empty()) annee = par_reference("annee_scolaire", "annees-scolaires");
        if (annee.empty() && !ecole.empty())
            for (const Json& a : s_.lignes.toutes("annees-scolaires"))
                if (texte_id(cle(a, "ecole")) == ecole && cle(a, "est_active") == true) {
                    annee = texte_id(cle(a, "id"));
                    break;
                }
        if (annee.empty()) {
            champs["annee_scolaire"] = liste("Aucune année scolaire ouverte pour cette école : précisez l'année.");
        } else if (const Json* a = resoudre("annees-scolaires", "id", annee); !a) {
            champs["annee_scolaire"] = liste("Aucun élément « " + annee + " » dans « annees-scolaires ».");
        } else if (!ecole.empty() && texte_id(cle(*a, "ecole")) != ecole) {
            champs["annee_scolaire"] = liste("Cette année scolaire n'est pas celle de l'école.");
        } else {
            ligne["annee_scolaire"] = annee;
        }
    }
}

bool Ecritures::archive_d_inscription(const Ressource& r, const Json& corps) {
    if (r.nom != "inscriptions" || !corps.is_object()) return false;
    static const std::set<std::string, std::less<>> permises = {"id",
                                                                "reference_client",
                                                                "fait_le",
                                                                "ecole",
                                                                "eleve",
                                                                "classe",
                                                                "statut",
                                                                "resultat",
                                                                "moyenne_annuelle",
                                                                "frais_inscription",
                                                                "montant_scolarite",
                                                                "annee_scolaire"};
    bool resultat = false;
    for (const auto& [k, v] : corps.items()) {
        if (!permises.count(k)) return false;
        if ((k == "frais_inscription" || k == "montant_scolarite") && !valeurs::vide(v)) return false;
        if ((k == "resultat" || k == "moyenne_annuelle") && !v.is_null()) resultat = true;
        if (k == "statut" && texte_id(v) != "validee") return false;
    }
    return resultat;
}

bool Ecritures::archive_d_eleve(const Ressource& r, const Json& corps) {
    if (r.nom != "eleves" || !corps.is_object()) return false;
    return !cle(corps, "resultat").is_null() || !cle(corps, "moyenne_annuelle").is_null();
}

namespace {

// 1234567 -> "1 234 567".
std::string en_francs(long long n) {
    std::string chiffres = std::to_string(n < 0 ? -n : n), sortie;
    for (std::size_t i = 0; i < chiffres.size(); ++i) {
        if (i > 0 && (chiffres.size() - i) % 3 == 0) sortie += ' ';
        sortie += chiffres[i];
    }
    return (n < 0 ? "-" : "") + sortie;
}

}  // namespace

bool Ecritures::versement_d_une_dette(const Ressource& r, const Json& ligne) {
    if (r.nom != "encaissements") return false;
    const std::optional<Json> inscription = s_.lignes.lire("inscriptions", texte_id(cle(ligne, "inscription")));
    if (!inscription) return false;
    const Resolveur resoudre = s_.resolveur();
    const std::optional<Json> an = cloture::annee_close(s_, *s_.schema.trouver("inscriptions"), *inscription, resoudre);
    if (!an) return false;
    const std::string debut = "L'année scolaire " + texte_id(cle(*an, "libelle")) + " est close : ";
    // What the family still owes on it is received today, booked in the open exercise.
    if (texte_id(cle(ligne, "date_paiement")).substr(0, 10) !=
        bureau::aujourdhui(s_, texte_id(cle(*inscription, "ecole"))))
        throw refus::simple(409, debut + "ce qui y reste dû se reçoit à la date du jour.");
    if (texte_id(cle(ligne, "statut")) != "paye")
        throw refus::simple(409, debut + "on n'y enregistre plus de note, d'absence ni de versement.");
    long long paye = 0;
    for (const Json& v :
         s_.lignes.referencants("encaissements", "inscription", false, texte_id(cle(*inscription, "id"))))
        if (cle(v, "statut") == "paye" && cle(v, "montant").is_number_integer())
            paye += cle(v, "montant").get<long long>();
    const long long reste = std::max(0LL, bureau::du_de_l_inscription(s_, *inscription) - paye);
    const Json& montant = cle(ligne, "montant");
    if (!montant.is_number_integer() || montant.get<long long>() > reste)
        throw refus::simple(409, reste == 0 ? debut + "rien n'y reste dû."
                                            : debut + "il n'y reste dû que " + en_francs(reste) + " F.");
    return true;
}

void Ecritures::solder_la_plus_ancienne(const Ressource& r, Json& ligne) {
    if (r.nom != "encaissements") return;
    const std::optional<Json> inscription = s_.lignes.lire("inscriptions", texte_id(cle(ligne, "inscription")));
    if (!inscription) return;
    const std::optional<Json> an =
        cloture::annee_close(s_, *s_.schema.trouver("inscriptions"), *inscription, s_.resolveur());
    if (!an) return;
    for (const arrieres::Echeance& e : arrieres::echeancier(s_, *inscription, *an)) {
        if (e.verse >= e.du) continue;
        ligne["type_paiement"] = e.type;
        if (e.type == "mensualite") {
            ligne["mois"] = e.mois;
            ligne["annee"] = e.annee;
        } else {
            ligne["mois"] = nullptr;
        }
        return;
    }
}

bool Ecritures::remboursement_d_un_avoir(const Ressource& r, const std::string& id, const Json& corps) {
    if (r.nom != "encaissements" || texte_id(cle(corps, "statut")) != "rembourse") return false;
    for (const auto& [k, v] : corps.items())
        if (k != "statut" && k != "si_inchange_depuis" && k != "observation") return false;
    const std::optional<Json> versement = s_.lignes.lire("encaissements", id);
    if (!versement || texte_id(cle(*versement, "statut")) != "paye") return false;
    const std::optional<Json> inscription = s_.lignes.lire("inscriptions", texte_id(cle(*versement, "inscription")));
    if (!inscription) return false;
    const std::optional<Json> an =
        cloture::annee_close(s_, *s_.schema.trouver("inscriptions"), *inscription, s_.resolveur());
    // An enrolment of the open year he left for another school of the group gives back, as a
    // closed year's does, only a payment its credit covers whole; its write then goes the usual road.
    const QDate quitte = sejour::depuis(*inscription).quitte;
    if (!an && (!quitte.isValid() || texte_id(cle(*inscription, "statut")) != "validee")) return false;
    const std::optional<Json> sien = s_.lignes.lire("annees-scolaires", texte_id(cle(*inscription, "annee_scolaire")));
    const long long avoir = arrieres::de_l_inscription(s_, *inscription, sien.value_or(Json::object())).credit();
    const Json& montant = cle(*versement, "montant");
    if (!montant.is_number_integer() || montant.get<long long>() > avoir)
        throw refus::simple(409, (an ? "L'année scolaire " + texte_id(cle(*an, "libelle")) + " est close : "
                                     : "Parti de cette école le " +
                                           quitte.toString(QStringLiteral("dd/MM/yyyy")).toStdString() + " : ") +
                                     (avoir == 0 ? std::string("aucun avoir n'y reste à rendre.")
                                                 : "il n'y reste d'avoir que " + en_francs(avoir) +
                                                       " F, ce versement ne se rend pas en entier."));
    return an.has_value();
}

void Ecritures::refuser_si_close(const Ressource& r, const Json& ligne, const cloture::Geste& geste) {
    // The history import's road: a new archive enrolment of a past year (or a pupil new to the
    // school with his), never a change of one.
    if (geste.creation && geste.corps && (archive_d_inscription(r, *geste.corps) || archive_d_eleve(r, *geste.corps)))
        return;
    // The one write a closed year's records take: what is still owed on them, paid today.
    if (geste.creation && versement_d_une_dette(r, ligne)) return;
    // And a credit given back: a payment its credit covers, refunded today.
    if (!geste.creation && geste.corps && geste.libelle == "Modifier" &&
        remboursement_d_un_avoir(r, texte_id(cle(ligne, "id")), *geste.corps))
        return;
    cloture::refuser(s_, r, ligne, s_.resolveur(), geste);
}

void Ecritures::refuser_si_perime(const Json& ligne, const Json& corps) {
    const Json& condition = cle(corps, "si_inchange_depuis");
    if (condition.is_null() || (condition.is_string() && condition.get<std::string>().empty())) return;
    if (condition == cle(ligne, "updated_at")) return;
    const std::string phrase = "Cet enregistrement a changé sur le serveur depuis votre dernière lecture.";
    throw Refus(409, Json{{"erreur", "conflit"}, {"detail", phrase}, {"message", phrase}, {"serveur", ligne}});
}

std::pair<int, Json> Ecritures::creer(const Compte& compte, const Ressource& r, const Json& corps) {
    Json champs = Json::object();
    std::string id;
    if (const Json& v = cle(corps, "id"); !v.is_null()) {
        id = texte_id(v);
        if (!regles::identifiant_valable(id))
            throw refus::champs(Json{{"id", liste("L'identifiant doit être un texte de 1 à 64 lettres, chiffres, "
                                                  "tirets ou soulignés.")}});
        if (auto l = s_.lignes.lire(r.nom, id)) return {200, std::move(*l)};
    }
    if (const Json& v = cle(corps, "reference_client"); !v.is_null()) {
        const std::string reference = texte_id(v);
        if (reference.empty() || reference.size() > 200)
            throw refus::champs(Json{{"reference_client", liste("Un texte de 1 à 200 caractères est attendu.")}});
        if (auto l = s_.lignes.par_reference(r.nom, reference)) return {200, std::move(*l)};
    }
    if (!r.cree()) throw refus::simple(405, "Les enregistrements de « " + r.nom + " » ne se créent pas ici.");
    // An enrolment « Transfert interne » in a class of another school of the group moves the pupil.
    if (r.nom == "inscriptions" && texte_id(cle(corps, "type_inscription")) == "transfert_interne")
        if (std::optional<Json> fait =
                changer_d_ecole(compte, texte_id(cle(corps, "eleve")), texte_id(cle(corps, "classe")), corps, true))
            return {201, std::move(*fait)};

    Json ligne = Json::object();
    ligne["id"] = id.empty() ? nouvel_identifiant() : id;
    for (const auto& [k, v] : corps.items()) {
        if (reservee(k) || affichage::est_affichage(r, k) || (k == "ecole" && !r.proprietes.par_ecole) ||
            champ_de_photo(r, k))
            continue;
        const Champ* c = r.champ(k);
        if (c && c->lecture_seule && !r.proprietes.creation_par_le_poste) continue;
        ligne[k] = v;
    }
    for (const Champ& c : r.champs)
        if (!c.defaut.empty() && cle(ligne, c.cle.c_str()).is_null()) ligne[c.cle] = c.defaut;
    metier::defauts_de_la_classe(s_, r, ligne);
    const Resolveur resoudre = s_.resolveur();
    // Its class's fees, unless given (an archive of a past year bills nothing).
    if (r.nom == "inscriptions" && !archive_d_inscription(r, corps)) metier::tarifer_l_inscription(s_, ligne, resoudre);
    verifier(r, ligne, nullptr, champs, resoudre);
    bornes::juger(r, ligne, nullptr, champs);
    calendrier::juger(r, ligne, nullptr, champs);
    // Before the school is deduced from the teacher: his own school is the fault to name.
    tenants::juger_l_affectation(s_, r, ligne);
    juger_le_versement_recu(r, ligne, champs);
    situer(compte, r, ligne, champs, resoudre);
    // Its school known: a number that is none refused, the telephones in the form of its country.
    familles::juger_le_numero(s_, r, ligne, corps, champs);
    familles::ranger(s_, r, ligne);
    std::vector<std::pair<std::string, std::string>> fichiers;
    photos(r, ligne, corps, champs, fichiers);
    if (r.nom == "parents") familles::accorder(s_, ligne, corps, champs);
    if (!champs.empty()) throw refus::champs(std::move(champs));
    refuser_si_close(r, ligne, cloture::Geste{"Nouveau", &corps, true});
    juger_l_echeance_du_versement(r, ligne);
    solder_la_plus_ancienne(r, ligne);
    if (r.nom == "annees-scolaires") cloture::refuser_l_annee(s_, nullptr, ligne, corps, false);
    juger_le_creneau(s_, r, ligne);
    tenants::juger_le_cours(s_, r, ligne);
    juger_l_inscription(s_, r, ligne);
    juger_le_changement(r, ligne, true);
    juger_le_modele(r, ligne);
    juger_le_jour(s_, r, ligne);
    juger_le_sens(s_, r, ligne, nullptr);
    calendrier::juger_les_periodes(s_, r, ligne, nullptr);

    if (r.nom == "eleves") sejours::etat_de_l_eleve(s_, nullptr, ligne, nullptr);

    Base::Transaction t(s_.base);
    metier::avant_creation(s_, compte, r, ligne, resoudre);
    affichage::completer(r, ligne, resoudre);
    s_.lignes.ecrire(r.nom, ligne);
    for (const auto& [k, fichier] : fichiers) s_.lignes.poser_fichier(r.nom, texte_id(cle(ligne, "id")), k, fichier);
    metier::apres_creation(s_, r, ligne, resoudre);
    if (r.nom == "eleves") {
        sejours::suivre_l_eleve(s_, ligne);
        recompter(texte_id(cle(ligne, "classe")));
    }
    // A school counts its pupils by its enrolments (a pupil created with his class is enrolled).
    if (r.nom == "inscriptions") {
        sejours::suivre_l_inscription(s_, ligne);
        sejours::suivre_dans_l_annee(s_, ligne);
        metier::inscription_changee(s_, nullptr, &ligne);
        recompter_l_eleve(ligne);
    }
    t.valider();
    return {201, std::move(ligne)};
}

void Ecritures::photos(const Ressource& r, Json& ligne, const Json& corps, Json& champs,
                       std::vector<std::pair<std::string, std::string>>& fichiers) {
    for (const auto& [k, v] : corps.items()) {
        const Champ* c = champ_de_photo(r, k);
        if (!c || c->lecture_seule) continue;
        if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) {
            ligne[c->cle] = "";
            continue;
        }
        QByteArray octets;
        if (v.is_string()) {
            const auto lu = QByteArray::fromBase64Encoding(QByteArray::fromStdString(v.get<std::string>()),
                                                           QByteArray::AbortOnBase64DecodingErrors);
            if (lu) octets = *lu;
        }
        if (octets.isEmpty() || static_cast<std::size_t>(octets.size()) > PHOTO_MAX || !est_une_image(octets)) {
            champs[k] = liste("Une image (PNG, JPEG, GIF, BMP ou WebP) de 2 Mio au plus est attendue.");
            continue;
        }
        const std::string id = texte_id(cle(ligne, "id"));
        ligne[c->cle] = "/api/v1/ressources/" + r.nom + "/" + id + "/" + c->cle + "/";
        fichiers.emplace_back(c->cle, octets.toBase64().toStdString());
    }
}

void Ecritures::propager(const Ressource& r, const Json& ligne, int profondeur) {
    if (profondeur > 3) return;
    for (const Lien& lien : s_.schema.liens_vers(r.nom)) {
        if (lien.source == &r) continue;
        const std::string valeur = texte_id(cle(ligne, lien.champ->cle_cible.c_str()));
        if (valeur.empty()) continue;
        for (Json& dependante :
             s_.lignes.referencants(lien.source->nom, lien.champ->cle, lien.champ->genre == Genre::refs, valeur)) {
            const Json avant = dependante;
            affichage::completer(*lien.source, dependante, s_.resolveur());
            if (dependante == avant) continue;
            s_.lignes.ecrire(lien.source->nom, dependante);
            propager(*lien.source, dependante, profondeur + 1);
        }
    }
}

void Ecritures::recompter_l_eleve(const Json& inscription) {
    if (const auto e = s_.lignes.lire("eleves", texte_id(cle(inscription, "eleve"))))
        recompter(texte_id(cle(*e, "classe")));
}

void Ecritures::recompter(const std::string& classe) { metier::recompter_la_classe(s_, classe); }

const Json& Ecritures::existante(const Ressource& r, const std::string& id, std::optional<Json>& tampon) {
    tampon = s_.lignes.lire(r.nom, id);
    if (!tampon) throw refus::simple(404, "Aucun enregistrement « " + id + " » dans « " + r.nom + " ».");
    return *tampon;
}

Json Ecritures::modifier(const Compte& compte, const Ressource& r, const std::string& id, const Json& corps) {
    std::optional<Json> tampon;
    existante(r, id, tampon);
    Json& ligne = *tampon;
    const std::string ancienne_classe = texte_id(cle(ligne, "classe"));
    if (!r.modifie()) throw refus::simple(405, "Les enregistrements de « " + r.nom + " » ne se modifient pas ici.");
    const std::string ecole = texte_id(cle(ligne, "ecole"));
    if (!ecole.empty() && r.proprietes.par_ecole && !compte.dans_le_perimetre(ecole))
        throw refus::simple(403, "Cette école n'est pas dans votre périmètre.");
    refuser_si_perime(ligne, corps);
    const Resolveur resoudre = s_.resolveur();
    refuser_si_close(r, ligne, cloture::Geste{"Modifier", &corps});
    refuser_si_verrouillee(s_, r, ligne);
    if (r.nom == "fiches-paie" && cle(ligne, "statut") == "payee")
        throw refus::simple(409, "Cette fiche de paie est déjà payée : elle ne se modifie plus.");
    const Json avant = ligne;
    // Another school with its class: the pupil changes school within the group.
    if (r.nom == "eleves")
        if (std::optional<Json> fait = changer_d_ecole_par_la_fiche(compte, avant, corps)) return std::move(*fait);

    Json cles = Json::object();
    bool ecole_refusee = false;
    // The keys this change would not write although they ask for another value than the row's:
    // each refused at its field after the wall, never answered as done.
    Json ignores = Json::object();
    const auto autre_valeur = [&](const std::string& k, const Json& v, const Champ* c) {
        const Json& actuelle = cle(avant, k.c_str());
        if (c && (c->genre == Genre::ref || c->genre == Genre::choix)) return texte_id(v) != texte_id(actuelle);
        return !(v == actuelle || (regles::vide(v) && regles::vide(actuelle)));
    };
    for (const auto& [k, v] : corps.items()) {
        if (reservee(k) || affichage::est_affichage(r, k) || champ_de_photo(r, k)) continue;
        const Champ* c = r.champ(k);
        // A pupil's school is his enrolment's: one given otherwise without its class is refused,
        // never passed over with a 200 (a whole row sent back with his own school is taken).
        if (r.nom == "eleves" && k == "ecole" && !texte_id(v).empty() && texte_id(v) != texte_id(cle(avant, "ecole"))) {
            ecole_refusee = true;
            continue;
        }
        if ((k == "ecole" || k == "annee_scolaire") && (!c || c->systeme)) {
            if (autre_valeur(k, v, c))
                ignores[k] = liste(k == "ecole" ? "L'école de cet enregistrement ne change pas."
                                                : "L'année scolaire de cet enregistrement ne change pas.");
            continue;
        }
        if (c && (c->lecture_seule || c->creation_seule)) {
            if (autre_valeur(k, v, c))
                ignores[k] = liste(c->creation_seule ? "Ce champ se donne à la création : il ne change plus."
                                                     : "Ce champ est tenu par l'instance : il ne se modifie pas.");
            continue;
        }
        if (!c && !r.proprietes.champs_libres) {
            if (autre_valeur(k, v, c)) ignores[k] = liste("Ce champ ne s'enregistre pas sur cette ressource.");
            continue;
        }
        ligne[k] = v;
        cles[k] = true;
    }
    Json champs = Json::object();
    if (ecole_refusee)
        champs["ecole"] =
            liste("L'école d'un élève change avec sa classe : donnez aussi la classe de l'autre école où il entre.");
    verifier(r, ligne, &cles, champs, resoudre);
    garder_ce_qui_ne_se_vide_pas(r, avant, ligne, cles, champs, resoudre);
    if (r.nom == "eleves") sejours::etat_de_l_eleve(s_, &avant, ligne, &cles);
    familles::juger_le_numero(s_, r, ligne, corps, champs, &avant);
    familles::ranger(s_, r, ligne);
    bornes::juger(r, ligne, &cles, champs);
    calendrier::juger(r, ligne, &cles, champs);
    std::vector<std::pair<std::string, std::string>> fichiers;
    photos(r, ligne, corps, champs, fichiers);
    if (r.nom == "parents") familles::accorder(s_, ligne, corps, champs);
    if (!champs.empty()) throw refus::champs(std::move(champs));
    if (cles.contains("ecole") && r.proprietes.par_ecole) {
        const std::string nouvelle = texte_id(cle(ligne, "ecole"));
        if (nouvelle.empty()) throw refus::champs(Json{{"ecole", liste("Ce champ est obligatoire.")}});
        if (!compte.dans_le_perimetre(nouvelle))
            throw refus::simple(403, "Cette école n'est pas dans votre périmètre.");
    }
    // Nor is a row moved into a closed year.
    refuser_si_close(r, ligne, cloture::Geste{"Modifier", &corps});
    if (r.nom == "annees-scolaires") cloture::refuser_l_annee(s_, &avant, ligne, corps, false);
    // A change that would write nothing of what it asks is no change done: refused at the fields
    // it would leave as they are (beside a change that writes, they are passed over).
    if (!ignores.empty()) {
        bool ecrit = false;
        for (auto it = cles.begin(); it != cles.end() && !ecrit; ++it)
            ecrit = cle(ligne, it.key().c_str()) != cle(avant, it.key().c_str());
        if (!ecrit) throw refus::champs(std::move(ignores));
    }
    juger_le_creneau(s_, r, ligne);
    // A change of its teacher or its subject (the rest of a lesson does not move who gives it).
    if (std::any_of(std::begin(tenants::COURS), std::end(tenants::COURS),
                    [&](const char* k) { return cles.contains(k) && cle(ligne, k) != cle(avant, k); }))
        tenants::juger_le_cours(s_, r, ligne);
    tenants::juger_l_affectation(s_, r, ligne);
    juger_l_inscription(s_, r, ligne);
    juger_le_sens(s_, r, ligne, &cles);
    calendrier::juger_les_periodes(s_, r, ligne, &cles);
    retenir(r, ligne);
    suivre_les_primes(r, avant, ligne);
    juger_le_changement(r, ligne, false);
    juger_le_modele(r, ligne);
    std::optional<Json> suivie = classe_suivie(s_, r, avant, ligne);
    // A change of class bills the new class's fee from its month, by either road.
    if (r.nom == "inscriptions") sejours::changer_de_classe(s_, ligne, texte_id(cle(avant, "classe")));
    if (suivie && r.nom == "eleves") sejours::changer_de_classe(s_, *suivie, texte_id(cle(avant, "classe")));
    // A pupil's row's year follows his class.
    if (r.nom == "eleves" && texte_id(cle(ligne, "classe")) != ancienne_classe)
        if (const std::optional<Json> c = s_.lignes.lire("classes", texte_id(cle(ligne, "classe"))))
            ligne["annee_scolaire"] = cle(*c, "annee_scolaire");
    Base::Transaction t(s_.base);
    affichage::completer(r, ligne, resoudre);
    s_.lignes.ecrire(r.nom, ligne);
    for (const auto& [k, fichier] : fichiers) s_.lignes.poser_fichier(r.nom, id, k, fichier);
    if (r.nom == "eleves") metier::tuteur_change(s_, avant, ligne, resoudre);
    if (r.nom == "parents") metier::famille_changee(s_, avant, ligne);
    if (r.nom == "encaissements") metier::versement_change(s_, avant, ligne, resoudre);
    // A year made active, or no longer, changes which year the school's head count reads.
    if (r.nom == "annees-scolaires" && cle(ligne, "est_active") != cle(avant, "est_active"))
        metier::compter_les_eleves(s_, texte_id(cle(ligne, "ecole")));
    propager(r, ligne);
    if (r.nom == "eleves") sejours::suivre_l_eleve(s_, ligne);
    if (r.nom == "eleves" &&
        (texte_id(cle(ligne, "classe")) != ancienne_classe || cle(ligne, "is_active") != cle(avant, "is_active"))) {
        recompter(ancienne_classe);
        recompter(texte_id(cle(ligne, "classe")));
    }
    if (r.nom == "inscriptions") {
        // A cancelled move: his row back in the school he left, carried to his rows.
        if (const std::optional<Json> revenu = sejours::suivre_l_inscription(s_, ligne))
            propager(*s_.schema.trouver("eleves"), *revenu);
        metier::inscription_changee(s_, &avant, &ligne);
        recompter_l_eleve(ligne);
    }
    if (suivie) {
        // The other row of the pupil's class moves with it, in the same transaction.
        const Ressource& autre = *s_.schema.trouver(r.nom == "eleves" ? "inscriptions" : "eleves");
        const Json avant_suivie = *s_.lignes.lire(autre.nom, texte_id(cle(*suivie, "id")));
        affichage::completer(autre, *suivie, s_.resolveur());
        s_.lignes.ecrire(autre.nom, *suivie);
        propager(autre, *suivie);
        if (autre.nom == "eleves") {
            recompter(texte_id(cle(avant_suivie, "classe")));
            recompter(texte_id(cle(*suivie, "classe")));
        } else {
            metier::inscription_changee(s_, &avant_suivie, &*suivie);
        }
    }
    t.valider();
    return ligne;
}

void Ecritures::supprimer(const Compte& compte, const Ressource& r, const std::string& id, const Json& corps) {
    std::optional<Json> tampon;
    const Json& ligne = existante(r, id, tampon);
    if (!r.supprime()) throw refus::simple(405, "Les enregistrements de « " + r.nom + " » ne se suppriment pas.");
    const std::string ecole = texte_id(cle(ligne, "ecole"));
    if (!ecole.empty() && r.proprietes.par_ecole && !compte.dans_le_perimetre(ecole))
        throw refus::simple(403, "Cette école n'est pas dans votre périmètre.");
    refuser_si_perime(ligne, corps);
    refuser_si_close(r, ligne, cloture::Geste{"Supprimer", &corps});
    if (r.nom == "annees-scolaires") cloture::refuser_l_annee(s_, &ligne, ligne, corps, true);
    // A row still referenced stays: deleting it would leave other rows pointing at nothing.
    for (const Lien& lien : s_.schema.liens_vers(r.nom)) {
        const std::string valeur = texte_id(cle(ligne, lien.champ->cle_cible.c_str()));
        if (valeur.empty()) continue;
        if (s_.lignes.reference(lien.source->nom, lien.champ->cle, lien.champ->genre == Genre::refs, valeur,
                                lien.source == &r ? id : std::string()))
            throw refus::simple(409, "Cet enregistrement est encore utilisé par « " + lien.source->nom +
                                         " » : retirez d'abord ce qui s'y rapporte.");
    }
    const std::string classe = r.nom == "eleves" ? texte_id(cle(ligne, "classe")) : std::string();
    const std::optional<Json> inscription = r.nom == "inscriptions" ? std::optional<Json>(ligne) : std::nullopt;
    Base::Transaction t(s_.base);
    s_.lignes.supprimer(r.nom, id);
    recompter(classe);
    if (inscription) metier::inscription_changee(s_, &*inscription, nullptr);
    t.valider();
}

}  // namespace instance
