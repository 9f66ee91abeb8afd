// CTest label: ce_qui_est_arrete
// The teacher's grades screen words what his class is, on the school set up unlike the demo's
// whose year runs from September in two semesters under a plain mean on 40, signed in as its own
// teacher: « Moyennes » of a plain-mean class gives the average alone, without the parts'
// columns; of a class given a weighted formula, its continuous assessment under « Contrôle
// continu »; the period chooser labels « en cours » the term the direction made active, not the
// one whose dates hold today. Every figure and label is computed here from the API's rows.
#include "soutien/moyennes_attendues.h"

#include "api/enseignant_notes.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/ecole_septembre.h"
#include "soutien/selecteur_clavier.h"
#include "ui/enseignant/moyennes.h"
#include "ui/enseignant/notes.h"
#include "ui/enseignant/trio.h"

#include <QApplication>
#include <QComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

const char* const IDENTIFIANT = "dembele-baobabs";
const char* const MOT_DE_PASSE = "baobabs-mirevo";

QString t(const Json& l, const char* cle) { return valeurs::texte_de(l, cle); }
Json j(const QString& s) { return json::utf8(s); }

struct MotsDeLaClasse : ::testing::Test {
    const soutien::EcoleSeptembre* e = nullptr;
    std::unique_ptr<api::client::ClientApi> direction;
    std::unique_ptr<parcours::PosteEnseignant> poste;
    notes::EcranNotes* ecran = nullptr;

    void SetUp() override {
        // The school made, its teacher given an account of his school, then signed in.
        poste = std::make_unique<parcours::PosteEnseignant>(false, [this](soutien::InstanceDemo& instance) {
            e = &soutien::creer_ecole_septembre(instance);
            direction = std::make_unique<api::client::ClientApi>(
                soutien::connecte(instance, instance.identifiant(), instance.mot_de_passe()));
            QString enseignant;
            for (const Json& r : lignes("enseignants"))
                if (t(r, "ecole") == e->ecole && t(r, "nom") == QStringLiteral("Dembélé")) enseignant = t(r, "id");
            instance.creer_compte(Json{{"identifiant", IDENTIFIANT},
                                       {"mot_de_passe", MOT_DE_PASSE},
                                       {"droits", Json::array({"enseignement"})},
                                       {"ecoles", Json::array({j(e->ecole)})},
                                       {"enseignant", j(enseignant)}});
            return std::pair{QString::fromLatin1(IDENTIFIANT), QString::fromLatin1(MOT_DE_PASSE)};
        });
        ASSERT_TRUE(parcours::ouvrir_le_code(*poste->espace, QStringLiteral("notes")));
        ecran = qobject_cast<notes::EcranNotes*>(poste->espace->pages->currentWidget());
        ASSERT_TRUE(ecran);
        ASSERT_TRUE(
            parcours::attendre([this] { return ecran->servi.has_value() && trio().choix_periode->count() > 0; }));
    }
    void TearDown() override {
        poste.reset();
        direction.reset();
    }

    std::vector<Json> lignes(const char* ressource) const {
        return direction->pages(QStringLiteral("/ressources/") + QString::fromLatin1(ressource) + QLatin1Char('/'));
    }
    trio::Trio& trio() const { return *ecran->trio; }
    void touche(Qt::Key cle) {
        QTest::keyClick(poste->espace.get(), cle);
        QApplication::processEvents();
    }
    // The averages' tab clicked.
    void moyennes() {
        soutien::cliquer(ecran->onglets->tabBar(), ecran->onglets->tabBar()->tabRect(1).center());
        ASSERT_EQ(ecran->onglets->currentWidget(), ecran->moyennes);
    }
    // The class of that name taken in the chooser, the subject and the period of those names.
    void choisir(const QString& classe, const QString& matiere, const QString& periode) {
        int c = -1;
        for (int i = 0; i < trio().classes.size(); ++i)
            if (trio().classes[i].nom == classe) c = i;
        ASSERT_GE(c, 0) << classe.toStdString();
        if (trio().choix_classe->currentIndex() != c) soutien::prendre(trio().choix_classe, c, poste->espace.get());
        ASSERT_TRUE(parcours::attendre([&] { return !trio().matieres.isEmpty() && !trio().periodes.isEmpty(); }));
        int m = -1;
        for (int i = 0; i < trio().matieres.size(); ++i)
            if (trio().matieres[i].nom == matiere) m = i;
        ASSERT_GE(m, 0) << matiere.toStdString();
        if (trio().choix_matiere->currentIndex() != m) soutien::prendre(trio().choix_matiere, m, poste->espace.get());
        int p = -1;
        for (int i = 0; i < trio().periodes.size(); ++i)
            if (trio().periodes[i].nom == periode) p = i;
        ASSERT_GE(p, 0) << periode.toStdString();
        if (trio().choix_periode->currentIndex() != p) {
            ASSERT_TRUE(parcours::choisir_au_clavier(trio().choix_periode, p));
        }
    }

