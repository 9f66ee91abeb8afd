// CTest label: aucune_route_autour
// No road around the closed year's wall. On the school set up unlike the demo, its year of January
// to December closed and a next year open: a number sent as text is that number for the wall, the
// rule and the write alike (refused where the same number is, or refused at its field when it is
// none); the closed year's row is frozen whole; « Passage d'année » and the batch of documents go
// through the wall row by row, refused whole naming the rows, and a batch takes the pupils it is
// given; a change whose fields would be left as they are is refused at them, never answered 200.
#include "catalogue/ressources.h"
#include "donnees/schema.h"
#include "socle/json.h"
#include "socle/valeurs.h"
#include "soutien/ecole_autre.h"

#include <gtest/gtest.h>

#include <QDate>

#include <map>
#include <set>
#include <string>
#include <vector>

using soutien::EcoleAutre;
using soutien::InstanceDemo;

namespace {

QString t(const Json& l, const char* cle) { return valeurs::texte_de(l, cle); }
QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }

// A body with every number of it sent as text ("6" for 6), the rest as it is.
Json en_texte(const Json& corps) {
    Json copie = corps;
    for (auto it = copie.begin(); it != copie.end(); ++it)
        if (Json& v = it.value(); v.is_number_integer())
            v = std::to_string(v.get<long long>());
        else if (v.is_number_float())
            v = QString::number(v.get<double>(), 'f', 2).toStdString();
    return copie;
}

class AucuneRouteAutour : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        instance_ = new InstanceDemo;
        e_ = &soutien::creer_ecole_autre(*instance_);
        const QString jeton = instance_->jeton();
        const auto poster = [&](const QString& chemin, const Json& corps) {
            const auto r = instance_->appeler(QStringLiteral("POST"), chemin, corps, jeton);
            EXPECT_TRUE(r.statut == 200 || r.statut == 201) << s(chemin) << " " << r.corps.toStdString();
            return r.json;
        };
        // A salaried teacher, whom the month's generation pays.
        poster(QStringLiteral("/ressources/enseignants/"), Json{{"prenom", "Mariam"},
                                                                {"nom", "Sangaré"},
                                                                {"type_contrat", "salarie"},
                                                                {"salaire_mensuel", 180000},
                                                                {"ecole", s(e_->ecole)}});
        poster(QStringLiteral("/ressources/annees-scolaires/%1/cloturer/").arg(e_->annee), Json::object());
        close_ = instance_
                     ->appeler(QStringLiteral("GET"), QStringLiteral("/ressources/annees-scolaires/%1/").arg(e_->annee),
                               nullptr, jeton)
                     .json;
        // The next year, open and active, with a class of two pupils.
        suivante_ = t(poster(QStringLiteral("/ressources/annees-scolaires/"), Json{{"ecole", s(e_->ecole)},
                                                                                   {"libelle", "2027"},
                                                                                   {"date_debut", "2027-01-01"},
                                                                                   {"date_fin", "2027-12-31"},
                                                                                   {"est_active", true}}),
                      "id");
        classe_suivante_ = t(poster(QStringLiteral("/ressources/classes/"), Json{{"nom", "CM2 Kalaban"},
                                                                                 {"niveau", s(e_->niveau_coefficients)},
                                                                                 {"annee_scolaire", s(suivante_)},
                                                                                 {"ecole", s(e_->ecole)},
                                                                                 {"tarif_mensuel", 12000},
                                                                                 {"frais_inscription", 3000}}),
                             "id");
        for (const char* prenom : {"Fanta", "Oumar"})
            eleves_suivants_.push_back(
                t(poster(QStringLiteral("/ressources/eleves/"), Json{{"nom", "Coulibaly"},
                                                                     {"prenom", prenom},
                                                                     {"sexe", "F"},
                                                                     {"date_naissance", "2015-04-12"},
                                                                     {"ecole", s(e_->ecole)},
                                                                     {"classe", s(classe_suivante_)},
                                                                     {"annee_scolaire", s(suivante_)}}),
                  "id"));
    }
    static void TearDownTestSuite() {
        delete instance_;
        instance_ = nullptr;
    }
    InstanceDemo::Reponse appeler(const QString& methode, const QString& chemin, const Json& corps = nullptr) {
        if (jeton_.isEmpty()) jeton_ = instance_->jeton();
        return instance_->appeler(methode, chemin, corps, jeton_);
    }
    std::vector<Json> de_l_ecole(const QString& ressource) {
        std::vector<Json> lignes;
        QString chemin = QStringLiteral("/ressources/%1/?ecole=%2&taille=1000").arg(ressource, e_->ecole);
        while (!chemin.isEmpty()) {
            const auto r = appeler(QStringLiteral("GET"), chemin);
            EXPECT_EQ(r.statut, 200) << r.corps.toStdString();
            for (const Json& l : valeurs::champ(r.json, "results")) lignes.push_back(l);
            const QString suite = t(r.json, "next");
            chemin = suite.isEmpty() ? QString() : suite.mid(suite.indexOf(QStringLiteral("/api/v1/")) + 7);
        }
        return lignes;
    }
    Json ligne(const QString& ressource, const QString& id) {
        return appeler(QStringLiteral("GET"), QStringLiteral("/ressources/%1/%2/").arg(ressource, id)).json;
    }
    QString debut() const {
        return QStringLiteral("L'année scolaire ") + t(close_, "libelle") + QStringLiteral(" est close : ");
    }
    // The closed year's rows of a resource: its own year field, or the closed year's class.
    std::vector<Json> de_l_annee_close(const QString& ressource) {
        std::set<QString> classes;
        for (const Json& c : de_l_ecole(QStringLiteral("classes")))
            if (t(c, "annee_scolaire") == e_->annee) classes.insert(t(c, "id"));
        std::vector<Json> lignes;
        for (const Json& l : de_l_ecole(ressource))
            if (t(l, "annee_scolaire") == e_->annee || classes.count(t(l, "classe"))) lignes.push_back(l);
        return lignes;
    }
    static inline InstanceDemo* instance_ = nullptr;
    static inline const EcoleAutre* e_ = nullptr;
    static inline Json close_;
    static inline QString suivante_, classe_suivante_;
    static inline std::vector<QString> eleves_suivants_;
    QString jeton_;
};

