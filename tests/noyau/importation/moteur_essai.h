// CTest label: import_analyse
#pragma once
// A small engine of its own kind for the tests of the engine base: a list of people with a surname,
// a first name, a full name, a sex, a birth date, an age and a registration number restricted to
// the school office. It judges a line as the kinds do (required values, a known pupil is a
// duplicate, a name met earlier in the file designates that line), logs every hook it is asked,
// and writes `plan["gestes"]` writes per line (one by default).

#include "regles/importation/importation_moteur.h"
#include "socle/litteral.h"
#include "socle/valeurs.h"
#include "soutien/impression.h"

#include <map>
#include <vector>

namespace essai {

using litteral::u;
inline Json j(const char* texte) { return Json::parse(texte); }

inline const tableur::TypeImport& PERSONNES() {
    static const tableur::TypeImport T = [] {
        tableur::TypeImport t;
        t.code = u("personnes");
        t.titre = u("Personnes");
        auto colonne = [](const char* cle, const char* libelle, const char* nature, bool requise) {
            tableur::Colonne c;
            c.cle = u(cle);
            c.libelle = u(libelle);
            c.nature = u(nature);
            c.requise = requise;
            return c;
        };
        t.colonnes = {colonne("nom", "Nom", "nom", true),
                      colonne("prenom", "Prénom", "nom", true),
                      colonne("nom_complet", "Nom complet", "nom", false),
                      colonne("sexe", "Sexe", "sexe", false),
                      colonne("naissance", "Date de naissance", "date_naissance", false),
                      colonne("age", "Âge", "entier", false),
                      colonne("matricule", "Matricule", "date", true)};
        return t;
    }();
    return T;
}

// The mirror of a school as plain rows by resource.
struct Ecole {
    std::map<QString, std::vector<Json>> lignes;
    importation::Connu connu{[this](const QString& ressource, const QString&) { return lignes[ressource]; }, u("e1")};
};

class MoteurEssai : public importation::Moteur {
public:
    static const importation::Descripteur& DESCRIPTEUR() {
        static const importation::Descripteur D = [] {
            importation::Descripteur d;
            d.type_import = &PERSONNES();
            d.ressource = u("eleves");
            d.droits = {u("scolarite"), u("direction")};
            d.colonnes_restreintes = {{u("matricule"), {u("scolarite")}}};
            d.disponibilite = [](importation::Connu& connu) { return !connu.lister(u("classes")).empty(); };
            d.fabrique = [](importation::Connu& connu, const QString& annee, const importation::Droits& droits,
                            const Json& options) -> std::unique_ptr<importation::Moteur> {
                return std::make_unique<MoteurEssai>(connu, annee, droits, options);
            };
            return d;
        }();
        return D;
    }

    MoteurEssai(importation::Connu& connu, const QString& annee = {}, const importation::Droits& droits = {},
                const Json& options = Json())
        : Moteur(DESCRIPTEUR(), connu, annee, droits, options) {}

    // What the engine was asked, in order: "preparer", "juger 12", "ecritures 12 creer".
    QStringList journal;
    // The extra keys supplied without a file column.
    QSet<QString> en_plus;

    QSet<QString> fournies() const override { return en_plus; }

    void preparer() override {
        journal << u("preparer");
        vus_.clear();
    }

    void juger(importation::LigneLue& ligne) override {
        journal << u("juger ") + QString::number(ligne.numero);
        exiger(ligne, {u("nom"), u("prenom")});
        const bool en_erreur = ligne.statut == importation::ERREUR;
        for (const Json& e : connu.lister(u("eleves"))) {
            if (!en_erreur && valeurs::texte_de(e, "nom") == ligne.libelle) {
                ligne.statut = importation::DOUBLON;
                ligne.cible = e;
                ligne.doublon = u("Déjà dans l'école : ") + ligne.libelle + u(".");
                return;
            }
        }
        // A line in error is remembered too: a later line may designate it.
        if (const auto it = vus_.find(ligne.libelle); it != vus_.end()) {
            if (en_erreur) return;
            ligne.statut = importation::FUSION;
            ligne.cible_ligne = it->second;
            return;
        }
        vus_.emplace(ligne.libelle, ligne.numero);
    }

    QList<importation::Ecriture> ecritures(importation::LigneLue& ligne, const QString& action) override {
        journal << u("ecritures ") + QString::number(ligne.numero) + u(" ") + action;
        const bool change = action == importation::METTRE_A_JOUR || ligne.statut == importation::FUSION;
        QString objet;
        if (change) {
            objet = identifiant_de(ligne);
        } else {
            // A line run again keeps the identifier it drew: nothing is created twice.
            objet = importation::_cle_id(valeurs::champ(ligne.plan, "identifiant"));
            if (objet.isEmpty()) objet = nouvel_identifiant(ligne);
        }
        const long long n = valeurs::entier_ou(valeurs::champ(ligne.plan, "gestes"), 1);
        QList<importation::Ecriture> sortie;
        for (long long k = 1; k <= n; ++k) {
            importation::Ecriture e;
            e.ressource = u("eleves");
            e.methode = change ? u("PATCH") : u("POST");
            e.objet = objet;
            e.libelle = u("Élève : ") + ligne.libelle + u(" #") + QString::number(k);
            sortie << e;
        }
        return sortie;
    }

private:
    std::map<QString, int> vus_;
};

// A recording `ecrire`: every write handed, and the answer scripted for the n-th call (1-based),
// taken at once otherwise.
struct Ecrivain {
    QList<importation::Ecriture> recues;
    std::map<int, importation::Reponse> reponses;

    importation::Ecrire fonction() {
        return [this](const importation::Ecriture& e) {
            recues << e;
            const auto it = reponses.find(static_cast<int>(recues.size()));
            return it == reponses.end() ? importation::Reponse{} : it->second;
        };
    }
    QStringList libelles() const {
        QStringList sortie;
        for (const importation::Ecriture& e : recues) sortie << e.libelle;
        return sortie;
    }
};

// The analysis of a table whose columns are the kind's keys `cles` in order (the header row holds
// the keys themselves), its rows numbered from `premier` on.
// The file's headers are the keys themselves unless `entetes` names them (a header may tell the
// order of a full name).
inline importation::Lecture lire(importation::Moteur& moteur, const QStringList& cles,
                                 const QList<QList<tableur::Valeur>>& rangees, int premier = 2,
                                 const QStringList& entetes = {}) {
    tableur::Tableau t;
    importation::Association association;
    for (int k = 0; k < cles.size(); ++k) {
        t.entetes << (k < entetes.size() ? entetes[k] : cles[k]);
        association.insert(k, cles[k]);
    }
    int numero = premier;
    for (const QList<tableur::Valeur>& r : rangees) t.lignes.append({numero++, r});
    return moteur.analyser(t, association);
}

}  // namespace essai