    // What « Moyennes » must say of a class, a subject and a term, from the API's rows: each
    // pupil's average and his continuous assessment (none for a plain mean, which has no parts).
    struct Attendu {
        bool blocs = false;
        std::map<QString, std::pair<std::optional<long long>, std::optional<long long>>> par_nom;  // name -> (cc, avg)
    };
    Attendu attendu(const QString& classe, const QString& matiere, const QString& periode) const {
        attendues::Lignes r;
        r.classe = direction->get(QStringLiteral("/ressources/classes/") + classe + QLatin1Char('/'));
        QString f = t(r.classe, "formule_moyenne");
        if (f.isEmpty()) {
            const Json niveau = direction->get(QStringLiteral("/ressources/niveaux/") + t(r.classe, "niveau") + "/");
            f = t(direction->get(QStringLiteral("/ressources/cycles/") + t(niveau, "cycle") + "/"), "formule_defaut");
        }
        if (!f.isEmpty()) r.formule = direction->get(QStringLiteral("/ressources/formules-moyenne/") + f + "/");
        r.matieres_niveau = lignes("matieres-niveau");
        Attendu a;
        a.blocs = t(r.formule, "mode") == QLatin1String("blocs");
        std::map<QString, bool> epreuves;
        for (const Json& ev : lignes("evaluations"))
            if (t(ev, "classe") == classe && t(ev, "matiere") == matiere && t(ev, "periode") == periode) {
                r.evaluations.push_back(ev);
                epreuves[t(ev, "id")] =
                    t(ev, "type_eval") == QLatin1String("composition") || t(ev, "type_eval") == QLatin1String("examen");
            }
        // The continuous assessment alone: the same rows without the exams.
        attendues::Lignes cc = r;
        cc.evaluations.clear();
        for (const Json& ev : r.evaluations)
            if (!epreuves[t(ev, "id")]) cc.evaluations.push_back(ev);
        for (const Json& n : lignes("notes"))
            if (epreuves.count(t(n, "evaluation"))) {
                r.notes[t(n, "evaluation")].push_back(n);
                cc.notes[t(n, "evaluation")].push_back(n);
            }
        const attendues::Classe toutes = attendues::calculer(r), continues = attendues::calculer(cc);
        std::map<QString, QString> noms;
        for (const Json& el : lignes("eleves"))
            noms[t(el, "id")] = !t(el, "nom_complet").isEmpty() ? t(el, "nom_complet")
                                                                : t(el, "prenom") + QLatin1Char(' ') + t(el, "nom");
        for (const auto& [eleve, el] : toutes.eleves) {
            auto& [c, m] = a.par_nom[noms[eleve]];
            if (const auto l = el.lignes.find(matiere); l != el.lignes.end()) m = l->second.moyenne;
            if (const auto x = continues.eleves.find(eleve); x != continues.eleves.end())
                if (const auto l = x->second.lignes.find(matiere); l != x->second.lignes.end()) c = l->second.moyenne;
        }
        return a;
    }
    // The table against what the rows give.
    void lire(const Attendu& a) const {
        QTableWidget* tableau = ecran->moyennes->tableau;
        ASSERT_TRUE(parcours::attendre([&] { return tableau->rowCount() > 0; }));
        // The parts' columns follow the formula.
        EXPECT_EQ(tableau->isColumnHidden(moyennes::COLONNE_CONTROLE_CONTINU), !a.blocs);
        EXPECT_EQ(tableau->isColumnHidden(moyennes::COLONNE_EPREUVE), !a.blocs);
        int vus = 0;
        for (int r = 0; r < tableau->rowCount(); ++r) {
            const QString nom = tableau->item(r, 0)->text();
            SCOPED_TRACE(nom.toStdString());
            const auto it = a.par_nom.find(nom);
            if (it == a.par_nom.end() || !it->second.second) {
                EXPECT_EQ(tableau->item(r, 4)->text(), QStringLiteral("—"));
                continue;
            }
            ++vus;
            EXPECT_EQ(tableau->item(r, 4)->text(), attendues::ecrite(*it->second.second));
            if (a.blocs) {
                EXPECT_EQ(tableau->item(r, moyennes::COLONNE_CONTROLE_CONTINU)->text(),
                          it->second.first ? attendues::ecrite(*it->second.first) : QStringLiteral("—"));
            }
        }
        EXPECT_GT(vus, 0);
    }
    // The term the chooser must call « en cours »: the one the direction made active, or a later
    // one whose first day the instance's day has reached.
    QString en_cours() const {
        const QString jour = poste->instance.horloge().toUTC().date().toString(Qt::ISODate);
        std::vector<Json> termes;
        for (const Json& p : lignes("periodes"))
            if (t(p, "annee_scolaire") == e->annee) termes.push_back(p);
        std::sort(termes.begin(), termes.end(), [](const Json& a, const Json& b) {
            return valeurs::entier_ou(valeurs::champ(a, "ordre"), 0) <
                   valeurs::entier_ou(valeurs::champ(b, "ordre"), 0);
        });
        const Json* par_les_dates = &termes.front();
        const Json* choisie = nullptr;
        for (const Json& p : termes) {
            if (t(p, "date_debut") <= jour) par_les_dates = &p;
            if (!choisie && valeurs::champ(p, "est_active") == true) choisie = &p;
        }
        const auto ordre = [](const Json* p) { return valeurs::entier_ou(valeurs::champ(*p, "ordre"), 0); };
        return t(choisie && ordre(choisie) > ordre(par_les_dates) ? *choisie : *par_les_dates, "nom");
    }
    // The chooser's labels: only the term in progress says so.
    void etiquettes() const {
        const QString attendue = en_cours();
        int dits = 0;
        for (int i = 0; i < trio().choix_periode->count(); ++i) {
            const QString libelle = trio().choix_periode->itemText(i);
            if (!libelle.endsWith(trio::EN_COURS)) continue;
            ++dits;
            EXPECT_EQ(libelle, attendue + trio::EN_COURS);
        }
        EXPECT_EQ(dits, 1);
    }
};