// Every number of the closed year's rows, changed, is refused by the wall whether it is sent as a
// JSON number or as text; the list actions alike; nothing changes.
TEST_F(AucuneRouteAutour, un_nombre_en_texte_est_ce_nombre_pour_le_mur) {
    ASSERT_EQ(valeurs::champ(close_, "cloturee"), true);
    int essais = 0;
    const auto refusee = [&](const QString& quoi, const QString& methode, const QString& chemin, const Json& corps) {
        for (const Json& envoye : {corps, en_texte(corps)}) {
            SCOPED_TRACE(s(quoi) + " " + json::compact(envoye));
            const auto r = appeler(methode, chemin, envoye);
            ++essais;
            EXPECT_EQ(r.statut, 409) << r.corps.toStdString();
            EXPECT_TRUE(t(r.json, "detail").startsWith(debut())) << r.corps.toStdString();
        }
    };
    // Each row of the closed year, of every resource with whole numbers of its own (a pupil's row
    // is of no year but by his class): each number one more than it is.
    std::map<QString, std::vector<Json>> avant;
    for (const instance::Ressource* r : instance::Schema::demo().ordre()) {
        if (!r->modifie() || !r->proprietes.par_annee) continue;
        const std::vector<Json> lignes = de_l_annee_close(q(r->nom));
        if (lignes.empty()) continue;
        const Json& l = lignes.front();
        Json corps = Json::object();
        for (const instance::Champ& c : r->champs) {
            if (c.lecture_seule || c.creation_seule || c.systeme) continue;
            if (c.genre == instance::Genre::entier)
                corps[c.cle] = valeurs::entier_ou(valeurs::champ(l, c.cle), 0) + 1;
            else if (c.genre == instance::Genre::decimal)
                corps[c.cle] = t(l, c.cle.c_str()).toDouble() + 1.25;
        }
        if (corps.empty()) continue;
        avant[q(r->nom)].push_back(l);
        refusee(q(r->nom), QStringLiteral("PATCH"), QStringLiteral("/ressources/%1/%2/").arg(q(r->nom), t(l, "id")),
                corps);
    }
    for (const char* nom : {"classes", "inscriptions"})
        EXPECT_TRUE(avant.count(QString::fromLatin1(nom))) << nom << " : aucune ligne de l'année close essayée";
    EXPECT_GE(avant.size(), 3u);

    // The list actions of the catalogue that name a closed year's rows by numbers or by rows.
    const Json mois_de_juin{{"mois", 6}, {"annee", 2026}, {"ecole", s(e_->ecole)}};
    refusee(QStringLiteral("générer les fiches de juin"), QStringLiteral("POST"),
            QStringLiteral("/ressources/fiches-paie/generer/"), mois_de_juin);
    std::vector<Json> periodes = de_l_annee_close(QStringLiteral("periodes"));
    ASSERT_FALSE(periodes.empty());
    refusee(QStringLiteral("arrêter les bulletins"), QStringLiteral("POST"),
            QStringLiteral("/ressources/bulletins/arreter/"),
            Json{{"classe", s(e_->classe_100)}, {"periode", valeurs::champ(periodes.front(), "id")}});
    // A payment and a voucher of the closed year, their amounts as numbers and as text.
    const QString paye = e_->eleves.at(e_->classe_frais).front();
    refusee(QStringLiteral("mensualité de mars"), QStringLiteral("POST"), QStringLiteral("/encaissements/"),
            Json{{"inscription", s(e_->inscriptions.at(paye))},
                 {"type_paiement", "mensualite"},
                 {"montant", EcoleAutre::MENSUALITE},
                 {"mois", 3},
                 {"annee", 2026},
                 {"mode_paiement", "especes"},
                 {"date_paiement", "2026-03-05"}});
    refusee(QStringLiteral("pièce de juin"), QStringLiteral("POST"), QStringLiteral("/ressources/pieces-comptables/"),
            Json{{"ecole", s(e_->ecole)},
                 {"date", "2026-06-21"},
                 {"type_piece", "depense"},
                 {"libelle", "Craies"},
                 {"montant", 1500},
                 {"mode_paiement", "especes"}});
    EXPECT_GT(essais, 12);

    // No payslip of the closed year's June was written, nor any row changed.
    for (const Json& f : de_l_ecole(QStringLiteral("fiches-paie")))
        EXPECT_FALSE(valeurs::entier_ou(valeurs::champ(f, "mois"), 0) == 6 &&
                     valeurs::entier_ou(valeurs::champ(f, "annee"), 0) == 2026)
            << json::compact(f);
    for (const auto& [nom, lignes] : avant)
        for (const Json& l : lignes) EXPECT_EQ(ligne(nom, t(l, "id")), l) << s(nom);

    // A month that is no number is refused at its field; the open year's month is generated.
    const auto pas_un_mois = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/fiches-paie/generer/"),
                                     Json{{"mois", "juin"}, {"annee", "2027"}, {"ecole", s(e_->ecole)}});
    EXPECT_EQ(pas_un_mois.statut, 400) << pas_un_mois.corps.toStdString();
    EXPECT_TRUE(valeurs::champ(valeurs::champ(pas_un_mois.json, "champs"), "mois").is_array())
        << pas_un_mois.corps.toStdString();
    const auto ouverte = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/fiches-paie/generer/"),
                                 Json{{"mois", "2"}, {"annee", "2027"}, {"ecole", s(e_->ecole)}});
    ASSERT_EQ(ouverte.statut, 200) << ouverte.corps.toStdString();
    long long de_fevrier = 0;
    for (const Json& f : de_l_ecole(QStringLiteral("fiches-paie")))
        if (valeurs::entier_ou(valeurs::champ(f, "mois"), 0) == 2 &&
            valeurs::entier_ou(valeurs::champ(f, "annee"), 0) == 2027) {
            ++de_fevrier;
            EXPECT_EQ(t(f, "annee_scolaire"), suivante_);
        }
    long long payes = 0;
    for (const char* source : {"enseignants", "personnel"})
        for (const Json& p : de_l_ecole(QString::fromLatin1(source)))
            if (valeurs::entier_ou(valeurs::champ(p, "salaire_mensuel"), 0) > 0) ++payes;
    EXPECT_GT(payes, 0);
    EXPECT_EQ(de_fevrier, payes);
}

