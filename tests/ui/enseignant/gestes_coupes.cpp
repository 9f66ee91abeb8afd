// CTest label: rien_en_vol_par_les_ecrans
// A write saved from a screen while the server hangs is not lost, nor made twice, by a cut of both
// programs: the workstation's program (a child of the test) signed in on a fresh data folder makes
// the gesture by keys and clicks (a mark typed in the grade grid, a pupil marked absent in the roll
// call, a pupil moved to the group's other school from his record); the instance is held still
// (SIGSTOP) and the last key or click made. Once the write is in the queue on disk, the program is
// ended by SIGKILL or SIGTERM, and the instance by the same signal while it still holds what it
// received; both are started again, the queue replayed signed in: the server holds the write once.
#include "grille_lue.h"

#include "socle/valeurs.h"
#include "soutien/clavier_souris.h"
#include "soutien/enfant.h"
#include "soutien/espace_ouvert.h"
#include "soutien/instance_arretee.h"
#include "soutien/jours_de_classe.h"
#include "soutien/poste_enfant.h"
#include "soutien/selecteur_clavier.h"
#include "stockage/config.h"
#include "synchro/synchro.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/appel.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/kit/selecteur.h"
#include "ui/ressource/formulaire.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <set>

namespace {

using soutien::argument;
using valeurs::texte_ou_vide;

enum class Geste { note, absence, ecole };

const char* nom_du_geste(Geste g) {
    switch (g) {
    case Geste::note: return "note";
    case Geste::absence: return "absence";
    case Geste::ecole: return "ecole";
    }
    return "";
}

// The account that makes the gesture: the demo teacher for the grid and the roll call, the head for
// a change of school.
std::pair<QString, QString> compte_du_geste(Geste g) {
    if (g == Geste::ecole) return {config::DEMO_IDENTIFIANT, config::DEMO_MOT_DE_PASSE};
    return {config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE};
}

Json echec(const char* pourquoi) { return Json{{"echec", pourquoi}}; }

// --- In the child: each gesture up to its last key or click, and that last one ---------------------

// A mark the pupil does not have typed in the grid of an evaluation that takes marks; Ctrl+S saves.
Json taper_une_note(espace::Espace& e, std::function<void()>& dernier) {
    notes::EcranNotes* ecran = nullptr;
    const std::optional<int> rang = grille_lue::ouvrir_une_grille(e, ecran);
    if (!rang) return echec("pas de grille ouverte");
    notes::PanneauSaisie& saisie = *ecran->saisie;
    const QTableWidgetItem* cellule = saisie.grille->item(*rang, notes::COL_NOTE);
    const double avant = cellule ? grille_lue::valeur_de(cellule->text()) : -1;
    const int note = avant == 13 ? 14 : 13;
    grille_lue::taper_la_note(saisie, *rang, QString::number(note));
    dernier = [] { soutien::touche_au_clavier(Qt::Key_S, Qt::ControlModifier); };
    return Json{{"evaluation", json::utf8(saisie.ouverte)},
                {"eleve", json::utf8(grille_lue::eleve_de(saisie.grille, *rang))},
                {"note", note}};
}

// A present pupil marked absent in the roll call of a school day (the screens' clock on `jour_ms`);
// a click on « Clôturer l'appel » saves.
Json marquer_une_absence(espace::Espace& e, qint64 jour_ms, std::function<void()>& dernier) {
    static soutien::HorlogeFactice horloge;
    horloge.poser(jour_ms);
    // Every screen made first (each is made at its first opening), so that each takes the clock.
    for (const QString& code : e.codes_des_ecrans) e.ecran_de(code);
    for (ecran::EcranMetier* ecran : e.findChildren<ecran::EcranMetier*>()) ecran->horloge = &horloge;
    if (!parcours::ouvrir_le_code(e, QStringLiteral("appel"))) return echec("pas d'appel");
    auto* ecran = qobject_cast<appel::EcranAppel*>(e.pages->currentWidget());
    if (!ecran || !parcours::attendre([&] { return ecran->tableau->rowCount() >= 1 && ecran->classe(); }))
        return echec("pas d'élève à l'appel");
    const auto statut = [&](int ligne) {
        return qobject_cast<QComboBox*>(ecran->tableau->cellWidget(ligne, appel::COL_STATUT));
    };
    int rang = -1;
    for (int i = 0; i < ecran->tableau->rowCount() && rang < 0; ++i)
        if (statut(i) && statut(i)->currentData().toString() == QLatin1String("present")) rang = i;
    if (rang < 0) return echec("personne de présent");
    ecran->tableau->scrollTo(ecran->tableau->model()->index(rang, 0));
    if (!parcours::choisir_au_clavier(statut(rang), 2) ||
        statut(rang)->currentData().toString() != QLatin1String("absent"))
        return echec("absent");
    dernier = [ecran] { soutien::cliquer(ecran->bouton_cloturer); };
    return Json{{"eleve", json::utf8(ecran->lignes().at(rang).eleve)}, {"jour", json::utf8(ecran->jour())}};
}

// « Changer d'école » on the record of `eleve`, the school `ecole` then its class `classe` taken
// in the list's form by the keyboard; a click on its « Enregistrer » saves.
Json changer_d_ecole(espace::Espace& e, const QString& eleve, const QString& ecole, const QString& classe,
                     std::function<void()>& dernier) {
    if (!parcours::ouvrir_le_code(e, QStringLiteral("r:eleves"))) return echec("pas d'Élèves");
    auto* liste = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
    if (!liste ||
        !parcours::attendre([&] { return !liste->en_chargement() && soutien::rang_de_la_ligne(*liste, eleve) >= 0; }))
        return echec("l'élève n'est pas dans la liste");
    liste->tableau->scrollTo(soutien::premiere_cellule(*liste, soutien::rang_de_la_ligne(*liste, eleve)));
    auto* f = qobject_cast<fiche::FicheEleve*>(soutien::ouvrir_la_ligne(e, *liste, eleve));
    if (!f || !parcours::attendre([&] { return f->fiche.contains("scolarite"); })) return echec("pas de fiche");
    if (!f->bouton_changer_d_ecole->isVisible() || !f->bouton_changer_d_ecole->isEnabled())
        return echec("pas de « Changer d'école »");
    soutien::cliquer(f->bouton_changer_d_ecole);
    formulaire::FormulaireRessource* form = soutien::formulaire_ouvert(e);
    if (!form || !form->choix_ecole) return echec("pas de formulaire");
    const int rang_ecole = form->choix_ecole->findData(ecole);
    if (rang_ecole < 0) return echec("pas l'autre école");
    soutien::prendre(form->choix_ecole, rang_ecole, form);
    auto* classes = qobject_cast<selecteur::Selecteur*>(form->widget(QStringLiteral("classe")));
    if (form->choix_ecole->currentIndex() != rang_ecole || !classes ||
        !parcours::attendre([&] { return classes->findData(classe) >= 0; }))
        return echec("pas la classe");
    soutien::prendre(classes, classes->findData(classe), form);
    if (classes->currentData().toString() != classe) return echec("classe non prise");
    dernier = [form] { soutien::cliquer(form->bouton_enregistrer); };
    return Json{{"eleve", json::utf8(eleve)}};
}

}  // namespace

