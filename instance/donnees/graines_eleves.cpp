// The seed of the pupils: their families, their files, their enrolments of both years and the
// payments of these.
#include "donnees/carnets.h"
#include "donnees/graines_interne.h"
#include "socle/elision.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace instance::graines::interne {

namespace {

const char* const QUARTIERS[] = {"Hamdallaye", "Badalabougou",  "Kalaban Coura",  "Magnambougou", "Lafiabougou",
                                 "Sébénikoro", "Missira",       "Djicoroni Para", "Niamakoro",    "Sogoniko",
                                 "Faladié",    "Banankabougou", "Baco Djicoroni", "Sotuba",       "Korofina"};
const char* const VILLES[] = {"Bamako", "Bamako", "Bamako", "Kati", "Ségou", "Sikasso", "Kayes", "Mopti", "Koulikoro"};
const char* const PROFESSIONS[] = {"Commerçante", "Enseignant",    "Infirmière",   "Chauffeur", "Couturière",
                                   "Mécanicien",  "Fonctionnaire", "Agricultrice", "Comptable", "Menuisier"};

}  // namespace

// Families of one to three children, and each pupil's class of this year and of the last.
void Graine::familles_et_eleves() {
    int familles = 0;
    eleves.resize(static_cast<std::size_t>(nombre_eleves));
    // (school, class), the schools interleaved
    for (std::size_t k = 0; k < std::max(ecoles[0].classes.size(), ecoles[1].classes.size()); ++k)
        for (int e = 0; e < 2; ++e)
            if (k < ecoles[e].classes.size()) toutes_classes.emplace_back(e, static_cast<int>(k));
    for (int i = 0; i < nombre_eleves;) {
        // A family of one to three children, who share their father's name.
        const int taille = std::min(nombre_eleves - i, a.chance(0.55) ? 1 : a.chance(0.7) ? 2 : 3);
        const std::string nom = a.parmi(NOMS);
        const bool pere = a.chance(0.6);
        const std::string parent_prenom = pere ? a.parmi(PRENOMS_M) : a.parmi(PRENOMS_F);
        const std::string quartier = a.parmi(QUARTIERS);
        const std::string tel = a.telephone();
        Json enfants = Json::array();
        for (int j = 0; j < taille; ++j, ++i) {
            Eleve& el = eleves[static_cast<std::size_t>(i)];
            el.id = a.uuid();
            el.fille = a.chance(0.5);
            el.prenom = el.fille ? a.parmi(PRENOMS_F) : a.parmi(PRENOMS_M);
            el.nom = nom;
            el.parent_nom = parent_prenom + " " + nom;
            el.parent_lien = pere ? "pere" : "mere";
            el.parent_tel = tel;
            el.quartier = quartier;
            const auto [e, c] = toutes_classes[static_cast<std::size_t>(i) % toutes_classes.size()];
            el.ecole = e;
            el.classe = c;
            Ecole& ec = ecoles[e];
            const Classe& cl = ec.classes[c];
            ++ec.classes[c].effectif;
            if (cl.niveau > 0 && !a.chance(0.06)) {
                // Last year one level below, in the class of the same letter when there is one.
                int meilleur = -1;
                for (int p = 0; p < static_cast<int>(ec.classes_precedentes.size()); ++p)
                    if (ec.classes_precedentes[p].niveau == cl.niveau - 1 &&
                        (meilleur < 0 || ec.classes_precedentes[p].lettre == cl.lettre))
                        meilleur = p;
                el.classe_prec = meilleur;
                el.type = meilleur >= 0 ? "passage" : "nouveau";
            } else if (cl.niveau > 0) {
                el.classe_prec = c;
                el.type = "redoublant";
            } else {
                el.type = "nouveau";
            }
            if (el.classe_prec >= 0) ++ec.classes_precedentes[el.classe_prec].effectif;
            enfants.push_back(el.id);
        }
        Json tuteur{{"id", a.uuid()},
                    {"prenom", parent_prenom},
                    {"nom", nom},
                    {"email", ""},
                    {"telephone", tel},
                    {"lien", pere ? "pere" : "mere"},
                    {"profession", a.parmi(PROFESSIONS)},
                    {"quartier", quartier},
                    {"adresse", quartier + std::string(", Bamako")},
                    {"enfants", enfants},
                    {"eleves", enfants},
                    {"ecole", ecoles[eleves[static_cast<std::size_t>(i - 1)].ecole].id}};
        // Now and then a lone child has no guardian on record: a reminder finds nobody to notify.
        // The draws above are made all the same, so that the rest of the seed does not move.
        ++familles;
        if (taille == 1 && familles % 40 == 17) {
            Eleve& seul = eleves[static_cast<std::size_t>(i - 1)];
            seul.parent_nom.clear();
            seul.parent_lien.clear();
            seul.parent_tel.clear();
        } else {
            sem.poser("parents", tuteur);
        }
    }
    // The last pupil left the school this month (below): his class counts him no more.
    if (!eleves.empty()) {
        const Eleve& parti = eleves.back();
        --ecoles[parti.ecole].classes[parti.classe].effectif;
    }
}