// The closed year's row takes no change of any field: its name, dates, school, state; an unknown
// key neither. The rows that show its name still show it.
TEST_F(AucuneRouteAutour, l_annee_close_est_figee_entiere) {
    const QString chemin = QStringLiteral("/ressources/annees-scolaires/%1/").arg(e_->annee);
    QString autre_ecole;
    for (const Json& e : instance_->lignes(QStringLiteral("ecoles")))
        if (t(e, "id") != e_->ecole && autre_ecole.isEmpty()) autre_ecole = t(e, "id");
    ASSERT_FALSE(autre_ecole.isEmpty());
    const std::vector<Json> corps = {
        Json{{"libelle", s(t(close_, "libelle")) + " (bis)"}},
        Json{{"date_debut", "2025-12-01"}},
        Json{{"date_fin", "2027-01-31"}},
        Json{{"est_active", valeurs::champ(close_, "est_active") != true}},
        Json{{"cloturee", false}},
        Json{{"etat", "ouverte"}},
        Json{{"ecole", s(autre_ecole)}},
        Json{{"note_interne", "ajoutée après la clôture"}},
    };
    const std::vector<Json> classes_avant = de_l_annee_close(QStringLiteral("classes"));
    ASSERT_FALSE(classes_avant.empty());
    for (const Json& c : corps) {
        SCOPED_TRACE(json::compact(c));
        const auto r = appeler(QStringLiteral("PATCH"), chemin, c);
        EXPECT_EQ(r.statut, 409) << r.corps.toStdString();
        EXPECT_TRUE(t(r.json, "detail").startsWith(debut())) << r.corps.toStdString();
        EXPECT_EQ(ligne(QStringLiteral("annees-scolaires"), e_->annee), close_);
    }
    // The same row sent back as it is changes nothing and is taken.
    Json tel_quel = Json::object();
    for (const char* k : {"libelle", "date_debut", "date_fin", "ecole"}) tel_quel[k] = valeurs::champ(close_, k);
    const auto meme = appeler(QStringLiteral("PATCH"), chemin, tel_quel);
    EXPECT_EQ(meme.statut, 200) << meme.corps.toStdString();
    for (const Json& c : de_l_annee_close(QStringLiteral("classes")))
        EXPECT_EQ(t(c, "annee_libelle"), t(close_, "libelle"));
}

