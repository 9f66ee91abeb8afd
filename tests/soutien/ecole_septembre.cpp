#include "ecole_septembre.h"

#include "socle/erreurs.h"
#include "socle/valeurs.h"

#include <mutex>

namespace soutien {

namespace {

Json j(const QString& t) { return json::utf8(t); }

class Fabrique {
public:
    explicit Fabrique(const InstanceDemo& instance) : instance_(instance), jeton_(instance.jeton()) {}

    Json ecrire(const QString& methode, const QString& chemin, const Json& corps) const {
        const InstanceDemo::Reponse r = instance_.appeler(methode, chemin, corps, jeton_);
        if (r.statut != 200 && r.statut != 201)
            throw Erreur(QStringLiteral("L'école de septembre : %1 %2 refusé (%3) : %4")
                             .arg(methode, chemin)
                             .arg(r.statut)
                             .arg(QString::fromUtf8(r.corps)));
        return r.json;
    }
    QString creer(const QString& ressource, const Json& corps) const {
        return valeurs::texte_de(
            ecrire(QStringLiteral("POST"), QStringLiteral("/ressources/%1/").arg(ressource), corps), "id");
    }
    QString trouver(const QString& ressource, const char* cle, const QString& valeur) const {
        for (const Json& l : instance_.lignes(ressource))
            if (valeurs::texte_de(l, cle) == valeur) return valeurs::texte_de(l, "id");
        throw Erreur(QStringLiteral("L'école de septembre : aucune ligne de %1 où %2 vaut %3.")
                         .arg(ressource, QString::fromLatin1(cle), valeur));
    }
    QString classe(const EcoleSeptembre& e, const char* nom, const QString& niveau, const QString& filiere) const {
        Json corps{{"nom", nom},
                   {"niveau", j(niveau)},
                   {"capacite", 35},
                   {"annee_scolaire", j(e.annee)},
                   {"ecole", j(e.ecole)}};
        if (!filiere.isEmpty()) corps["filiere"] = j(filiere);
        return creer(QStringLiteral("classes"), corps);
    }
    QString eleve(EcoleSeptembre& e, const QString& classe, const char* prenom, const char* nom,
                  const char* sexe) const {
        const QString id = creer(QStringLiteral("eleves"), Json{{"prenom", prenom},
                                                                {"nom", nom},
                                                                {"sexe", sexe},
                                                                {"date_naissance", "2012-03-09"},
                                                                {"classe", j(classe)},
                                                                {"annee_scolaire", j(e.annee)},
                                                                {"ecole", j(e.ecole)}});
        e.eleves[classe].push_back(id);
        return id;
    }
    // An evaluation of the first semester and its marks, one per pupil in the order given.
    void evaluation(const EcoleSeptembre& e, const QString& classe, const QString& matiere, const char* titre,
                    const char* type, const char* date, const std::vector<QString>& eleves,
                    const std::vector<const char*>& valeurs_) const {
        const Json ev = ecrire(QStringLiteral("POST"), QStringLiteral("/evaluations/"),
                               Json{{"classe", j(classe)},
                                    {"matiere", j(matiere)},
                                    {"periode", j(e.semestres.front())},
                                    {"titre", titre},
                                    {"type_eval", type},
                                    {"date", date},
                                    {"bareme", "40"},
                                    {"coefficient", "1"}});
        Json lignes = Json::array();
        for (std::size_t k = 0; k < eleves.size() && k < valeurs_.size(); ++k)
            lignes.push_back(Json{{"eleve", j(eleves[k])}, {"valeur", valeurs_[k]}, {"absent", false}});
        ecrire(QStringLiteral("POST"), QStringLiteral("/evaluations/%1/notes/").arg(valeurs::texte_de(ev, "id")),
               Json{{"notes", lignes}});
    }

private:
    const InstanceDemo& instance_;
    QString jeton_;
};

EcoleSeptembre fabriquer(const InstanceDemo& instance) {
    const Fabrique f(instance);
    EcoleSeptembre e;
    e.formule = f.creer(QStringLiteral("formules-moyenne"), Json{{"nom", "Moyenne des Baobabs"},
                                                                 {"code", "baobabs"},
                                                                 {"ordre", 12},
                                                                 {"mode", "plat"},
                                                                 {"poids_controle_continu", 0},
                                                                 {"poids_epreuve", 0}});
    e.cycle = f.creer(QStringLiteral("cycles"), Json{{"nom", "Cycle des Baobabs"},
                                                     {"code", "BAO"},
                                                     {"ordre", 30},
                                                     {"bareme_defaut", "40.00"},
                                                     {"formule_defaut", j(e.formule)},
                                                     {"enseignant_unique", false},
                                                     {"a_des_filieres", true},
                                                     {"eleves_ont_un_compte", false}});
    e.sciences = f.creer(QStringLiteral("filieres"),
                         Json{{"nom", "Sciences des Baobabs"}, {"code", "BSC"}, {"cycle", j(e.cycle)}});
    e.lettres = f.creer(QStringLiteral("filieres"),
                        Json{{"nom", "Lettres des Baobabs"}, {"code", "BLE"}, {"cycle", j(e.cycle)}});
    // Orders that follow those of other cycles' levels: the next order is not the next level.
    e.niveau_1 = f.creer(QStringLiteral("niveaux"), Json{{"nom", "Baobab un"}, {"ordre", 5}, {"cycle", j(e.cycle)}});
    e.niveau_2 = f.creer(QStringLiteral("niveaux"), Json{{"nom", "Baobab deux"}, {"ordre", 7}, {"cycle", j(e.cycle)}});
    e.niveau_3 = f.creer(QStringLiteral("niveaux"), Json{{"nom", "Baobab trois"}, {"ordre", 9}, {"cycle", j(e.cycle)}});

    e.ecole = f.creer(QStringLiteral("ecoles"), Json{{"nom", EcoleSeptembre::NOM_ECOLE},
                                                     {"sigle", EcoleSeptembre::SIGLE},
                                                     {"ville", "Ségou"},
                                                     {"pays", "Mali"},
                                                     {"cycles", Json::array({j(e.cycle)})},
                                                     {"annee_libelle", EcoleSeptembre::ANNEE},
                                                     {"annee_date_debut", EcoleSeptembre::DEBUT},
                                                     {"annee_date_fin", EcoleSeptembre::FIN}});
    for (const Json& a : instance.lignes(QStringLiteral("annees-scolaires")))
        if (valeurs::texte_de(a, "ecole") == e.ecole) e.annee = valeurs::texte_de(a, "id");
    if (e.annee.isEmpty()) throw Erreur(QStringLiteral("L'école de septembre n'a pas d'année."));
    const char* const semestres[][3] = {{"Semestre 1", "2026-09-01", "2027-01-31"},
                                        {"Semestre 2", "2027-02-01", "2027-07-31"}};
    for (int s = 0; s < 2; ++s)
        e.semestres.push_back(f.creer(QStringLiteral("periodes"), Json{{"annee_scolaire", j(e.annee)},
                                                                       {"nom", semestres[s][0]},
                                                                       {"type_periode", "semestre"},
                                                                       {"ordre", s + 1},
                                                                       {"date_debut", semestres[s][1]},
                                                                       {"date_fin", semestres[s][2]},
                                                                       {"est_active", s == 0},
                                                                       {"ecole", j(e.ecole)}}));
    e.mathematiques = f.trouver(QStringLiteral("matieres"), "code", QStringLiteral("MATH"));
    e.francais = f.trouver(QStringLiteral("matieres"), "code", QStringLiteral("FR"));

    e.classe_1a = f.classe(e, "Baobab 1 A", e.niveau_1, {});
    e.classe_1b = f.classe(e, "Baobab 1 B", e.niveau_1, {});
    e.classe_2s = f.classe(e, "Baobab 2 Sciences", e.niveau_2, e.sciences);
    e.classe_2l = f.classe(e, "Baobab 2 Lettres", e.niveau_2, e.lettres);
    e.classe_3s = f.classe(e, "Baobab 3 Sciences", e.niveau_3, e.sciences);

    // A teacher of both subjects in every class.
    const QString enseignant = f.creer(QStringLiteral("enseignants"), Json{{"prenom", "Siaka"},
                                                                           {"nom", "Dembélé"},
                                                                           {"type_contrat", "horaire"},
                                                                           {"taux_horaire", 2500},
                                                                           {"ecole", j(e.ecole)}});
    for (const QString& classe : {e.classe_1a, e.classe_1b, e.classe_2s, e.classe_2l, e.classe_3s})
        for (const QString& matiere : {e.mathematiques, e.francais})
            f.creer(QStringLiteral("affectations-enseignant"), Json{{"enseignant", j(enseignant)},
                                                                    {"classe", j(classe)},
                                                                    {"matiere", j(matiere)},
                                                                    {"est_principal", matiere == e.mathematiques},
                                                                    {"annee_scolaire", j(e.annee)}});

    const std::vector<QString> a = {
        f.eleve(e, e.classe_1a, "Seydou", "Konaté", "M"), f.eleve(e, e.classe_1a, "Nana", "Coulibaly", "F"),
        f.eleve(e, e.classe_1a, "Lassana", "Doumbia", "M"), f.eleve(e, e.classe_1a, "Hawa", "Sanogo", "F")};
    e.sans_note = f.eleve(e, e.classe_1a, "Karim", "Bagayoko", "M");
    const std::vector<QString> b = {f.eleve(e, e.classe_1b, "Djénéba", "Fofana", "F"),
                                    f.eleve(e, e.classe_1b, "Modibo", "Kanté", "M"),
                                    f.eleve(e, e.classe_1b, "Assitan", "Diakité", "F")};
    const std::vector<QString> s2 = {f.eleve(e, e.classe_2s, "Bakary", "Togola", "M"),
                                     f.eleve(e, e.classe_2s, "Oumou", "Sylla", "F"),
                                     f.eleve(e, e.classe_2s, "Drissa", "Goïta", "M")};
    const std::vector<QString> l2 = {f.eleve(e, e.classe_2l, "Fanta", "Camara", "F"),
                                     f.eleve(e, e.classe_2l, "Yacouba", "Diarra", "M"),
                                     f.eleve(e, e.classe_2l, "Mariam", "Ballo", "F")};
    const std::vector<QString> s3 = {f.eleve(e, e.classe_3s, "Adama", "Keïta", "M"),
                                     f.eleve(e, e.classe_3s, "Aïssata", "Touré", "F")};
    for (const Json& i : instance.lignes(QStringLiteral("inscriptions")))
        if (valeurs::texte_de(i, "annee_scolaire") == e.annee)
            e.inscriptions[valeurs::texte_de(i, "eleve")] = valeurs::texte_de(i, "id");

    // On 40, marks that rank every class without a tie; in each class of a level with streams a
    // pupil whose average is under half the scale (he repeats).
    f.evaluation(e, e.classe_1a, e.mathematiques, "Devoir 1", "devoir", "2026-10-06", a, {"30", "22", "14", "35"});
    f.evaluation(e, e.classe_1a, e.francais, "Composition 1", "composition", "2026-12-08", a, {"26", "31", "18", "24"});
    f.evaluation(e, e.classe_1b, e.mathematiques, "Devoir 1", "devoir", "2026-10-07", b, {"28", "12", "33"});
    f.evaluation(e, e.classe_1b, e.francais, "Composition 1", "composition", "2026-12-09", b, {"25", "16", "21"});
    f.evaluation(e, e.classe_2s, e.mathematiques, "Devoir 1", "devoir", "2026-10-08", s2, {"34", "12", "25"});
    f.evaluation(e, e.classe_2l, e.francais, "Devoir 1", "devoir", "2026-10-08", l2, {"29", "24", "10"});
    f.evaluation(e, e.classe_3s, e.mathematiques, "Devoir 1", "devoir", "2026-10-09", s3, {"27", "32"});
    return e;
}

}  // namespace

const EcoleSeptembre& creer_ecole_septembre(const InstanceDemo& instance) {
    static std::mutex verrou;
    static std::map<QString, EcoleSeptembre> faites;  // by the instance's base and port
    const std::lock_guard<std::mutex> garde(verrou);
    const QString cle = instance.base() + QLatin1Char('|') + QString::number(instance.port());
    const auto it = faites.find(cle);
    if (it != faites.end()) return it->second;
    return faites.emplace(cle, fabriquer(instance)).first->second;
}

}  // namespace soutien