// The workstation's program on `--dossier`, signed in with the gesture's account: the gesture
// `--geste` made up to its last key or click, `--repere` written, then that last one once `--go`
// exists; then it waits to be ended.
SCENARIO_ENFANT(geste_coupe) {
    QApplication application(argc, argv);
    const QString geste = argument(argc, argv, QStringLiteral("geste"));
    const Geste g = geste == QLatin1String("ecole")     ? Geste::ecole
                    : geste == QLatin1String("absence") ? Geste::absence
                                                        : Geste::note;
    const auto [identifiant, mot_de_passe] = compte_du_geste(g);
    soutien::PosteEnfant poste(argument(argc, argv, QStringLiteral("racine")),
                               argument(argc, argv, QStringLiteral("dossier")), identifiant, mot_de_passe,
                               g == Geste::ecole);
    espace::Espace& e = *poste.espace;
    std::function<void()> dernier;
    Json tape;
    switch (g) {
    case Geste::note: tape = taper_une_note(e, dernier); break;
    case Geste::absence:
        tape = marquer_une_absence(e, argument(argc, argv, QStringLiteral("jour")).toLongLong(), dernier);
        break;
    case Geste::ecole:
        tape = changer_d_ecole(e, argument(argc, argv, QStringLiteral("eleve")),
                               argument(argc, argv, QStringLiteral("ecole")),
                               argument(argc, argv, QStringLiteral("classe")), dernier);
        break;
    }
    tape["cle"] = json::utf8(poste.cle);
    const QString repere = argument(argc, argv, QStringLiteral("repere"));
    soutien::ecrire_le_repere(repere, tape);
    if (tape.contains("echec")) return 2;
    if (!soutien::attendre_le_go(argument(argc, argv, QStringLiteral("go")))) return 3;
    dernier();
    soutien::tourner_jusqu_a_la_fin();
}