// « Passage d'année » from the closed year writes no result on its enrolments: the whole
// transition is refused, naming the pupils, and nothing is written; a transition that writes
// nothing of the closed year still enrols into the open one.
TEST_F(AucuneRouteAutour, le_passage_d_annee_passe_par_le_mur) {
    const std::vector<QString>& eleves = e_->eleves.at(e_->classe_100);
    ASSERT_GE(eleves.size(), 2u);
    std::vector<Json> departs;
    for (std::size_t i = 0; i < 2; ++i)
        departs.push_back(ligne(QStringLiteral("inscriptions"), e_->inscriptions.at(eleves[i])));
    const auto inscrits = [&] {
        std::set<QString> dans;
        for (const Json& i : de_l_ecole(QStringLiteral("inscriptions")))
            if (t(i, "annee_scolaire") == suivante_) dans.insert(t(i, "eleve"));
        return dans;
    };
    const std::set<QString> avant = inscrits();
    Json lignes = Json::array();
    for (const Json& d : departs)
        lignes.push_back(Json{{"inscription", valeurs::champ(d, "id")},
                              {"classe", s(classe_suivante_)},
                              {"resultat", t(d, "resultat") == QStringLiteral("exclu") ? "admis" : "exclu"}});
    const auto r =
        appeler(QStringLiteral("POST"), QStringLiteral("/passage-annee/"),
                Json{{"ecole", s(e_->ecole)}, {"source", s(e_->annee)}, {"cible", s(suivante_)}, {"lignes", lignes}});
    EXPECT_EQ(r.statut, 409) << r.corps.toStdString();
    const QString detail = t(r.json, "detail");
    EXPECT_TRUE(detail.startsWith(debut())) << r.corps.toStdString();
    EXPECT_TRUE(detail.contains(QStringLiteral("Passage d'année"))) << r.corps.toStdString();
    for (const Json& d : departs) {
        EXPECT_TRUE(detail.contains(t(d, "eleve_nom"))) << s(t(d, "eleve_nom")) << " " << r.corps.toStdString();
        EXPECT_EQ(ligne(QStringLiteral("inscriptions"), t(d, "id")), d);
    }
    EXPECT_EQ(inscrits(), avant);

    // The same pupils without a result: nothing of the closed year is written, they are enrolled.
    for (Json& l : lignes) l.erase("resultat");
    const auto sans =
        appeler(QStringLiteral("POST"), QStringLiteral("/passage-annee/"),
                Json{{"ecole", s(e_->ecole)}, {"source", s(e_->annee)}, {"cible", s(suivante_)}, {"lignes", lignes}});
    ASSERT_EQ(sans.statut, 200) << sans.corps.toStdString();
    EXPECT_EQ(valeurs::entier_ou(valeurs::champ(sans.json, "crees"), -1), 2);
    for (const Json& d : departs) EXPECT_EQ(ligne(QStringLiteral("inscriptions"), t(d, "id")), d);
    const std::set<QString> apres = inscrits();
    for (const Json& d : departs) EXPECT_TRUE(apres.count(t(d, "eleve")));
}

