// A change of school within the group: one person moved, his stay in the first school ended on
// the day of the move and begun that day in the second one's class. His row (matricule, guardian,
// family) stays one; each school keeps its own enrolment of him, the one he leaves marked
// `transfert_vers`, the one he enters of type « Transfert interne » marked `transfert_depuis`, and
// the stay rule (`regles/sejour`) reads both marks: lists, counts, cards and dues of each school
// hold him on his days there only. The month of the move is billed once, by the school he leaves
// when he spent a day of it there, else by the one he enters (the stay rule says why); the
// enrolment he left cancelled since, it is the one he entered's. A pupil whose enrolment of his
// row's school was cancelled (no stay holds him) enters the other school from none: his row
// moves, the new enrolment begins on the day and names the school he came from only when an
// enrolment of his there, not cancelled, bills the month of the day.
#include "donnees/affichage.h"
#include "donnees/bureau.h"
#include "donnees/champs.h"
#include "donnees/ecritures.h"
#include "donnees/lignes.h"
#include "donnees/metier.h"
#include "donnees/sejours.h"
#include "regles/inscriptions.h"
#include "regles/sejour.h"
#include "serveur/routeur.h"

#include <QDate>

namespace instance {

namespace {

QDate jour(const std::string& t) {
    return QDate::fromString(QString::fromStdString(t.substr(0, std::min<std::size_t>(t.size(), 10))), Qt::ISODate);
}
std::string ecrit(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")).toStdString(); }

std::string nom_de(const Json& eleve) {
    const std::string n = texte_id(cle(eleve, "nom_complet"));
    if (!n.empty()) return n;
    const std::string p = texte_id(cle(eleve, "prenom")), f = texte_id(cle(eleve, "nom"));
    return p.empty() ? f : f.empty() ? p : p + " " + f;
}

// The keys a pupil row's change of school may carry beside `ecole` and `classe`.
bool du_geste(std::string_view k) {
    return k == "ecole" || k == "classe" || k == "id" || k == "updated_at" || k == "si_inchange_depuis";
}

}  // namespace

std::optional<Json> Ecritures::changer_d_ecole(const Compte& compte, const std::string& id_eleve,
                                               const std::string& id_classe, const Json& corps, bool par_inscription) {
    const std::optional<Json> trouve = s_.lignes.lire("eleves", id_eleve);
    const std::optional<Json> classe = s_.lignes.lire("classes", id_classe);
    if (!trouve || !classe) return std::nullopt;
    const Json eleve = *trouve;
    const std::string depuis = texte_id(cle(eleve, "ecole")), vers = texte_id(cle(*classe, "ecole"));
    if (depuis.empty() || vers.empty() || depuis == vers) return std::nullopt;
    for (const std::string& e : {depuis, vers})
        if (!compte.dans_le_perimetre(e)) throw refus::simple(403, "Cette école n'est pas dans votre périmètre.");
    const std::optional<Json> ecole_quittee = s_.lignes.lire("ecoles", depuis);
    const std::optional<Json> ecole = s_.lignes.lire("ecoles", vers);
    if (!ecole) return std::nullopt;
    const std::string nom = nom_de(eleve), nom_classe = texte_id(cle(*classe, "nom"));
    const std::string nom_ecole = texte_id(cle(*ecole, "nom"));

    // He leaves from a stay that stands today, never from a departure; the day is that of the school he leaves.
    const QDate aujourdhui = jour(bureau::aujourdhui(s_, depuis));
    if (const auto parti = sejour::parti_le(eleve, aujourdhui))
        throw refus::simple(409, sejour::parti_sans_changer_d_ecole(QString::fromStdString(nom), *parti).toStdString(),
                            Json{{"classe", liste("Cet élève n'est plus dans son école.")}});
    const std::optional<Json> quittee = sejours::inscription_en_cours(s_, eleve);
    // The enrolment that put him in his row's class cancelled, he was never there and no stay
    // holds him: he enters the other school from none, his stay there begun on the day.
    const bool sans_sejour = !quittee && cle(eleve, "sans_inscription") == true;
    if (!sans_sejour && (!quittee || texte_id(cle(*quittee, "ecole")) != depuis))
        throw refus::champs(
            Json{{"classe", liste(nom +
                                  " n'a pas d'inscription en cours dans son école : on l'y inscrit avant qu'il en "
                                  "change pour « " +
                                  nom_ecole + " ».")}});

    // The closed year's wall first, on both: out of a closed year, into a closed year.
    const Ressource& inscriptions = *s_.schema.trouver("inscriptions");
    if (quittee) refuser_si_close(inscriptions, *quittee, cloture::Geste{"Changer d'école", &corps});
    refuser_si_close(inscriptions,
                     Json{{"eleve", id_eleve},
                          {"classe", id_classe},
                          {"annee_scolaire", cle(*classe, "annee_scolaire")},
                          {"ecole", vers}},
                     cloture::Geste{"Changer d'école", &corps, true});

    // The day of the move: the enrolment's date, else today; never after today, never before
    // the day he entered the school he leaves (or came back to it), always in the year of the
    // class he enters.
    const char* champ_date = par_inscription ? "date_inscription" : "classe";
    QDate le = aujourdhui;
    if (const std::string donne = texte_id(cle(corps, "date_inscription")); par_inscription && !donne.empty()) {
        le = jour(donne);
        if (!le.isValid()) throw refus::champs(Json{{"date_inscription", liste("Une date AAAA-MM-JJ est attendue.")}});
    }
    if (le > aujourdhui)
        throw refus::champs(Json{{champ_date, liste("Un changement d'école se note le jour venu : cette date est "
                                                    "après aujourd'hui.")}});
    sejour::Sejour la_bas = quittee ? sejour::depuis(*quittee) : sejour::Sejour{};
    la_bas.sorties = sejour::sorties_de(eleve);
    if (const QDate premier = sejour::premier_depart_possible(la_bas); premier.isValid() && le < premier)
        throw refus::champs(
            Json{{champ_date, liste(nom + " est à « " + texte_id(cle(*ecole_quittee, "nom")) + " » depuis le " +
                                    ecrit(premier) + " : son changement d'école ne peut être daté d'avant.")}});
    const std::optional<Json> annee = s_.lignes.lire("annees-scolaires", texte_id(cle(*classe, "annee_scolaire")));
    if (!annee) return std::nullopt;
    const QDate debut = jour(texte_id(cle(*annee, "date_debut"))), fin = jour(texte_id(cle(*annee, "date_fin")));
    if ((debut.isValid() && le < debut) || (fin.isValid() && le > fin))
        throw refus::champs(Json{{champ_date, liste("Le " + ecrit(le) + " n'est pas dans l'année scolaire " +
                                                    texte_id(cle(*annee, "libelle")) + " de la classe « " + nom_classe +
                                                    " » (du " + ecrit(debut) + " au " + ecrit(fin) + ").")}});

    // No other standing enrolment of his in that year across the group.
    for (const Json& autre : s_.lignes.referencants("inscriptions", "eleve", false, id_eleve)) {
        if ((quittee && texte_id(cle(autre, "id")) == texte_id(cle(*quittee, "id"))) ||
            !inscriptions::tient_sa_place(autre))
            continue;
        const auto an = s_.lignes.lire("annees-scolaires", texte_id(cle(autre, "annee_scolaire")));
        if (!an || texte_id(cle(*an, "date_debut")) > texte_id(cle(*annee, "date_fin")) ||
            texte_id(cle(*annee, "date_debut")) > texte_id(cle(*an, "date_fin")))
            continue;
        const QString phrase = inscriptions::deja_inscrit(QString::fromStdString(nom),
                                                          QString::fromStdString(texte_id(cle(*an, "libelle"))),
                                                          QString::fromStdString(texte_id(cle(autre, "classe_nom"))));
        throw refus::simple(400, phrase.toStdString(),
                            Json{{"eleve", liste(inscriptions::DEJA_INSCRIT_CHAMP.toStdString())}});
    }

    // Enrolled already in the group that year: an enrolment of his of a year over the same days
    // that was not cancelled (the one he leaves, or one he left before). Entering from no stay,
    // the one of them that bills the month of the day is the one he comes from: that month stays
    // its own, billed once.
    bool dans_le_groupe = quittee.has_value();
    std::optional<Json> venu_de = quittee;
    for (Json& autre : s_.lignes.referencants("inscriptions", "eleve", false, id_eleve)) {
        if (quittee) break;
        if (texte_id(cle(autre, "statut")) == "annulee") continue;
        const auto an = s_.lignes.lire("annees-scolaires", texte_id(cle(autre, "annee_scolaire")));
        if (!an || texte_id(cle(*an, "date_debut")) > texte_id(cle(*annee, "date_fin")) ||
            texte_id(cle(*annee, "date_debut")) > texte_id(cle(*an, "date_fin")))
            continue;
        dans_le_groupe = true;
        if (sejour::doit_le_mois(sejour::depuis(autre), le.month(), le.year())) venu_de = std::move(autre);
    }

    Json ligne = eleve;
    ligne["ecole"] = vers;
    ligne["classe"] = id_classe;
    ligne["sans_inscription"] = false;
    // His row's year follows his class.
    ligne["annee_scolaire"] = cle(*classe, "annee_scolaire");
    const std::string ancienne_classe = texte_id(cle(eleve, "classe"));
    const Ressource& eleves = *s_.schema.trouver("eleves");
    const Resolveur resoudre = s_.resolveur();
    // The move written in one transaction: the enrolment he leaves and the one he enters, each
    // after what it was (none: a new one), then his row, carried to his rows, and both classes
    // counted again.
    const auto ecrire_le_mouvement = [&](const Json* avant_quittee, Json* quittee_ecrite, const Json* avant_entree,
                                         Json& entree) {
        Base::Transaction t(s_.base);
        if (quittee_ecrite) {
            affichage::completer(inscriptions, *quittee_ecrite, resoudre);
            s_.lignes.ecrire("inscriptions", *quittee_ecrite);
            metier::inscription_changee(s_, avant_quittee, quittee_ecrite);
        }
        affichage::completer(inscriptions, entree, resoudre);
        s_.lignes.ecrire("inscriptions", entree);
        metier::inscription_changee(s_, avant_entree, &entree);
        affichage::completer(eleves, ligne, resoudre);
        s_.lignes.ecrire("eleves", ligne);
        propager(eleves, ligne);
        recompter(ancienne_classe);
        recompter(id_classe);
        t.valider();
    };

    // Back on the very day he came, into the class he had left that day: the enrolment he left
    // stands again as if he had never gone, and the one of that day, where he spent no day, did
    // not take place. One enrolment of the year counts, once.
    const std::string ce_jour = le.toString(Qt::ISODate).toStdString();
    if (const Json venu = quittee ? cle(*quittee, "transfert_depuis") : Json();
        venu.is_object() && texte_id(cle(*quittee, "date_inscription")).substr(0, 10) == ce_jour)
        if (std::optional<Json> reprise = s_.lignes.lire("inscriptions", texte_id(cle(venu, "inscription")));
            reprise && texte_id(cle(*reprise, "classe")) == id_classe &&
            texte_id(cle(*reprise, "statut")) != "annulee" &&
            texte_id(cle(cle(*reprise, "transfert_vers"), "jour")).substr(0, 10) == ce_jour) {
            const Json avant_reprise = *reprise, avant_quittee = *quittee;
            reprise->erase("transfert_vers");
            Json nulle = *quittee;
            nulle["statut"] = "annulee";
            ecrire_le_mouvement(&avant_quittee, &nulle, &avant_reprise, *reprise);
            return s_.lignes.lire("inscriptions", texte_id(cle(*reprise, "id")));
        }

    // The enrolment he leaves, ended on that day; the one he enters, begun on it.
    const Json avant_quittee = quittee.value_or(Json::object());
    Json sortie = avant_quittee;
    const std::string id_nouvelle =
        texte_id(cle(corps, "id")).empty() ? nouvel_identifiant() : texte_id(cle(corps, "id"));
    sortie["transfert_vers"] = Json{{"jour", le.toString(Qt::ISODate).toStdString()},
                                    {"ecole", vers},
                                    {"ecole_nom", nom_ecole},
                                    {"classe", id_classe},
                                    {"classe_nom", nom_classe},
                                    {"inscription", id_nouvelle}};
    const auto mois = bureau::mois_scolaires(texte_id(cle(*annee, "date_debut")), texte_id(cle(*annee, "date_fin")));
    const auto entier = [&](const char* k, long long defaut) {
        const Json& v = cle(corps, k);
        return par_inscription && v.is_number_integer() ? v.get<long long>() : defaut;
    };
    const Json& tarif = cle(*classe, "tarif_mensuel");
    // Within the group he is enrolled already: no second registration fee unless one is given;
    // every enrolment of his that year cancelled, he is not, and the class's fee is his.
    const Json& frais = cle(*classe, "frais_inscription");
    const long long ses_frais = !dans_le_groupe && frais.is_number_integer() ? frais.get<long long>() : 0;
    Json entree{
        {"id", id_nouvelle},
        {"eleve", id_eleve},
        {"classe", id_classe},
        {"type_inscription", "transfert_interne"},
        {"frais_inscription", entier("frais_inscription", ses_frais)},
        {"montant_scolarite", entier("montant_scolarite", (tarif.is_number_integer() ? tarif.get<long long>() : 0) *
                                                              static_cast<long long>(mois.empty() ? 9 : mois.size()))},
        {"remise", entier("remise", 0)},
        {"motif_remise", par_inscription ? cle(corps, "motif_remise") : Json("")},
        {"date_inscription", le.toString(Qt::ISODate).toStdString()},
        {"statut", "validee"},
        {"montant_paye", 0},
        {"annee_scolaire", cle(*classe, "annee_scolaire")},
        {"ecole", vers}};
    if (venu_de) {
        const std::string son_ecole = texte_id(cle(*venu_de, "ecole"));
        const std::optional<Json> la = son_ecole == depuis ? ecole_quittee : s_.lignes.lire("ecoles", son_ecole);
        entree["transfert_depuis"] =
            Json{{"jour", le.toString(Qt::ISODate).toStdString()},
                 {"ecole", son_ecole},
                 {"ecole_nom", la ? cle(*la, "nom") : Json("")},
                 {"classe", cle(*venu_de, "classe")},
                 {"classe_nom", cle(*venu_de, "classe_nom")},
                 {"inscription", cle(*venu_de, "id")},
                 {"entree", sejour::dans_le_groupe_depuis(*venu_de).toString(Qt::ISODate).toStdString()}};
    }
    if (cle(eleve, "sorties").is_array()) entree["sorties"] = cle(eleve, "sorties");

    ecrire_le_mouvement(&avant_quittee, quittee ? &sortie : nullptr, nullptr, entree);
    return s_.lignes.lire("inscriptions", id_nouvelle);
}

std::optional<Json> Ecritures::changer_d_ecole_par_la_fiche(const Compte& compte, const Json& eleve,
                                                            const Json& corps) {
    const std::string ecole = texte_id(cle(corps, "ecole"));
    if (ecole.empty() || ecole == texte_id(cle(eleve, "ecole"))) return std::nullopt;
    const std::string id_classe = texte_id(cle(corps, "classe"));
    if (id_classe.empty())
        throw refus::champs(Json{
            {"ecole", liste("L'école d'un élève change avec sa classe : donnez aussi la classe de l'autre école où "
                            "il entre.")}});
    // The move is recorded alone: another field of his row changed with it is refused, not lost
    // (what is no field of the row, as the workstation's time of the gesture, is passed over).
    const Ressource& eleves = *s_.schema.trouver("eleves");
    for (const auto& [k, v] : corps.items()) {
        const Champ* c = eleves.champ(k);
        if (du_geste(k) || !c || c->lecture_seule || c->creation_seule || v == cle(eleve, k.c_str())) continue;
        throw refus::champs(Json{{"ecole", liste("L'école d'un élève change seule, avec sa classe : enregistrez à "
                                                 "part les autres changements de sa fiche (« " +
                                                 k + " »).")}});
    }
    const std::optional<Json> classe = s_.lignes.lire("classes", id_classe);
    if (classe && texte_id(cle(*classe, "ecole")) != ecole) {
        const std::optional<Json> e = s_.lignes.lire("ecoles", ecole);
        throw refus::champs(
            Json{{"classe",
                  liste("La classe « " + texte_id(cle(*classe, "nom")) + " » n'est pas de l'école « " +
                        (e ? texte_id(cle(*e, "nom")) : ecole) + " » : donnez une classe de l'école où il entre.")}});
    }
    if (!classe) return std::nullopt;
    refuser_si_perime(eleve, corps);
    if (!changer_d_ecole(compte, texte_id(cle(eleve, "id")), id_classe, corps, false)) return std::nullopt;
    return s_.lignes.lire("eleves", texte_id(cle(eleve, "id")));
}

}  // namespace instance