namespace {

struct Cas {
    Geste geste;
    int signal;
};

std::string nom_du_cas(const ::testing::TestParamInfo<Cas>& info) {
    return std::string(nom_du_geste(info.param.geste)) + (info.param.signal == SIGKILL ? "_SIGKILL" : "_SIGTERM");
}

// A class of an open year of a school other than `ecole`; null when the group has none.
Json classe_d_une_autre_ecole(const soutien::InstanceDemo& instance, const QString& ecole) {
    std::set<QString> ouvertes;
    for (const Json& a : instance.lignes(QStringLiteral("annees-scolaires")))
        if (valeurs::champ(a, "est_active") == true && valeurs::champ(a, "cloturee") != true)
            ouvertes.insert(texte_ou_vide(a, "id"));
    for (const Json& c : instance.lignes(QStringLiteral("classes")))
        if (ouvertes.count(texte_ou_vide(c, "annee_scolaire")) && texte_ou_vide(c, "ecole") != ecole) return c;
    return Json();
}

// A new pupil of `classe`, with his guardian, made on the server; his identifier.
QString inscrire(const soutien::InstanceDemo& instance, const Json& classe) {
    const auto cree = instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/eleves/"),
                                       Json{{"prenom", "Moussa"},
                                            {"nom", "Traoré"},
                                            {"sexe", "M"},
                                            {"date_naissance", "2013-05-02"},
                                            {"classe", classe["id"]},
                                            {"annee_scolaire", classe["annee_scolaire"]},
                                            {"ecole", classe["ecole"]},
                                            {"tuteur_nom", "Awa Traoré"},
                                            {"tuteur_telephone", "+223 70 11 52 38"}},
                                       instance.jeton());
    EXPECT_EQ(cree.statut, 201) << cree.corps.toStdString();
    return texte_ou_vide(cree.json, "id");
}

// The roll call's day at ten o'clock, the instance's clock moved to it (the same day again after a
// restart, which puts the clock back).
qint64 jour_de_classe(const soutien::InstanceDemo& instance) {
    return QDateTime(soutien::caler_sur_un_jour_de_classe(instance), QTime(10, 0)).toMSecsSinceEpoch();
}

// What the server holds of the gesture's write, read through the head's account: the rows of the
// pupil's mark of the evaluation, holding the mark typed; his absences of the day; his enrolments
// begun by an internal transfer into the school `ecole`, he being of that school.
struct Decompte {
    int lignes = 0;  // rows of the write
    int justes = 0;  // of which holding what was typed
};

Decompte compter(api::client::ClientApi& direction, Geste g, const Json& tape, const QString& ecole) {
    const api::client::Params pages{{QStringLiteral("taille"), QStringLiteral("1000")}};
    Decompte d;
    const QString eleve = texte_ou_vide(tape, "eleve");
    switch (g) {
    case Geste::note:
        for (const Json& n : direction.pages(QStringLiteral("/ressources/notes/"), pages))
            if (texte_ou_vide(n, "eleve") == eleve &&
                texte_ou_vide(n, "evaluation") == texte_ou_vide(tape, "evaluation")) {
                ++d.lignes;
                if (grille_lue::valeur_de(texte_ou_vide(n, "valeur")) == tape["note"].get<double>()) ++d.justes;
            }
        break;
    case Geste::absence:
        for (const Json& a : direction.pages(QStringLiteral("/ressources/absences/"), pages))
            if (texte_ou_vide(a, "eleve") == eleve && texte_ou_vide(a, "date") == texte_ou_vide(tape, "jour")) {
                ++d.lignes;
                ++d.justes;
            }
        break;
    case Geste::ecole: {
        const Json lu = direction.get(QStringLiteral("/ressources/eleves/") + eleve + QLatin1Char('/'));
        const bool la = texte_ou_vide(lu, "ecole") == ecole;
        for (const Json& i : direction.pages(QStringLiteral("/ressources/inscriptions/"), pages))
            if (texte_ou_vide(i, "eleve") == eleve &&
                texte_ou_vide(i, "type_inscription") == QLatin1String("transfert_interne")) {
                ++d.lignes;
                if (la && texte_ou_vide(i, "ecole") == ecole) ++d.justes;
            }
        break;
    }
    }
    return d;
}

class GesteCoupe : public ::testing::TestWithParam<Cas> {};