// A batch of certificates for a class of the closed year is judged pupil by pupil as the
// one-document road judges each: refused whole, naming them all, nothing issued. For a class of
// the open year it issues one per pupil it is given, none for the others.
TEST_F(AucuneRouteAutour, un_lot_juge_chaque_ligne_et_prend_les_eleves_donnes) {
    const auto documents = [&] { return de_l_ecole(QStringLiteral("documents-delivres")).size(); };
    const std::size_t avant = documents();
    std::vector<Json> eleves;
    for (const Json& e : de_l_ecole(QStringLiteral("eleves")))
        if (t(e, "classe") == e_->classe_frais && valeurs::champ(e, "is_active") != false) eleves.push_back(e);
    ASSERT_FALSE(eleves.empty());
    // The one-document road, for the first of them.
    const auto seul =
        appeler(QStringLiteral("POST"), QStringLiteral("/ressources/documents-delivres/"),
                Json{{"type_document", "certificat_scolarite"}, {"eleve", valeurs::champ(eleves.front(), "id")}});
    ASSERT_NE(seul.statut, 201) << seul.corps.toStdString();
    const auto lot = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/documents-delivres/lot/"),
                             Json{{"type_document", "certificat_scolarite"}, {"classe", s(e_->classe_frais)}});
    EXPECT_EQ(lot.statut, seul.statut) << lot.corps.toStdString();
    EXPECT_TRUE(t(lot.json, "detail").startsWith(t(seul.json, "detail"))) << lot.corps.toStdString();
    for (const Json& e : eleves)
        EXPECT_TRUE(t(lot.json, "detail").contains(t(e, "nom_complet"))) << lot.corps.toStdString();
    EXPECT_EQ(documents(), avant);

    // The open year's class, one pupil of its two named.
    ASSERT_EQ(eleves_suivants_.size(), 2u);
    const auto un = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/documents-delivres/lot/"),
                            Json{{"type_document", "certificat_scolarite"},
                                 {"classe", s(classe_suivante_)},
                                 {"eleves", Json::array({s(eleves_suivants_[1])})}});
    ASSERT_EQ(un.statut, 200) << un.corps.toStdString();
    const Json& faits = valeurs::champ(un.json, "documents");
    ASSERT_EQ(faits.size(), 1u) << un.corps.toStdString();
    EXPECT_EQ(t(faits[0], "eleve"), eleves_suivants_[1]);
    EXPECT_EQ(documents(), avant + 1);
}

// A change whose field the write would leave as it is is refused at that field, the row as it was;
// the same value sent back is taken (a replay).
TEST_F(AucuneRouteAutour, une_ecriture_qui_ne_changerait_rien_est_refusee_a_son_champ) {
    const Json classe = ligne(QStringLiteral("classes"), classe_suivante_);
    QString inscription_suivante;
    for (const Json& i : de_l_ecole(QStringLiteral("inscriptions")))
        if (t(i, "eleve") == eleves_suivants_[0] && t(i, "annee_scolaire") == suivante_)
            inscription_suivante = t(i, "id");
    ASSERT_FALSE(inscription_suivante.isEmpty());
    const Json inscription = ligne(QStringLiteral("inscriptions"), inscription_suivante);
    struct Cas {
        const char* quoi;
        QString ressource, id;
        Json corps;
        const char* champ;  // null: taken
    };
    const std::vector<Cas> cas = {
        {"la classe vers l'année close", "classes", classe_suivante_, Json{{"annee_scolaire", s(e_->annee)}},
         "annee_scolaire"},
        {"l'élève d'une inscription", "inscriptions", inscription_suivante, Json{{"eleve", s(eleves_suivants_[1])}},
         "eleve"},
        {"le résultat tenu par le passage", "inscriptions", inscription_suivante, Json{{"resultat", "exclu"}},
         "resultat"},
        {"la classe vers son année", "classes", classe_suivante_, Json{{"annee_scolaire", s(suivante_)}}, nullptr},
        {"l'élève qu'elle a", "inscriptions", inscription_suivante, Json{{"eleve", s(eleves_suivants_[0])}}, nullptr},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        const Json avant = ligne(c.ressource, c.id);
        const auto r =
            appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/%1/%2/").arg(c.ressource, c.id), c.corps);
        if (!c.champ) {
            EXPECT_EQ(r.statut, 200) << r.corps.toStdString();
            continue;
        }
        EXPECT_EQ(r.statut, 400) << r.corps.toStdString();
        const Json& phrases = valeurs::champ(valeurs::champ(r.json, "champs"), c.champ);
        ASSERT_TRUE(phrases.is_array() && !phrases.empty()) << r.corps.toStdString();
        EXPECT_FALSE(t(Json{{"p", phrases[0]}}, "p").isEmpty());
        EXPECT_EQ(ligne(c.ressource, c.id), avant);
    }
    EXPECT_EQ(t(ligne(QStringLiteral("classes"), classe_suivante_), "annee_scolaire"), t(classe, "annee_scolaire"));
    EXPECT_EQ(t(ligne(QStringLiteral("inscriptions"), inscription_suivante), "eleve"), t(inscription, "eleve"));
}

}  // namespace