TEST_F(MotsDeLaClasse, les_moyennes_et_la_periode_en_cours_suivent_la_classe) {
    const QString& s1 = e->semestres[0];
    const QString& s2 = e->semestres[1];
    const QString maths = QStringLiteral("Mathématiques"), francais = QStringLiteral("Français");
    etiquettes();
    moyennes();

    // A plain mean: the average alone, every mark weighing alike.
    choisir(QStringLiteral("Baobab 1 A"), maths, QStringLiteral("Semestre 1"));
    lire(attendu(e->classe_1a, e->mathematiques, s1));
    choisir(QStringLiteral("Baobab 1 A"), francais, QStringLiteral("Semestre 1"));
    lire(attendu(e->classe_1a, e->francais, s1));

    // The class of the second level given a weighted formula and an exam: the parts come back.
    QString blocs;
    for (const Json& f : lignes("formules-moyenne"))
        if (t(f, "mode") == QLatin1String("blocs") && blocs.isEmpty()) blocs = t(f, "id");
    ASSERT_FALSE(blocs.isEmpty());
    direction->envoyer(QStringLiteral("PATCH"), QStringLiteral("/ressources/classes/") + e->classe_2s + "/",
                       Json{{"formule_moyenne", j(blocs)}});
    const Json ev = direction->post(QStringLiteral("/evaluations/"), Json{{"classe", j(e->classe_2s)},
                                                                          {"matiere", j(e->mathematiques)},
                                                                          {"periode", j(s1)},
                                                                          {"titre", "Composition 1"},
                                                                          {"type_eval", "composition"},
                                                                          {"date", "2026-12-10"},
                                                                          {"bareme", "40"},
                                                                          {"coefficient", "1"}});
    Json marques = Json::array();
    const std::vector<QString>& s2e = e->eleves.at(e->classe_2s);
    for (std::size_t k = 0; k < s2e.size(); ++k)
        marques.push_back(Json{{"eleve", j(s2e[k])}, {"valeur", std::to_string(18 + 7 * static_cast<int>(k))}});
    direction->post(QStringLiteral("/evaluations/") + t(ev, "id") + QStringLiteral("/notes/"),
                    Json{{"notes", marques}});
    touche(Qt::Key_F5);
    ASSERT_TRUE(parcours::attendre([&] { return ecran->servi.has_value() && !trio().periodes.isEmpty(); }));
    choisir(QStringLiteral("Baobab 2 Sciences"), maths, QStringLiteral("Semestre 1"));
    const Attendu pondere = attendu(e->classe_2s, e->mathematiques, s1);
    ASSERT_TRUE(pondere.blocs);
    lire(pondere);
    // Back to the plain class: the parts' columns go again.
    choisir(QStringLiteral("Baobab 1 B"), maths, QStringLiteral("Semestre 1"));
    lire(attendu(e->classe_1b, e->mathematiques, s1));

    // The direction makes the second semester the active one, before its first day: « en cours »
    // follows it once the screen reads again.
    direction->envoyer(QStringLiteral("PATCH"), QStringLiteral("/ressources/periodes/") + s1 + "/",
                       Json{{"est_active", false}});
    direction->envoyer(QStringLiteral("PATCH"), QStringLiteral("/ressources/periodes/") + s2 + "/",
                       Json{{"est_active", true}});
    touche(Qt::Key_F5);
    ASSERT_TRUE(parcours::attendre([&] {
        return ecran->servi.has_value() && trio().choix_periode->count() == static_cast<int>(e->semestres.size()) &&
               trio().choix_periode->itemText(1).endsWith(trio::EN_COURS);
    }));
    etiquettes();
}

}  // namespace