TEST_P(GesteCoupe, LEcritureArriveUneFoisApresLaCoupureDesDeuxProgrammes) {
    const Cas cas = GetParam();
    soutien::InstanceDemo instance;
    soutien::DossierTemporaire racine;
    const QString dossier = racine.fichier(QStringLiteral("poste"));
    QDir().mkpath(dossier);
    const QString repere = racine.fichier(QStringLiteral("tape.json"));
    const QString go = racine.fichier(QStringLiteral("go"));
    QStringList arguments{QStringLiteral("--enfant=geste_coupe"),
                          QStringLiteral("--racine=") + instance.racine_api(),
                          QStringLiteral("--dossier=") + dossier,
                          QStringLiteral("--repere=") + repere,
                          QStringLiteral("--go=") + go,
                          QStringLiteral("--geste=") + QString::fromLatin1(nom_du_geste(cas.geste))};
    QString ecole;  // the school a change of school goes to
    if (cas.geste == Geste::absence) arguments << QStringLiteral("--jour=") + QString::number(jour_de_classe(instance));
    if (cas.geste == Geste::ecole) {
        const Json classe = soutien::classe_ouverte(instance, instance.jeton());
        ASSERT_FALSE(classe.is_null());
        const Json autre = classe_d_une_autre_ecole(instance, texte_ou_vide(classe, "ecole"));
        ASSERT_FALSE(autre.is_null()) << "the demo's group holds a second school";
        const QString eleve = inscrire(instance, classe);
        ASSERT_FALSE(eleve.isEmpty());
        ecole = texte_ou_vide(autre, "ecole");
        arguments << QStringLiteral("--eleve=") + eleve << QStringLiteral("--ecole=") + ecole
                  << QStringLiteral("--classe=") + texte_ou_vide(autre, "id");
    }
    soutien::Enfant enfant(soutien::Enfant::moi_meme(), arguments, soutien::environnement_enfant(racine.chemin()));
    ASSERT_TRUE(enfant.attendre_que([&] { return QFile::exists(repere); }, 240000));
    const std::optional<Json> tape = json::lire(soutien::lire_fichier(repere).toUtf8());
    ASSERT_TRUE(tape && tape->is_object());
    ASSERT_FALSE(tape->contains("echec")) << tape->dump();
    attente::FileDattente file(dossier, texte_ou_vide(*tape, "cle"));
    ASSERT_EQ(file.nombre(), 0);
    api::client::ClientApi direction = soutien::connecte(instance, instance.identifiant(), instance.mot_de_passe());
    const Decompte avant = compter(direction, cas.geste, *tape, ecole);
    ASSERT_EQ(avant.justes, 0) << "what the gesture writes is not on the server before it";

    {
        const soutien::Arret arret(instance.pid());
        QFile signal_go(go);
        ASSERT_TRUE(signal_go.open(QIODevice::WriteOnly));
        signal_go.close();
        // The write reaches the disk while the program waits on the silent server.
        EXPECT_TRUE(enfant.attendre_que([&] { return file.nombre() == 1; }, 120000));
        enfant.signaler(cas.signal);
        const soutien::Issue issue = enfant.fin(60000);
        EXPECT_EQ(issue.signal, cas.signal) << issue.erreurs.constData();
        // The server cut the same way, what it received still unread (it reads it, if it does,
        // when it is given back).
        ::kill(static_cast<pid_t>(instance.pid()), cas.signal);
    }
    instance.redemarrer();
    if (cas.geste == Geste::absence) jour_de_classe(instance);
    ASSERT_EQ(file.nombre(), 1);

    // The workstation started again and signed in replays its queue.
    const auto [identifiant, mot_de_passe] = compte_du_geste(cas.geste);
    api::client::ClientApi client = soutien::connecte(instance, identifiant, mot_de_passe);
    const synchro::Rapport rapport = synchro::rejouer(client, file, nullptr);
    EXPECT_EQ(rapport.abandonnees, 0) << rapport.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(file.nombre(), 0);
    for (const attente::Rejet& r : file.rejets()) ADD_FAILURE() << r.raison.toStdString();
    direction.connecter(instance.identifiant(), instance.mot_de_passe());
    const Decompte apres = compter(direction, cas.geste, *tape, ecole);
    EXPECT_EQ(apres.lignes, 1);
    EXPECT_EQ(apres.justes, 1);
}

INSTANTIATE_TEST_SUITE_P(Coupures, GesteCoupe,
                         ::testing::Values(Cas{Geste::note, SIGKILL}, Cas{Geste::note, SIGTERM},
                                           Cas{Geste::absence, SIGKILL}, Cas{Geste::absence, SIGTERM},
                                           Cas{Geste::ecole, SIGKILL}, Cas{Geste::ecole, SIGTERM}),
                         nom_du_cas);

}  // namespace