namespace {

// A payment of what the closed year still owes settles its oldest instalment still owed, whichever
// it names: a month already settled, or fees already paid, become that instalment, and the row
// (which the receipt prints) names it.
TEST_F(AucuneRouteAutour, une_dette_solde_l_echeance_la_plus_ancienne) {
    const Json an = close_;
    // A pupil of the fees' class who has paid nothing yet, enrolled from the year's first day.
    QString inscription;
    for (const QString& eleve : e_->eleves.at(e_->classe_frais)) {
        const QString i = e_->inscriptions.at(eleve);
        bool paye = false;
        for (const Json& v : de_l_ecole(QStringLiteral("encaissements")))
            paye = paye || (t(v, "inscription") == i && t(v, "statut") == QStringLiteral("paye"));
        if (!paye && inscription.isEmpty()) inscription = i;
    }
    ASSERT_FALSE(inscription.isEmpty());
    const Json sienne = ligne(QStringLiteral("inscriptions"), inscription);
    ASSERT_LE(t(sienne, "date_inscription"), t(an, "date_debut"));
    const long long frais = valeurs::entier_ou(valeurs::champ(sienne, "frais_inscription"), 0);
    ASSERT_GT(frais, 1000);
    const QDate premier = QDate::fromString(t(an, "date_debut"), Qt::ISODate);
    const QString aujourd_hui = instance_->horloge().toUTC().date().toString(Qt::ISODate);
    const auto verser = [&](const Json& nomme, long long montant) {
        Json corps{{"inscription", s(inscription)},
                   {"montant", std::to_string(montant)},
                   {"mode_paiement", "especes"},
                   {"date_paiement", s(aujourd_hui)}};
        for (const auto& [k, v] : nomme.items()) corps[k] = v;
        const auto r = appeler(QStringLiteral("POST"), QStringLiteral("/encaissements/"), corps);
        EXPECT_EQ(r.statut, 201) << r.corps.toStdString();
        return ligne(QStringLiteral("encaissements"), t(r.json, "id"));
    };
    struct Cas {
        const char* quoi;
        Json nomme;
        long long montant;
        QString type;     // the instalment it settles
        int mois, annee;  // of a month
    };
    const Json septembre{{"type_paiement", "mensualite"}, {"mois", "9"}, {"annee", "2026"}};
    const Json frais_nommes{{"type_paiement", "inscription"}, {"annee", 2026}};
    const std::vector<Cas> cas = {
        {"un mois nommé, les frais dus", septembre, 1000, QStringLiteral("inscription"), 0, 0},
        {"les frais nommés, encore dus", frais_nommes, frais - 1000, QStringLiteral("inscription"), 0, 0},
        {"les frais nommés, soldés", frais_nommes, 1000, QStringLiteral("mensualite"), premier.month(), premier.year()},
        {"un mois nommé, le premier dû", septembre, 500, QStringLiteral("mensualite"), premier.month(), premier.year()},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        const Json v = verser(c.nomme, c.montant);
        EXPECT_EQ(t(v, "type_paiement"), c.type) << json::compact(v);
        EXPECT_EQ(valeurs::entier_ou(valeurs::champ(v, "montant"), 0), c.montant);
        if (c.type == QStringLiteral("mensualite")) {
            EXPECT_EQ(valeurs::entier_ou(valeurs::champ(v, "mois"), 0), c.mois) << json::compact(v);
            EXPECT_EQ(valeurs::entier_ou(valeurs::champ(v, "annee"), 0), c.annee) << json::compact(v);
        }
    }
}

}  // namespace
