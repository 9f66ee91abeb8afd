// CTest label: saisie_notes
// The grade grid of the grades screen offscreen against the demo instance, signed in as its
// demonstration teacher: marks as text both ways, the absence rule, the scale check before any
// send, the save online, kept offline under one queued operation and replayed once, the
// instance's refusals, the gestures of the right-click menu, the count line and the distribution.
#include "api/client.h"
#include "api/enseignant_notes.h"
#include "socle/valeurs.h"
#include "soutien/acces/enseignant.h"
#include "soutien/attente.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "stockage/config.h"
#include "ui/cadre/chargement.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/fiche_lue.h"
#include "ui/enseignant/notes.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/widgets.h"

#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using namespace api::enseignant;
using api::client::ClientApi;
using notes::COL_ABSENT;
using notes::COL_APPRECIATION;
using notes::COL_NOTE;
using notes::EcranNotes;
using soutien::InstanceDemo;

std::unique_ptr<ClientApi> connecte(const InstanceDemo& instance) {
    auto c = std::make_unique<ClientApi>(instance.racine_api());
    c->connecter(config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    return c;
}

// Lets the event loop run for `ms` milliseconds (timers fire).
void patienter(int ms) {
    QEventLoop boucle;
    QTimer::singleShot(ms, &boucle, &QEventLoop::quit);
    boucle.exec();
}

QString texte(QTableWidget* t, int r, int c) { return t->item(r, c) ? soutien::texte_de_cellule(t, r, c) : QString(); }

QStringList entrees(const widgets::MenuContextuel* menu) {
    QStringList r;
    for (const QAction* a : menu->actions())
        r << (a->isSeparator() ? QStringLiteral("—") : a->text().section(QLatin1Char('\t'), 0, 0));
    return r;
}

struct Grille : ::testing::Test {
    InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    cache::Cache cache{dossier.chemin(), config::DEMO_ENSEIGNANT_IDENTIFIANT};
    attente::FileDattente file{dossier.chemin(), config::DEMO_ENSEIGNANT_IDENTIFIANT};
    std::unique_ptr<ClientApi> client = connecte(instance);
    // The teacher's whole workspace over this queue: it replays it as it does, at the network's
    // return. Wide enough for every column of the grid.
    std::unique_ptr<soutien::EspaceOuvert> poste;
    EcranNotes* ecran = nullptr;

    void SetUp() override {
        poste = std::make_unique<soutien::EspaceOuvert>(client.get(), &cache, nullptr, dossier.chemin(),
                                                        QSize(1920, 1000), nullptr, &file);
        ecran = soutien::ouvrir_du_menu<EcranNotes>(*poste->e, QStringLiteral("notes"));
        ASSERT_NE(ecran, nullptr);
        ASSERT_TRUE(ecran->servi.has_value()) << ecran->bandeau->texte().toStdString();
        ASSERT_FALSE(saisie().evaluations.isEmpty());
    }
    void TearDown() override { poste.reset(); }
    notes::PanneauSaisie& saisie() { return *ecran->saisie; }
    QTableWidget* grille() { return saisie().grille; }

    // Opens the first evaluation that is (or is not) still writable.
    QString ouvrir(bool modifiable) {
        for (const Evaluation& e : saisie().evaluations)
            if (e.modifiable == modifiable) {
                saisie().ouvrir(e.identifiant);
                return e.identifiant;
            }
        return {};
    }
    // Typed into the cell, ticked or unticked in the absence column, saved by the button.
    void poser(int r, int c, const QString& t) { ASSERT_TRUE(soutien::saisir_la_cellule(grille(), r, c, t)); }
    void absent(int r, bool oui) { ASSERT_TRUE(soutien::cocher_la_cellule(grille(), r, COL_ABSENT, oui)); }
    void enregistrer() { soutien::cliquer(saisie().bouton_enregistrer); }
    // An entry of the grid's right-click menu at `ici`, taken by the arrows and Return.
    void prendre(widgets::MenuContextuel* menu, const QString& debut, QPoint ici) {
        ASSERT_NE(menu->entree(debut), nullptr) << debut.toStdString();
        ASSERT_TRUE(soutien::prendre_dans_le_menu(menu, menu->entree(debut), grille()->viewport()->mapToGlobal(ici)));
    }
    int operations(const QString& id) {
        int n = 0;
        for (const auto& op : file.file()) n += op.identifiant == id;
        return n;
    }
};

TEST_F(Grille, une_note_est_du_texte_du_serveur_a_l_envoi_et_l_absence_vide_la_note) {
    const QString id = ouvrir(true);
    ASSERT_FALSE(id.isEmpty());
    ASSERT_GE(grille()->rowCount(), 5);
    EXPECT_TRUE(saisie().bouton_enregistrer->isEnabled());
    const Evaluation& e = saisie().tableau->evaluation;
    EXPECT_EQ(saisie().entete->text(), e.titre + QStringLiteral(" · ") +
                                           (e.type_libelle.isEmpty() ? e.type_eval : e.type_libelle) +
                                           QStringLiteral(" · sur ") + notes::bareme_court(e.bareme));
    for (int r = 0; r < grille()->rowCount(); ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(grille()->item(r, c)->data(notes::ROLE_ELEVE).toString(), saisie().tableau->lignes[r].eleve);

    // The draft's mark served as "12.5": shown with two decimals after a comma as every mark,
    // read back and sent as served while it is left alone, never widened to "12.50".
    int douze = -1;
    for (int r = 0; r < saisie().tableau->lignes.size(); ++r)
        if (saisie().tableau->lignes[r].valeur == QStringLiteral("12.5")) douze = r;
    ASSERT_GE(douze, 0) << "the demo draft holds a mark served as 12.5";
    EXPECT_EQ(texte(grille(), douze, COL_NOTE), QStringLiteral("12,50"));
    EXPECT_EQ(saisie().lignes()[douze].valeur, QStringLiteral("12.5"));
    const QList<LigneSaisie> servies = saisie().tableau->lignes;
    // The four lines edited below, the 12.5 one left alone.
    QList<int> r;
    for (int i = 0; r.size() < 4; ++i)
        if (i != douze) r.append(i);

    ASSERT_GE(saisie().tableau->evaluation.bareme, 7.5);
    poser(r[0], COL_NOTE, QStringLiteral(" 7,5 "));
    poser(r[1], COL_NOTE, QStringLiteral("   "));
    poser(r[2], COL_NOTE, QStringLiteral("14"));
    absent(r[2], true);
    EXPECT_EQ(texte(grille(), r[2], COL_NOTE), QString());  // ticked absent: the mark goes
    absent(r[2], false);
    EXPECT_EQ(texte(grille(), r[2], COL_NOTE), QString());  // and does not come back
    absent(r[3], true);
    poser(r[3], COL_NOTE, QStringLiteral("9"));  // typed after the tick: kept on screen
    const auto lues = saisie().lignes();
    EXPECT_EQ(lues[r[0]].valeur, QStringLiteral("7.50"));  // taken as the grid writes marks
    EXPECT_EQ(lues[r[1]].valeur, QString());
    EXPECT_TRUE(lues[r[3]].absent);
    EXPECT_EQ(lues[r[3]].valeur, QStringLiteral("9.00"));

    // Kept offline: the queued body says exactly what goes: under "notes" the lines changed
    // here, each with the state it replaces as served; under "lignes" the whole grid as typed.
    instance.arreter();
    enregistrer();
    ASSERT_EQ(operations(notes::identifiant_operation(id)), 1);
    const Json corps = file.file().front().corps;
    std::map<QString, Json> envoyees;
    for (const Json& n : corps["notes"]) envoyees[valeurs::texte_ou_vide(n, "eleve")] = n;
    int changees = 0;
    for (int i = 0; i < lues.size(); ++i) {
        SCOPED_TRACE(i);
        const bool changee = !lues[i].meme_saisie(servies[i]);
        changees += changee;
        ASSERT_EQ(envoyees.count(lues[i].eleve), changee ? 1u : 0u);
        if (!changee) continue;
        const Json& n = envoyees[lues[i].eleve];
        EXPECT_EQ(n["avant"], (Json{{"valeur", servies[i].corps()["valeur"]},
                                    {"absent", servies[i].absent},
                                    {"appreciation", json::utf8(servies[i].appreciation)}}));
        EXPECT_EQ(n["valeur"], lues[i].corps()["valeur"]);
    }
    EXPECT_EQ(corps["notes"].size(), static_cast<std::size_t>(changees));
    EXPECT_EQ(envoyees.count(servies[douze].eleve), 0u);  // the 12.5 left alone does not go
    EXPECT_EQ(corps["lignes"].size(), static_cast<std::size_t>(lues.size()));
    EXPECT_EQ(corps["lignes"][static_cast<std::size_t>(douze)]["valeur"], Json("12.5"));
    if (envoyees.count(lues[r[0]].eleve)) {
        EXPECT_EQ(envoyees[lues[r[0]].eleve]["valeur"], Json("7.50"));
    }
    for (int i : {r[1], r[2], r[3]})  // emptied or absent: null, never 0
        if (envoyees.count(lues[i].eleve)) {
            EXPECT_TRUE(envoyees[lues[i].eleve]["valeur"].is_null());
        }
    if (envoyees.count(lues[r[3]].eleve)) {
        EXPECT_EQ(envoyees[lues[r[3]].eleve]["absent"], Json(true));
    }
    EXPECT_EQ(corps["lignes"][static_cast<std::size_t>(r[3])]["valeur"], Json("9.00"));
    EXPECT_EQ(texte(grille(), r[0], COL_NOTE), QStringLiteral("7,50"));
    EXPECT_EQ(texte(grille(), douze, COL_NOTE), QStringLiteral("12,50"));
}

TEST_F(Grille, une_note_hors_bareme_n_envoie_rien_et_son_infobulle_part_une_fois_corrigee) {
    const QString id = ouvrir(true);
    ASSERT_EQ(saisie().tableau->evaluation.bareme, 20.0);  // the demo draft is out of 20
    absent(0, false);
    poser(0, COL_NOTE, QStringLiteral("21"));
    enregistrer();
    EXPECT_EQ(ecran->bandeau->texte(),
              QStringLiteral("1 note hors barème (sur 20) : rien n'est envoyé tant qu'elles ne sont pas corrigées."));
    // The check's own sentence, on the mark and on the pupil's name.
    const auto refus = notes::verifier(saisie().lignes(), 20);
    ASSERT_EQ(refus.size(), 1);
    EXPECT_EQ(grille()->item(0, COL_NOTE)->toolTip(), refus.front().second);
    EXPECT_EQ(grille()->item(0, COL_NOTE)->toolTip(), QStringLiteral("La note doit être comprise entre 0 et 20."));
    EXPECT_EQ(grille()->item(0, 0)->toolTip(), grille()->item(0, COL_NOTE)->toolTip());
    EXPECT_TRUE(grille()->item(1, COL_NOTE)->toolTip().isEmpty());
    EXPECT_TRUE(file.file().empty());

    poser(0, COL_NOTE, QStringLiteral("6,5"));
    enregistrer();
    EXPECT_EQ(ecran->bandeau->texte(), QStringLiteral("Enregistré."));
    EXPECT_TRUE(grille()->item(0, COL_NOTE)->toolTip().isEmpty());
    EXPECT_EQ(saisie().tableau->lignes[0].valeur, QStringLiteral("6.50"));  // the server's own text
    EXPECT_TRUE(file.file().empty());

    // The answer is what reopens without network.
    instance.arreter();
    saisie().ouvrir(id);
    EXPECT_EQ(texte(grille(), 0, COL_NOTE), QStringLiteral("6,50"));
    EXPECT_TRUE(saisie().entete->text().endsWith(notes::LUE_SANS_RESEAU));
}

TEST_F(Grille, trois_enregistrements_sans_reseau_laissent_une_operation_rejouee_une_fois) {
    const QString id = ouvrir(true);
    // An evaluation neither opened on arrival nor here: never read on this station.
    const QString autre = [&] {
        for (const Evaluation& e : saisie().evaluations)
            if (e.identifiant != id && e.identifiant != saisie().evaluations.front().identifiant) return e.identifiant;
        return QString();
    }();
    int files = 0;
    QObject::connect(ecran, &EcranNotes::file_changee, [&] { ++files; });
    instance.arreter();
    absent(0, false);  // the seeded row may say absent, which would empty the mark on the server
    for (const QString& n : {QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("5,5")}) {
        poser(0, COL_NOTE, n);
        enregistrer();
    }
    EXPECT_EQ(files, 3);
    ASSERT_EQ(file.file().size(), 1u);
    EXPECT_EQ(file.file().front().identifiant, notes::identifiant_operation(id));
    EXPECT_EQ(file.file().front().corps["lignes"][0]["valeur"], Json("5.50"));
    EXPECT_EQ(ecran->bandeau->texte(),
              QStringLiteral("Sans réseau : gardé sur ce poste, et envoyé au retour de la connexion."));

    // Reopened, even with the server back and knowing other marks: what was typed.
    instance.redemarrer();
    saisie().ouvrir(id);
    EXPECT_TRUE(saisie().entete->text().endsWith(notes::EN_ATTENTE));
    EXPECT_EQ(texte(grille(), 0, COL_NOTE), QStringLiteral("5,50"));

    // The workspace, told the network is back, replays it once; the server then holds it, and the
    // queue has nothing left to send.
    ASSERT_TRUE(
        soutien::attendre([&] { return !chargement::en_cours(poste->e->fil_synchro) && file.file().empty(); }, 30000));
    EXPECT_TRUE(file.file().empty());
    saisie().ouvrir(id);
    EXPECT_FALSE(saisie().entete->text().contains(notes::EN_ATTENTE));
    EXPECT_EQ(tableau_de(*client, id).first.lignes[0].valeur.toDouble(), 5.5);

    // A grid never read, offline, stays empty even beside a waiting send.
    instance.arreter();
    ASSERT_FALSE(autre.isEmpty());
    poser(0, COL_NOTE, QStringLiteral("10"));
    enregistrer();
    saisie().ouvrir(autre);
    EXPECT_EQ(saisie().entete->text(), notes::GRILLE_JAMAIS_LUE);
    EXPECT_EQ(grille()->rowCount(), 0);
    EXPECT_FALSE(saisie().bouton_enregistrer->isEnabled());
    EXPECT_TRUE(saisie().compte->text().isEmpty());
}

TEST_F(Grille, une_evaluation_validee_est_figee_et_les_refus_du_serveur_vont_aux_lignes) {
    ASSERT_FALSE(ouvrir(false).isEmpty());
    EXPECT_TRUE(saisie().entete->text().contains(QStringLiteral(" · ") + notes::VALIDEE));
    EXPECT_FALSE(saisie().bouton_enregistrer->isEnabled());
    EXPECT_FALSE(grille()->item(0, COL_NOTE)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(grille()->item(0, COL_APPRECIATION)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(saisie().effacer(0, COL_NOTE));
    const QString avant = texte(grille(), 0, COL_NOTE);
    saisie().remplir(COL_NOTE, QStringLiteral("3"));
    const Qt::CheckState coche = grille()->item(0, COL_ABSENT)->checkState();
    saisie().basculer_l_absence(0);
    EXPECT_EQ(texte(grille(), 0, COL_NOTE), avant);
    EXPECT_EQ(grille()->item(0, COL_ABSENT)->checkState(), coche);
    // Its menu opens the pupil's record and copies, nothing more.
    QStringList vus = entrees(saisie().menu_de_la_grille(grille()->visualItemRect(grille()->item(0, 0)).center()));
    ASSERT_EQ(vus.size(), 4);
    EXPECT_EQ(vus[0], fiche_lue::OUVRIR_LA_FICHE);
    EXPECT_EQ(vus[1], QStringLiteral("—"));
    EXPECT_TRUE(vus[2].startsWith(QStringLiteral("Copier « ")));
    EXPECT_EQ(vus.last(), QStringLiteral("Copier la grille"));

    // The instance refuses a draft's grid pupil by pupil: a mark the check cannot see (the grid
    // sent as if the scale were wider).
    ouvrir(true);
    saisie().tableau->evaluation.bareme = 100;
    poser(0, COL_NOTE, QStringLiteral("40"));
    poser(1, COL_NOTE, QStringLiteral("50"));
    absent(0, false);
    absent(1, false);
    enregistrer();
    // The instance's sentence in the banner, naming each pupil and why, its words for each pupil
    // on his line.
    const QString hors = QStringLiteral("La note doit être comprise entre 0 et 20.");
    EXPECT_EQ(ecran->bandeau->texte(), QStringLiteral("L'établissement a répondu : 2 lignes refusées : ") +
                                           saisie().tableau->lignes[0].nom_complet + QStringLiteral(" (") +
                                           hors.chopped(1) + QStringLiteral("), ") +
                                           saisie().tableau->lignes[1].nom_complet + QStringLiteral(" (") +
                                           hors.chopped(1) + QStringLiteral("). Rien n'est enregistré."));
    for (int r : {0, 1}) {
        EXPECT_EQ(grille()->item(r, COL_NOTE)->toolTip(), hors) << r;
        EXPECT_EQ(grille()->item(r, 0)->toolTip(), hors) << r;
    }
    EXPECT_TRUE(grille()->item(2, COL_NOTE)->toolTip().isEmpty());
    EXPECT_EQ(texte(grille(), 1, COL_NOTE), QStringLiteral("50,00"));  // stays, as the grid writes marks
    EXPECT_TRUE(file.file().empty());
}

TEST_F(Grille, le_menu_remplit_efface_et_copie) {
    ouvrir(true);
    const int n = grille()->rowCount();
    ASSERT_GE(n, 4);
    for (int r = 0; r < n; ++r) {
        absent(r, false);
        poser(r, COL_NOTE, QString());
    }
    poser(0, COL_NOTE, QStringLiteral("15"));
    poser(1, COL_NOTE, QStringLiteral("7"));
    absent(2, true);
    const QPoint sur_la_note = grille()->visualItemRect(grille()->item(0, COL_NOTE)).center();
    auto* menu = saisie().menu_de_la_grille(sur_la_note);
    EXPECT_EQ(entrees(menu), (QStringList{fiche_lue::OUVRIR_LA_FICHE, QStringLiteral("—"),
                                          QStringLiteral("Marquer absent"), QStringLiteral("Effacer la note"),
                                          QStringLiteral("—"), QStringLiteral("Remplir les vides avec « 15,00 »"),
                                          QStringLiteral("Remplir la colonne avec « 15,00 »"), QStringLiteral("—"),
                                          QStringLiteral("Enregistrer les notes"), QStringLiteral("—"),
                                          QStringLiteral("Copier « 15,00 »"), QStringLiteral("Copier la grille")}));
    prendre(menu, QStringLiteral("Remplir les vides"), sur_la_note);
    EXPECT_EQ(texte(grille(), 1, COL_NOTE), QStringLiteral("7,00"));
    EXPECT_EQ(texte(grille(), 2, COL_NOTE), QString());
    EXPECT_EQ(texte(grille(), 3, COL_NOTE), QStringLiteral("15,00"));
    prendre(saisie().menu_de_la_grille(sur_la_note), QStringLiteral("Remplir la colonne"), sur_la_note);
    EXPECT_EQ(texte(grille(), 1, COL_NOTE), QStringLiteral("15,00"));
    EXPECT_EQ(texte(grille(), 2, COL_NOTE), QString());
    EXPECT_EQ(saisie().compte->text(), QString::number(n - 1) + QStringLiteral(" notes saisies sur ") +
                                           QString::number(n) + QStringLiteral(" · 1 absent"));

    // A long appreciation: 23 characters and an ellipsis in the fill entries, 24 in the copy one,
    // the whole text written; absent pupils get it too.
    const QString longue = QStringLiteral("Bon travail, continuez!");  // 23
    const QString trente = longue + QStringLiteral(" Merci");          // 29
    const QString valeur = trente + QStringLiteral(".");               // 30
    poser(0, COL_APPRECIATION, valeur);
    const QPoint sur_l_appreciation = grille()->visualItemRect(grille()->item(0, COL_APPRECIATION)).center();
    auto* m2 = saisie().menu_de_la_grille(sur_l_appreciation);
    ASSERT_NE(m2->entree(QStringLiteral("Remplir la colonne")), nullptr);
    EXPECT_EQ(m2->entree(QStringLiteral("Remplir la colonne"))->text(),
              QStringLiteral("Remplir la colonne avec « ") + valeur.left(23) + QStringLiteral("… »"));
    EXPECT_NE(m2->entree(QStringLiteral("Copier « ") + valeur.left(24) + QStringLiteral(" »")), nullptr);
    prendre(m2, QStringLiteral("Remplir la colonne"), sur_l_appreciation);
    EXPECT_EQ(texte(grille(), 2, COL_APPRECIATION), valeur);

    // Delete: on an appreciation it erases it, on the pupil's name nothing.
    QApplication::setActiveWindow(poste->e.get());
    soutien::cliquer_la_cellule(grille(), grille()->model()->index(1, COL_APPRECIATION));
    EXPECT_TRUE(ecran->executer_commande(QStringLiteral("supprimer")));
    EXPECT_EQ(texte(grille(), 1, COL_APPRECIATION), QString());
    soutien::cliquer_la_cellule(grille(), grille()->model()->index(1, 0));
    const QString nom = texte(grille(), 1, 0);
    EXPECT_FALSE(saisie().effacer(1, 0));
    EXPECT_FALSE(saisie().effacer(1, COL_ABSENT));
    EXPECT_FALSE(saisie().effacer(n, COL_NOTE));
    EXPECT_EQ(texte(grille(), 1, 0), nom);
    // "Effacer la note" from an appreciation erases the mark.
    const QPoint sur_la_deuxieme = grille()->visualItemRect(grille()->item(1, COL_APPRECIATION)).center();
    soutien::cliquer_la_cellule(grille(), grille()->model()->index(1, COL_APPRECIATION));
    prendre(saisie().menu_de_la_grille(sur_la_deuxieme), QStringLiteral("Effacer la note"), sur_la_deuxieme);
    EXPECT_EQ(texte(grille(), 1, COL_NOTE), QString());
    EXPECT_EQ(grille()->currentColumn(), COL_APPRECIATION);
    // Below the last row: no entry.
    const QRect derniere = grille()->visualItemRect(grille()->item(n - 1, 0));
    EXPECT_TRUE(entrees(saisie().menu_de_la_grille(QPoint(5, derniere.bottom() + 6))).isEmpty());
}

TEST_F(Grille, la_ligne_de_compte_et_la_repartition_suivent_la_grille) {
    // The count sentence, in its singular and plural forms.
    const auto lignes = [](int n, int notees, int absents) {
        QList<LigneSaisie> l;
        for (int i = 0; i < n; ++i) {
            LigneSaisie x;
            x.absent = i < absents;
            x.valeur = i < absents + notees ? QStringLiteral("12") : QString();
            l.append(x);
        }
        return l;
    };
    const struct {
        int n, notees, absents;
        const char* attendu;
    } cas[] = {{28, 0, 0, "0 note saisie sur 28"},
               {28, 1, 0, "1 note saisie sur 28"},
               {28, 25, 1, "25 notes saisies sur 28 · 1 absent"},
               {28, 24, 3, "24 notes saisies sur 28 · 3 absents"},
               {30, 0, 30, "0 note saisie sur 30 · 30 absents"},
               {0, 0, 0, "0 note saisie sur 0"}};
    for (const auto& c : cas)
        EXPECT_EQ(notes::ligne_de_compte(lignes(c.n, c.notees, c.absents)), QString::fromUtf8(c.attendu)) << c.attendu;

    // Ten classes on the scale; a mark equal to it in the last, one above it nowhere.
    const series::Donnees d =
        series::histogramme_d_une_evaluation({QStringLiteral("20"), QStringLiteral(" 12,5"), QStringLiteral("25"),
                                              QStringLiteral("x"), QString(), QStringLiteral("0")},
                                             20);
    ASSERT_EQ(d.libelles.size(), 10);
    EXPECT_EQ(d.libelles.front(), QStringLiteral("0–2"));
    EXPECT_EQ(d.libelles.back(), QStringLiteral("18–20"));
    EXPECT_EQ(d.barres.at(0).nom, QStringLiteral("Élèves"));
    EXPECT_EQ(d.barres.at(0).valeurs, (std::vector<double>{1, 0, 0, 0, 0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(series::histogramme_d_une_evaluation({}, 12.5).libelles.at(0), QStringLiteral("0–1,25"));
    EXPECT_EQ(series::histogramme_d_une_evaluation({}, 12.5).libelles.at(1), QStringLiteral("1,25–2,5"));
    EXPECT_TRUE(series::histogramme_d_une_evaluation({QStringLiteral("25")}, 20).vide());

    // On screen: the card 400 ms after the last change; a grid all absent has none.
    ouvrir(true);
    const int n = grille()->rowCount();
    for (int r = 0; r < n; ++r) absent(r, true);
    EXPECT_EQ(saisie().compte->text(), QStringLiteral("0 note saisie sur ") + QString::number(n) +
                                           QStringLiteral(" · ") + QString::number(n) + QStringLiteral(" absents"));
    patienter(450);
    EXPECT_EQ(saisie().zone_histogramme->count(), 0);
    absent(0, false);
    absent(1, false);
    const double sur = saisie().tableau->evaluation.bareme;
    poser(0, COL_NOTE, QString::number(sur + 5));
    poser(1, COL_NOTE, QString::number(sur));
    EXPECT_TRUE(essai::acces(saisie())._minuteur_histogramme()->isActive());
    EXPECT_EQ(essai::acces(saisie())._minuteur_histogramme()->interval(), 400);
    EXPECT_EQ(saisie().zone_histogramme->count(), 0);  // not yet
    patienter(450);
    ASSERT_EQ(saisie().zone_histogramme->count(), 1);
    auto* carte = qobject_cast<widgets::Carte*>(saisie().zone_histogramme->itemAt(0)->widget());
    ASSERT_NE(carte, nullptr);
    EXPECT_NE(carte->findChild<QLabel*>(QString(), Qt::FindChildrenRecursively), nullptr);
    bool titre = false;
    for (const QLabel* l : carte->findChildren<QLabel*>())
        titre |=
            l->text() == QStringLiteral("Répartition des notes (sur ") + notes::bareme_court(sur) + QStringLiteral(")");
    EXPECT_TRUE(titre);
    auto* toile = carte->findChild<graphiques::Toile*>();
    ASSERT_NE(toile, nullptr);
    EXPECT_EQ(toile->minimumHeight(), 190);
    EXPECT_EQ(toile->maximumHeight(), 210);
    EXPECT_TRUE(
        saisie().compte->text().startsWith(QStringLiteral("2 notes saisies sur ")));  // above the scale, counted
    // The mark above the scale is counted but not charted: only the one equal to it, last class.
    QStringList valeurs;
    for (const auto& l : saisie().lignes())
        if (!l.absent) valeurs << l.valeur;
    EXPECT_EQ(series::histogramme_d_une_evaluation(valeurs, sur).barres[0].valeurs.back(), 1);
}

}  // namespace
