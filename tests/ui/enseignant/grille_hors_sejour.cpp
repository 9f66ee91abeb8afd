// CTest label: un_jour_une_ecole
// A teacher's grid of a paper whose pupil moved to another school of the group by a move recorded
// days later and dated before the paper (a Douala–Abidjan group set up through the API unlike the
// demo, an October–July year, the instance's clock moved on): signed in afresh, the teacher opens
// « Notes » by the rail and clicks the paper. Its grid lists the pupils the API's enrolment rows
// put in the class on the paper's day, then the moved pupil's mark as it was typed, said « Hors
// séjour », read only and left out of the count line; a key typed on it changes nothing, and the
// save sends nothing for him (his mark is kept on the server, as typed).
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/fabrique_ecole.h"
#include "soutien/sejour_attendu.h"
#include "soutien/selecteur_clavier.h"

#include "ui/enseignant/notes.h"
#include "ui/enseignant/trio.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace {

QString texte(const Json& l, const char* cle) { return valeurs::texte_ou_vide(l, cle); }
std::string iso(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }
Json j(const QString& t) { return json::utf8(t); }

const char* const IDENTIFIANT = "nadege.fotso";
const char* const MOT_DE_PASSE = "m0t-de-passe-douala";

// Whether the pupil of those enrolment rows was in the class on `jour`: an enrolment of that class
// not cancelled, he in the school that day, not moved to another school by then.
bool dans_la_classe(const std::vector<Json>& inscriptions, const QString& classe, const QDate& jour) {
    for (const Json& i : inscriptions) {
        if (texte(i, "classe") != classe || !soutien::dans_l_ecole_le(i, jour)) continue;
        const QDate parti = soutien::jour_de_la_ligne(valeurs::champ(i, "transfert_vers"), "jour");
        if (!parti.isValid() || jour < parti) return true;
    }
    return false;
}

struct Groupe {
    QString douala, abidjan, classe, plateau, evaluation, parti, maths;
    std::vector<QString> eleves;
    QDate jour_du_papier;
};

// The clock moved on to noon (UTC) of `jour`.
void aller(soutien::InstanceDemo& instance, const QDate& jour) {
    const QDateTime midi(jour, QTime(12, 0), Qt::UTC);
    const qint64 ms = instance.horloge().toUTC().msecsTo(midi);
    if (ms > 0) instance.avancer_horloge(ms);
}

Json ecrire(soutien::InstanceDemo& instance, const char* methode, const QString& chemin, const Json& corps) {
    const auto r = instance.appeler(QString::fromLatin1(methode), chemin, corps, instance.jeton());
    EXPECT_EQ(r.statut / 100, 2) << chemin.toStdString() << " " << r.corps.toStdString();
    return r.json;
}

}  // namespace