// Each pupil, his enrolments of both years and their payments.
void Graine::scolarites_et_paiements() {
    // Months of the running year already due (October to the current month, June at most).
    const int mois_ecoules = std::clamp((an - Y) * 12 + mois - 10 + 1, 0, 9);
    struct Paiement {
        std::string type;
        int montant, mois, annee;
        std::string date;
        std::string statut = "paye";  // "annule": a cheque that bounced; "rembourse": paid back
    };
    struct APayer {
        std::string inscription, annee;
        std::vector<Paiement> paiements;
    };
    std::vector<APayer> a_payer;
    membres.resize(2);
    membres_prec.resize(2);
    for (int e = 0; e < 2; ++e) {
        membres[e].resize(ecoles[e].classes.size());
        membres_prec[e].resize(ecoles[e].classes_precedentes.size());
    }
    int rang_matricule[2] = {0, 0};
    for (Eleve& el : eleves) {
        Ecole& ec = ecoles[el.ecole];
        const Classe& cl = ec.classes[el.classe];
        const int niveau = ec.niveaux[cl.niveau];
        const int naissance = Y - 6 - niveau - (el.type == "redoublant" ? 1 : 0);
        Json par_annee = Json::object();
        if (el.classe_prec >= 0) {
            const Classe& cp = ec.classes_precedentes[el.classe_prec];
            par_annee[ec.precedente.id] = Json{{"classe", cp.id}, {"classe_nom", cp.nom}};
        }
        const std::string annee_entree = el.classe_prec >= 0 ? std::to_string((Y - 1) % 100) : std::to_string(Y % 100);
        std::string rang = std::to_string(++rang_matricule[el.ecole]);
        while (rang.size() < 4) rang.insert(rang.begin(), '0');
        // The last pupil of the seed left the school: no longer active, and why.
        const bool parti = &el == &eleves.back();
        // He left on the first day of this month (within the year): his departure, kept on his
        // row and his enrolments as a departure recorded that day is.
        const std::string depart = std::min(std::max(ec.courante.debut, date(an, mois, 1)), ec.courante.fin);
        const Json sorties = parti ? Json::array({Json{{"depart", depart}, {"retour", nullptr}}}) : Json::array();
        sem.poser("eleves", Json{{"id", el.id},
                                 {"prenom", el.prenom},
                                 {"nom", el.nom},
                                 {"sexe", el.fille ? "F" : "M"},
                                 {"date_naissance", date(naissance, a.entre(1, 12), a.entre(1, 28))},
                                 {"lieu_naissance", a.parmi(VILLES)},
                                 {"nationalite", "Malienne"},
                                 {"matricule", ec.sigle + "-" + annee_entree + "-" + rang},
                                 {"classe", cl.id},
                                 {"photo", rang_matricule[el.ecole] % UN_ELEVE_SUR == 1
                                               ? "/api/v1/ressources/eleves/" + el.id + "/photo/"
                                               : std::string()},
                                 {"adresse", el.quartier + ", Bamako"},
                                 {"tuteur_nom", el.parent_nom},
                                 {"tuteur_lien", el.parent_lien},
                                 {"tuteur_telephone", el.parent_tel},
                                 {"tuteur_quartier", el.quartier},
                                 {"etat", parti ? "inactif" : "actif"},
                                 {"is_active", !parti},
                                 {"motif_inactif", parti ? "depart" : ""},
                                 {"precision_inactif", parti ? "Parti à Sikasso avec sa famille" : ""},
                                 {"date_depart", parti ? Json(depart) : Json()},
                                 {"sorties", sorties},
                                 {"par_annee", par_annee},
                                 {"ecole", ec.id}});
        membres[el.ecole][el.classe].push_back(el.id);
        // Enrolments of both years, with their payments.
        for (int k = 0; k < 2; ++k) {
            if (k == 0 && el.classe_prec < 0) continue;
            const Classe& c = k == 0 ? ec.classes_precedentes[el.classe_prec] : cl;
            const Annee& an_ = k == 0 ? ec.precedente : ec.courante;
            const Cycle& cy = cycles[niveaux[ec.niveaux[c.niveau]].cycle];
            const int debut = Y - 1 + k;
            const int remise = a.chance(0.1) ? cy.tarif : 0;
            std::vector<Paiement> paiements;
            const std::string jour_inscription = date(debut, 9, a.entre(10, 30));
            paiements.push_back({"inscription", cy.inscription, 0, debut, jour_inscription});
            // Of this year's registration fees, one in eleven was cancelled (and is still owed).
            if (k == 1 && rang_matricule[el.ecole] % 11 == 3) paiements.back().statut = "annule";
            const int mois_payes = k == 0 ? 1 : std::max(0, std::min(3, mois_ecoules - a.entre(0, 2)));
            for (int m = 0; m < mois_payes; ++m) {
                const int mm = (10 + m - 1) % 12 + 1;
                const int aa = mm >= 10 ? debut : debut + 1;
                paiements.push_back({"mensualite", cy.tarif, mm, aa, date(aa, mm, a.entre(1, 10))});
                // Now and then a first month paid, then given back: it is owed again.
                if (k == 1 && m == 0 && rang_matricule[el.ecole] % 17 == 5) paiements.back().statut = "rembourse";
            }
            int paye = 0;
            for (const Paiement& p : paiements)
                if (p.statut == "paye") paye += p.montant;
            const std::string inscription =
                sem.poser("inscriptions", Json{{"id", a.uuid()},
                                               {"eleve", el.id},
                                               {"classe", c.id},
                                               {"type_inscription", k == 0 ? "nouveau" : el.type},
                                               {"frais_inscription", cy.inscription},
                                               {"montant_scolarite", cy.tarif * 9},
                                               {"remise", remise},
                                               {"motif_remise", remise ? "Fratrie" : ""},
                                               {"date_inscription", jour_inscription},
                                               {"statut", "validee"},
                                               {"montant_paye", paye},
                                               {"sorties", sorties},
                                               {"annee_scolaire", an_.id},
                                               {"ecole", ec.id}})["id"];
            a_payer.push_back({inscription, an_.id, std::move(paiements)});
            if (k == 0) membres_prec[el.ecole][el.classe_prec].push_back(el.id);
        }
        // The payments follow their enrolment.
        for (const APayer& ap : a_payer) {
            for (const Paiement& p : ap.paiements) {
                const int tirage = a.entre(0, 99);
                Json ligne{{"id", a.uuid()},
                           {"inscription", ap.inscription},
                           {"type_paiement", p.type},
                           {"montant", p.montant},
                           {"mois", p.mois},
                           {"annee", p.annee},
                           {"mode_paiement", tirage < 70   ? "especes"
                                             : tirage < 85 ? "wave"
                                                           : "orange_money"},
                           {"reference", ""},
                           {"observation",
                            p.type == "inscription"
                                ? "Frais d'inscription"
                                : "Mensualité " + elision::de(QString::fromUtf8(MOIS_NOMS[p.mois - 1])).toStdString()},
                           {"date_paiement", p.date},
                           {"statut", p.statut},
                           {"numero_recu", nullptr},
                           {"annee_scolaire", ap.annee},
                           {"ecole", ec.id}};
                s.carnets.numeroter(ligne, ec.id, ec.sigle, ligne["id"].get<std::string>());
                // Only money received goes to the journal: a cancelled payment brought none.
                if (p.statut == "paye")
                    recettes.push_back({el.ecole, ap.annee == ec.courante.id ? 1 : 0, p.date,
                                        ligne["mode_paiement"].get<std::string>(), p.type, p.montant});
                if (un_paiement.empty()) un_paiement = ligne["id"].get<std::string>();
                sem.poser("encaissements", std::move(ligne));
            }
        }
        a_payer.clear();
    }
}

}  // namespace instance::graines::interne