TEST(GrilleHorsSejour, la_note_tapee_avant_un_changement_d_ecole_date_plus_tot_se_montre_hors_sejour) {
    Groupe g;
    parcours::PosteEnseignant poste(false, [&](soutien::InstanceDemo& instance) {
        const QDate a = instance.horloge().toUTC().date();
        const int y = a.year() + (a >= QDate(a.year(), 9, 1) ? 1 : 0);
        const QDate debut(y, 10, 1), fin(y + 1, 7, 15);
        const std::string libelle = std::to_string(y) + "-" + std::to_string(y + 1);
        const soutien::NiveauDUnCycle premier = soutien::premier_niveau_d_un_cycle(instance);
        QString annee_d, annee_a, terme;
        {
            const soutien::FabriqueEcole f(instance, QStringLiteral("Le groupe de l'essai"));
            f.ecole("Collège Les Manguiers — Douala", "CLMD", "Douala", premier.cycle, libelle.c_str(),
                    iso(debut).c_str(), iso(fin).c_str(), g.douala, annee_d, "Cameroun");
            f.ecole("Groupe scolaire Baobab — Abidjan", "GSBA", "Abidjan", premier.cycle, libelle.c_str(),
                    iso(debut).c_str(), iso(fin).c_str(), g.abidjan, annee_a, "Côte d'Ivoire");
            const auto classe = [&](const QString& ecole, const QString& annee, const char* nom) {
                return f.creer(QStringLiteral("classes"), Json{{"nom", nom},
                                                               {"niveau", j(premier.niveau)},
                                                               {"capacite", 40},
                                                               {"note_sur", 20},
                                                               {"annee_scolaire", j(annee)},
                                                               {"ecole", j(ecole)}});
            };
            g.classe = classe(g.douala, annee_d, "CM2 Bonapriso");
            g.plateau = classe(g.abidjan, annee_a, "CM2 Plateau");
            const auto trimestres = [&](const QString& ecole, const QString& annee) {
                return f
                    .periodes(ecole, annee, "trimestre",
                              {{"Trimestre 1", iso(debut).c_str(), iso(QDate(y, 12, 20)).c_str()},
                               {"Trimestre 2", iso(QDate(y + 1, 1, 4)).c_str(), iso(QDate(y + 1, 3, 31)).c_str()},
                               {"Trimestre 3", iso(QDate(y + 1, 4, 1)).c_str(), iso(fin).c_str()}},
                              0)
                    .front();
            };
            terme = trimestres(g.douala, annee_d);
            trimestres(g.abidjan, annee_a);
            g.maths = f.trouver(QStringLiteral("matieres"), "code", QStringLiteral("MATH"));
            const QString nadege = f.enseignant(g.douala, annee_d, "Nadège", "Fotso", {g.classe}, {g.maths});
            instance.creer_compte(Json{{"identifiant", IDENTIFIANT},
                                       {"mot_de_passe", MOT_DE_PASSE},
                                       {"droits", Json::array({"enseignement"})},
                                       {"ecoles", Json::array({j(g.douala)})},
                                       {"enseignant", j(nadege)}});
        }
        aller(instance, debut);
        for (const char* prenom : {"Paul", "Brice", "Armelle"}) {
            const Json e = ecrire(instance, "POST", QStringLiteral("/ressources/eleves/"),
                                  Json{{"prenom", prenom},
                                       {"nom", "Ekambi"},
                                       {"sexe", "M"},
                                       {"date_naissance", "2015-05-02"},
                                       {"classe", j(g.classe)},
                                       {"annee_scolaire", j(annee_d)},
                                       {"date_inscription", iso(debut)},
                                       {"ecole", j(g.douala)}});
            g.eleves.push_back(texte(e, "id"));
        }
        g.parti = g.eleves.front();
        // The paper of the 10th, marked; on the 12th, Paul's move to Abidjan dated the 8th.
        g.jour_du_papier = debut.addDays(9);
        aller(instance, g.jour_du_papier);
        g.evaluation = texte(ecrire(instance, "POST", QStringLiteral("/evaluations/"),
                                    Json{{"classe", j(g.classe)},
                                         {"matiere", j(g.maths)},
                                         {"periode", j(terme)},
                                         {"titre", "Devoir de géométrie"},
                                         {"type_eval", "devoir"},
                                         {"date", iso(g.jour_du_papier)},
                                         {"bareme", "20"},
                                         {"coefficient", "2"}}),
                             "id");
        Json notes = Json::array();
        const char* valeurs_[] = {"13", "9.5", "15.25"};
        for (std::size_t k = 0; k < g.eleves.size(); ++k)
            notes.push_back(Json{{"eleve", j(g.eleves[k])}, {"valeur", valeurs_[k]}, {"absent", false}});
        ecrire(instance, "POST", QStringLiteral("/evaluations/") + g.evaluation + QStringLiteral("/notes/"),
               Json{{"notes", notes}});
        aller(instance, debut.addDays(11));
        ecrire(instance, "POST", QStringLiteral("/ressources/inscriptions/"),
               Json{{"eleve", j(g.parti)},
                    {"classe", j(g.plateau)},
                    {"type_inscription", "transfert_interne"},
                    {"date_inscription", iso(debut.addDays(7))}});
        return std::pair{QString::fromLatin1(IDENTIFIANT), QString::fromLatin1(MOT_DE_PASSE)};
    });
    ASSERT_FALSE(g.evaluation.isEmpty());

    // What the rows say: who is in the class on the paper's day, and each pupil's stored mark.
    std::map<QString, std::vector<Json>> inscriptions;
    std::map<QString, QString> stockees;
    const auto lire_les_lignes = [&] {
        inscriptions.clear();
        stockees.clear();
        for (const char* ressource : {"inscriptions", "notes"}) {
            const auto r = poste.instance.appeler(QStringLiteral("GET"),
                                                  QStringLiteral("/ressources/") + QString::fromLatin1(ressource) +
                                                      QStringLiteral("/?taille=1000&ecole=") + g.douala,
                                                  nullptr, poste.instance.jeton());
            for (const Json& l : valeurs::champ(r.json, "results")) {
                if (QLatin1String(ressource) == QLatin1String("inscriptions"))
                    inscriptions[texte(l, "eleve")].push_back(l);
                else if (texte(l, "evaluation") == g.evaluation)
                    stockees[texte(l, "eleve")] = texte(l, "valeur");
            }
        }
    };
    lire_les_lignes();
    std::set<QString> dans_la_classe_ce_jour;
    for (const QString& e : g.eleves)
        if (dans_la_classe(inscriptions[e], g.classe, g.jour_du_papier)) dans_la_classe_ce_jour.insert(e);
    ASSERT_FALSE(dans_la_classe_ce_jour.count(g.parti)) << "the move dated before the paper takes him out of it";
    ASSERT_EQ(stockees.count(g.parti), 1u);

    // « Notes » by the rail, the paper clicked in the list.
    ASSERT_TRUE(parcours::ouvrir_le_code(*poste.espace, QStringLiteral("notes")));
    auto* ecran = qobject_cast<notes::EcranNotes*>(poste.espace->pages->currentWidget());
    ASSERT_NE(ecran, nullptr);
    notes::PanneauSaisie& saisie = *ecran->saisie;
    // Her subject of the paper taken in the bar from the keyboard.
    ASSERT_TRUE(parcours::attendre([&] { return !ecran->trio->matieres.isEmpty(); }));
    int rang_maths = -1;
    for (int k = 0; k < ecran->trio->matieres.size(); ++k)
        if (ecran->trio->matieres[k].identifiant == g.maths) rang_maths = k;
    ASSERT_GE(rang_maths, 0);
    soutien::prendre(ecran->trio->choix_matiere, rang_maths, poste.espace.get());
    ASSERT_TRUE(parcours::attendre([&] { return saisie.liste->rowCount() > 0; }))
        << ecran->trio->classes.size() << " classes, " << ecran->trio->matieres.size() << " matières, "
        << ecran->trio->periodes.size() << " périodes ; " << saisie.entete->text().toStdString();
    soutien::cliquer_cellule(saisie.liste, 0, 0);
    ASSERT_TRUE(parcours::attendre([&] { return saisie.tableau && saisie.grille->rowCount() > 0; }));

    // The class's pupils of that day, then his line out of his stay with his mark as typed.
    std::set<QString> dedans;
    int sa_ligne = -1;
    for (int r = 0; r < saisie.grille->rowCount(); ++r) {
        const QString eleve = saisie.grille->item(r, 0)->data(notes::ROLE_ELEVE).toString();
        if (soutien::texte_de_cellule(saisie.grille, r, notes::COL_ABSENT) == notes::HORS_SEJOUR)
            sa_ligne = r;
        else
            dedans.insert(eleve);
    }
    EXPECT_EQ(dedans, dans_la_classe_ce_jour);
    ASSERT_GE(sa_ligne, 0) << "his mark typed there is shown";
    EXPECT_EQ(saisie.grille->item(sa_ligne, 0)->data(notes::ROLE_ELEVE).toString(), g.parti);
    EXPECT_EQ(sa_ligne, saisie.grille->rowCount() - 1) << "after the class's lines";
    EXPECT_EQ(soutien::texte_de_cellule(saisie.grille, sa_ligne, notes::COL_NOTE),
              notes::note_ecrite(stockees[g.parti]));
    EXPECT_EQ(saisie.grille->item(sa_ligne, notes::COL_NOTE)->toolTip(), notes::HORS_SEJOUR_PHRASE);
    for (int c = 0; c < notes::COLONNES_GRILLE.size(); ++c)
        EXPECT_FALSE(saisie.grille->item(sa_ligne, c)->flags() & Qt::ItemIsEditable) << c;
    // The count line counts the class's lines only.
    const QString n = QString::number(dans_la_classe_ce_jour.size());
    EXPECT_EQ(saisie.compte->text(), n + QStringLiteral(" notes saisies sur ") + n);

    // A mark typed on his line changes nothing; the save sends nothing for him.
    soutien::cliquer_cellule(saisie.grille, sa_ligne, notes::COL_NOTE);
    QTest::keyClick(saisie.grille, Qt::Key_F2);
    soutien::frapper(saisie.grille, QStringLiteral("5"));
    QTest::keyClick(saisie.grille, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(soutien::texte_de_cellule(saisie.grille, sa_ligne, notes::COL_NOTE),
              notes::note_ecrite(stockees[g.parti]));
    EXPECT_FALSE(saisie.saisie_non_enregistree());
    const QString avant = stockees[g.parti];
    if (saisie.bouton_enregistrer->isEnabled()) soutien::cliquer(saisie.bouton_enregistrer);
    QApplication::processEvents();
    lire_les_lignes();
    EXPECT_EQ(stockees[g.parti], avant) << "his mark kept as typed";
}
